#ifndef VARDEX_STORAGEMOD_SCHEMAVISITORS_H
#define VARDEX_STORAGEMOD_SCHEMAVISITORS_H

#include "operationreturn.h"
#include "visitordevice.h"

// One visitor interface per device class of the storage model. An operation
// implements the interfaces of the classes it works on beside
// Core::DeviceOperation; a device's Perform hands the operation to the visit
// of its own class (see performVisit).
namespace Schema {

class ModRoot;
class Server;
class Slot;
class ArrayController;
class FailedArrayController;
class HostBusAdapter;
class Port;
class LogicalDrive;
class Tasks;
class PhysicalDrive;
class NonZentaArrayPhysicalDrive;
class TapeDrive;
class Phy;
class StorageEnclosure;
class SEP;
class Expander;
class DriveCage;
class Array;
class ParityGroup;
class MirrorGroup;
class StorageVolume;
class DiskExtent;
class ExternalArrayController;
class RemoteVolume;
class Sensor;

class VisitorModRoot {
public:
    virtual ~VisitorModRoot() {}
    virtual Core::OperationReturn visit(ModRoot &device) = 0;
};

class VisitorServer {
public:
    virtual ~VisitorServer() {}
    virtual Core::OperationReturn visit(Server &device) = 0;
};

class VisitorSlot {
public:
    virtual ~VisitorSlot() {}
    virtual Core::OperationReturn visit(Slot &device) = 0;
};

class VisitorArrayController {
public:
    virtual ~VisitorArrayController() {}
    virtual Core::OperationReturn visit(ArrayController &device) = 0;
};

class VisitorFailedArrayController {
public:
    virtual ~VisitorFailedArrayController() {}
    virtual Core::OperationReturn visit(FailedArrayController &device) = 0;
};

class VisitorHostBusAdapter {
public:
    virtual ~VisitorHostBusAdapter() {}
    virtual Core::OperationReturn visit(HostBusAdapter &device) = 0;
};

class VisitorPort {
public:
    virtual ~VisitorPort() {}
    virtual Core::OperationReturn visit(Port &device) = 0;
};

class VisitorLogicalDrive {
public:
    virtual ~VisitorLogicalDrive() {}
    virtual Core::OperationReturn visit(LogicalDrive &device) = 0;
};

class VisitorTasks {
public:
    virtual ~VisitorTasks() {}
    virtual Core::OperationReturn visit(Tasks &device) = 0;
};

class VisitorPhysicalDrive {
public:
    virtual ~VisitorPhysicalDrive() {}
    virtual Core::OperationReturn visit(PhysicalDrive &device) = 0;
};

class VisitorNonZentaArrayPhysicalDrive {
public:
    virtual ~VisitorNonZentaArrayPhysicalDrive() {}
    virtual Core::OperationReturn visit(NonZentaArrayPhysicalDrive &device) = 0;
};

class VisitorTapeDrive {
public:
    virtual ~VisitorTapeDrive() {}
    virtual Core::OperationReturn visit(TapeDrive &device) = 0;
};

class VisitorPhy {
public:
    virtual ~VisitorPhy() {}
    virtual Core::OperationReturn visit(Phy &device) = 0;
};

class VisitorStorageEnclosure {
public:
    virtual ~VisitorStorageEnclosure() {}
    virtual Core::OperationReturn visit(StorageEnclosure &device) = 0;
};

class VisitorSEP {
public:
    virtual ~VisitorSEP() {}
    virtual Core::OperationReturn visit(SEP &device) = 0;
};

class VisitorExpander {
public:
    virtual ~VisitorExpander() {}
    virtual Core::OperationReturn visit(Expander &device) = 0;
};

class VisitorDriveCage {
public:
    virtual ~VisitorDriveCage() {}
    virtual Core::OperationReturn visit(DriveCage &device) = 0;
};

class VisitorArray {
public:
    virtual ~VisitorArray() {}
    virtual Core::OperationReturn visit(Array &device) = 0;
};

class VisitorParityGroup {
public:
    virtual ~VisitorParityGroup() {}
    virtual Core::OperationReturn visit(ParityGroup &device) = 0;
};

class VisitorMirrorGroup {
public:
    virtual ~VisitorMirrorGroup() {}
    virtual Core::OperationReturn visit(MirrorGroup &device) = 0;
};

class VisitorStorageVolume {
public:
    virtual ~VisitorStorageVolume() {}
    virtual Core::OperationReturn visit(StorageVolume &device) = 0;
};

class VisitorDiskExtent {
public:
    virtual ~VisitorDiskExtent() {}
    virtual Core::OperationReturn visit(DiskExtent &device) = 0;
};

class VisitorExternalArrayController {
public:
    virtual ~VisitorExternalArrayController() {}
    virtual Core::OperationReturn visit(ExternalArrayController &device) = 0;
};

class VisitorRemoteVolume {
public:
    virtual ~VisitorRemoteVolume() {}
    virtual Core::OperationReturn visit(RemoteVolume &device) = 0;
};

class VisitorSensor {
public:
    virtual ~VisitorSensor() {}
    virtual Core::OperationReturn visit(Sensor &device) = 0;
};

// The accept step of every device class X: the operation's visit of
// Visitor<X> when the operation implements it, else a result whose only
// attribute is ATTR_NAME_STATUS = ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE.
template <typename Visitor, typename X>
Core::OperationReturn performVisit(Core::VisitorDevice *visitor, X &device) {
    Core::OperationReturn result(
        Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    Visitor *own = dynamic_cast<Visitor *>(visitor);
    if (own == nullptr)
        return result;
    // The visit's attributes, its status among them, replace those of the
    // provisional result.
    result = own->visit(device);
    return result;
}

} // namespace Schema

#endif
