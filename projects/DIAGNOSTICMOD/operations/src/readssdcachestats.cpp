/*
 * Reads the hit and miss counters of a drive's SSD cache from the controller and publishes them,
 * with totals and hit rates, as attributes of the operation's result. The filter first decides
 * whether the operation applies, looking at the owning controller and then at the drive's part in
 * a caching pair. The visit then works out which logical drive is the cache, sends one sense
 * command for it and decodes the reply twice, once for reads and once for writes. Both passes run
 * the same code and differ only in the row of offsets and names they are given.
 */
#include "readssdcachestats.h"

#include "boundedreader.h"
#include "cachelogcmds.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <cstdint>

namespace Interface {
namespace DiagnosticMod {
namespace LogicalDrive {
// Seven names for reads and the same seven for writes. The side table further down holds the
// address of each one, so a counter added for one side needs its twin on the other.
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_HITS);
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_MISSES_DO_LOAD);
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_MISSES_LOADING);
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_MISSES_SKIP);
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_MISSES_LOCKED);
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_MISSES_TOTAL);
INTERFACE_IDENTIFIER(ATTR_NAME_READ_CACHE_HIT_RATE);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_HITS);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_MISSES_DO_LOAD);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_MISSES_LOADING);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_MISSES_SKIP);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_MISSES_LOCKED);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_MISSES_TOTAL);
INTERFACE_IDENTIFIER(ATTR_NAME_WRITE_CACHE_HIT_RATE);
} // namespace LogicalDrive
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace SsdStatsIds = Interface::DiagnosticMod::LogicalDrive;

// These texts are looked up on the owning controller, not on the logical drive.
const char SSD_STATS_CACHING_ENABLED[] = "ATTR_NAME_SSD_CACHING_ENABLED";
const char SSD_STATS_CACHING_ENABLED_TRUE[] = "ATTR_VALUE_SSD_CACHING_ENABLED_TRUE";
const char SSD_STATS_CACHING_SUPPORTED[] = "ATTR_NAME_SSD_CACHING_SUPPORTED";
const char SSD_STATS_CACHING_SUPPORTED_TRUE[] = "ATTR_VALUE_SSD_CACHING_SUPPORTED_TRUE";

// Formats above this carry the locked counts and the totals.
const uint16_t SSD_STATS_LAST_BASIC_FORMAT = 98;

// One side of the statistics: where its counters lie and their names.
struct SsdStatsSide {
    // Byte offsets into the reply. The total stands before the locked count here, while the name
    // pointers below have locked before total, so keep the two orders apart when editing a row.
    size_t hits, doLoad, loading, skip, total, locked;
    // Each name is held as the address of its identifier and is followed only while a side is
    // decoded, so building the table does not need the identifiers to have their values yet.
    const char *const *hitsName, *const *doLoadName, *const *loadingName,
                                                         *const *skipName, *const *lockedName,
                                                                               *const *totalName,
                                                                                   *const *rateName;
};

// The read row comes first, then the write row. The four basic counters of a side lie 8 bytes
// apart, at 8 to 32 for reads and 40 to 64 for writes. The later fields alternate between the
// sides: read total at 76, write total at 84, read locked at 92, write locked at 100.
const SsdStatsSide SSD_STATS_SIDES[] = {
    {8, 16, 24, 32, 76, 92, &SsdStatsIds::ATTR_NAME_READ_CACHE_HITS,
     &SsdStatsIds::ATTR_NAME_READ_CACHE_MISSES_DO_LOAD,
     &SsdStatsIds::ATTR_NAME_READ_CACHE_MISSES_LOADING,
     &SsdStatsIds::ATTR_NAME_READ_CACHE_MISSES_SKIP,
     &SsdStatsIds::ATTR_NAME_READ_CACHE_MISSES_LOCKED,
     &SsdStatsIds::ATTR_NAME_READ_CACHE_MISSES_TOTAL, &SsdStatsIds::ATTR_NAME_READ_CACHE_HIT_RATE},
    {40, 48, 56, 64, 84, 100, &SsdStatsIds::ATTR_NAME_WRITE_CACHE_HITS,
     &SsdStatsIds::ATTR_NAME_WRITE_CACHE_MISSES_DO_LOAD,
     &SsdStatsIds::ATTR_NAME_WRITE_CACHE_MISSES_LOADING,
     &SsdStatsIds::ATTR_NAME_WRITE_CACHE_MISSES_SKIP,
     &SsdStatsIds::ATTR_NAME_WRITE_CACHE_MISSES_LOCKED,
     &SsdStatsIds::ATTR_NAME_WRITE_CACHE_MISSES_TOTAL,
     &SsdStatsIds::ATTR_NAME_WRITE_CACHE_HIT_RATE},
};

// The value starts at zero, so a read that leaves it untouched, as for an offset the reply does
// not reach, is reported as a count of 0 and not as an error.
unsigned long long ssdStatsCounter(const Common::BoundedReader &reply, size_t offset) {
    uint64_t value = 0;
    reply.littleEndian64(offset, value);
    return static_cast<unsigned long long>(value);
}

void ssdStatsPublish(Core::OperationReturn &result, const char *name,
                     const Core::AttributeValue &value) {
    result.addAttribute(Core::AttributePair(name, value));
}

// Publishes one side in a fixed order: the four basic counters, the locked count if the format has
// it, the total misses and last the hit rate.
void ssdStatsDecodeSide(const Common::BoundedReader &reply, bool extended, const SsdStatsSide &side,
                        Core::OperationReturn &result) {
    const unsigned long long hits = ssdStatsCounter(reply, side.hits);
    const unsigned long long doLoad = ssdStatsCounter(reply, side.doLoad);
    const unsigned long long loading = ssdStatsCounter(reply, side.loading);
    const unsigned long long skip = ssdStatsCounter(reply, side.skip);
    ssdStatsPublish(result, *side.hitsName, Core::AttributeValue(hits));
    ssdStatsPublish(result, *side.doLoadName, Core::AttributeValue(doLoad));
    ssdStatsPublish(result, *side.loadingName, Core::AttributeValue(loading));
    ssdStatsPublish(result, *side.skipName, Core::AttributeValue(skip));
    // Basic formats carry no total, so it is summed from the three kinds of miss. Misses of 5, 2
    // and 3 give 10.
    unsigned long long total = doLoad + loading + skip;
    if (extended) {
        ssdStatsPublish(result, *side.lockedName,
                        Core::AttributeValue(ssdStatsCounter(reply, side.locked)));
        // The reply's own total replaces the sum. The locked count is published but not added to
        // it here.
        total = ssdStatsCounter(reply, side.total);
    }
    ssdStatsPublish(result, *side.totalName, Core::AttributeValue(total));
    const unsigned long long all = hits + total;
    // With no lookups at all the rate attribute is left out, which also avoids dividing zero by
    // zero. Otherwise 300 hits and 100 misses give 300 / 400 * 100 = 75.0.
    if (all != 0)
        ssdStatsPublish(result, *side.rateName,
                        Core::AttributeValue(double(hits) / double(all) * 100.0));
}

// Checks the controller before the drive and returns at the first obstacle, so the verdict gets at
// most one reason from here.
class ReadSSDCacheStatsFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        // Either attribute is enough: the controller is turned down only if caching is neither
        // enabled nor supported. The null test must stay first because the others dereference the
        // pointer.
        const Core::DevicePtr controller = findOwningArrayController(device);
        // A logical drive always lies below a controller: one without it
        // has no caching to read.
        if (controller.isNull() ||
            (!controller->hasAttributeValue(SSD_STATS_CACHING_ENABLED,
                                            SSD_STATS_CACHING_ENABLED_TRUE) &&
             !controller->hasAttributeValue(SSD_STATS_CACHING_SUPPORTED,
                                            SSD_STATS_CACHING_SUPPORTED_TRUE))) {
            publishUnavailableReason(verdict,
                                     Interface::DiagnosticMod::UnavailableOperationReason::
                                         ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED);
            return verdict;
        }
        namespace LD = Interface::StorageMod::LogicalDrive;
        // Both halves of a caching pair qualify, the cache volume itself and the primary volume it
        // serves. A drive with neither association has no statistics to ask for.
        if (!device->hasAttributeValue(LD::ATTR_NAME_CACHING_ASSOCIATION,
                                       LD::ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN) &&
            !device->hasAttributeValue(LD::ATTR_NAME_CACHING_ASSOCIATION,
                                       LD::ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN))
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return verdict;
    }
};

} // namespace

namespace Operations {

ReadSSDCacheStats::ReadSSDCacheStats() : Core::DeviceOperation(0) {}

ReadSSDCacheStats::~ReadSSDCacheStats() {}

std::string ReadSSDCacheStats::name() { return SsdStatsIds::OPERATION_READ_SSD_CACHE_STATS; }

int ReadSSDCacheStats::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadSSDCacheStats::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadSSDCacheStatsFilter());
}

Core::OperationReturn ReadSSDCacheStats::visit(Schema::LogicalDrive &drive) {
    namespace LD = Interface::StorageMod::LogicalDrive;
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    // The command addresses the cache volume. A drive that is the cache uses its own number, while
    // a primary volume uses the number held in its cache LUN attribute.
    unsigned int cacheLun = drive.getDriveNumber();
    if (drive.hasAttributeValue(LD::ATTR_NAME_CACHING_ASSOCIATION,
                                LD::ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN))
        Common::parseInteger<unsigned int>(cacheLun,
                                           drive.getAttributeAsString(LD::ATTR_NAME_CACHE_LUN));
    // Only the low 16 bits of the number go into the command, so 0x10002 would be sent as 0x0002.
    SenseControllerCacheConfigStatistics statistics(uint16_t(cacheLun & 0xFFFFu));
    statistics.setSkipCacheLookup(true);
    // Decoding starts only after the command has run and the result still reports success;
    // otherwise the result goes back without counters.
    if (!executeCommandAndPublishStatus(statistics, drive, result) || !result.isSuccess())
        return result;
    const Common::BoundedReader reply(statistics.buffer(), statistics.bufferSize());
    uint16_t format = 0;
    // The format number in the first two bytes picks the layout for both sides: 98 is still basic,
    // 99 is extended.
    reply.littleEndian16(0, format);
    const bool extended = format > SSD_STATS_LAST_BASIC_FORMAT;
    for (const SsdStatsSide &side : SSD_STATS_SIDES)
        ssdStatsDecodeSide(reply, extended, side, result);
    return result;
}

} // namespace Operations
