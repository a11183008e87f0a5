#ifndef VARDEX_STORAGEMOD_READEXPANDREBUILDINFO_H
#define VARDEX_STORAGEMOD_READEXPANDREBUILDINFO_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemalogicaldrive.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// The progress of a running rebuild or expansion of one logical drive, read
// afresh from the controller: blocks left, percentage complete and, in a
// rebuild, the share of the fault tolerance restored. Published on the drive
// and into the result. No pass runs it: a caller performs it by name, and it
// is available while the last read left the drive rebuilding or expanding.
//
// A percentage whose base (blocks per drive, usable blocks) is 0 or below the
// blocks left is not published; the blocks left still are. The replacement
// map is read only inside the reply.
class ReadExpandRebuildInfo : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    ReadExpandRebuildInfo();
    ~ReadExpandRebuildInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::LogicalDrive &drive) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
