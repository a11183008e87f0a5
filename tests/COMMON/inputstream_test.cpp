#include "inputstream.h"

#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdio_ext.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const Untouched = "<untouched>";

using TestUtil::TempDir;

// Points standard input at another descriptor for the life of the object.
class StdinFrom {
public:
    explicit StdinFrom(int fd) : m_saved(dup(0)) {
        dup2(fd, 0);
        close(fd);
        __fpurge(stdin);
        clearerr(stdin);
    }
    ~StdinFrom() {
        dup2(m_saved, 0);
        close(m_saved);
        __fpurge(stdin);
        clearerr(stdin);
    }

private:
    int m_saved;
};

// Successive getLine results; a call that leaves the text alone shows as Untouched.
std::vector<std::string> lines(Common::InputStream &stream, int calls) {
    std::vector<std::string> got;
    for (int i = 0; i < calls; ++i) {
        std::string text = Untouched;
        stream.getLine(text);
        got.push_back(text);
    }
    return got;
}

// Written bytes become readable: one byte store shared by both sides.
class MemoryPipe : public Common::OutputStreamToBuffer, public Common::InputStreamFromBuffer {
public:
    MemoryPipe() : Common::InputStreamFromBuffer("") {}
};

TEST(InputStreamFromFile, MissingPathReadsNothing) {
    TempDir dir;
    std::string path = dir.file("absent.log");
    Common::InputStreamFromFile stream(path.c_str());
    EXPECT_FALSE(stream.isOpen());
    EXPECT_TRUE(stream.isEnd());
    std::string text = "kept";
    stream.getAll(text);
    EXPECT_EQ("kept", text);
    stream.getLine(text);
    EXPECT_EQ("kept", text);
    stream.readTail(10, text);
    EXPECT_EQ("kept", text);
    stream.getChar(text);
    EXPECT_EQ("", text);
}

TEST(InputStream, GetLineFromFileAndFromBufferDiffer) {
    struct Row {
        const char *name;
        std::string content;
        std::vector<std::string> fromFile;
        std::vector<std::string> fromBuffer;
    };
    const Row rows[] = {
        {"carriage return before line feed",
         std::string("ab\r\ncd"),
         {"ab", "cd", Untouched},
         {"ab\r", "cd", Untouched}},
        {"line feed then carriage return",
         std::string("a\n\r"),
         {"a", "", Untouched},
         {"a", Untouched, Untouched}},
        {"carriage returns inside a line",
         std::string("x\r\ry\n"),
         {"x"
          "y",
          "", Untouched},
         {"x\r\ry", Untouched, Untouched}},
        {"empty line between two",
         std::string("one\n\ntwo"),
         {"one", "", "two", Untouched},
         {"one", "", "two", Untouched}},
        {"empty input", std::string(""), {"", Untouched}, {Untouched, Untouched}},
        {"NUL inside a line",
         std::string("n\0l\n", 4),
         {std::string("n\0l", 3), "", Untouched},
         {std::string("n\0l", 3), Untouched, Untouched}},
    };
    TempDir dir;
    for (const Row &row : rows) {
        std::string path = dir.write("lines.txt", row.content);
        Common::InputStreamFromFile file(path.c_str());
        ASSERT_TRUE(file.isOpen()) << row.name;
        EXPECT_EQ(row.fromFile, lines(file, static_cast<int>(row.fromFile.size()))) << row.name;
        EXPECT_TRUE(file.isEnd()) << row.name;

        Common::InputStreamFromBuffer buffer(row.content);
        EXPECT_EQ(row.fromBuffer, lines(buffer, static_cast<int>(row.fromBuffer.size())))
            << row.name;
        EXPECT_TRUE(buffer.isEnd()) << row.name;
    }
}

TEST(InputStreamFromFile, ReadErrorEndsTheInput) {
    // A directory opens with "rb" but every read fails: line reads must stop.
    TempDir dir;
    std::string path = dir.file("");
    Common::InputStreamFromFile stream(path.c_str());
    ASSERT_TRUE(stream.isOpen());
    std::string text = Untouched;
    stream.getLine(text);
    EXPECT_EQ("", text);
    EXPECT_TRUE(stream.isEnd());
    text = Untouched;
    stream.getLine(text);
    EXPECT_EQ(Untouched, text);
}

TEST(InputStreamFromFile, GetCharThenGetAllReturnsTheRest) {
    TempDir dir;
    const std::string content("he\0llo world", 12);
    std::string path = dir.write("data.bin", content);
    Common::InputStreamFromFile stream(path.c_str());
    std::string c;
    stream.getChar(c);
    EXPECT_EQ("h", c);
    stream.getChar(c);
    EXPECT_EQ("e", c);
    std::string rest = Untouched;
    stream.getAll(rest);
    EXPECT_EQ(content.substr(2), rest);
    // The position is now at the end: nothing is left.
    stream.getAll(rest);
    EXPECT_EQ("", rest);
    stream.getChar(c);
    EXPECT_EQ("", c);
    EXPECT_TRUE(stream.isEnd());
    rest = "kept";
    stream.getAll(rest);
    EXPECT_EQ("kept", rest);
}

TEST(InputStreamFromFile, ReadTailNeedsAPositiveCountWithinTheFile) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += static_cast<char>('A' + i % 26);
    std::string path = dir.write("tail.log", content);
    struct Row {
        int64_t count;
        const char *expected;
    };
    const Row rows[] = {
        {131072, nullptr}, {101, nullptr}, {0, nullptr},   {-5, nullptr},
        {1, "V"},          {10, nullptr},  {100, nullptr},
    };
    for (const Row &row : rows) {
        Common::InputStreamFromFile stream(path.c_str());
        std::string text = Untouched;
        stream.readTail(row.count, text);
        std::string expected;
        if (row.expected != nullptr)
            expected = row.expected;
        else if (row.count > 0 && row.count <= 100)
            expected = content.substr(static_cast<size_t>(100 - row.count));
        else
            expected = Untouched;
        EXPECT_EQ(expected, text) << "count " << row.count;
    }
    // A stream at its end reads no tail.
    Common::InputStreamFromFile stream(path.c_str());
    std::string all;
    stream.getAll(all);
    std::string c;
    stream.getChar(c);
    ASSERT_TRUE(stream.isEnd());
    std::string text = Untouched;
    stream.readTail(10, text);
    EXPECT_EQ(Untouched, text);
}

TEST(InputStream, StoredReaderDecidesWhatReadDelivers) {
    Common::InputStreamFromBuffer stream("first\nsecond\nthird");
    std::string one;
    std::string two;
    Common::InputStream &same =
        stream.setReader(&Common::InputStream::readLine).read(one).read(two);
    EXPECT_EQ(&stream, &same);
    EXPECT_EQ("first", one);
    EXPECT_EQ("second", two);
    std::string c;
    stream.setReader(&Common::InputStream::readChar).read(c);
    EXPECT_EQ("t", c);
    std::string rest;
    stream.setReader(&Common::InputStream::readBuffer).read(rest);
    EXPECT_EQ("hird", rest);

    Common::InputStreamFromBuffer fresh("all of it\nat once");
    std::string whole;
    fresh.read(whole);
    EXPECT_EQ("all of it\nat once", whole);
}

TEST(InputStreamFromBuffer, ReadsRemoveWhatTheyDeliver) {
    Common::InputStreamFromBuffer stream(std::string("ab\0", 3));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_FALSE(stream.isEnd());
    std::string c = "old";
    stream.getChar(c);
    EXPECT_EQ("a", c);
    std::string rest;
    stream.getAll(rest);
    EXPECT_EQ(std::string("b\0", 2), rest);
    EXPECT_TRUE(stream.isEnd());
    c = "old";
    stream.getChar(c);
    EXPECT_EQ("", c);
    rest = "kept";
    stream.getAll(rest);
    EXPECT_EQ("kept", rest);
}

TEST(InputStreamFromBuffer, SharedStoreReadsWhatWasWritten) {
    MemoryPipe pipe;
    EXPECT_TRUE(pipe.isEnd());
    pipe.writeText("l1\nl2");
    EXPECT_FALSE(pipe.isEnd());
    std::string line;
    pipe.getLine(line);
    EXPECT_EQ("l1", line);
    pipe.writeText(" more\n");
    pipe.getLine(line);
    EXPECT_EQ("l2 more", line);
    EXPECT_TRUE(pipe.isEnd());
    EXPECT_EQ(0u, pipe.size());
}

TEST(InputStreamFromConsole, ReadsStandardInput) {
    TempDir dir;
    {
        StdinFrom in(open(dir.write("empty", "").c_str(), O_RDONLY));
        Common::InputStreamFromConsole console;
        EXPECT_TRUE(console.isOpen());
        std::string c = "old";
        console.getChar(c);
        EXPECT_EQ("", c);
        EXPECT_TRUE(console.isEnd());
    }
    {
        StdinFrom in(open(dir.write("text", "ab\r\ncd\nrest").c_str(), O_RDONLY));
        Common::InputStreamFromConsole console;
        EXPECT_FALSE(console.isEnd());
        EXPECT_EQ((std::vector<std::string>{"ab", "cd"}), lines(console, 2));
        std::string rest;
        console.getAll(rest);
        EXPECT_EQ("rest", rest);
    }
}

TEST(InputStreamFromConsole, GetAllFromAPipeLeavesTheText) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const char bytes[] = "line one\nline two";
    ASSERT_EQ(static_cast<ssize_t>(sizeof(bytes) - 1), ::write(fds[1], bytes, sizeof(bytes) - 1));
    close(fds[1]);
    StdinFrom in(fds[0]);
    Common::InputStreamFromConsole console;
    std::string text = Untouched;
    console.getAll(text);
    EXPECT_EQ(Untouched, text);
    // Character reads still work on a pipe.
    EXPECT_EQ((std::vector<std::string>{"line one", "line two", Untouched}), lines(console, 3));
}

} // namespace
