#ifndef VARDEX_STORAGEMOD_DISCOVERNONZENTAARRAYPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_DISCOVERNONZENTAARRAYPHYSICALDRIVE_H

#include "deviceoperation.h"
#include "filter.h"
#include "schemahostbusadapter.h"
#include "schemastorageenclosure.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// Puts the drives that the host reaches without a RAID controller under
// their host bus adapter or enclosure, one Schema::NonZentaArrayPhysicalDrive
// each, keyed by its device addresses alone. Below a CSMI adapter: the
// drives of its physical device map that do not share an expander with an
// enclosure processor (those belong to the enclosure). Below other adapters:
// the operating-system volumes, identified by NVMe, SCSI or ATA as the
// adapter kind and the volume's bus say. Below an enclosure: the drive
// addresses the enclosure holds. A drive is attached when its
// identification says so; the result is always a success.
class DiscoverNonZentaArrayPhysicalDrive : public Schema::VisitorHostBusAdapter,
                                           public Schema::VisitorStorageEnclosure,
                                           public Core::DeviceOperation {
public:
    DiscoverNonZentaArrayPhysicalDrive();
    ~DiscoverNonZentaArrayPhysicalDrive() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::HostBusAdapter &adapter) override;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

private:
    Core::OperationReturn discoverVolumeDrives(Schema::HostBusAdapter &adapter,
                                               const std::string &adapterAddress, bool nvme);
    void discoverVolumeDrive(Schema::HostBusAdapter &adapter, const std::string &volumeAddress,
                             bool nvme, const std::string &adapterAddress);
    void discoverCSMIDrives(Schema::HostBusAdapter &adapter);
};

} // namespace Operations

#endif
