#include "interfacesysmodsystem.h"
#include "systemvariables.h"

#include "sim/fakefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace SysMod = Interface::SysMod;
using SysMod::EFIVariable;

const char *const RAID_CONFIG_FILE =
    "/sys/firmware/efi/efivars/RaidConfig-e85b6529-7f4b-4691-985b-980e87cd48d8";

std::string attributesThen(uint32_t attributes, const std::string &data) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((attributes >> (8 * i)) & 0xFF));
    return bytes + data;
}

std::string counting(size_t count, unsigned char start) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(char(start + i));
    return bytes;
}

class EfiVariablesTest : public ::testing::Test {
protected:
    void makeUefi() { ASSERT_TRUE(fs.writeFile("/sys/firmware/efi/systab", "ACPI20=0x7f\n")); }

    std::string fileContent(const char *path) {
        std::ifstream in(fs.hostPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    EFIVariable raidConfig(void *data, uint32_t size) {
        EFIVariable variable;
        variable.name = SysMod::RAID_CONFIG_VARIABLE_NAME;
        variable.vendorGuid = SysMod::RAID_CONFIG_VENDOR_GUID;
        variable.dataSize = size;
        variable.data = data;
        variable.attributes = 0;
        return variable;
    }

    Sim::FakeFs fs;
};

TEST_F(EfiVariablesTest, UefiIsDetectedBySystab) {
    EXPECT_FALSE(SysMod::isEFISystem());
    ASSERT_TRUE(fs.writeFile("/proc/efi/systab", ""));
    EXPECT_TRUE(SysMod::isEFISystem()) << "/proc/efi/systab";
    ASSERT_TRUE(fs.remove("/proc/efi/systab"));
    makeUefi();
    EXPECT_TRUE(SysMod::isEFISystem()) << "/sys/firmware/efi/systab";

    // On UEFI the agent path is not supported and its library is not looked for.
    EXPECT_FALSE(SysMod::isEVSupported());
    EXPECT_FALSE(SysMod::g_agentInterfaceLibrary.isLoaded());
}

TEST_F(EfiVariablesTest, WithoutUefiTheAgentLibraryDecides) {
    EXPECT_FALSE(SysMod::isEVSupported()) << "no agent library in the tree";
    EXPECT_FALSE(SysMod::g_agentInterfaceLibrary.isLoaded());
}

TEST_F(EfiVariablesTest, FileNameIsNameAndGuid) {
    char name[EFIVariable::PATH_SIZE];
    EFIVariable variable = raidConfig(nullptr, 0);
    EXPECT_EQ(47u, variable.fileName(name, sizeof(name)));
    EXPECT_STREQ("RaidConfig-e85b6529-7f4b-4691-985b-980e87cd48d8", name);
    EXPECT_EQ(uint32_t(EFIVariable::NO_NAME), variable.fileName(name, 20)) << "does not fit";
    variable.name = nullptr;
    EXPECT_EQ(uint32_t(EFIVariable::NO_NAME), variable.fileName(name, sizeof(name)));
}

TEST_F(EfiVariablesTest, OnlyTheRaidRecordIsServedAndOnlyOnUefi) {
    ASSERT_TRUE(fs.writeFile(RAID_CONFIG_FILE, attributesThen(7, counting(40, 1))));
    unsigned char buffer[40];
    std::memset(buffer, 0xAB, sizeof(buffer));
    const std::vector<unsigned char> untouched(buffer, buffer + 40);

    EXPECT_FALSE(SysMod::readSystemVariable("TYHRRAC", buffer, 40)) << "not a UEFI system";
    makeUefi();
    const char *refused[] = {"TYHORD", "TYHIPL", "RaidConfig", ""};
    for (const char *name : refused) {
        EXPECT_FALSE(SysMod::readSystemVariable(name, buffer, 40)) << name;
        EXPECT_FALSE(SysMod::writeSystemVariable(name, buffer, 40)) << name;
    }
    EXPECT_EQ(untouched, std::vector<unsigned char>(buffer, buffer + 40));
    EXPECT_EQ(attributesThen(7, counting(40, 1)), fileContent(RAID_CONFIG_FILE));

    EXPECT_TRUE(SysMod::readSystemVariable("TYHRRAC", buffer, 12));
    const std::string first12 = counting(12, 1);
    EXPECT_EQ(std::vector<unsigned char>(first12.begin(), first12.end()),
              std::vector<unsigned char>(buffer, buffer + 12));
    EXPECT_EQ(0xAB, buffer[12]) << "only size bytes are copied";
}

TEST_F(EfiVariablesTest, ReadIsBoundedByTheCallersBuffer) {
    struct Row {
        const char *name;
        std::string file;
        uint32_t bufferSize;
        SysMod::EFI_STATUS status;
        uint32_t dataSize;
    };
    const Row rows[] = {
        {"attributes only", attributesThen(7, ""), 40, SysMod::EFI_SUCCESS, 0},
        {"shorter than the buffer", attributesThen(7, counting(12, 5)), 40, SysMod::EFI_SUCCESS,
         12},
        {"exactly the buffer", attributesThen(7, counting(40, 5)), 40, SysMod::EFI_SUCCESS, 40},
        {"longer than the buffer", attributesThen(7, counting(100, 5)), 8, SysMod::EFI_SUCCESS, 8},
        {"no attributes word", std::string("\x07\x00", 2), 40, SysMod::EFI_INVALID_PARAMETER, 40},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(fs.writeFile(RAID_CONFIG_FILE, row.file));
        std::vector<unsigned char> data(row.bufferSize, 0xEE); // exactly the buffer: overruns show
        EFIVariable variable = raidConfig(data.data(), row.bufferSize);
        EXPECT_EQ(row.status, EFIVariable::read(&variable)) << row.name;
        EXPECT_EQ(row.dataSize, variable.dataSize) << row.name;
        if (row.status == SysMod::EFI_SUCCESS) {
            EXPECT_EQ(7u, variable.attributes) << row.name;
            EXPECT_EQ(row.file.substr(4, row.dataSize),
                      std::string(data.begin(), data.begin() + row.dataSize))
                << row.name;
        }
    }
    ASSERT_TRUE(fs.remove(RAID_CONFIG_FILE));
    EFIVariable missing = raidConfig(nullptr, 0);
    EXPECT_EQ(SysMod::EFI_NOT_FOUND, EFIVariable::read(&missing));
    EXPECT_EQ(SysMod::EFI_INVALID_PARAMETER, EFIVariable::read(nullptr));
}

TEST_F(EfiVariablesTest, WriteStoresTheWholeRecordIntoTheExistingFile) {
    makeUefi();
    const std::string data = counting(12, 0x30);
    EXPECT_FALSE(SysMod::writeSystemVariable("TYHRRAC", data.data(), 12)) << "no variable file";
    EXPECT_TRUE(fileContent(RAID_CONFIG_FILE).empty()) << "nothing is created";

    ASSERT_TRUE(fs.writeFile(RAID_CONFIG_FILE, attributesThen(7, std::string(40, 'x'))));
    EXPECT_TRUE(SysMod::writeSystemVariable("TYHRRAC", data.data(), 12));
    EXPECT_EQ(attributesThen(7, data + std::string(28, '\0')), fileContent(RAID_CONFIG_FILE));
    EXPECT_EQ(44u, fileContent(RAID_CONFIG_FILE).size());

    const std::string longer = counting(60, 0x40);
    EXPECT_TRUE(SysMod::writeSystemVariable("TYHRRAC", longer.data(), 60)) << "cut to 40";
    EXPECT_EQ(attributesThen(7, longer.substr(0, 40)), fileContent(RAID_CONFIG_FILE));
    EXPECT_FALSE(SysMod::writeSystemVariable("TYHRRAC", longer.data(), -1));
}

TEST_F(EfiVariablesTest, RemoveUnlinksTheFile) {
    ASSERT_TRUE(fs.writeFile(RAID_CONFIG_FILE, attributesThen(7, "")));
    EFIVariable variable = raidConfig(nullptr, 0);
    EXPECT_EQ(SysMod::EFI_SUCCESS, EFIVariable::remove(&variable));
    EXPECT_EQ(SysMod::EFI_ACCESS_DENIED, EFIVariable::remove(&variable));
    EXPECT_EQ(SysMod::EFI_INVALID_PARAMETER, EFIVariable::remove(nullptr));
}

} // namespace
