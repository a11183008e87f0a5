// The cache feature pages of the controller information read: the split
// cache, SSD caching and backup power support (pages 1/1 and 1/2).
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "globalcapabilitymask.h"
#include "interfaceidentifier.h"
#include "readlogicaldriveinfo.h"
#include "schemaarraycontroller.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Turns bits of two controller feature pages into attributes on the controller object. Split cache
// and backup power are plain table lookups on page 1/1, handed to publishPageBits. SSD caching is
// decided first, from page 1/2 and a global capability mask, and that decision chooses between
// publishing the detail bits and removing them. The three methods keep no state of their own
// between calls.
INTERFACE_IDENTIFIER(ATTR_NAME_SPLITCACHE_READ_ALLOCATION_ERROR);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace CacheSupportIds = Interface::StorageMod::ArrayController;

// Page 1/1: bFlags at 4.
const PageBit SPLIT_CACHE_BITS[] = {
    {&CacheSupportIds::ATTR_NAME_SPLITCACHE_READ_ALLOCATION_ERROR, 4, 0},
    {&CacheSupportIds::ATTR_NAME_HAS_SPLITCACHE, 4, 1},
};
const PageBit BACKUP_POWER_BITS[] = {
    {&CacheSupportIds::ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED, 4, 4},
};

// Page 1/2: bFlags at 4 (bit 5 SSD caching), bSupportedCacheLineSizes at 23.
const unsigned SSD_CACHING_BIT = 5;
// A row gives the attribute name, the byte offset in the page and the bit. With byte 23 at 0x06,
// bits 1 and 2 are set and both the 128 KB and the 256 KB rows hold. The same table drives the
// removal loop below, so a row added here is also cleared when support is denied.
const PageBit SSD_CACHING_DETAIL_BITS[] = {
    {&CacheSupportIds::ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED, 4, 7},
    {&CacheSupportIds::ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED, 23, 1},
    {&CacheSupportIds::ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED, 23, 2},
};

} // namespace

namespace Operations {

void ReadArrayControllerInfo::publishSplitCacheSupport(Schema::ArrayController &controller,
                                                       const Reply &, const Reply &featurePages,
                                                       bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0x1, 0x1, SPLIT_CACHE_BITS);
}

void ReadArrayControllerInfo::publishSsdCachingSupport(Schema::ArrayController &controller,
                                                       const Reply &, const Reply &featurePages,
                                                       bool featurePagesAvailable) {
    Common::BoundedReader page;
    // pageEntry must come first, since it fills the page that bit8 then reads; the short circuit
    // keeps bit8 off an unfilled page. The global mask can withdraw support that the page reports,
    // but cannot grant it.
    const bool supported = pageEntry(featurePages, featurePagesAvailable, 0x1, 0x2, page) &&
                           bit8(page, 4, SSD_CACHING_BIT) &&
                           Interface::StorageMod::GlobalCapabilityMaskClass::m_ZentaCacheSupport;
    publishFlag(controller, CacheSupportIds::ATTR_NAME_SSD_CACHING_SUPPORTED, supported);
    if (supported) {
        publishPageBits(controller, featurePages, featurePagesAvailable, 0x1, 0x2,
                        SSD_CACHING_DETAIL_BITS);
        return;
    }
    // The details of an earlier read describe support this one denies.
    for (const PageBit &detail : SSD_CACHING_DETAIL_BITS)
        controller.removeAttribute(*detail.name);
}

void ReadArrayControllerInfo::publishBackupPowerStatus(Schema::ArrayController &controller,
                                                       const Reply &featurePages,
                                                       bool featurePagesAvailable) {
    publishPageBits(controller, featurePages, featurePagesAvailable, 0x1, 0x1, BACKUP_POWER_BITS);
}

} // namespace Operations
