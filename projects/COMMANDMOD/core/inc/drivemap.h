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

    // Element n of an array map at the width of the form in use (the map's
    // length over its count); 0 when n is not below the count or the map is
    // a bitmap.
    uint64_t elementAt(unsigned long long n) const;

protected:
    // Writes the map back into a structure of size bytes. The structure's
    // offset member (memberWidth bytes at memberOffset) that locates the
    // extended map is read first: when it holds an offset, the map is
    // written there, and a map at a fixed place is written at its place as
    // well, so both copies agree; when it holds 0, only a map at a fixed
    // place is written. A copy that would not lie wholly inside the
    // structure is not written, and the answer is then false, as it is for
    // an extended map whose structure holds none.
    bool writeInto(unsigned char *structure, size_t size, unsigned long long memberOffset,
                   uint8_t memberWidth) const;
    // The offset held in the member of width bytes at memberOffset; 0 when
    // the member does not lie inside the structure.
    static unsigned long long storedOffset(const unsigned char *structure, size_t size,
                                           unsigned long long memberOffset, uint8_t width);
    // Zeroes length bytes at offset when they lie wholly inside the
    // structure; false, with nothing written, otherwise.
    static bool zeroField(unsigned char *structure, size_t size, unsigned long long offset,
                          unsigned long long length);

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
    // Placed in a structure as its three-form bitmaps are: the 16-byte big
    // field at bigField up to 128 physical drives, above that the extended
    // map of (maximum + 7) / 8 bytes at the offset held in the 16-bit
    // member at offsetMember; all zero until read.
    PhysicalDriveMap(uint16_t maxPhysicalDrives, unsigned long long bigField,
                     unsigned long long offsetMember);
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

// --- Maps tied to a controller structure -------------------------------------------
//
// A structure map knows, for one map of one structure type, where its forms
// lie: a fixed field of the structure's fixed part (a small field for 32
// drives and a big one for 128, or one field), and an extended map in the
// variable area, located by an offset member of the fixed part. The form in
// use is chosen at construction, by the controller's drive counts or by the
// structure's own length and count members; the map then reads, writes back
// and clears that form. Every access stays inside the bytes the command
// filled: a form that does not lie wholly inside them is neither read nor
// written, and an offset member holding 0 means the structure carries no
// extended map.

// The controller structures the maps belong to. They are only named here;
// their bytes are the reply buffers of the sense commands.
struct _IDENTIFY_CONTROLLER {};
struct _SENSE_BUS_PARAMETERS {};
struct _LOGICAL_DRIVE_CONFIG {};
struct _LOGICAL_DRIVE_STATUS {};
struct _MIRROR_DRIVE_PAIR_INFO {};
struct _MAINTENANCE_OPERATION {};
struct _SENSE_EXPANSION_ABILITY {};
struct _CACHE_CONFIG_STATUS {};
struct _ERASE_STATE {};
struct _SURFACE_STATUS {};

// The structure type of an owner type copy_ptr<S>.
template <typename Owner> struct DriveMapStructureOf;
template <typename S> struct DriveMapStructureOf<Common::copy_ptr<S>> {
    typedef S type;
};

// Where a structure that sizes its own maps keeps its fixed length and its
// maximum physical and logical drive counts (NO_MEMBER: the structure has
// no such member).
template <typename S> struct DriveMapCountMembers;
const unsigned long long NO_MEMBER = ~0ull;
template <> struct DriveMapCountMembers<_ERASE_STATE> {
    static constexpr unsigned long long fixedLength = 16, maxPhysical = 8, maxLogical = 10;
};
template <> struct DriveMapCountMembers<_SURFACE_STATUS> {
    static constexpr unsigned long long fixedLength = 1430, maxPhysical = 1428, maxLogical = 1426;
};
template <> struct DriveMapCountMembers<_CACHE_CONFIG_STATUS> {
    static constexpr unsigned long long fixedLength = 24, maxPhysical = NO_MEMBER, maxLogical = 20;
};

template <typename Owner> class DriveMapTemplateBase : public DriveMap {
public:
    typedef typename DriveMapStructureOf<Owner>::type Structure;

    ~DriveMapTemplateBase() override {}

    // Copies the form in use out of the size bytes of the structure; false,
    // with the map all zero, when the form does not lie inside them or the
    // structure holds no extended map.
    bool readFrom(const Structure *structure, size_t size) {
        return DriveMap::readFrom(
            Common::BoundedReader(reinterpret_cast<const unsigned char *>(structure), size));
    }
    // Zeroes, inside the structure, the forms of this map that are not in
    // use; a field that does not lie inside the size bytes stays as it is
    // and the answer is false.
    virtual bool clear(Structure *structure, size_t size) = 0;

protected:
    DriveMapTemplateBase() {}
    static unsigned char *bytesOf(Structure *structure) {
        return reinterpret_cast<unsigned char *>(structure);
    }
};

namespace DriveMapFamily {

// What tells one family from another.
struct Rule {
    bool physical;          // indexed by physical (else logical) drive number
    bool fromController;    // sized from the controller's counts (else the structure's)
    unsigned fixedWidth;    // element width of the fixed form; 0 for a bitmap
    unsigned extendedWidth; // element width of the extended form; 0 for a bitmap
    bool fixedScalar;       // the fixed form is one little-endian integer
    bool fixedCapped;       // the fixed form holds no more elements than the controller's drives
    bool alwaysExtended;    // the extended form whatever the counts
    bool clearsExtended;    // in the fixed form, clear also zeroes the extended copy
};

// Chooses the form: extended (true) when the counts exceed the fixed
// fields, or when the structure's fixed part reaches the offset member.
bool controllerChoosesExtended(const Rule &rule, BMICDevice &controller);
// The controller's maximum physical or logical drive count, as the rule indexes.
unsigned long long controllerDrives(const Rule &rule, BMICDevice &controller);
bool structureChoosesExtended(const unsigned char *structure, size_t size,
                              unsigned long long fixedLengthMember,
                              unsigned long long memberOffset);
// The structure's count member at offset (NO_MEMBER or outside: 0).
uint16_t structureCount(const unsigned char *structure, size_t size, unsigned long long offset);
unsigned long long extendedLength(const Rule &rule, unsigned long long drives);

} // namespace DriveMapFamily

// The shared body of every structure map family. SmallLength is 0 for maps
// without a small field, FixedLength 0 for extended-only maps.
template <typename Owner, const DriveMapFamily::Rule &R, unsigned long SmallOffset,
          unsigned long SmallLength, unsigned long FixedOffset, unsigned long FixedLength,
          unsigned long MemberOffset, unsigned long MemberWidth>
class StructureDriveMap : public DriveMapTemplateBase<Owner> {
public:
    typedef typename DriveMapTemplateBase<Owner>::Structure Structure;
    // Constructed from the controller (else from the structure).
    static constexpr bool sizedFromController = R.fromController;
    // Where the structure holds the extended map's offset, and how wide.
    static constexpr unsigned long long offsetMember = MemberOffset;
    static constexpr uint8_t offsetMemberWidth = uint8_t(MemberWidth);

    explicit StructureDriveMap(BMICDevice &controller) {
        static_assert(R.fromController, "this map is sized from its structure");
        const unsigned long long drives = DriveMapFamily::controllerDrives(R, controller);
        if (DriveMapFamily::controllerChoosesExtended(R, controller))
            chooseExtended(drives);
        else
            chooseFixed(drives);
    }
    StructureDriveMap(const Structure *structure, size_t size) {
        static_assert(!R.fromController, "this map is sized from the controller");
        typedef DriveMapCountMembers<typename DriveMapStructureOf<Owner>::type> Members;
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(structure);
        const unsigned long long drives = DriveMapFamily::structureCount(
            bytes, size, R.physical ? Members::maxPhysical : Members::maxLogical);
        if (DriveMapFamily::structureChoosesExtended(bytes, size, Members::fixedLength,
                                                     MemberOffset))
            chooseExtended(drives);
        else
            chooseFixed(drives);
    }
    ~StructureDriveMap() override {}

    unsigned long long count() const override {
        const unsigned width = this->m_offsetWidth != 0 ? R.extendedWidth : R.fixedWidth;
        return width == 0 ? this->m_length * 8 : this->m_length / width;
    }

    // Writes the map back (see DriveMap::writeInto).
    bool writeTo(Structure *structure, size_t size) const {
        return this->writeInto(DriveMapTemplateBase<Owner>::bytesOf(structure), size, MemberOffset,
                               uint8_t(MemberWidth));
    }

    bool clear(Structure *structure, size_t size) override {
        unsigned char *bytes = DriveMapTemplateBase<Owner>::bytesOf(structure);
        bool whole = true;
        if (SmallLength != 0)
            whole = DriveMap::zeroField(bytes, size, SmallOffset, SmallLength) && whole;
        if (this->m_offsetWidth != 0) {
            if (FixedLength != 0)
                whole = DriveMap::zeroField(bytes, size, FixedOffset, FixedLength) && whole;
        } else if (R.clearsExtended && this->m_length != 0) {
            const unsigned long long at =
                DriveMap::storedOffset(bytes, size, MemberOffset, uint8_t(MemberWidth));
            if (at != 0)
                whole = DriveMap::zeroField(bytes, size, at, this->m_length) && whole;
        }
        return whole;
    }

private:
    void chooseExtended(unsigned long long drives) {
        this->setForm(MemberOffset, DriveMapFamily::extendedLength(R, drives), false,
                      uint8_t(MemberWidth));
    }
    void chooseFixed(unsigned long long drives) {
        if (FixedLength == 0)
            return; // extended only: no map
        unsigned long long length = FixedLength;
        if (R.fixedCapped && drives < length)
            length = drives;
        this->setForm(FixedOffset, length, R.fixedScalar, 0);
    }
};

namespace DriveMapFamily {
// physical, fromController, fixedWidth, extendedWidth, fixedScalar, fixedCapped, alwaysExtended,
// clearsExtended
inline constexpr Rule PHYSICAL_BITS = {true, true, 0, 0, false, false, false, false};
inline constexpr Rule PHYSICAL_BITS_CLEARING = {true, true, 0, 0, false, false, false, true};
inline constexpr Rule PHYSICAL_BYTES = {true, true, 1, 1, false, false, false, false};
inline constexpr Rule PHYSICAL_BYTES_CAPPED = {true, true, 1, 1, false, true, false, true};
inline constexpr Rule PHYSICAL_WORDS = {true, true, 2, 2, false, false, false, false};
inline constexpr Rule PHYSICAL_BYTE_WORDS = {true, true, 1, 2, false, false, false, false};
inline constexpr Rule LOGICAL_BYTES = {false, true, 1, 1, false, false, false, false};
inline constexpr Rule LOGICAL_BYTES_EXTENDED = {false, true, 1, 1, false, false, true, false};
inline constexpr Rule LOGICAL_SCALAR_BITS = {false, false, 0, 0, true, false, false, false};
inline constexpr Rule LOGICAL_WORDS_OWN = {false, false, 2, 2, false, false, false, false};
inline constexpr Rule PHYSICAL_WORDS_OWN = {true, false, 2, 2, false, false, false, false};
inline constexpr Rule LOGICAL_DWORDS_OWN = {false, false, 4, 4, false, false, false, false};
inline constexpr Rule PHYSICAL_DWORDS_OWN = {true, false, 4, 4, false, false, false, false};
inline constexpr Rule LOGICAL_BYTE_WORDS_OWN = {false, false, 1, 2, false, false, false, false};
inline constexpr Rule LOGICAL_DWORD_QWORDS_OWN = {false, false, 4, 8, false, false, false, false};
inline constexpr Rule PHYSICAL_DWORD_QWORDS_OWN = {true, false, 4, 8, false, false, false, false};
} // namespace DriveMapFamily

// The families. Template numbers, in bytes within the structure:
// three forms: small field offset and length, big field offset and length,
// offset member offset and width; two forms: fixed field offset and length,
// offset member offset and width; one form: offset member offset and width.
#define VARDEX_DRIVEMAP_FAMILY3(NAME, RULE)                                                        \
    template <typename Owner, unsigned long SO, unsigned long SL, unsigned long BO,                \
              unsigned long BL, unsigned long E, unsigned long W>                                  \
    class NAME : public StructureDriveMap<Owner, DriveMapFamily::RULE, SO, SL, BO, BL, E, W> {     \
    public:                                                                                        \
        using StructureDriveMap<Owner, DriveMapFamily::RULE, SO, SL, BO, BL, E,                    \
                                W>::StructureDriveMap;                                             \
        ~NAME() override {}                                                                        \
    }
#define VARDEX_DRIVEMAP_FAMILY2(NAME, RULE)                                                        \
    template <typename Owner, unsigned long FO, unsigned long FL, unsigned long E,                 \
              unsigned long W>                                                                     \
    class NAME : public StructureDriveMap<Owner, DriveMapFamily::RULE, 0, 0, FO, FL, E, W> {       \
    public:                                                                                        \
        using StructureDriveMap<Owner, DriveMapFamily::RULE, 0, 0, FO, FL, E,                      \
                                W>::StructureDriveMap;                                             \
        ~NAME() override {}                                                                        \
    }
#define VARDEX_DRIVEMAP_FAMILY1(NAME, RULE)                                                        \
    template <typename Owner, unsigned long E, unsigned long W>                                    \
    class NAME : public StructureDriveMap<Owner, DriveMapFamily::RULE, 0, 0, 0, 0, E, W> {         \
    public:                                                                                        \
        using StructureDriveMap<Owner, DriveMapFamily::RULE, 0, 0, 0, 0, E, W>::StructureDriveMap; \
        ~NAME() override {}                                                                        \
    }

// Sized from the controller's maximum drive counts.
VARDEX_DRIVEMAP_FAMILY3(PhysicalDriveDriveMapTemplate3, PHYSICAL_BITS_CLEARING);
VARDEX_DRIVEMAP_FAMILY2(PhysicalDriveDriveMapTemplate2, PHYSICAL_BITS);
VARDEX_DRIVEMAP_FAMILY1(PhysicalDriveDriveMapTemplate1, PHYSICAL_BITS);
VARDEX_DRIVEMAP_FAMILY2(PhysicalDriveByteArrayTemplate2, PHYSICAL_BYTES_CAPPED);
VARDEX_DRIVEMAP_FAMILY1(PhysicalDriveByteArrayTemplate1, PHYSICAL_BYTES);
VARDEX_DRIVEMAP_FAMILY2(PhysicalDriveWordArrayTemplate2, PHYSICAL_WORDS);
VARDEX_DRIVEMAP_FAMILY3(PhysicalDriveWordArrayTemplate3, PHYSICAL_WORDS);
VARDEX_DRIVEMAP_FAMILY3(PhysicalDriveByteByteWordArrayTemplate3, PHYSICAL_BYTE_WORDS);
VARDEX_DRIVEMAP_FAMILY2(LogicalDriveByteArrayTemplate2, LOGICAL_BYTES);
VARDEX_DRIVEMAP_FAMILY1(LogicalDriveByteArrayTemplate1, LOGICAL_BYTES_EXTENDED);
// Sized from the structure's own length and count members.
VARDEX_DRIVEMAP_FAMILY2(LogicalDriveDriveMapTemplate2, LOGICAL_SCALAR_BITS);
VARDEX_DRIVEMAP_FAMILY1(LogicalDriveWordArrayTemplate1, LOGICAL_WORDS_OWN);
VARDEX_DRIVEMAP_FAMILY1(PhysicalDriveWordArrayTemplate1, PHYSICAL_WORDS_OWN);
VARDEX_DRIVEMAP_FAMILY1(LogicalDriveDWordArrayTemplate1, LOGICAL_DWORDS_OWN);
VARDEX_DRIVEMAP_FAMILY1(PhysicalDriveDWordArrayTemplate1, PHYSICAL_DWORDS_OWN);
VARDEX_DRIVEMAP_FAMILY2(LogicalDriveWordArrayTemplate2, LOGICAL_WORDS_OWN);
VARDEX_DRIVEMAP_FAMILY2(LogicalDriveDWordArrayTemplate2, LOGICAL_DWORDS_OWN);
VARDEX_DRIVEMAP_FAMILY2(LogicalDriveByteWordArrayTemplate2, LOGICAL_BYTE_WORDS_OWN);
VARDEX_DRIVEMAP_FAMILY2(LogicalDriveDWordQWordArrayTemplate2, LOGICAL_DWORD_QWORDS_OWN);
VARDEX_DRIVEMAP_FAMILY3(PhysicalDriveDWordDWordQWordArrayTemplate3, PHYSICAL_DWORD_QWORDS_OWN);

#undef VARDEX_DRIVEMAP_FAMILY3
#undef VARDEX_DRIVEMAP_FAMILY2
#undef VARDEX_DRIVEMAP_FAMILY1

// The structure map Map of the controller, read out of the size bytes a
// command filled, as a plain map of the drives (all zero when its form does
// not lie inside them).
template <typename Map>
PhysicalDriveMap readPhysicalDriveMap(BMICDevice &controller, const unsigned char *structure,
                                      size_t size) {
    Map map(controller);
    map.readFrom(reinterpret_cast<const typename Map::Structure *>(structure), size);
    return PhysicalDriveMap(map);
}

// The structure maps.
namespace StructureMaps {
using Common::copy_ptr;
// IDENTIFY_CONTROLLER
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_IDENTIFY_CONTROLLER>, 18, 4, 54, 16, 162, 2>
    DrivePresent;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_IDENTIFY_CONTROLLER>, 22, 4, 70, 16, 164, 2>
    ExternalDrives;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_IDENTIFY_CONTROLLER>, 31, 4, 86, 16, 166, 2>
    NonDisk;
typedef PhysicalDriveDriveMapTemplate1<copy_ptr<_IDENTIFY_CONTROLLER>, 238, 2> ZonedIn;
// SENSE_BUS_PARAMETERS
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_SENSE_BUS_PARAMETERS>, 37, 4, 216, 16, 405, 2>
    InstalledDrives;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_SENSE_BUS_PARAMETERS>, 200, 4, 232, 16, 407, 2>
    BusDrives;
// LOGICAL_DRIVE_CONFIG
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_LOGICAL_DRIVE_CONFIG>, 46, 4, 98, 16, 250, 2>
    DriveAssignment;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_LOGICAL_DRIVE_CONFIG>, 52, 4, 114, 16, 252, 2>
    SpareAssignment;
// LOGICAL_DRIVE_STATUS
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_LOGICAL_DRIVE_STATUS>, 1, 4, 539, 16, 1004, 2>
    DriveFailure;
typedef PhysicalDriveWordArrayTemplate3<copy_ptr<_LOGICAL_DRIVE_STATUS>, 426, 64, 555, 256, 1014, 2>
    RemapCount;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_LOGICAL_DRIVE_STATUS>, 490, 4, 811, 16, 1006, 2>
    ReplacementDrives;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_LOGICAL_DRIVE_STATUS>, 494, 4, 827, 16, 1008, 2>
    ActiveSpares;
typedef PhysicalDriveByteByteWordArrayTemplate3<copy_ptr<_LOGICAL_DRIVE_STATUS>, 499, 32, 843, 128,
                                                1012, 2>
    SpareToReplace;
typedef PhysicalDriveDriveMapTemplate3<copy_ptr<_LOGICAL_DRIVE_STATUS>, 531, 4, 971, 16, 1010, 2>
    ReplacedMarkedOK;
typedef PhysicalDriveByteArrayTemplate1<copy_ptr<_LOGICAL_DRIVE_STATUS>, 1016, 2>
    DriveRebuildPercentage;
typedef PhysicalDriveDriveMapTemplate2<copy_ptr<_LOGICAL_DRIVE_STATUS>, 1028, 16, 1024, 2>
    RedundantPathFailure;
// MIRROR_DRIVE_PAIR_INFO
typedef PhysicalDriveWordArrayTemplate2<copy_ptr<_MIRROR_DRIVE_PAIR_INFO>, 0, 512, 512, 2>
    PairedDrive;
// MAINTENANCE_OPERATION
typedef PhysicalDriveByteArrayTemplate2<copy_ptr<_MAINTENANCE_OPERATION>, 8, 256, 264, 2>
    MaintenanceFlags;
// SENSE_EXPANSION_ABILITY
typedef LogicalDriveByteArrayTemplate2<copy_ptr<_SENSE_EXPANSION_ABILITY>, 8, 32, 40, 2>
    TransformationCapabilityStatus;
// CACHE_CONFIG_STATUS
typedef LogicalDriveDriveMapTemplate2<copy_ptr<_CACHE_CONFIG_STATUS>, 0, 4, 9, 2> CacheDisabled;
// ERASE_STATE (both offset members are 4 bytes wide)
typedef PhysicalDriveWordArrayTemplate1<copy_ptr<_ERASE_STATE>, 0, 4> PhysicalDriveEraseState;
typedef LogicalDriveWordArrayTemplate1<copy_ptr<_ERASE_STATE>, 4, 4> LogicalDriveEraseState;
// SURFACE_STATUS
typedef PhysicalDriveDWordDWordQWordArrayTemplate3<copy_ptr<_SURFACE_STATUS>, 102, 128, 718, 512,
                                                   1418, 4>
    CurrentBlock;
typedef LogicalDriveDWordArrayTemplate2<copy_ptr<_SURFACE_STATUS>, 270, 128, 1398, 4>
    SurfaceAnalysisPassTime;
typedef LogicalDriveDWordArrayTemplate2<copy_ptr<_SURFACE_STATUS>, 398, 128, 1402, 4>
    SurfaceAnalysisPassCount;
typedef LogicalDriveWordArrayTemplate2<copy_ptr<_SURFACE_STATUS>, 526, 64, 1406, 4>
    ControllerResets;
typedef LogicalDriveDWordArrayTemplate2<copy_ptr<_SURFACE_STATUS>, 590, 128, 1410, 4>
    BlocksReassigned;
typedef LogicalDriveByteWordArrayTemplate2<copy_ptr<_SURFACE_STATUS>, 1230, 32, 1394, 4>
    SurfaceAnalysisStatus;
typedef LogicalDriveDWordQWordArrayTemplate2<copy_ptr<_SURFACE_STATUS>, 1262, 128, 1414, 4>
    InconsistentBlock;
typedef LogicalDriveDWordArrayTemplate1<copy_ptr<_SURFACE_STATUS>, 1434, 4>
    VolumeParityInconsistenciesRepaired;
typedef PhysicalDriveDWordArrayTemplate1<copy_ptr<_SURFACE_STATUS>, 1438, 4>
    DriveParityInconsistenciesRepaired;
typedef LogicalDriveByteArrayTemplate1<copy_ptr<_SURFACE_STATUS>, 1442, 4>
    InitializationPercentComplete;
} // namespace StructureMaps

#endif
