#ifndef VARDEX_SYSMOD_SYSTEMVARIABLES_H
#define VARDEX_SYSMOD_SYSTEMVARIABLES_H

#include <cstdint>
#include <string>

// The management agent's optional interface library and the ROM variables
// reached through it and the health driver's ROM node.
//
// The library is looked for only at its fixed platform location (under the
// file-system root); nothing from outside the program names another file.
// Reading and writing ROM variables exists for completeness; nothing in the
// program calls them, and writing changes the machine's firmware settings.
namespace Interface {
namespace SysMod {

class AgentInterfaceLibrary {
public:
    // Fixed locations: the library (a link to a versioned file) and the ROM node.
    static const char *const LIBRARY_PATH;
    static const char *const ROM_NODE_PATH;

    enum : uint32_t {
        ROM_REQUEST_READ = 1,
        ROM_REQUEST_WRITE = 2,
        ROM_REQUEST_SIZE = 520, // name 256, word, data size, data 256
        ROM_NAME_SIZE = 256,
        ROM_DATA_OFFSET = 264,
        ROM_DATA_SIZE = 256,
        ROM_SIZE_OFFSET = 260
    };

    typedef int (*OpenRequestFunction)(const char *path, int mode);
    typedef int (*CloseRequestFunction)(int handle);
    typedef int (*IoctlRequestFunction)(int handle, int code, void *buffer, int length);
    typedef int (*IoctlRequestOldFunction)(int handle, int code, void *in, void *out);

    constexpr AgentInterfaceLibrary()
        : m_handle(nullptr), m_majorVersion(3), m_minorVersion(0), m_openRequest(nullptr),
          m_closeRequest(nullptr), m_ioctlRequest(nullptr), m_ioctlRequestOld(nullptr) {}
    // Unloads the library (the process-wide instance at process exit).
    ~AgentInterfaceLibrary();

    // True when the library is (already or now) loaded with its version known.
    // A library that opened but whose version could not be learnt stays
    // loaded, and the next call answers true at once.
    bool load();
    void unload();

    // The library's ioctl entry in the form its major version asks for; a
    // non-zero result is a failure (also when the entry is missing).
    int request(int handle, int code, void *buffer);

    // size: in, the bytes wanted (the output holds that many); out, the bytes
    // copied. At most 256 bytes; a size of 0 or less is refused.
    bool readRomVariable(const std::string &name, void *output, int32_t &size);
    // size: in, the bytes to write (at most 256); out unchanged.
    bool writeRomVariable(const std::string &name, const void *data, int32_t &size);
    // A text starting with "0x" is written as the bytes its hexadecimal pairs
    // spell, any other text as its own bytes; never more bytes than that.
    bool writeRomVariableText(const std::string &name, const std::string &text, int32_t &size);

    bool isLoaded() const { return m_handle != nullptr; }
    int majorVersion() const { return m_majorVersion; }
    int minorVersion() const { return m_minorVersion; }
    bool hasOpenRequest() const { return m_openRequest != nullptr; }
    bool hasCloseRequest() const { return m_closeRequest != nullptr; }
    bool hasIoctlRequest() const { return m_ioctlRequest != nullptr; }
    bool hasIoctlRequestOld() const { return m_ioctlRequestOld != nullptr; }

private:
    AgentInterfaceLibrary(const AgentInterfaceLibrary &) = delete;
    AgentInterfaceLibrary &operator=(const AgentInterfaceLibrary &) = delete;

    int openRomNode();
    void closeRomNode(int handle);

    void *m_handle;
    int32_t m_majorVersion;
    int32_t m_minorVersion;
    OpenRequestFunction m_openRequest;
    CloseRequestFunction m_closeRequest;
    IoctlRequestFunction m_ioctlRequest;
    IoctlRequestOldFunction m_ioctlRequestOld;
};

// The one loader of the process (defined with the firmware-variable access).
extern AgentInterfaceLibrary g_agentInterfaceLibrary;

} // namespace SysMod
} // namespace Interface

#endif
