#ifndef VARDEX_COMMANDMOD_BYTEORDER_H
#define VARDEX_COMMANDMOD_BYTEORDER_H

#include <cstddef>
#include <cstdint>
#include <string>

// Byte-order converters of controller structures. Controller structures
// travel in little-endian order; a set command converts its outgoing
// structure before the send (direction 2), a sense command its reply after
// the receive (direction 0). A converter rewrites in place exactly the
// multi-byte members its layout lists: nothing on a little-endian host, the
// bytes of each listed member reversed on a big-endian host. Both directions
// give the same bytes. Byte and text members, and multi-byte members not
// listed, are never touched.
//
// Every converter is bounded by the buffer it is given: a member (or array
// element) that does not lie wholly inside the buffer is left alone, so a
// short reply or a record whose own offsets point past its end is converted
// as far as it goes and no further.

// One converted member: count elements of width bytes (2, 4 or 8), the first
// at offset, each next one stride bytes further (the width for an array, the
// entry size for a member of an array of nested entries).
struct ByteOrderMember {
    uint32_t offset;
    uint8_t width;
    uint16_t count;
    uint16_t stride;
};

// The converted members of one catalogue structure, in ascending offset order.
struct ByteOrderLayout {
    const char *name; // the catalogue name
    uint32_t size;    // the structure's size in bytes
    const ByteOrderMember *members;
    size_t memberCount;
};

namespace ByteOrderLayouts {
extern const ByteOrderLayout IDENTIFY_CONTROLLER;
extern const ByteOrderLayout CONTROLLER_PARAMETERS;
extern const ByteOrderLayout CACHE_CONFIG_STATUS;
extern const ByteOrderLayout SENSE_BUS_PARAMETERS;
extern const ByteOrderLayout SENSE_EXPANSION_ABILITY;
extern const ByteOrderLayout MAINTENANCE_OPERATION;
extern const ByteOrderLayout SURFACE_STATUS;
extern const ByteOrderLayout MNP_STATUS;
extern const ByteOrderLayout SENSE_MNP_STATISTICS;
extern const ByteOrderLayout SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG;
extern const ByteOrderLayout PASS_THROUGH_SPECIAL_INQUIRY;
extern const ByteOrderLayout PHYSICAL_DRIVE_STATUS;
extern const ByteOrderLayout FAIL_PHYSICAL_DRIVE_OPERATION;
extern const ByteOrderLayout LOGICAL_DRIVE_STATUS;
extern const ByteOrderLayout IDENTIFY_LOGICAL_DRIVE;
extern const ByteOrderLayout LOGICAL_DRIVE_CONFIG;
// Present for completeness; no command of this system converts them.
extern const ByteOrderLayout MNP_PARAMETER_CONTROL;
extern const ByteOrderLayout SENSE_MNP_THRESHOLDS;
extern const ByteOrderLayout REDUNDANT_CONTROLLER_PARAMETERS;
} // namespace ByteOrderLayouts

// Every layout above, in that order: the list findByteOrderLayout searches
// (and the tests walk, so that no layout goes unchecked).
struct ByteOrderLayoutList {
    const ByteOrderLayout *const *first;
    size_t count;
    const ByteOrderLayout *const *begin() const { return first; }
    const ByteOrderLayout *const *end() const { return first + count; }
};
ByteOrderLayoutList allByteOrderLayouts();

// The layout of a catalogue structure by name, or null (also for the
// structures whose converters convert nothing).
const ByteOrderLayout *findByteOrderLayout(const std::string &name);

// Converts the listed members of buffer (length bytes) in place. direction
// 0 converts a reply to host order, any other value host order to the wire.
void convertByteOrder(const ByteOrderLayout &layout, unsigned char *buffer, size_t length,
                      int direction);

// Converts a performance-monitoring sample ("PMS_RECORD" with its
// "PMS_VOLUME_DATA" and "PMS_PHYSICAL_DATA" entries) in place, in the layout
// its structure version gives, and reports that layout. offsetsFlag: the
// sample was requested with record offsets (the request's bit 10).
// A physical data offset that does not fit 32 bits reads as 0xFFFFFFFF.
void convertPmsRecord(unsigned char *record, size_t length, bool offsetsFlag, uint16_t volumeCount,
                      uint16_t physicalCount, uint32_t &volumeEntrySize,
                      uint32_t &physicalEntrySize, uint32_t &volumeFieldsExtent,
                      uint32_t &physicalFieldsExtent, uint32_t &volumeDataOffset,
                      uint32_t &physicalDataOffset);

// The host byte order the converters work for: detected at run time (the
// first byte of the integer 1) unless forced. Forcing is for tests, which
// run the big-endian conversion on a little-endian machine and back.
enum ConverterHostOrder {
    CONVERTER_HOST_DETECTED,
    CONVERTER_HOST_LITTLE_ENDIAN,
    CONVERTER_HOST_BIG_ENDIAN
};
void setConverterHostOrder(ConverterHostOrder order);
// True when the converters treat the host as little-endian.
bool converterHostIsLittleEndian();

// One member of a structure in host order (a reply the sense command has
// converted, or a request its set command will convert): width bytes (1 to 8)
// at offset, in the order the converters take for the host. Both answer
// false, and change nothing, when the member does not lie wholly inside the
// buffer of length bytes.
bool readHostOrder(const unsigned char *buffer, size_t length, size_t offset, size_t width,
                   uint64_t &value);
bool writeHostOrder(unsigned char *buffer, size_t length, size_t offset, size_t width,
                    uint64_t value);

#endif
