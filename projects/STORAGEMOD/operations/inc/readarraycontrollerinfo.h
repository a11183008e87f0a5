#ifndef VARDEX_STORAGEMOD_READARRAYCONTROLLERINFO_H
#define VARDEX_STORAGEMOD_READARRAYCONTROLLERINFO_H

#include "deviceoperation.h"
#include "placeholderoperation.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "storageoperationnames.h"

#include <cstddef>
#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// The identification the controller reports about itself (identify reply).
extern const char *ATTR_NAME_CONTROLLER_VENDOR_ID;
extern const char *ATTR_NAME_FAMILY_ID;
extern const char *ATTR_NAME_CONTROLLER_PRODUCT_ID;
// The name of a controller that is supported only generically.
extern const char *ATTR_VALUE_CONTROLLER_NAME_GENERIC;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

// Length guards of the identify-controller reply (size bytes, little-endian):
// a field at byte 268 or later is valid only when bit 20 of
// dwYetMoreControllerFlags (byte 184) is set and dwFixedStructureLength
// (byte 240) is above the field's offset. A reply too short for a field read
// here fails the test.
bool identifyControllerCoversOffset268(const unsigned char *identify, size_t size);
// The controller answers the sense-feature-pages command: the 268 guard
// holds and bit 31 of dwEvenMoreControllerFlags (byte 268) is set.
bool supportsSenseFeaturePages(const unsigned char *identify, size_t size);

namespace Operations {

// The controller information read of an array controller. Only its
// marketing-name lookup is in place: the read itself is a placeholder, never
// available and never successful.
class ReadArrayControllerInfo : public PlaceholderOperation {
public:
    ReadArrayControllerInfo();
    ~ReadArrayControllerInfo() override;

    std::string name() override;
    int type() override;

    // The marketing name of a controller (array controller or failed
    // controller), trimmed: the table's text for its ATTR_NAME_CONTROLLER_NAME
    // (exact match; a row may hold the empty text); without a row, the
    // controller's own vendor, family and product ids joined by blanks when
    // it carries a vendor id; else "Zenta Array". The table is filled on first
    // use. Reads only the device's attributes.
    static std::string lookupMarketingName(Core::Device *device);
};

} // namespace Operations

#endif
