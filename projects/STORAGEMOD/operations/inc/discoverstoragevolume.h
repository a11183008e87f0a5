#ifndef VARDEX_STORAGEMOD_DISCOVERSTORAGEVOLUME_H
#define VARDEX_STORAGEMOD_DISCOVERSTORAGEVOLUME_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"
#include "volumesizes.h"

#include <string>

namespace Operations {

// Puts below an array controller or a host bus adapter one storage volume
// per block device the operating system shows for it, with its access path,
// bus type, in-use state and geometry. Sends no controller command; the
// result is always a success.
//
// Unavailable on an array controller during online firmware activation or
// without physical drives, and on a host bus adapter without drives below it.
class DiscoverStorageVolume : public Schema::VisitorArrayController,
                              public Schema::VisitorHostBusAdapter,
                              public Core::DeviceOperation {
public:
    DiscoverStorageVolume();
    ~DiscoverStorageVolume() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::HostBusAdapter &adapter) override;
    std::string name() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    int type() override;

    // The geometry attributes of the sizes whose flags are set; the usable
    // bytes need both the block count and the block size, and count the
    // blocks in 512-byte units whatever the block size is.
    static void publishGeometry(Core::Device &volume,
                                const Interface::SysMod::Discovery::VolumeSizes &sizes);
    // The bus type value of the scan's bus word (exact comparison).
    static const char *busTypeOf(const std::string &word);

private:
    static Core::OperationReturn discoverVolumes(Core::Device &parent, const std::string &address);
};

} // namespace Operations

#endif
