#ifndef VARDEX_STORAGEMOD_RISDRIVERECORD_H
#define VARDEX_STORAGEMOD_RISDRIVERECORD_H

#include "copyptr.h"
#include "device.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Schema {
class PhysicalDrive;
}

// The configuration record an array controller keeps in a reserved area of
// each of its physical drives: located through the drive's Identify Physical
// Drive data, read from the drive in READ(10) or READ(16) commands, checked by
// signature, version and CRC-32, and asked for the serial number of the
// controller that created the configuration and the drive's own entry (box,
// bay) in the recorded drive table. Only reads are sent.
//
// The area's size comes from the drive's data: one larger than
// MAX_RECORD_SIZE bytes is not read (the record is then invalid).
class RisDriveRecord {
public:
    enum : uint32_t { MAX_RECORD_SIZE = 4u * 1024u * 1024u };
    enum : uint32_t { ENTRY_SIZE = 32, DRIVE_TABLE = 21296, SERIAL_NUMBER = 4232 };

    explicit RisDriveRecord(Core::Device *drive);
    // Any device but a physical drive leaves the record empty.
    explicit RisDriveRecord(const Common::shared_ptr<Core::Device> &drive);
    ~RisDriveRecord();

    bool isValid() const;
    // The creating controller's serial number: at most 16 characters, up to
    // the first NUL; empty without an area.
    std::string getText() const;
    uint8_t index() const { return mIndex; }
    // Box and bay of the drive's table entry; 0 when the entry lies beyond
    // the bytes read.
    uint8_t entryValue1() const;
    uint8_t entryValue2() const;
    // The entry's 20-character text, NULs included; empty beyond the bytes read.
    std::string entryText() const;

private:
    RisDriveRecord(const RisDriveRecord &) = delete;
    RisDriveRecord &operator=(const RisDriveRecord &) = delete;

    void readRecord();
    bool readSectors();
    // The byte of the drive's entry at offset, when it lies inside the area.
    bool entryByte(size_t offset, uint8_t &value) const;

    uint8_t mIndex;
    Common::shared_ptr<Core::Device> mDevice;
    Schema::PhysicalDrive *mPhysicalDrive;
    Common::shared_ptr<Core::Device> mController;
    Common::copy_ptr<unsigned char> mIdentify;
    bool mHasRecord;
    std::vector<uint8_t> mRecord;
};

#endif
