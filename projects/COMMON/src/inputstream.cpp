#include "inputstream.h"

#include <vector>

namespace Common {

namespace {

// A line of a file or of standard input, read character by character: it
// ends at a line feed or at the end of the input, and every carriage return
// is dropped.
void lineFromCharacters(InputStream &stream, std::string &text) {
    if (stream.isEnd())
        return;
    text.clear();
    std::string c;
    stream.getChar(c);
    for (;;) {
        if (stream.isEnd())
            break;
        if (c == "\n")
            break;
        if (c != "\r")
            text += c;
        if (stream.isEnd())
            break;
        stream.getChar(c);
    }
}

// The rest of a seekable file. A source that cannot be positioned (a pipe or
// a terminal) leaves the text untouched.
void restOfFile(FILE *file, std::string &text) {
    fpos_t remembered;
    if (std::fgetpos(file, &remembered) != 0)
        return;
    long current = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    if (std::fsetpos(file, &remembered) != 0)
        return;
    if (current < 0 || end < current)
        return;
    uint32_t remaining = static_cast<uint32_t>(end - current);
    std::vector<char> bytes(static_cast<size_t>(remaining) + 1, 0);
    size_t got = std::fread(bytes.data(), 1, remaining, file);
    text.assign(bytes.data(), got);
}

void charFromFile(FILE *file, std::string &text) {
    int c = std::fgetc(file);
    if (c != EOF)
        text.assign(1, static_cast<char>(c));
}

} // namespace

// ---- InputStream ----

InputStream::InputStream() : m_reader(&InputStream::readBuffer) {}

void InputStream::readBuffer(InputStream &stream, std::string &text) { stream.getAll(text); }

void InputStream::readChar(InputStream &stream, std::string &text) { stream.getChar(text); }

void InputStream::readLine(InputStream &stream, std::string &text) { stream.getLine(text); }

InputStream &InputStream::setReader(Reader reader) {
    m_reader = reader;
    return *this;
}

InputStream &InputStream::read(std::string &text) {
    if (m_reader != nullptr)
        m_reader(*this, text);
    return *this;
}

// ---- InputStreamFromFile ----

InputStreamFromFile::InputStreamFromFile(const char *path)
    : m_file(path != nullptr ? std::fopen(path, "rb") : nullptr) {}

InputStreamFromFile::~InputStreamFromFile() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

// A read error ends the input too: a stream that can never reach its end
// (a directory opened by path, a failing device) would loop line readers.
bool InputStreamFromFile::isEnd() {
    return m_file == nullptr || std::feof(m_file) != 0 || std::ferror(m_file) != 0;
}

void InputStreamFromFile::getChar(std::string &text) {
    text.clear();
    if (isEnd())
        return;
    charFromFile(m_file, text);
}

void InputStreamFromFile::getLine(std::string &text) { lineFromCharacters(*this, text); }

void InputStreamFromFile::getAll(std::string &text) {
    if (isEnd())
        return;
    restOfFile(m_file, text);
}

void InputStreamFromFile::readTail(int64_t count, std::string &text) {
    if (isEnd() || count <= 0)
        return;
    if (std::fseek(m_file, -static_cast<long>(count), SEEK_END) != 0)
        return;
    std::vector<char> bytes(static_cast<size_t>(count) + 1, 0);
    size_t got = std::fread(bytes.data(), 1, static_cast<size_t>(count), m_file);
    text.assign(bytes.data(), static_cast<uint32_t>(got));
}

// ---- InputStreamFromConsole ----

bool InputStreamFromConsole::isEnd() { return std::feof(stdin) != 0 || std::ferror(stdin) != 0; }

void InputStreamFromConsole::getChar(std::string &text) {
    text.clear();
    charFromFile(stdin, text);
}

void InputStreamFromConsole::getLine(std::string &text) { lineFromCharacters(*this, text); }

void InputStreamFromConsole::getAll(std::string &text) {
    if (isEnd())
        return;
    restOfFile(stdin, text);
}

// ---- InputStreamFromBuffer ----

InputStreamFromBuffer::InputStreamFromBuffer(const std::string &content) { m_bytes = content; }

bool InputStreamFromBuffer::isEnd() {
    sync();
    return m_bytes.empty();
}

void InputStreamFromBuffer::getChar(std::string &text) {
    text.clear();
    if (isEnd())
        return;
    sync();
    text.assign(1, m_bytes[0]);
    m_bytes.erase(0, 1);
}

void InputStreamFromBuffer::getLine(std::string &text) {
    if (isEnd())
        return;
    sync();
    std::string::size_type lineFeed = m_bytes.find('\n');
    if (lineFeed == std::string::npos) {
        text = m_bytes;
        m_bytes.clear();
        return;
    }
    text = m_bytes.substr(0, lineFeed);
    std::string::size_type consumed = lineFeed + 1;
    if (consumed < m_bytes.size() && m_bytes[consumed] == '\r')
        ++consumed;
    m_bytes.erase(0, consumed);
}

void InputStreamFromBuffer::getAll(std::string &text) {
    if (isEnd())
        return;
    sync();
    text.swap(m_bytes);
    m_bytes.clear();
}

} // namespace Common
