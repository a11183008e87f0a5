#ifndef VARDEX_DIAGNOSTICMOD_READDEVICEDIAGNOSTICINFO_H
#define VARDEX_DIAGNOSTICMOD_READDEVICEDIAGNOSTICINFO_H

#include "attributecomposite.h"
#include "attributevalue.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Operations {

// The device-diagnostic read ("OPERATION_READ_DEVICE_DIAGNOSTIC_INFO"): no
// pass runs it; the report performs it by name on every device it shows and
// takes from the result the device's diagnostic tree, published as
// ATTR_NAME_DIAGNOSTIC_DATA. Every visit first builds and publishes the
// device's ATTR_NAME_DIAGNOSTIC_DATA node (its type and its unique-id
// association), then appends the structures it reads; the result's status is
// always success: a failed command is recorded in the tree, never in the
// status. The visits that only publish the node are the rows of
// VARDEX_DIAGNOSTIC_LEAST_FORM_VISITS (diagnosticplaceholders.h).
//
// The registration makes one object per device type and every device of the
// type performs through it, one perform after another (no lock). The first
// construction in the process registers the type proxies of the catalogue's
// member types (typeproxy.h).
class ReadDeviceDiagnosticInfo : public Schema::VisitorArray,
                                 public Schema::VisitorArrayController,
                                 public Schema::VisitorExternalArrayController,
                                 public Schema::VisitorDriveCage,
                                 public Schema::VisitorExpander,
                                 public Schema::VisitorHostBusAdapter,
                                 public Schema::VisitorLogicalDrive,
                                 public Schema::VisitorPhysicalDrive,
                                 public Schema::VisitorNonZentaArrayPhysicalDrive,
                                 public Schema::VisitorSEP,
                                 public Schema::VisitorStorageEnclosure,
                                 public Schema::VisitorTapeDrive,
                                 public Core::DeviceOperation,
                                 public Core::AttributeCompositePublisher {
public:
    // One member that a structure dump leaves out.
    struct tBlackListType {
        std::string structureName;
        std::string memberName;
    };

    ReadDeviceDiagnosticInfo();
    ~ReadDeviceDiagnosticInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::Array &device) override;
    Core::OperationReturn visit(Schema::ArrayController &device) override;
    Core::OperationReturn visit(Schema::ExternalArrayController &device) override;
    Core::OperationReturn visit(Schema::DriveCage &device) override;
    Core::OperationReturn visit(Schema::Expander &device) override;
    Core::OperationReturn visit(Schema::HostBusAdapter &device) override;
    Core::OperationReturn visit(Schema::LogicalDrive &device) override;
    Core::OperationReturn visit(Schema::PhysicalDrive &device) override;
    Core::OperationReturn visit(Schema::NonZentaArrayPhysicalDrive &device) override;
    Core::OperationReturn visit(Schema::SEP &device) override;
    Core::OperationReturn visit(Schema::StorageEnclosure &device) override;
    Core::OperationReturn visit(Schema::TapeDrive &device) override;
    std::string name() override;
    // Available unless the array controller at or above the device performs
    // online firmware activation (an activation only pending does not block).
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    int type() override;

    // The first steps of every visit: result's status success, the device's
    // ATTR_NAME_DIAGNOSTIC_DATA node {ATTR_NAME_TYPE: deviceType,
    // ATTR_NAME_ASSOCIATION: makeUniqueIdAssociation(device)} with no
    // children, published in the result; the node is answered so the visit
    // appends its structures. Starts a new member blacklist for the perform.
    Core::AttributeCompositePtr publishDiagnosticNode(Core::Device &device, const char *deviceType,
                                                      Core::OperationReturn &result);
    // {ATTR_NAME_UNIQUE_ID: the device's unique id text, empty without one}.
    static Core::AttributeMap makeUniqueIdAssociation(Core::Device &device);

    // Dumps the registered structure at data into parent: ATTR_NAME_SIZE (the
    // registered size; 0 for a name the registry lacks, which then gets
    // nothing else) and one node per member in registration order:
    // ATTR_NAME_MEMBER {TYPE, SIZE, OFFSET, NAME, VALUE}, or for a member
    // typed by a registered structure ATTR_NAME_MEMBER_STRUCTURE {TYPE, SIZE,
    // OFFSET, NAME} with one ATTR_NAME_MEMBER_STRUCTURE_INSTANCE {OFFSET}
    // per whole element, each dumped in turn. Reserved members, members the
    // blacklist hides for the device, the password member of
    // CONTROLLER_PARAMETERS and members not wholly inside the available bytes
    // (what the reply holds from data on) get no node: nothing outside the
    // reply is read. device: the dumped device, or empty (nothing hidden).
    void decodeStructure(const char *structureName, const unsigned char *data, uint64_t available,
                         Core::AttributeCompositePtr parent,
                         Common::shared_ptr<Core::Device> device);
    // Dumps a local NVRAM reply under its layout ("FARNOSK_LOCAL_NVRAM",
    // "GRELLOW_LOCAL_NVRAM" or "JOSKAR_LOCAL_NVRAM") into parent as
    // decodeStructure does; the FARNOSK and GRELLOW dumps then get one
    // member the catalogue does not register, "bNVRAMRawHexDump" (BYTE [],
    // offset 0, the reply's size), the whole reply as byte values.
    void decodeLocalNvram(const char *layout, const unsigned char *data, uint64_t available,
                          Core::AttributeCompositePtr parent);
    // The first direct child of parent whose ATTR_NAME_NAME is name; else a
    // new empty node in no tree (never a null pointer).
    static Core::AttributeCompositePtr findMember(Core::AttributeCompositePtr parent,
                                                  const char *name);
    // Whether the dump of device hides the member: PHYSICAL_DRIVE_STATUS's
    // three encryption members unless the device's owning array controller
    // has ATTR_NAME_ENCRYPTION_SUPPORTED true, its four authentication members
    // unless it has ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT true.
    // The list is built for each dumped device from its own owning controller
    // (a device without one hides nothing); an empty device hides nothing.
    bool buildMemberBlacklist(const char *structureName, const char *memberName,
                              Common::shared_ptr<Core::Device> device);
    // Empties the list so that the next member test builds it anew.
    void resetMemberBlacklist();

    // The decoders of the controller's sense feature pages (featurepagedecoding.h
    // says what each adds): each takes the feature pages reply (size bytes,
    // read only) and the controller's diagnostic node, and appends the node of
    // its page when the reply holds the page; nothing otherwise. They keep no
    // state and report nothing. Page 8 decodes subpage 2 only after subpage 1.
    void decodeFeaturePage71Encryption(const unsigned char *reply, size_t size,
                                       Core::AttributeCompositePtr parent);
    void decodeFeaturePage8IO(const unsigned char *reply, size_t size,
                              Core::AttributeCompositePtr parent);
    void decodeFeaturePage91PowerManagement(const unsigned char *reply, size_t size,
                                            Core::AttributeCompositePtr parent);
    void decodeFeaturePageA1SoftwareRAID(const unsigned char *reply, size_t size,
                                         Core::AttributeCompositePtr parent);
    void decodeFeaturePageB1SmrVirtualization(const unsigned char *reply, size_t size,
                                              Core::AttributeCompositePtr parent);
    void decodeFeaturePageC1Misc(const unsigned char *reply, size_t size,
                                 Core::AttributeCompositePtr parent);
    void decodeFeaturePageD1NVMe(const unsigned char *reply, size_t size,
                                 Core::AttributeCompositePtr parent);
    void decodeFeaturePageE2PerformDeviceMgmt(const unsigned char *reply, size_t size,
                                              Core::AttributeCompositePtr parent);
    void decodeFeaturePageE3OOBCommand(const unsigned char *reply, size_t size,
                                       Core::AttributeCompositePtr parent);
    void decodeFeaturePageE4IdController(const unsigned char *reply, size_t size,
                                         Core::AttributeCompositePtr parent);
    void decodeFeaturePageE5ControllerParameters(const unsigned char *reply, size_t size,
                                                 Core::AttributeCompositePtr parent);
    void decodeFeaturePageE6OFA(const unsigned char *reply, size_t size,
                                Core::AttributeCompositePtr parent);
    void decodeFeaturePageE7BPDiscoveryProtocol(const unsigned char *reply, size_t size,
                                                Core::AttributeCompositePtr parent);
    void decodeFeaturePageE8ManufacturingData(const unsigned char *reply, size_t size,
                                              Core::AttributeCompositePtr parent);

private:
    void decodeStructureAt(const char *structureName, const unsigned char *data, uint64_t available,
                           const Core::AttributeCompositePtr &parent,
                           const Common::shared_ptr<Core::Device> &device, unsigned int depth);

    Common::vector<tBlackListType *> m_blackList;
    bool m_blackListBuilt;
    // The device the list was built for; compared, never dereferenced.
    const Core::Device *m_blackListDevice;
};

// Available when the first array controller at or below the device (depth
// first) reports extended drive maps; otherwise unavailable with
// ATTR_VALUE_UNAVAILABLE_REASON_EXTENDED_DRIVEMAP_NOT_SUPPORTED. Made on the
// stack by its user; it is no operation's filter.
class FilterExtendedDrivemapController : public Core::Filter {
public:
    ~FilterExtendedDrivemapController() override;
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override;
};

} // namespace Operations

#endif
