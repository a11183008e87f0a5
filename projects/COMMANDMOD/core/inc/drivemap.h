#ifndef VARDEX_COMMANDMOD_DRIVEMAP_H
#define VARDEX_COMMANDMOD_DRIVEMAP_H

#include "boundedreader.h"
#include "copyptr.h"

#include <cstdint>

class BMICDevice;

// A set of drive numbers kept as a bitmap: drive n is bit n mod 8 (least
// significant first) of byte n / 8. The map owns its bytes; a copy gets bytes
// of its own, so no two maps ever share storage.
//
// Besides the bytes a map carries the form fields that tie it to a controller
// structure: where the map lies in the structure (m_offset), whether it is one
// little-endian integer (m_scalar) and, for a map in a structure's variable
// area, the width of the structure member that holds the map's offset
// (m_offsetWidth, 0 for a map at a fixed place). Copies carry them along.
//
// Every access is bounded by the map's own length: bits beyond it read as
// clear and are never written, and combining two maps works over the shorter
// of the two.
class DriveMap {
public:
    // No bytes: count 0.
    DriveMap();
    // length bytes, all zero.
    explicit DriveMap(unsigned long long length);
    // A copy of length bytes (zeros when bytes is null).
    DriveMap(const unsigned char *bytes, unsigned long long length);
    DriveMap(const DriveMap &other);
    DriveMap &operator=(const DriveMap &other);
    virtual ~DriveMap();

    // The number of drives the map covers: its length in bytes times 8.
    virtual unsigned long long count() const;

    bool isSet(unsigned long long n) const;
    void set(unsigned long long n);
    void unset(unsigned long long n);
    // The number of drives in the map.
    unsigned long long setBitCount() const;

    // Byte by byte over the shorter of the two lengths; bytes beyond it stay.
    DriveMap &operator|=(const DriveMap &other);
    DriveMap &operator&=(const DriveMap &other);
    // Equal lengths and equal bytes (the form fields are not compared).
    bool operator==(const DriveMap &other) const;
    bool operator!=(const DriveMap &other) const { return !(*this == other); }

    const unsigned char *bytes() const { return m_map.get(); }
    unsigned long long length() const { return m_length; }
    unsigned long long offset() const { return m_offset; }
    bool isScalar() const { return m_scalar; }
    uint8_t offsetWidth() const { return m_offsetWidth; }

    // Copies the map out of a controller structure, as its form fields place
    // it: at m_offset, or, when m_offsetWidth is 1, 2, 4 or 8, at the offset
    // held in the little-endian member of that width at m_offset. A scalar
    // map of 1, 2, 4 or 8 bytes is read as one little-endian integer and kept
    // in host order; a scalar map of another length copies nothing.
    //
    // The structure's own offset member is checked like the rest: when the
    // member, or the map it points to, does not lie wholly inside the
    // structure, or when the member holds 0 (the structure carries no
    // extended map), the map is left all zero and the answer is false.
    bool readFrom(const Common::BoundedReader &structure);

protected:
    // Sets the form and gives the map length zero bytes.
    void setForm(unsigned long long offset, unsigned long long length, bool scalar,
                 uint8_t offsetWidth);

    Common::copy_ptr<unsigned char> m_map;
    unsigned long long m_offset;
    unsigned long long m_length;
    bool m_scalar;
    uint8_t m_offsetWidth;

private:
    void zero();
    // The byte holding bit n, or null past the map.
    unsigned char *byteOf(unsigned long long n) const;
};

// A map of physical drive numbers.
class PhysicalDriveMap : public DriveMap {
public:
    PhysicalDriveMap() {}
    // Sized for the controller: 16 bytes (128 drives) up to 128 physical
    // drives, (maximum + 7) / 8 bytes above that; all zero.
    explicit PhysicalDriveMap(BMICDevice &controller);
    explicit PhysicalDriveMap(unsigned long long length) : DriveMap(length) {}
    PhysicalDriveMap(const unsigned char *bytes, unsigned long long length)
        : DriveMap(bytes, length) {}
    // Bytes and form fields of any map.
    explicit PhysicalDriveMap(const DriveMap &other) : DriveMap(other) {}
    PhysicalDriveMap(const PhysicalDriveMap &other) : DriveMap(other) {}
    PhysicalDriveMap &operator=(const DriveMap &other) {
        DriveMap::operator=(other);
        return *this;
    }
    PhysicalDriveMap &operator=(const PhysicalDriveMap &other) {
        DriveMap::operator=(other);
        return *this;
    }
    ~PhysicalDriveMap() override;

    // The byte length of a controller's physical drive maps.
    static unsigned long long lengthFor(uint16_t maxPhysicalDrives);
};

// A map of logical drive numbers.
class LogicalDriveMap : public DriveMap {
public:
    LogicalDriveMap() {}
    // Sized for the controller: 4 bytes (32 drives) up to 32 logical drives,
    // (maximum + 7) / 8 bytes above that; all zero.
    explicit LogicalDriveMap(BMICDevice &controller);
    explicit LogicalDriveMap(unsigned long long length) : DriveMap(length) {}
    LogicalDriveMap(const unsigned char *bytes, unsigned long long length)
        : DriveMap(bytes, length) {}
    explicit LogicalDriveMap(const DriveMap &other) : DriveMap(other) {}
    LogicalDriveMap(const LogicalDriveMap &other) : DriveMap(other) {}
    LogicalDriveMap &operator=(const DriveMap &other) {
        DriveMap::operator=(other);
        return *this;
    }
    LogicalDriveMap &operator=(const LogicalDriveMap &other) {
        DriveMap::operator=(other);
        return *this;
    }
    ~LogicalDriveMap() override;

    // The byte length of a controller's logical drive maps.
    static unsigned long long lengthFor(uint16_t maxLogicalDrives);
};

#endif
