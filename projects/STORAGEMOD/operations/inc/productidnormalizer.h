#ifndef VARDEX_STORAGEMOD_PRODUCTIDNORMALIZER_H
#define VARDEX_STORAGEMOD_PRODUCTIDNORMALIZER_H

#include "device.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace SEP {
// The canonical product id of the DJ disk enclosure family (both form factors).
extern const char *ATTR_VALUE_PRODUCT_ID_FAMILY_D;
} // namespace SEP
namespace ArrayController {
// The firmware family behind which the expander boards are known by prefix.
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

// Canonical product ids: one product identification text per hardware
// family, so that callers keyed by product need one entry per family.
extern const char *PRODUCT_ID_INTERNAL_EXPANDER;
extern const char *PRODUCT_ID_EXTERNAL_EXPANDER;
extern const char *PRODUCT_ID_FAMILY_A;
extern const char *PRODUCT_ID_FAMILY_B;
extern const char *PRODUCT_ID_FAMILY_C;
// The two raw ids of family D, whose canonical id is the SEP value above.
extern const char *PRODUCT_ID_FAMILY_D_LARGE_FORM;
extern const char *PRODUCT_ID_FAMILY_D_SMALL_FORM;
extern const char *PRODUCT_ID_FAMILY_E;

// The further enclosure, drive module and backplane products, whose SEPs
// report these ids themselves (no family folds into them).
extern const char *PRODUCT_ID_BACKPLANE_8_SFF;
extern const char *PRODUCT_ID_BACKPLANE_4_LFF;
extern const char *PRODUCT_ID_BACKPLANE_24_SFF;
extern const char *PRODUCT_ID_SHELF_SS_4200;
extern const char *PRODUCT_ID_SHELF_SS_4300;
extern const char *PRODUCT_ID_SHELF_SS_4400;
extern const char *PRODUCT_ID_BLADE_SB_50;
extern const char *PRODUCT_ID_BLADE_SB_60;
extern const char *PRODUCT_ID_BLADE_SB_70;
extern const char *PRODUCT_ID_BLADE_SB_80;
extern const char *PRODUCT_ID_ENCLOSURE_DE_3600;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_36;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_48;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_60;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_72;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_84;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_96;
extern const char *PRODUCT_ID_ENCLOSURE_DJ_108;
extern const char *PRODUCT_ID_MODULE_DM_10;
extern const char *PRODUCT_ID_MODULE_DM_20;
extern const char *PRODUCT_ID_MODULE_DM_30;
extern const char *PRODUCT_ID_MODULE_DM_40;
extern const char *PRODUCT_ID_MODULE_DM_50;
extern const char *PRODUCT_ID_MODULE_DM_60;
extern const char *PRODUCT_ID_MODULE_DM_70;
extern const char *PRODUCT_ID_DRAWER_DX_90;
extern const char *PRODUCT_ID_SES_EXPANDER_XR_12;
// A drawer whose SEP reports a 10-character id with no blanks added.
extern const char *PRODUCT_ID_DRAWER_DX_9;

// One raw product id (16 characters, blank-padded, as devices report it) and
// the canonical id it stands for.
struct ProductIdRow {
    const char *raw;
    const char *const *canonical;
};
// The model table in matching order; productIdRowCount() rows.
const ProductIdRow *productIdRows();
size_t productIdRowCount();

// The canonical product id of the device's ATTR_NAME_PRODUCT_ID; empty when
// the device has none. An id beginning "IE " or "EE " becomes the internal or
// external expander id when the nearest device on the way up that carries a
// controller name (else the root) is of the VTX_BRISKEL firmware family, and
// stays as read otherwise; any other id is looked up whole (blanks and case
// count) in the model table. An id found nowhere is returned as read. Reads
// attributes only; calls are serialised by one process-wide mutex.
std::string normalizeProductId(Common::shared_ptr<Core::Device> device);

#endif
