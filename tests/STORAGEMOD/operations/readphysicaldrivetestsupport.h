#ifndef VARDEX_TESTS_STORAGEMOD_READPHYSICALDRIVETESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_READPHYSICALDRIVETESTSUPPORT_H

// The bench of the physical drive read tests: the sanitize bench's
// controller and drive (device number 5), an identify record built from the
// members a test names, and the read itself.
//
//   class MyTest : public PhysicalDriveTest::ReadBench {};
//   TEST_F(MyTest, Something) {
//       PhysicalDriveTest::DriveRecord record = PhysicalDriveTest::healthyDrive();
//       record.set(1221, 4, 1);
//       read(record);
//       EXPECT_EQ("...", text(PD::ATTR_NAME_STATUS));
//   }

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include "interfacekoralmod.h"
#include "physicaldriveattributes.h"
#include "readphysicaldriveinfo.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace PhysicalDriveTest {

using Sim::Bytes;

inline void putLittle(Bytes &bytes, size_t offset, uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// An identify record: the named members, then any further bytes set.
struct DriveRecord {
    uint8_t stamped = 0;
    uint32_t miscFlags = 0;
    uint8_t connectorMode = 0;
    uint8_t oemId = 0;
    uint8_t deviceFlags = 0;
    uint32_t totalBlocks = 0;
    std::vector<std::pair<size_t, Bytes>> patches;

    // A little-endian member of width bytes at offset.
    DriveRecord &set(size_t offset, uint64_t value, unsigned width) {
        Bytes bytes(width, 0);
        putLittle(bytes, 0, value, width);
        patches.push_back(std::make_pair(offset, bytes));
        return *this;
    }
    // Characters at offset, no terminator added.
    DriveRecord &setText(size_t offset, const std::string &text) {
        patches.push_back(std::make_pair(offset, Bytes(text.begin(), text.end())));
        return *this;
    }

    Bytes bytes() const {
        Bytes record(3072, 0);
        record[101] = stamped;
        record[103] = deviceFlags;
        putLittle(record, 4, totalBlocks, 4);
        putLittle(record, 1932, miscFlags, 4);
        record[1946] = connectorMode;
        record[2608] = oemId;
        for (const std::pair<size_t, Bytes> &patch : patches)
            std::copy(patch.second.begin(), patch.second.end(), record.begin() + patch.first);
        return record;
    }
};

// A present, sized SAS disk that no rule fails: its status is OK.
inline DriveRecord healthyDrive() {
    DriveRecord record;
    record.deviceFlags = 1;
    record.totalBlocks = 1000;
    record.set(120, 2, 1);     // device type SAS
    record.set(116, 10000, 4); // rotation rate
    return record;
}

// The same, stamped: the drive's statistics are asked for too.
inline DriveRecord stamped() {
    DriveRecord record = healthyDrive();
    record.stamped = 1;
    return record;
}

class ReadBench : public SanitizeTest::SanitizeBench {
protected:
    Core::OperationReturn read(const DriveRecord &record) {
        ctrl->setBmicReply(0x15, record.bytes());
        Operations::ReadPhysicalDriveInfo operation;
        return operation.visit(*driveDevice);
    }
    std::string text(const char *name) const { return driveDevice->getAttributeAsString(name); }
    bool has(const char *name) const { return driveDevice->hasAttribute(name); }
    void setController(const char *name, const char *value) {
        SchemaTest::setText(*controllerDevice, name, value);
    }
};

} // namespace PhysicalDriveTest

#endif
