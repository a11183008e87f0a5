#ifndef VARDEX_STORAGEMOD_ENCLOSUREBUSREPLY_H
#define VARDEX_STORAGEMOD_ENCLOSUREBUSREPLY_H

#include "attributevalue.h"
#include "boundedreader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Operations {

// The fields of a SenseBusParameters reply (one box of an array controller)
// that the enclosure discovery and the enclosure information read decode,
// and the decoders both share. Every read is bounded by the reply.
namespace EnclosureBus {

const size_t INQUIRY = 0;
const size_t VENDOR_ID = 8;         // 8 characters
const size_t PRODUCT_ID = 16;       // 16 characters
const size_t PRODUCT_REVISION = 32; // 4 characters
const size_t INQUIRY_VALID = 36;
const size_t PHYSICAL_BOX = 105;
const size_t ALARM_STATUS = 107;
const size_t TEMPERATURE_STATUS = 108;
const size_t VALID_ALARM_BITS = 109;
const size_t CONNECTION_FLAGS = 128; // u16
const size_t PHYSICAL_PORT = 214;    // 2 characters
const size_t BAY_COUNT = 266;
const size_t EXPANDER_COUNT = 267;
const size_t CHASSIS_SERIAL = 268; // read up to 24 characters
const size_t CHASSIS_SERIAL_READ = 24;
const size_t SEP_COUNT = 324;
const size_t SEP_DEVICE_TYPE_0 = 325; // 16 entries
const size_t SEP_DEVICE_TYPES = 16;
const size_t REDUNDANT_PATH_PRESENT = 423;
const size_t REDUNDANT_PATH_FAILURE = 424;
const size_t ACTIVE_PATH = 425;
const size_t MULTI_PATH_PORT = 426; // 8 x 2 characters
const size_t MULTI_PATH_BOX = 442;  // 8 bytes
const size_t FIXED_LENGTH = 482;    // u32
const size_t BACKPLANE_APPLICATION_FW = 1190;
const size_t BACKPLANE_BOOTLOADER_FW = 1191;
const size_t BACKPLANE_IN_BOOTLOADER = 1193;
const size_t BACKPLANE_PRODUCT = 1194;   // 16 characters
const size_t LONG_CONNECTOR_NAME = 1210; // 8 x 8 characters
const size_t ACTIVE_CONNECTOR_MAP = 1274;
const size_t CONNECTOR_MAP = 1275;
const size_t UBM_IMAGE_MAJOR = 1276;
const size_t UBM_IMAGE_MINOR = 1277;
const size_t UBM_PCI_VENDOR = 1278;   // u16
const size_t UBM_MANAGER_CODE = 1280; // u32
const size_t UBM_PART_NUMBER = 1284;  // 32 characters
const size_t UBM_PRODUCT = 1316;      // 32 characters
const uint32_t CONNECTOR_MAPS_PRESENT_ABOVE = 1275;
const uint16_t EXTERNAL_BOX = 0x0001;
const uint16_t CABLING_NOT_RECOMMENDED = 0x6000;
const uint8_t SEP_NOT_REDUNDANT_POWER = 3;
const uint8_t SEP_BACKPLANE_CONTROLLER = 5;
const uint8_t SEP_UBM_CONTROLLER_A = 6;
const uint8_t SEP_UBM_CONTROLLER_B = 7;
const unsigned PATHS = 8;

// The byte at offset, 0 beyond the reply.
uint8_t byteAt(const Common::BoundedReader &reply, size_t offset);
// The text field up to its first NUL, bounded by the reply.
std::string textAt(const Common::BoundedReader &reply, size_t offset, size_t width);
// The text field's bytes as they are, NULs included, bounded by the reply.
std::string bytesAt(const Common::BoundedReader &reply, size_t offset, size_t width);
// True when inquiry-valid, bay count and expander count are all zero: the
// box is not there.
bool isEmptyBox(const Common::BoundedReader &reply);

// The fan, power supply and temperature texts of one box; empty where the
// controller marks the bits not valid.
struct Health {
    std::string fan;
    std::string power;
    std::string temperature;
};
Health healthOf(const Common::BoundedReader &reply);
bool isCritical(const Health &health);
bool isDegraded(const Health &health);
// The overall status: critical before degraded, so an added fault never
// lowers it.
std::string statusOf(const Health &health);

// Internal or external by the connection flags.
const char *locationOf(const Common::BoundedReader &reply);
// The multi-domain status; empty when both path maps are zero.
std::string multiDomainStatusOf(const Common::BoundedReader &reply);
// The port name of the active path: its trimmed long name when longNames
// and the path number is below 8, else (or when that is empty) the short
// physical port name, untrimmed.
std::string activePortName(const Common::BoundedReader &reply, bool longNames);
// The path records, active paths first, each list in path order.
Core::AttributeValueList multiDomainPaths(const Common::BoundedReader &reply, bool longNames);

} // namespace EnclosureBus
} // namespace Operations

#endif
