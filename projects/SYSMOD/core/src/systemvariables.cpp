#include "systemvariables.h"

#include "checked.h"
#include "stringutils.h"
#include "sysmodseams.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace Interface {
namespace SysMod {

const char *const AgentInterfaceLibrary::LIBRARY_PATH = "/usr/lib64/libvantamonintrfc64.so";
const char *const AgentInterfaceLibrary::ROM_NODE_PATH = "/dev/tsyhealth/crom";

namespace {

const int ROM_OPEN_MODE = 2;
// The link to the versioned library file names its version.
const size_t LINK_TARGET_MAX = 80;

template <typename F> F entryPoint(void *handle, const char *name) {
    return reinterpret_cast<F>(::dlsym(handle, name));
}

void putInt32(uint8_t *at, int32_t value) { std::memcpy(at, &value, sizeof(value)); }
int32_t getInt32(const uint8_t *at) {
    int32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// A request buffer with the name (terminated) and the data size filled in.
void prepareRequest(uint8_t *request, uint8_t fill, const std::string &name, int32_t size) {
    std::memset(request, fill, AgentInterfaceLibrary::ROM_REQUEST_SIZE);
    std::memset(request, 0, AgentInterfaceLibrary::ROM_NAME_SIZE + 4);
    Common::checkedMemcpy(request, AgentInterfaceLibrary::ROM_NAME_SIZE, name.data(), name.size());
    putInt32(request + AgentInterfaceLibrary::ROM_SIZE_OFFSET, size);
}

} // namespace

AgentInterfaceLibrary::~AgentInterfaceLibrary() { unload(); }

bool AgentInterfaceLibrary::load() {
    if (m_handle != nullptr)
        return true;
    const std::string path = rootedPath(LIBRARY_PATH);
    m_handle = ::dlopen(path.c_str(), RTLD_NOW);
    if (m_handle == nullptr)
        return false;

    char target[LINK_TARGET_MAX + 1];
    const ssize_t length = ::readlink(path.c_str(), target, LINK_TARGET_MAX);
    if (length <= 0)
        return false;
    target[length] = '\0';
    if (std::sscanf(target, "libvantamonintrfc64.so.%d.%d", &m_majorVersion, &m_minorVersion) < 1)
        return false;

    if (m_majorVersion > 2)
        m_ioctlRequest = entryPoint<IoctlRequestFunction>(m_handle, "nvIoctlRequest");
    else
        m_ioctlRequestOld = entryPoint<IoctlRequestOldFunction>(m_handle, "nvIoctlRequest");
    m_openRequest = entryPoint<OpenRequestFunction>(m_handle, "nvOpenRequest");
    m_closeRequest = entryPoint<CloseRequestFunction>(m_handle, "nvCloseRequest");
    return true;
}

void AgentInterfaceLibrary::unload() {
    if (m_handle == nullptr)
        return;
    ::dlclose(m_handle);
    m_handle = nullptr;
    // The entry points went with the library.
    m_openRequest = nullptr;
    m_closeRequest = nullptr;
    m_ioctlRequest = nullptr;
    m_ioctlRequestOld = nullptr;
}

int AgentInterfaceLibrary::request(int handle, int code, void *buffer) {
    if (m_majorVersion > 2) {
        if (m_ioctlRequest == nullptr)
            return -1;
        return m_ioctlRequest(handle, code, buffer, buffer != nullptr ? int(ROM_REQUEST_SIZE) : 0);
    }
    if (m_ioctlRequestOld == nullptr)
        return -1;
    return m_ioctlRequestOld(handle, code, buffer, buffer);
}

int AgentInterfaceLibrary::openRomNode() {
    if (m_openRequest == nullptr)
        return -1;
    return m_openRequest(rootedPath(ROM_NODE_PATH).c_str(), ROM_OPEN_MODE);
}

void AgentInterfaceLibrary::closeRomNode(int handle) {
    if (m_closeRequest != nullptr)
        m_closeRequest(handle);
}

bool AgentInterfaceLibrary::readRomVariable(const std::string &name, void *output, int32_t &size) {
    // The output holds size bytes: nothing larger may be copied into it.
    if (output == nullptr || size <= 0 || name.size() >= ROM_NAME_SIZE)
        return false;
    const int handle = openRomNode();
    if (handle == -1)
        return false;

    const int32_t asked = size > int32_t(ROM_DATA_SIZE) ? int32_t(ROM_DATA_SIZE) : size;
    uint8_t first[ROM_REQUEST_SIZE];
    prepareRequest(first, 0, name, asked);
    if (request(handle, ROM_REQUEST_READ, first) != 0) {
        closeRomNode(handle);
        return false;
    }

    int32_t count = asked;
    const int32_t returned = getInt32(first + ROM_SIZE_OFFSET);
    if (returned != asked) {
        // The driver told the variable's size; a larger one is cut to the
        // bytes asked for, a negative one is refused.
        if (returned < 0) {
            closeRomNode(handle);
            return false;
        }
        count = returned < asked ? returned : asked;
    } else {
        // The size came back unchanged: the real length is where a read into
        // a buffer of 0xFF bytes first differs from the read into zeros.
        uint8_t second[ROM_REQUEST_SIZE];
        prepareRequest(second, 0xFF, name, asked);
        if (request(handle, ROM_REQUEST_READ, second) == 0) {
            int32_t same = 0;
            const int32_t limit = asked < 255 ? asked : 255;
            while (same < limit && first[ROM_DATA_OFFSET + same] == second[ROM_DATA_OFFSET + same])
                ++same;
            count = same;
        }
    }

    Common::checkedMemcpy(output, static_cast<size_t>(size), first + ROM_DATA_OFFSET,
                          static_cast<size_t>(count));
    size = count;
    closeRomNode(handle);
    return true;
}

bool AgentInterfaceLibrary::writeRomVariable(const std::string &name, const void *data,
                                             int32_t &size) {
    if (size < 0 || (data == nullptr && size > 0) || name.size() >= ROM_NAME_SIZE)
        return false;
    const int handle = openRomNode();
    if (handle == -1)
        return false;
    if (size > int32_t(ROM_DATA_SIZE))
        size = int32_t(ROM_DATA_SIZE);
    uint8_t buffer[ROM_REQUEST_SIZE];
    prepareRequest(buffer, 0, name, size);
    if (size > 0)
        Common::checkedMemcpy(buffer + ROM_DATA_OFFSET, ROM_DATA_SIZE, data,
                              static_cast<size_t>(size));
    const int result = request(handle, ROM_REQUEST_WRITE, buffer);
    closeRomNode(handle);
    return result == 0;
}

bool AgentInterfaceLibrary::writeRomVariableText(const std::string &name, const std::string &text,
                                                 int32_t &size) {
    if (size < 0)
        return false;
    // Only a variable that exists is written.
    uint8_t probe = 0;
    int32_t probeSize = 1;
    if (!readRomVariable(name, &probe, probeSize))
        return false;

    if (text.compare(0, 2, "0x") == 0) {
        std::string bytes;
        for (size_t i = 2; i + 1 < text.size() && text[i] != '\0'; i += 2) {
            const int high = Common::hexDigitValue(text[i]);
            const int low = Common::hexDigitValue(text[i + 1]);
            if (high < 0 || low < 0)
                break;
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
        // Never more bytes than the text spells.
        if (size > int32_t(bytes.size()))
            size = int32_t(bytes.size());
        return writeRomVariable(name, bytes.data(), size);
    }
    // The text with its terminator is the most that may be written.
    if (size > int32_t(text.size() + 1))
        size = int32_t(text.size() + 1);
    return writeRomVariable(name, text.c_str(), size);
}

} // namespace SysMod
} // namespace Interface
