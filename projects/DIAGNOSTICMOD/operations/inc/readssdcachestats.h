#ifndef VARDEX_DIAGNOSTICMOD_READSSDCACHESTATS_H
#define VARDEX_DIAGNOSTICMOD_READSSDCACHESTATS_H

#include "attributecomposite.h"
#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace LogicalDrive {
extern const char *ATTR_NAME_READ_CACHE_HITS;
extern const char *ATTR_NAME_READ_CACHE_MISSES_DO_LOAD;
extern const char *ATTR_NAME_READ_CACHE_MISSES_LOADING;
extern const char *ATTR_NAME_READ_CACHE_MISSES_SKIP;
extern const char *ATTR_NAME_READ_CACHE_MISSES_LOCKED;
extern const char *ATTR_NAME_READ_CACHE_MISSES_TOTAL;
extern const char *ATTR_NAME_READ_CACHE_HIT_RATE;
extern const char *ATTR_NAME_WRITE_CACHE_HITS;
extern const char *ATTR_NAME_WRITE_CACHE_MISSES_DO_LOAD;
extern const char *ATTR_NAME_WRITE_CACHE_MISSES_LOADING;
extern const char *ATTR_NAME_WRITE_CACHE_MISSES_SKIP;
extern const char *ATTR_NAME_WRITE_CACHE_MISSES_LOCKED;
extern const char *ATTR_NAME_WRITE_CACHE_MISSES_TOTAL;
extern const char *ATTR_NAME_WRITE_CACHE_HIT_RATE;
} // namespace LogicalDrive
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// Reads the SSD caching statistics of a cache or primary LUN from the
// controller ("OPERATION_READ_SSD_CACHE_STATS"): one 0xC1 of sub-field 1 for
// the cache LUN (the drive itself, or the ATTR_NAME_CACHE_LUN of a primary
// LUN), past the command cache. The result holds, per side (read, then
// write), the hits, the do-load, loading and skip misses, in the extended
// layout (format word above 98) the locked misses, the miss total and, when
// hits plus total is not 0, the hit rate in percent. A failed command is the
// result with its command status and no counter. Offered when the owning
// controller has SSD caching enabled or supported and the logical drive is a
// cache or primary LUN. Nothing is published on the device.
class ReadSSDCacheStats : public Schema::VisitorLogicalDrive,
                          public Core::DeviceOperation,
                          public Core::AttributeCompositePublisher,
                          public Core::CapabilityPublisher {
public:
    ReadSSDCacheStats();
    ~ReadSSDCacheStats() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::LogicalDrive &drive) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
