#ifndef VARDEX_FLASHMOD_SEPFLASHPRODUCTS_H
#define VARDEX_FLASHMOD_SEPFLASHPRODUCTS_H

// How the firmware of an enclosure processor (SEP) is flashed, by the
// product it belongs to: the product table (flash mode, bytes per download
// command, wait after the resets, whether a flash error still goes on to the
// reset, whether the SEPs are put in order first), the lowest firmware
// revision that may be flashed, the named product sets, and the controller
// models whose firmware gates the SEP flash and reset.
//
// The table is configuration data keyed by canonical product ids
// (normalizeProductId). The built-in data hold the maker's 33 enclosure,
// expander and backplane products and the generic row; tests install data
// of their own.

#include "device.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>
#include <vector>

// How one product is flashed.
struct FlashProductInfo {
    // 0x07, 0x0E or 0xEF pick the flash object; any other value flashes nothing.
    uint8_t m_flashMode;
    // Bytes per download command (mode 0x0E only).
    uint32_t m_transferSize;
    // Milliseconds the controller-wide flash waits after resetting the SEPs.
    uint32_t m_resetWaitMs;
    // 1: a flash that ended with the flash-error status still goes on to the reset.
    uint8_t m_acceptFlashError;
    // Above 1: the controller-wide flash orders the SEPs first.
    uint8_t m_orderSeps;
};

// The record a lookup starts from; it stays when the lookup finds no row.
extern const FlashProductInfo DEFAULT_FLASH_PRODUCT_INFO;

// The text of the generic row, used for any SEP whose product has no row
// while GlobalCapabilityMaskClass::m_EnableAnySEPFlash is on.
extern const char *PRODUCT_ID_GENERIC_SEP;

namespace SEPFlashProducts {

enum ProductSet {
    // Offered the reset arguments; 8 SEPs at a time in parallel; 2 s before the resets.
    RESET_CAPABLE = 0x01,
    // The controller-wide flash orders their SEPs by device number.
    DEVICE_NUMBER_ORDERED = 0x02,
    // Mode 0xEF images that are binary (the others are S-record text).
    BINARY_IMAGE = 0x04,
    // Come back from the reset with a WWID 8 apart in its last byte.
    SHIFTED_ADDRESS = 0x08,
    // Count as back when any SEP of the same product answers.
    PRODUCT_MATCHED = 0x10
};

struct ProductRow {
    std::string productId;
    FlashProductInfo info;
    // The generic row has no minimum revision.
    bool hasMinimum;
    float minimumRevision;
    unsigned sets;
};

// One row of a controller firmware gate: the controller whose name is
// model (rows with a model) or whose firmware family is family, at version
// minimum or above (anyVersion: whatever its version).
struct ControllerGateRow {
    std::string model;
    std::string family;
    float minimum;
    bool anyVersion;
};

struct Data {
    std::vector<ProductRow> products;
    // The SEP flash gate and the SEP reset gate, in the order tried. A row
    // of a controller model the data leave out is not there.
    std::vector<ControllerGateRow> flashGate;
    std::vector<ControllerGateRow> resetGate;
};

// The data shipped with the program.
const Data &builtInData();
// Installs other data (null: the built-in ones again) and returns the
// data installed before. Test code only; never while a flash runs.
const Data *setData(const Data *data);
const Data &data();

// normalizeProductId of the SEP; when that id has no row and the any-SEP
// switch is on, PRODUCT_ID_GENERIC_SEP.
std::string flashProductId(const Common::shared_ptr<Core::Device> &sep);
// The flash product id has a row.
bool isFlashableProduct(const Common::shared_ptr<Core::Device> &sep);
// The SEP's firmware revision (0 when absent) meets its product's minimum
// revision in single precision; true without a row, for the minimum 0 and
// for a revision that is not a number.
bool isFirmwareAtMinimum(const Common::shared_ptr<Core::Device> &sep);
// Copies the product's record into info when it has a row; leaves info as
// it was otherwise.
void getFlashProductInfo(const Common::shared_ptr<Core::Device> &sep, FlashProductInfo &info);
// Flashable, at minimum, and of flash mode 0xEF.
bool isModeEFSep(const Common::shared_ptr<Core::Device> &sep);
// Whether the reset may follow a finished flash: mode 0xEF and a successful
// result, or a product that accepts the flash error and a result whose
// status (or, for a list of results, every listed status) is that error.
bool isResetAccepted(const FlashProductInfo &info, const Core::OperationReturn &result);
// The product id belongs to the named set.
bool inProductSet(const std::string &productId, ProductSet set);

// The first row of the gate that the array controller passes: its name or
// family matches and its ATTR_NAME_FIRMWARE_VERSION (stringToFloat, 0 when
// absent; then the name is not read) meets the row's minimum.
bool passesControllerGate(const std::vector<ControllerGateRow> &gate,
                          const Core::Device &arrayController);
// Makes the verdict unavailable with
// ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE unless
// the array controller passes the gate; without one (null, for instance
// behind a failed controller) its firmware cannot be shown recent enough.
void applyControllerGate(const std::vector<ControllerGateRow> &gate,
                         const Common::shared_ptr<Core::Device> &arrayController,
                         Core::FilterReturn &verdict);

} // namespace SEPFlashProducts

#endif
