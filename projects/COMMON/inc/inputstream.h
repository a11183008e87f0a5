#ifndef VARDEX_COMMON_INPUTSTREAM_H
#define VARDEX_COMMON_INPUTSTREAM_H

#include "outputstream.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Common {

// Abstract byte source. Reads never fail loudly: at the end of the input the
// destination text is left empty or untouched, as each read states.
class InputStream {
public:
    typedef void (*Reader)(InputStream &stream, std::string &text);

    InputStream();
    virtual ~InputStream() {}

    // Whether the source can be read at all.
    virtual bool isOpen() const = 0;
    // Whether nothing more can be read.
    virtual bool isEnd() = 0;
    // One character.
    virtual void getChar(std::string &text) = 0;
    // One line, without its line end.
    virtual void getLine(std::string &text) = 0;
    // Everything that is left.
    virtual void getAll(std::string &text) = 0;

    // Readers for setReader; readBuffer (getAll) is the default.
    static void readBuffer(InputStream &stream, std::string &text);
    static void readChar(InputStream &stream, std::string &text);
    static void readLine(InputStream &stream, std::string &text);

    InputStream &setReader(Reader reader);
    // Reads with the stored reader.
    InputStream &read(std::string &text);

private:
    Reader m_reader;
};

// Input stream over a file opened with mode "rb".
class InputStreamFromFile : public InputStream {
public:
    explicit InputStreamFromFile(const char *path);
    ~InputStreamFromFile() override;

    bool isOpen() const override { return m_file != nullptr; }
    bool isEnd() override;
    void getChar(std::string &text) override;
    void getLine(std::string &text) override;
    void getAll(std::string &text) override;

    // Reads the last count bytes of the file; the text is untouched when the
    // stream is at its end, count is not positive or the file is shorter.
    void readTail(int64_t count, std::string &text);

private:
    InputStreamFromFile(const InputStreamFromFile &) = delete;
    InputStreamFromFile &operator=(const InputStreamFromFile &) = delete;

    FILE *m_file;
};

// Input stream over standard input.
class InputStreamFromConsole : public InputStream {
public:
    bool isOpen() const override { return true; }
    bool isEnd() override;
    void getChar(std::string &text) override;
    void getLine(std::string &text) override;
    void getAll(std::string &text) override;
};

// Input stream over a memory byte string; reads remove what they deliver.
// Every read syncs the byte store first, so a class deriving from this and
// OutputStreamToBuffer reads what was written to it.
class InputStreamFromBuffer : public virtual DataBuffer, public virtual InputStream {
public:
    explicit InputStreamFromBuffer(const std::string &content);

    bool isOpen() const override { return true; }
    bool isEnd() override;
    void getChar(std::string &text) override;
    // The line ends at the first line feed (a carriage return before it stays
    // in the line); a carriage return right after the line feed is dropped.
    void getLine(std::string &text) override;
    void getAll(std::string &text) override;
};

} // namespace Common

#endif
