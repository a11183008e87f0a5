#ifndef VARDEX_DIAGNOSTICMOD_READDEVICEDIAGNOSTICINFO_H
#define VARDEX_DIAGNOSTICMOD_READDEVICEDIAGNOSTICINFO_H

#include "attributecomposite.h"
#include "attributevalue.h"
#include "commandstatus.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "stringlist.h"
#include "transport.h"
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
// status.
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
    // appends its structures. Starts a new member blacklist for the perform,
    // and reads from the context whether its reader shows only the logged
    // entries of a drive error log (ATTR_NAME_LOGGED_ENTRIES_ONLY): the
    // structure dump then leaves the other entries of
    // DriveErrorLogRing::ENTRIES_MEMBER (driveerrorlogring.h) without members.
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

    // --- member annotation (memberannotation.cpp) -----------------------------------
    // What a decoder adds to the member nodes of a dump; a null member adds
    // nothing. Texts named "pointer" are kept as the pointer: give static
    // texts (identifiers, literals).
    //
    // Appends ATTR_NAME_BIT_POSITION {ATTR_NAME_VALUE: bit (u8),
    // ATTR_NAME_META_VALUE: (attribute, value as an owned text),
    // ATTR_NAME_STATUS: severity (pointer), only when not null}.
    static void annotateMemberBit(const Core::AttributeCompositePtr &member, uint8_t bit,
                                  const char *attribute, const char *value, const char *severity);
    // Stores in member's own map (a copy of it, or a new map when its value
    // is none; the keys there stay) ATTR_NAME_META_VALUE (attribute, value)
    // and, when not null, ATTR_NAME_STATUS = severity (pointer). A text value
    // is held as an owned text.
    static void annotateMemberValue(const Core::AttributeCompositePtr &member,
                                    const char *attribute, const Core::AttributeValue &value,
                                    const char *severity);
    // Stores one key in member's own map as annotateMemberValue does.
    static void annotateMemberKey(const Core::AttributeCompositePtr &member, const char *key,
                                  const Core::AttributeValue &value);
    // One ATTR_NAME_BIT_POSITION {ATTR_NAME_VALUE: i (u16), ATTR_NAME_ASSOCIATION:
    // makeDeviceNumberAssociation(i)} per set bit i of the count map bytes,
    // ascending, for i below bound and below 8 x count: drive i is bit i % 8
    // of byte i / 8. The index is 32-bit, so a bound of 65536 ends.
    static void annotateDriveMapMember(const Core::AttributeCompositePtr &member,
                                       const unsigned char *map, size_t count, uint32_t bound);
    // Appends to structure ATTR_NAME_MEMBER {ATTR_NAME_TYPE: "BYTE []",
    // ATTR_NAME_SIZE: size (u64, in the caller's unit), ATTR_NAME_OFFSET:
    // offset (as given: u8 or u16), ATTR_NAME_NAME: name (pointer),
    // ATTR_NAME_VALUE: the count bytes as "0xHH" groups} and answers it.
    static Core::AttributeCompositePtr addRawMember(const Core::AttributeCompositePtr &structure,
                                                    uint64_t size,
                                                    const Core::AttributeValue &offset,
                                                    const char *name, const unsigned char *bytes,
                                                    size_t count);
    // The same for an array of 16-bit little-endian words: TYPE "WORD []",
    // the count words (2 x count bytes) as "0xHHHH" groups.
    static Core::AttributeCompositePtr
    addRawWordMember(const Core::AttributeCompositePtr &structure, uint64_t size,
                     const Core::AttributeValue &offset, const char *name,
                     const unsigned char *bytes, size_t count);
    // The drive index entry of a per-drive table: ATTR_NAME_INDEX
    // {ATTR_NAME_VALUE: index (u16), ATTR_NAME_STATUS: severity unless null,
    // ATTR_NAME_ASSOCIATION: makeDeviceNumberAssociation(deviceNumber), and
    // ATTR_NAME_META_VALUE: *meta unless null}, appended to the member named
    // memberName, found in structure anew for every entry.
    static void annotateDriveIndexEntry(const Core::AttributeCompositePtr &structure,
                                        const char *memberName, uint16_t index,
                                        uint16_t deviceNumber, const char *severity,
                                        const Core::AttributeValue *meta = nullptr);
    // Whether the dump of device hides the member: PHYSICAL_DRIVE_STATUS's
    // three encryption members unless the device's owning array controller
    // has ATTR_NAME_ENCRYPTION_SUPPORTED true, its four authentication members
    // unless it has ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT true.
    // The list is built for each dumped device from its own owning controller
    // (a device without one hides nothing); an empty device hides nothing.
    bool buildMemberBlacklist(const char *structureName, const char *memberName,
                              const Common::shared_ptr<Core::Device> &device);
    // Empties the list so that the next member test builds it anew.
    void resetMemberBlacklist();

    // --- identify-controller members (identifycontroller*.cpp) ------------------------
    // The identify members explained, in order: the cabling, controller and
    // expand-disable flags, the three 128-drive maps and the redundant-
    // controller bytes (annotateFlagsMapsAndRedundancy); the further cabling
    // and controller flags (annotateMoreAndYetMoreFlags); the even-more and
    // the extra controller flags, each under its length gate
    // (annotateEvenMoreControllerFlags, annotateExtraControllerFlags); and
    // only for a controller of more than 128 physical drives
    // (transport.getMaxPhysicalDrives(), asked once) the extended drive maps,
    // the encryption status and the reboot reasons (annotateExtendedDriveMaps,
    // annotateEncryptionStatus, annotateRebootReasons). reply: the identify
    // reply as received, size bytes (1024, or the length the command grew
    // to); structure: the IDENTIFY_CONTROLLER node its dump filled. Members
    // are found by name, so one the dump lacks adds nothing; flags are read
    // from the reply bytes, a byte outside the reply reads as 0; nothing is
    // sent.
    void annotateIdentifyControllerMembers(const unsigned char *reply, size_t size,
                                           const Core::AttributeCompositePtr &structure,
                                           BMICDevice &transport);
    // bSwappedCableFlags, bControllerFlags and bExpandDisableCode bit by bit;
    // a drive node per drive of pbBigDrivePresentMap, pbBigExternalDriveMap
    // and pbBigNonDiskMap; the redundant modes supported; the mode in force
    // (the value "not redundant" when 0, else its bits 0, 1 and 3); the
    // redundant status (bit 0 in either state, bits 1 to 3 when set); and
    // the failure reason as a value, critical, unless it is 0.
    static void annotateFlagsMapsAndRedundancy(const unsigned char *reply, size_t size,
                                               const Core::AttributeCompositePtr &structure);
    // bMoreSwappedCableFlags, bMoreControllerFlags, dwYetMoreControllerFlags
    // (all bits but 24) and bits 0 and 1 of wYetMoreSwappedCableFlags.
    static void annotateMoreAndYetMoreFlags(const unsigned char *reply, size_t size,
                                            const Core::AttributeCompositePtr &structure);
    // dwEvenMoreControllerFlags, only when identifyControllerCoversOffset268:
    // bit 31 alone when it is set, else bits 16 to 18, 22, 23 and 26 to 30.
    static void annotateEvenMoreControllerFlags(const unsigned char *reply, size_t size,
                                                const Core::AttributeCompositePtr &structure);
    // dwExtraControllerFlags, only when identifyControllerCoversOffset286.
    static void annotateExtraControllerFlags(const unsigned char *reply, size_t size,
                                             const Core::AttributeCompositePtr &structure);
    // Nothing for 128 physical drives or fewer. Above: the extended present,
    // external, non-disk and zoned-in maps of (maxPhysicalDrives + 7) / 8
    // bytes each, in that order, by addExtendedDriveMapMember.
    static void annotateExtendedDriveMaps(const unsigned char *reply, size_t size,
                                          const Core::AttributeCompositePtr &structure,
                                          uint16_t maxPhysicalDrives);
    // The map of length bytes at the offset that the 16-bit field at
    // offsetField holds, appended to structure as the raw member memberName
    // {SIZE: 8 x length (the map's bits), OFFSET: the field's value (u16)}
    // with a drive node per set bit. An offset of 0 (no map) or a map not
    // wholly inside the reply adds nothing.
    static void addExtendedDriveMapMember(const unsigned char *reply, size_t size,
                                          const Core::AttributeCompositePtr &structure,
                                          const char *memberName, size_t offsetField,
                                          size_t length);
    // The bits of dwEncryptionStatus and of dwRebootReasons; the caller
    // keeps them to controllers of more than 128 physical drives.
    static void annotateEncryptionStatus(const unsigned char *reply, size_t size,
                                         const Core::AttributeCompositePtr &structure);
    static void annotateRebootReasons(const unsigned char *reply, size_t size,
                                      const Core::AttributeCompositePtr &structure);

    // Sends the sense feature pages command (0x61) through transport once
    // and, when it succeeded, hands a copy of the reply to every page
    // decoder below, pages 1/1 to E/8 in order, so their nodes stand under
    // parent in that order; a failed command adds nothing.
    void readSenseFeaturePages(Schema::ArrayController &controller, BMICDevice &transport,
                               Core::AttributeCompositePtr parent);
    // Hands the reply (size bytes, read only) to every page decoder below in
    // that order.
    void decodeSenseFeaturePages(const unsigned char *reply, size_t size,
                                 Core::AttributeCompositePtr parent);

    // The decoders of the controller's sense feature pages (featurepagedecoding.h
    // says what each adds): each takes the feature pages reply (size bytes,
    // read only) and the controller's diagnostic node, and appends the node of
    // its page when the reply holds the page; nothing otherwise. They keep no
    // state and report nothing. Page 8 decodes subpage 2 only after subpage 1.
    void decodeFeaturePage11Cache(const unsigned char *reply, size_t size,
                                  Core::AttributeCompositePtr parent);
    void decodeFeaturePage12LUCache(const unsigned char *reply, size_t size,
                                    Core::AttributeCompositePtr parent);
    void decodeFeaturePage21RAID(const unsigned char *reply, size_t size,
                                 Core::AttributeCompositePtr parent);
    void decodeFeaturePage31Backup(const unsigned char *reply, size_t size,
                                   Core::AttributeCompositePtr parent);
    void decodeFeaturePage41Background(const unsigned char *reply, size_t size,
                                       Core::AttributeCompositePtr parent);
    void decodeFeaturePage42Erase(const unsigned char *reply, size_t size,
                                  Core::AttributeCompositePtr parent);
    void decodeFeaturePage51Connectivity(const unsigned char *reply, size_t size,
                                         Core::AttributeCompositePtr parent);
    void decodeFeaturePage61Drive(const unsigned char *reply, size_t size,
                                  Core::AttributeCompositePtr parent);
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

    // A new ATTR_NAME_STRUCTURE node {ATTR_NAME_NAME: structureName, and
    // ATTR_NAME_VARIATION: variation unless null}, appended to parent.
    static Core::AttributeCompositePtr
    appendStructureNode(const Core::AttributeCompositePtr &parent, const char *structureName,
                        const char *variation);
    // appendStructureNode, then decodeStructure of the size bytes at data
    // into the new node.
    void appendStructureDump(const Core::AttributeCompositePtr &parent, const char *structureName,
                             const char *variation, const unsigned char *data, uint64_t size,
                             const Common::shared_ptr<Core::Device> &device);

    // Executes the command through transport and dumps its reply as
    // structureName (no variation), or appends its command-error record;
    // true when it succeeded.
    template <class Command>
    bool readStructure(Command &command, BMICDevice &transport, const char *structureName,
                       const Core::AttributeCompositePtr &node,
                       const Common::shared_ptr<Core::Device> &device) {
        if (command.execute(transport)) {
            appendStructureDump(node, structureName, nullptr, command.buffer(),
                                command.bufferSize(), device);
            return true;
        }
        publishCommandError(command, structureName, node, nullptr);
        return false;
    }

    // The command-error record of a failed command, appended as parent's last
    // child: ATTR_NAME_STRUCTURE {ATTR_NAME_NAME: structureName, and
    // ATTR_NAME_VARIATION: variation unless null} whose children are
    // ATTR_NAME_ERROR nodes {NAME, TYPE, VALUE}: "i32LowLevelStatus" (INT32)
    // alone when the low-level status is not 0, else "wCommandStatus" (WORD),
    // "bScsiStatus", "bSenseKey", "bASC" and "bASCQ" (BYTE), zeros included.
    // Only the command's status is read. Callers write a record only for a
    // command that was sent and failed, never for one left unsent.
    template <class Command>
    static void publishCommandError(Command &command, const char *structureName,
                                    Core::AttributeCompositePtr parent, const char *variation) {
        appendCommandErrorRecord(static_cast<const SCSIStatus &>(command), structureName, parent,
                                 variation);
    }
    static void appendCommandErrorRecord(const SCSIStatus &status, const char *structureName,
                                         const Core::AttributeCompositePtr &parent,
                                         const char *variation);

    // Association maps of nodes that stand for a device.
    // {ATTR_NAME_DEVICE_NUMBER: number} (unsigned 16-bit).
    static Core::AttributeMap makeDeviceNumberAssociation(const uint16_t &deviceNumber);
    // {ATTR_NAME_DEVICE_NUMBER: mapDriveIndexByDrivesPerPort(index, device)}.
    static Core::AttributeMap
    makePhysicalDriveIndexAssociation(const uint16_t &index,
                                      Common::shared_ptr<Core::Device> device);
    // {ATTR_NAME_TYPE: "ATTR_VALUE_TYPE_LOGICAL_DRIVE", ATTR_NAME_DRIVE_NUMBER:
    // number}.
    static Core::AttributeMap makeLogicalDriveAssociation(const uint16_t &driveNumber);
    // An index counted at 7 drives per port, recounted at the drives per port
    // (D) of the first array controller at or below the device's owning
    // controller: (index / 7) * D + index % 7, cut to 16 bits. Unchanged
    // without such a controller or without its ATTR_NAME_DRIVES_PER_PORT.
    static uint16_t mapDriveIndexByDrivesPerPort(const uint16_t &index,
                                                 Common::shared_ptr<Core::Device> device);

    // Attribute-built structures: one ATTR_NAME_MEMBER {TYPE "char []", SIZE
    // (the text's bytes), NAME, VALUE} appended to the structure node; the
    // second appends it only when the device has the attribute, read as text.
    static void addTextMember(const Core::AttributeCompositePtr &structure, const char *memberName,
                              const std::string &text);
    static void addAttributeMember(const Core::AttributeCompositePtr &structure,
                                   Core::Device &device, const char *attributeName,
                                   const char *memberName);
    // A node named nodeName (ATTR_NAME_MEMBER, ATTR_NAME_MEMBER_STRUCTURE,
    // ...) holding the map, appended to parent and answered for children.
    static Core::AttributeCompositePtr appendMapNode(const Core::AttributeCompositePtr &parent,
                                                     const char *nodeName,
                                                     const Core::AttributeMap &map);
    // A decoded member: ATTR_NAME_MEMBER {TYPE, SIZE (unsigned 8-bit), NAME,
    // VALUE}, no offset, appended to parent. The value keeps every byte.
    static void addDecodedMember(const Core::AttributeCompositePtr &parent, const char *type,
                                 uint8_t size, const char *memberName, const std::string &value);
    // An ATTR_NAME_BIT_POSITION node {the extra entries, ATTR_NAME_VALUE:
    // position, ATTR_NAME_META_VALUE: (metaName, metaValue as text)}
    // appended to member.
    static void appendBitNode(const Core::AttributeCompositePtr &member,
                              const Core::AttributeValue &position, const std::string &metaName,
                              const std::string &metaValue,
                              const Core::AttributeMap &extra = Core::AttributeMap());

    // Whether the drive's ATTR_NAME_INTERFACE is one of the six SSD values
    // (SAS, SATA or NVMe SSD, each also with 4K blocks).
    static bool hasSsdInterface(const Core::Device &drive);
    // Whether the controller is of the VTX_BRISKEL firmware family; a
    // missing controller or family is of none.
    static bool isVtxBriskelFamily(const Common::shared_ptr<Core::Device> &controller);

    // The decoders the visits call.
    // The drive status (0x15) of the device number through transport, dumped
    // as "PHYSICAL_DRIVE_STATUS" under the member blacklist of device and
    // explained (stamping, failure reason, device flags, speed, interface,
    // per-PHY rates and attached devices, the further flag words), or its
    // command-error record; the blacklist is started anew first. The per-PHY
    // entries stop at the 256 the arrays hold.
    void decodePhysicalDriveStatus(BMICDevice &transport, Core::AttributeCompositePtr node,
                                   uint16_t deviceNumber,
                                   const Common::shared_ptr<Core::Device> &device);
    // The controller's SAS support (identify, 0x11; its failure leaves its
    // record "IDENTIFY_CONTROLLER" and the SAS-dependent connection flags
    // unexplained), then the bus parameters (0x65, parameter (box << 8) |
    // port) dumped as "SENSE_BUS_PARAMETERS" and explained (connection
    // flags, SEP and expander numbers and SEP types for at most the 16
    // entries their arrays hold, failure maps, zoned bays, and the fan and
    // power supply modules and extended drive maps where the reply holds
    // them), or its command-error record.
    void decodeSenseBusParameters(BMICDevice &transport, Core::AttributeCompositePtr node,
                                  uint8_t box, uint8_t port);
    // The controller's cache configuration status (0xC1) dumped as
    // "CACHE_CONFIG_STATUS" under node and explained (sizes, cache board,
    // cache flags, disable code, NVRAM load, per-logical-drive cache state
    // for the controller's existing logical drives, the extended map on
    // controllers of more than 32 logical drives where the reply holds it,
    // backup errors and preservation flags where the controller reports
    // them, the required backup power), or its command-error record.
    void decodeCacheConfigStatus(BMICDevice &controller, Core::AttributeCompositePtr node);
    // The controller's parameters (0x64) dumped as "CONTROLLER_PARAMETERS"
    // under node and explained (configuration flags, elevator sort, forced
    // transfer mode and width, rebuild and expand priority, drive slamming,
    // path selection, drive configuration flags, driver event notification
    // where page 0x0E/5 declares it, port mode conflicts, sanitize locks,
    // the drive write cache policy, and the expander timings where the
    // controller supports them), or its command-error record. It sends its
    // own identify (0x11, for the logical-drive count and the feature-page
    // gate) and, where the identify allows, the feature pages (0x61).
    void decodeControllerParameters(Schema::ArrayController &controller, BMICDevice &transport,
                                    Core::AttributeCompositePtr node);
    // The 18 nodes of bDriveWriteCachePolicy (bytes 280 to 285 of the
    // parameters reply, size bytes): per drive class and drive state the
    // policy's value text, with the action's number as the node's value.
    // A byte outside the reply reads as 0.
    void annotateDriveWriteCachePolicy(const Core::AttributeCompositePtr &structure,
                                       const unsigned char *reply, size_t size);
    // The controller's local NVRAM (0x43) in the layout of its board and
    // firmware family (localnvramlayouts.h) under node, or its command-error
    // record; nothing for the VTX_BRISKEL family. boardId: dwBoardID of the
    // controller's identify, 0 without one.
    void readLocalNvram(Schema::ArrayController &controller, uint32_t boardId,
                        Core::AttributeCompositePtr node);
    // Only below an owning array controller with
    // ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED true: the drive status (0x15)
    // and, when it succeeded with byte 2608 set to 1, the extended drive
    // data (0x84) dumped as "EXTENDED_DRIVE_DATA", or that command's record.
    void decodeExtendedDriveData(Core::Device &drive, BMICDevice &transport,
                                 Core::AttributeCompositePtr node, uint16_t deviceNumber);
    // "ZENTA_SSD_WEAR_GAUGE": the drive's status and wear attributes as text
    // members (value identifiers less their stems); sends nothing. Without
    // wear data ("Supported" not TRUE) only "Status" and "Supported".
    static void decodeSsdWearGauge(Core::Device &drive, Core::AttributeCompositePtr node);
    // "MODE_SENSE_10": MODE SENSE(10) of all pages through transport, the
    // header and every page (ascending page code) as byte lists, or the
    // command's error record.
    static void decodeModeSense10(SCSIDevice &transport, Core::AttributeCompositePtr node);
    // "VPD_PAGE_80": the unit serial number page's text, as many bytes as
    // its page length says and the 255-byte reply holds, NULs and blanks
    // kept; or the command's error record.
    static void decodeVpdPage80(SCSIDevice &transport, Core::AttributeCompositePtr node);
    // "VPD_PAGE_83": one instance of eight members per identification
    // descriptor, in page order; or the command's error record.
    static void decodeVpdPage83(SCSIDevice &transport, Core::AttributeCompositePtr node);
    // "SUBCOMPONENT_VERSIONS" of the enclosure processor behind transport:
    // the product revision (configuration page) and the versions of the
    // element descriptor page; each failed read its error record, the
    // element page's beside the structure with its "SEP" member. A null
    // transport reads nothing.
    void decodeSubcomponentVersions(SCSIDevice *transport, Core::AttributeCompositePtr node);
    // The same from the vendor version buffer (READ BUFFER 0xD0).
    void decodeSubcomponentVersions2(SCSIDevice *transport, Core::AttributeCompositePtr node);

    // The decoders of the controller's own structures. Each takes the
    // controller's BMIC transport (a facet of the controller device, whose
    // handle the dump gets) and the controller's diagnostic node, sends one
    // sense command and appends the structure node with the catalogue dump
    // and what it decodes, or the command-error record of a failed command
    // and nothing else. Arrays located by offsets and counts from a reply
    // are read only inside the reply received; one that would pass its end
    // is left out, never shortened.
    // "SUBSYSTEM_PARAMETERS" (0x66); the members sHBAFirmwareRev and
    // sHBAModeOptionROMRev gain their text (up to the first NUL, at most 16
    // bytes) as ATTR_NAME_META_VALUE.
    void decodeSubsystemParameters(BMICDevice &transport, Core::AttributeCompositePtr parent);
    // "MNP_STATUS" (0x72).
    void decodeMnpStatus(BMICDevice &transport, Core::AttributeCompositePtr parent);
    // "SENSOR_INFO" (0x78); nothing without a transport of a device.
    void decodeSensorInfo(BMICDevice *transport, Core::AttributeCompositePtr parent);
    // "SURFACE_STATUS" (0x70): index nodes tie the elements of the fixed
    // per-drive arrays to the drives at or below the owning controller, the
    // extended arrays the fixed length opens are shown after the catalogue
    // members with theirs, and wCurrentVolume names its logical drive on a
    // controller with extended drive maps.
    void decodeSurfaceStatus(BMICDevice &transport, Core::AttributeCompositePtr parent);
    // "MAINTENANCE_OPERATION" (0x17): one index node per device whose flag
    // byte is not 0, with a bit node per maintenance flag set; above 128
    // physical drives the extended map "bExtendedMaintenanceFlags" too, when
    // the reply locates one (a non-zero offset).
    void decodeMaintenanceOperation(BMICDevice &transport, Core::AttributeCompositePtr parent);
    // "SENSE_EXPANSION_ABILITY" (0x59): five support flag bits, set or
    // clear, and the transformation capability of every listed logical
    // drive (decimal texts), from the fixed map and, above 32 logical
    // drives, the extended map "bExtendedTransformationCapabilityStatus".
    void decodeSenseExpansionAbility(BMICDevice &transport, Core::AttributeCompositePtr parent,
                                     const Common::StringList &logicalDrives);
    // "ERASE_STATE" (0xE5): the members "wPhysicalDriveEraseState" and
    // "wLogicalDriveEraseState", each word array whole, with an index node
    // per drive whose erase word is not 0.
    void decodeEraseState(BMICDevice &transport, Core::AttributeCompositePtr parent);
    // The texts of numberAttribute of the devices whose ATTR_NAME_TYPE is
    // type, from start down (start first, depth first), repeats kept; a
    // device without the attribute gives "". Empty without a start.
    static Common::StringList listDriveNumbers(const Common::shared_ptr<Core::Device> &start,
                                               const char *type, const char *numberAttribute);
    // The controller feature decoders: each appends its structures under the
    // controller's diagnostic node, or a command-error record in place of a
    // structure whose command failed; they keep nothing and report nothing.
    // The power modes (0xEE, parameter 1) and the default power mode
    // (parameter 3), both always sent through transport: "GET_POWER_MODE"
    // with one ATTR_NAME_BIT_POSITION per set bit of the operational,
    // configured, warning and survival words, then "GET_DEFAULT_POWER_MODE"
    // with the default mode's bits.
    void decodePowerMode(BMICDevice &transport, Core::AttributeCompositePtr parent);
    // "TOTAL_BOARD_POWER" with the controller's ATTR_NAME_POWER_CONSUMPTION
    // as its one member, or bare without it; sends nothing. No visit calls
    // it: the controller's visit leaves the board power to the attribute
    // the information read publishes.
    static void decodeTotalBoardPower(Core::Device &controller, Core::AttributeCompositePtr parent);
    // The online firmware activation queries (0xD4, reads only): the
    // initiate status (sub-command 3) dumped as "OFA_INITIATE_STATUS_DATA";
    // the validate answer (sub-command 1) as "OFA_RESPONSE_DATA" with one
    // node per failure reason set under "bFailureReason".
    void decodeOFAInitiateStatusData(Core::Device &controller, Core::AttributeCompositePtr parent);
    void decodeOFAResponseData(Core::Device &controller, Core::AttributeCompositePtr parent);
    // The active and pending out-of-band interface (0x80, 0x60000) as
    // "OOB_MESSAGE_INTERFACE": each side's interface named, its I2C byte
    // decoded by the layout of its own side's interface.
    void decodeOOBMessageInterface(Core::Device &controller, Core::AttributeCompositePtr parent);
    // The backplane discovery protocols in force, pending and default (0x83,
    // blocks 0, 1 and 3), each read sent and judged on its own: a structure
    // per read that succeeded, the read's own command-error record
    // ("BACKPLANE_DISCOVERY_PROTOCOL_DATA") per read that failed. A null
    // controller or one without a BMIC transport gets nothing.
    void decodeBackplaneDiscoveryProtocolData(Core::Device *controller,
                                              Core::AttributeCompositePtr parent);
    // The structure of one successful read (0 current, 1 pending, 2
    // default) of the size reply bytes: the raw dump and the connectors
    // decoded per port; only the records inside the 98-byte structure are
    // read, whatever the count says.
    void decodeBPDiscoveryProtocolConnectors(Core::AttributeCompositePtr parent,
                                             const unsigned char *reply, size_t size,
                                             Core::Device &controller, unsigned int read);
    // Performs the controller's OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA
    // and, when it succeeded on an OEM1 controller, appends
    // "CONTROLLER_MANUFACTURING_DATA" with one "char []" member per OEM1
    // field the result holds; nothing otherwise.
    void decodeControllerManufacturingData(Core::Device &controller,
                                           Core::AttributeCompositePtr parent);

private:
    void decodeStructureAt(const char *structureName, const unsigned char *data, uint64_t available,
                           const Core::AttributeCompositePtr &parent,
                           const Common::shared_ptr<Core::Device> &device, unsigned int depth);

    Common::vector<tBlackListType *> m_blackList;
    bool m_blackListBuilt;
    // The device the list was built for; compared, never dereferenced.
    const Core::Device *m_blackListDevice;
    // Whether this perform's reader shows only the logged entries of a drive
    // error log (ATTR_NAME_LOGGED_ENTRIES_ONLY in its context).
    bool m_loggedEntriesOnly;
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
