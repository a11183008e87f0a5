#include "systemvariables.h"

#include "interfacesysmodsystem.h"

#include "sim/fakefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#ifndef VARDEX_TESTAGENT_PATH
#error "VARDEX_TESTAGENT_PATH names the test-built agent library"
#endif

namespace {

using Interface::SysMod::AgentInterfaceLibrary;

const char *const LIBRARY = "/usr/lib64/libvantamonintrfc64.so";
const char *const ROM_NODE = "/dev/tsyhealth/crom";

// The controls of the loaded stand-in library, reached through the same copy
// that the loader opened (the loader finds an already loaded file by identity).
struct AgentControls {
    void *handle = nullptr;
    void (*setVariable)(const char *, const unsigned char *, int) = nullptr;
    int (*getVariable)(const char *, unsigned char *, int) = nullptr;
    void (*reportSize)(int) = nullptr;
    int (*counter)(int) = nullptr;

    bool open(const std::string &path) {
        handle = ::dlopen(path.c_str(), RTLD_NOW);
        if (handle == nullptr)
            return false;
        setVariable =
            reinterpret_cast<decltype(setVariable)>(::dlsym(handle, "vardexTestAgentSetVariable"));
        getVariable =
            reinterpret_cast<decltype(getVariable)>(::dlsym(handle, "vardexTestAgentGetVariable"));
        reportSize =
            reinterpret_cast<decltype(reportSize)>(::dlsym(handle, "vardexTestAgentReportSize"));
        counter = reinterpret_cast<decltype(counter)>(::dlsym(handle, "vardexTestAgentCounter"));
        return setVariable && getVariable && reportSize && counter;
    }
    ~AgentControls() {
        if (handle != nullptr)
            ::dlclose(handle);
    }
};

class AgentLibraryTest : public ::testing::Test {
protected:
    // Places a fresh copy of the stand-in library in the tree (its own state
    // per test) under the versioned name, and the link to it.
    void installLibrary(const std::string &versionedName) {
        const std::string versioned = "/usr/lib64/" + versionedName;
        ASSERT_TRUE(fs.mkdir("/usr/lib64"));
        std::filesystem::copy_file(VARDEX_TESTAGENT_PATH, fs.hostPath(versioned));
        ASSERT_TRUE(fs.symlink(LIBRARY, versionedName));
        libraryCopy = fs.hostPath(versioned);
    }

    Sim::FakeFs fs;
    std::string libraryCopy;
};

TEST_F(AgentLibraryTest, WithoutTheLibraryNothingLoads) {
    AgentInterfaceLibrary agent;
    EXPECT_FALSE(agent.load());
    EXPECT_FALSE(agent.isLoaded());
    EXPECT_EQ(3, agent.majorVersion());
    EXPECT_FALSE(agent.load()) << "a later load tries again and fails again";
    EXPECT_NE(0, agent.request(7, 1, nullptr)) << "no entry point: a failure, not a call";
}

TEST_F(AgentLibraryTest, TheLinkTargetGivesTheVersionAndTheIoctlForm) {
    struct Row {
        const char *target;
        int major, minor;
        bool newForm;
    };
    const Row rows[] = {
        {"libvantamonintrfc64.so.3.1", 3, 1, true},
        {"libvantamonintrfc64.so.10.0", 10, 0, true},
        {"libvantamonintrfc64.so.2.5", 2, 5, false},
    };
    for (const Row &row : rows) {
        Sim::FakeFs tree;
        ASSERT_TRUE(tree.mkdir("/usr/lib64"));
        std::filesystem::copy_file(VARDEX_TESTAGENT_PATH,
                                   tree.hostPath(std::string("/usr/lib64/") + row.target));
        ASSERT_TRUE(tree.symlink(LIBRARY, row.target));

        AgentInterfaceLibrary agent;
        EXPECT_TRUE(agent.load()) << row.target;
        EXPECT_TRUE(agent.isLoaded()) << row.target;
        EXPECT_EQ(row.major, agent.majorVersion()) << row.target;
        EXPECT_EQ(row.minor, agent.minorVersion()) << row.target;
        EXPECT_EQ(row.newForm, agent.hasIoctlRequest()) << row.target;
        EXPECT_EQ(!row.newForm, agent.hasIoctlRequestOld()) << row.target;
        EXPECT_TRUE(agent.hasOpenRequest() && agent.hasCloseRequest()) << row.target;
        agent.unload();
        EXPECT_FALSE(agent.isLoaded()) << row.target;
        EXPECT_FALSE(agent.hasIoctlRequest() || agent.hasIoctlRequestOld() ||
                     agent.hasOpenRequest())
            << row.target << ": entry points go with the library";
    }
}

TEST_F(AgentLibraryTest, AFileWithoutVersionLinkStaysLoadedButAnswersFalseOnce) {
    ASSERT_TRUE(fs.mkdir("/usr/lib64"));
    std::filesystem::copy_file(VARDEX_TESTAGENT_PATH, fs.hostPath(LIBRARY));
    AgentInterfaceLibrary agent;
    EXPECT_FALSE(agent.load());
    EXPECT_TRUE(agent.isLoaded());
    ASSERT_TRUE(fs.remove(LIBRARY));
    EXPECT_TRUE(agent.load()) << "the handle is kept; the link is not read again";

    // A link whose target does not carry the versioned name.
    Sim::FakeFs other;
    ASSERT_TRUE(other.mkdir("/usr/lib64"));
    std::filesystem::copy_file(VARDEX_TESTAGENT_PATH, other.hostPath("/usr/lib64/libother.so"));
    ASSERT_TRUE(other.symlink(LIBRARY, "libother.so"));
    AgentInterfaceLibrary unversioned;
    EXPECT_FALSE(unversioned.load());
    EXPECT_TRUE(unversioned.isLoaded());
}

// The firmware-variable support test loads the process-wide agent library,
// but only where the server did not boot through UEFI.
TEST_F(AgentLibraryTest, AgentSupportIsAskedOnlyWithoutUefi) {
    installLibrary("libvantamonintrfc64.so.3.2");
    ASSERT_TRUE(fs.writeFile("/sys/firmware/efi/systab", ""));
    EXPECT_FALSE(Interface::SysMod::isEVSupported());
    EXPECT_FALSE(Interface::SysMod::g_agentInterfaceLibrary.isLoaded()) << "not even tried";

    ASSERT_TRUE(fs.remove("/sys/firmware/efi"));
    EXPECT_TRUE(Interface::SysMod::isEVSupported());
    EXPECT_TRUE(Interface::SysMod::g_agentInterfaceLibrary.isLoaded());
    EXPECT_EQ(2, Interface::SysMod::g_agentInterfaceLibrary.minorVersion());
    Interface::SysMod::g_agentInterfaceLibrary.unload();
}

class RomVariableTest : public AgentLibraryTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(installLibrary("libvantamonintrfc64.so.3.0"));
        ASSERT_TRUE(fs.writeFile(ROM_NODE, ""));
        ASSERT_TRUE(agent.load());
        ASSERT_TRUE(controls.open(libraryCopy));
        const unsigned char value[10] = {0x11, 0x22, 0x33, 0x44, 0x55,
                                         0x66, 0x77, 0x88, 0x99, 0xAA};
        controls.setVariable("CQHTPM", value, sizeof(value));
    }
    void TearDown() override {
        // Counted only where SetUp came as far as the controls (the library
        // may not load: a failure of its own).
        if (controls.counter != nullptr) {
            EXPECT_EQ(controls.counter(0), controls.counter(1)) << "every open request is closed";
        }
        agent.unload();
    }

    std::vector<unsigned char> stored(const char *name) {
        unsigned char bytes[300];
        const int size = controls.getVariable(name, bytes, sizeof(bytes));
        return size < 0 ? std::vector<unsigned char>()
                        : std::vector<unsigned char>(bytes, bytes + size);
    }

    AgentInterfaceLibrary agent;
    AgentControls controls;
};

TEST_F(RomVariableTest, ReadsLearnTheVariableSizeEitherWay) {
    const std::vector<unsigned char> expected = stored("CQHTPM");
    for (int reported = 0; reported < 2; ++reported) {
        controls.reportSize(reported);
        const char *how = reported ? "size reported" : "size learnt by a second read";
        int32_t size = 256;
        std::vector<unsigned char> out(256, 0);
        EXPECT_TRUE(agent.readRomVariable("CQHTPM", out.data(), size)) << how;
        EXPECT_EQ(10, size) << how;
        EXPECT_EQ(expected, std::vector<unsigned char>(out.begin(), out.begin() + 10)) << how;

        // Asked for fewer bytes than the variable holds: exactly those, into a
        // buffer of that size.
        size = 4;
        std::vector<unsigned char> small(4, 0);
        EXPECT_TRUE(agent.readRomVariable("CQHTPM", small.data(), size)) << how;
        EXPECT_EQ(4, size) << how;
        EXPECT_EQ(std::vector<unsigned char>(expected.begin(), expected.begin() + 4), small) << how;
    }
    EXPECT_EQ(520, controls.counter(3)) << "the new form passes the buffer length";
}

TEST_F(RomVariableTest, ReadFailures) {
    unsigned char out[16] = {0};
    int32_t size = 16;
    EXPECT_FALSE(agent.readRomVariable("MISSING", out, size)) << "unknown variable";
    EXPECT_EQ(16, size);
    size = 0;
    EXPECT_FALSE(agent.readRomVariable("CQHTPM", out, size)) << "no room at all";
    size = 16;
    EXPECT_FALSE(agent.readRomVariable(std::string(256, 'N'), out, size)) << "name too long";
    ASSERT_TRUE(fs.remove(ROM_NODE));
    EXPECT_FALSE(agent.readRomVariable("CQHTPM", out, size)) << "no ROM node";
}

TEST_F(RomVariableTest, WritesStoreTheGivenBytesOnly) {
    const unsigned char data[300] = {1, 2, 3, 4, 5};
    int32_t size = 5;
    EXPECT_TRUE(agent.writeRomVariable("CQHTPM", data, size));
    EXPECT_EQ(std::vector<unsigned char>(data, data + 5), stored("CQHTPM"));
    size = 300;
    EXPECT_TRUE(agent.writeRomVariable("CQHTPM", data, size));
    EXPECT_EQ(256, size);
    EXPECT_EQ(256u, stored("CQHTPM").size());
}

TEST_F(RomVariableTest, TextWritesConvertHexAndNeverExceedTheText) {
    struct Row {
        const char *text;
        int32_t size;
        std::vector<unsigned char> stored;
    };
    const Row rows[] = {
        {"0x0A1b2C", 3, {0x0A, 0x1B, 0x2C}},
        {"0x0A1b2C", 10, {0x0A, 0x1B, 0x2C}},
        {"0x0A1", 4, {0x0A}},
        {"0x01zz02", 4, {0x01}},
        {"abc", 3, {'a', 'b', 'c'}},
        {"abc", 2, {'a', 'b'}},
        {"abc", 40, {'a', 'b', 'c', 0}},
    };
    for (const Row &row : rows) {
        int32_t size = row.size;
        EXPECT_TRUE(agent.writeRomVariableText("CQHTPM", row.text, size)) << row.text;
        EXPECT_EQ(row.stored, stored("CQHTPM")) << row.text << " size " << row.size;
    }
    int32_t size = 2;
    EXPECT_FALSE(agent.writeRomVariableText("ABSENT", "0x0102", size)) << "only existing variables";
    EXPECT_TRUE(stored("ABSENT").empty());
}

} // namespace
