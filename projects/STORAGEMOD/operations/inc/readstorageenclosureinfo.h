#ifndef VARDEX_STORAGEMOD_READSTORAGEENCLOSUREINFO_H
#define VARDEX_STORAGEMOD_READSTORAGEENCLOSUREINFO_H

#include "boundedreader.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemastorageenclosure.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstddef>
#include <string>

namespace Interface {
namespace StorageMod {
namespace StorageEnclosure {
extern const char *ATTR_NAME_MARKETING_NAME;
extern const char *ATTR_NAME_BACKPLANE_PIC_PRESENT;
extern const char *ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE;
extern const char *ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE;
extern const char *ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION;
extern const char *ATTR_NAME_BACKPLANE_PIC_BOOTLOADER_FW_VERSION;
extern const char *ATTR_NAME_BACKPLANE_PIC_IN_BOOTLOADER;
extern const char *ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_TRUE;
extern const char *ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_FALSE;
extern const char *ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME;
extern const char *ATTR_NAME_BACKPLANE_PIC_IMAGE_VERSION;
extern const char *ATTR_NAME_BACKPLANE_PIC_PCI_VENDOR_ID;
extern const char *ATTR_NAME_BACKPLANE_PIC_MANAGER_DEVICE_CODE;
extern const char *ATTR_NAME_BACKPLANE_PIC_PART_NUMBER;
extern const char *ATTR_NAME_BACKPLANE_PIC_TYPE;
extern const char *ATTR_VALUE_BACKPLANE_PIC_TYPE_UBM;
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// One row of the enclosure marketing names: an enclosure's product
// identification as published (blank-padded inquiry text, or a canonical id
// of the product-id normaliser) and the name shown for it.
struct EnclosureMarketingNameRow {
    const char *productId;
    const char *marketingName;
};

// The rows the marketing-name lookup is filled from: the maker's 20 rows
// built in, other rows (test code) through this seam, null for the built-in
// ones again. Setting rows empties the lookup so that the next lookup fills
// it from them.
void setEnclosureMarketingNameRows(const EnclosureMarketingNameRow *rows, size_t count);
// The rows in force and the built-in rows, with their counts.
const EnclosureMarketingNameRow *enclosureMarketingNameRows(size_t &count);
const EnclosureMarketingNameRow *builtInEnclosureMarketingNameRows(size_t &count);
// The name shown for an enclosure that no row names.
extern const char *const ENCLOSURE_FALLBACK_MARKETING_NAME;

// Reads what an array controller knows about one of its enclosures (one
// SenseBusParameters command for the enclosure's box index) and publishes
// status, location, paths, identity, backplane controller and marketing name
// on the enclosure. Its result is success whatever the command did.
class ReadStorageEnclosureInfo : public Schema::VisitorStorageEnclosure,
                                 public Core::DeviceOperation {
public:
    ReadStorageEnclosureInfo();
    ~ReadStorageEnclosureInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // Sends the command for the enclosure's box and publishes the reply;
    // sends nothing without a box index and publishes nothing when the
    // command fails or the box is empty. A failed command's status is the
    // result's (the visit returns it); otherwise success.
    static Core::OperationReturn senseBusParameters(Schema::ArrayController &controller,
                                                    Schema::StorageEnclosure &enclosure);
    static void publishEnclosureStatus(Core::Device &enclosure, const Common::BoundedReader &reply);
    static void publishEnclosureLocation(Core::Device &enclosure,
                                         const Common::BoundedReader &reply);
    static void publishMultiDomainStatus(Core::Device &enclosure,
                                         const Common::BoundedReader &reply);
    static void publishEnclosureIdentity(Core::Device &enclosure,
                                         const Common::BoundedReader &reply);
    // The backplane controller attributes from a reply for the enclosure's
    // box; removes nothing.
    static void publishBackplanePicInfo(Core::Device &enclosure,
                                        const Common::BoundedReader &reply);
    // The marketing name by the device's product id, then by its canonical
    // product id, else the fallback; always published.
    static void publishMarketingName(const Common::shared_ptr<Core::Device> &enclosure);
};

} // namespace Operations

#endif
