#ifndef VARDEX_DIAGNOSTICMOD_WRITEREFRESHLOGICALDRIVES_H
#define VARDEX_DIAGNOSTICMOD_WRITEREFRESHLOGICALDRIVES_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace Array {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_OK;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_HAS_FAILED_DATA_DRIVE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO;
} // namespace Array
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// Rewrites, unchanged, the configuration of every logical drive of an array
// ("OPERATION_WRITE_REFRESH_LOGICAL_DRIVES"): per logical drive in tree order
// the configuration (0x50) and status (0x12) are sensed, then the sensed
// configuration is written back with 0x51 when the status code is 1
// (failed), else with 0x54 followed by 0x52. The first failed command ends
// the perform with its status; drives after it are not touched.
//
// Offered on an array with logical drives whose status says it has a failed
// physical drive, none of whose data drives has failed, and whose
// controller has transformation cache memory (ATTR_NAME_TRANSFORMATION_CACHE_SIZE
// present and not "0").
class WriteRefreshLogicalDrives : public Schema::VisitorArray, public Core::DeviceOperation {
public:
    WriteRefreshLogicalDrives();
    ~WriteRefreshLogicalDrives() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::Array &array) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
