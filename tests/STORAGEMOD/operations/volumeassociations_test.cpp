// The storage volume, enclosure, remote volume and port associations: the
// controller modes, the identity matching, the enclosure's connector mask
// and the ports' drives, with failed commands reported.

#include "STORAGEMOD/operations/logicalconfigtestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "associationportdevice.h"
#include "associationremotevolumeexternalcontroller.h"
#include "associationstorageenclosureport.h"
#include "associationstoragevolumedevice.h"
#include "discoverarray.h"
#include "discoverphysicaldrive.h"
#include "interfacekoralmod.h"
#include "schemaexternalarraycontroller.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemaport.h"
#include "schemaremotevolume.h"
#include "schemastorageenclosure.h"
#include "schemastoragevolume.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using BmicTest::putLe;
using SchemaTest::attach;
using SchemaTest::Part;
using SchemaTest::setText;
using SchemaTest::setTexts;
using Sim::Bytes;
namespace SM = Interface::StorageMod;
namespace SV = Interface::StorageMod::StorageVolume;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace AC = Interface::StorageMod::ArrayController;
namespace KM = Interface::KORALMod;

// The association names under which the tests look up links, on the visited device and on its
// partner.
const char *const VOLUME_DEVICE = "ASSOCIATION_STORAGE_VOLUME_DEVICE";
const char *const ENCLOSURE_PORT = "ASSOCIATION_STORAGE_ENCLOSURE_PORT";
const char *const REMOTE_CONTROLLER = "ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER";
const char *const PORT_DEVICE = "ASSOCIATION_PORT_DEVICE";
const char *const LD_TYPE = SM::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE;
const char *const RV_TYPE = SM::RemoteVolume::ATTR_VALUE_TYPE_REMOTE_VOLUME;
const char *const NZ_TYPE =
    SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
// BMIC command bytes that replies are registered under: the first for the enclosure tests, the
// second for the drives behind a port.
const uint8_t VOLUME_BUS_PARAMETERS = 0x65;
const uint8_t VOLUME_IDENTIFY_DRIVE = 0x15;

// The keys of the devices an association of the device lists, in order.
std::vector<std::string> linkedKeys(Core::Device &device, const std::string &name) {
    std::vector<std::string> out;
    // A device without the association gives an empty list, so a test can compare with Keys{}
    // whether or not the association was ever created.
    if (!device.HasAssociation(name))
        return out;
    Core::DeviceAssociationPtr association = device.GetAssociation(name);
    for (Core::DeviceList::iterator it = association->devicesBegin();
         it != association->devicesEnd(); ++it) {
        Part *part = dynamic_cast<Part *>(it->get());
        out.push_back(part != nullptr ? part->key() : (*it)->UniqueId());
    }
    return out;
}

typedef std::vector<std::string> Keys;
typedef std::map<std::string, std::string> Texts;

// Shared by the volume and its matching candidates. A candidate that must not match gets another
// text, such as "0000".
const std::string ASSOCIATED_VOLUME_ID = "600508B1001C4D2A600508B1001C4D2A";

// --- storage volume ---------------------------------------------------------------

TEST(StorageVolumeAssociation, TheOwnersModeChoosesTheCandidates) {
    // One row gives the owner's type and mode, and says whether the logical drive and the physical
    // drives carry the volume's identity. The remote volume matches in every row, so its absence
    // from the expected keys shows that it was not tried.
    struct Row {
        const char *name;
        const char *ownerType;
        Texts mode;
        bool logicalMatches, driveMatches;
        Keys expected;
    };
    const Texts hbaFlag = {{AC::ATTR_NAME_HBA_MODE_ENABLED, AC::ATTR_VALUE_HBA_MODE_ENABLED_TRUE}};
    const Texts hbaMode = {{AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_HBA}};
    const Texts mixedMode = {{AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_MIXED}};
    // Both attributes are set and contradict each other: the flag alone would choose the drive,
    // while the published mode chooses the logical drive.
    const Texts raidModeOverFlag = {
        {AC::ATTR_NAME_CONTROLLER_MODE, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY"},
        {AC::ATTR_NAME_HBA_MODE_ENABLED, AC::ATTR_VALUE_HBA_MODE_ENABLED_TRUE}};
    // The remote volume is the fallback when the main candidate fails. In mixed mode a missing
    // logical drive is enough for it, even though a drive has matched: logicalMatches false and
    // driveMatches true give PD and RV.
    const Row rows[] = {
        {"RAID: the logical drive, remote volumes not tried",
         SchemaTest::ARRAY_CONTROLLER,
         {},
         true,
         true,
         {"LD"}},
        {"RAID without a matching logical drive: the remote volume",
         SchemaTest::ARRAY_CONTROLLER,
         {},
         false,
         true,
         {"RV"}},
        {"HBA flag: the drive only", SchemaTest::ARRAY_CONTROLLER, hbaFlag, true, true, {"PD"}},
        {"HBA flag without a matching drive: the remote volume",
         SchemaTest::ARRAY_CONTROLLER,
         hbaFlag,
         true,
         false,
         {"RV"}},
        {"HBA mode", SchemaTest::ARRAY_CONTROLLER, hbaMode, true, true, {"PD"}},
        {"a published mode outweighs the flag",
         SchemaTest::ARRAY_CONTROLLER,
         raidModeOverFlag,
         true,
         true,
         {"LD"}},
        {"mixed: drive and logical drive",
         SchemaTest::ARRAY_CONTROLLER,
         mixedMode,
         true,
         true,
         {"PD", "LD"}},
        {"mixed with a matched drive and no logical drive: the remote volume too",
         SchemaTest::ARRAY_CONTROLLER,
         mixedMode,
         false,
         true,
         {"PD", "RV"}},
        {"host bus adapter: its drives behind the adapter",
         SchemaTest::HBA,
         {},
         true,
         true,
         {"NZ"}},
    };
    // Every row builds the same tree of one volume, one logical drive, two kinds of drive and one
    // remote volume. Only the owner's type, its mode and the match flags differ, so a different
    // result comes from these alone.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SchemaTest::Rooted<SchemaTest::Owner> owner =
            SchemaTest::ownerInTree("AC:1", row.ownerType);
        setTexts(*owner, row.mode);
        Common::shared_ptr<Schema::StorageVolume> volume = attach(
            *owner, new Schema::StorageVolume(BmicTest::controllerAddress(), ASSOCIATED_VOLUME_ID,
                                              "ACME    Disk 9", "SN0042"));
        Common::shared_ptr<Part> logical = attach(*owner, new Part(LD_TYPE, "LD"));
        setText(*logical, SM::LogicalDrive::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER,
                row.logicalMatches ? ASSOCIATED_VOLUME_ID : "0000");
        // Both kinds of drive get the same model and serial, so only the owner's type can decide
        // between PD and NZ. Comparing type with NZ_TYPE compares pointers, which works because
        // the list element is a copy of that very pointer.
        for (const char *type : {PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, NZ_TYPE}) {
            Common::shared_ptr<Part> drive =
                attach(*owner, new Part(type, type == NZ_TYPE ? "NZ" : "PD"));
            // The trailing blanks make the drive's model longer than the volume's "ACME    Disk
            // 9", which must still be found in it. For a mismatch the serial "X" is enough, as no
            // other serial or WWID is set to match instead.
            setTexts(*drive, {{PD::ATTR_NAME_DRIVE_MODEL, "ACME    Disk 9  "},
                              {PD::ATTR_NAME_SERIAL_NUMBER, row.driveMatches ? "SN0042" : "X"}});
        }
        Common::shared_ptr<Part> remote = attach(*owner, new Part(RV_TYPE, "RV"));
        setText(*remote, SM::RemoteVolume::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER,
                ASSOCIATED_VOLUME_ID);

        Operations::AssociationStorageVolumeDevice op;
        EXPECT_TRUE(op.visit(*volume).isSuccess());
        // The order counts here. In mixed mode PD comes before LD although the logical drive was
        // attached first, so drives are linked ahead of logical drives and not in tree order.
        EXPECT_EQ(row.expected, linkedKeys(*volume, VOLUME_DEVICE));
        // Both ends hold the link.
        for (const std::string &key : row.expected) {
            // Only the logical drive and the remote volume are checked from their own side. The
            // drives' pointers ended with the loop above, so PD and NZ give null and are passed
            // over.
            Core::Device *other = key == "LD"   ? logical.get()
                                  : key == "RV" ? remote.get()
                                                : nullptr;
            if (other != nullptr) {
                EXPECT_EQ(Keys{volume->UniqueId()}, linkedKeys(*other, VOLUME_DEVICE)) << key;
            }
        }
    }
}

// Each row sets one volume against one candidate, so the link depends on the identity texts alone.
TEST(StorageVolumeAssociation, IdentityMatching) {
    struct Row {
        const char *name;
        const char *candidateType;
        std::string volumeId, model, serial;
        Texts candidate;
        bool linked;
    };
    // For drives the volume's model must be contained in the drive's, with case kept, and one of
    // the two serials must be equal once outer blanks are dropped: "SN1" matches " SN1 ". The WWID
    // can match in their place. Logical drives and remote volumes compare only the volume
    // identifier. Empty texts on both sides are no match.
    const Row rows[] = {
        {"model contained and serial equal",
         PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         "",
         "Disk 9",
         "SN1",
         {{PD::ATTR_NAME_DRIVE_MODEL, " ACME Disk 9 "}, {PD::ATTR_NAME_SERIAL_NUMBER, " SN1 "}},
         true},
        {"serial differs, VPD page 0x80 serial equal",
         PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         "",
         "Disk 9",
         "SN1",
         {{PD::ATTR_NAME_DRIVE_MODEL, "ACME Disk 9"},
          {PD::ATTR_NAME_SERIAL_NUMBER, "SN2"},
          {PD::ATTR_NAME_VPD80_SERIAL_NUMBER, "SN1  "}},
         true},
        {"the model comparison keeps the case",
         PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         "",
         "disk 9",
         "SN1",
         {{PD::ATTR_NAME_DRIVE_MODEL, "ACME Disk 9"}, {PD::ATTR_NAME_SERIAL_NUMBER, "SN1"}},
         false},
        {"serials differ, WWID equal to the identifier",
         PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
         "5000C500ABCDEF01",
         "Disk 9",
         "SN1",
         {{PD::ATTR_NAME_DRIVE_MODEL, "ACME Disk 9"},
          {PD::ATTR_NAME_SERIAL_NUMBER, "SN2"},
          {PD::ATTR_NAME_WWID, "5000C500ABCDEF01"}},
         true},
        {"empty model: the WWID alone",
         NZ_TYPE,
         "5000C500ABCDEF01",
         "",
         "SN1",
         {{PD::ATTR_NAME_SERIAL_NUMBER, "SN1"}, {PD::ATTR_NAME_WWID, "5000C500ABCDEF01"}},
         true},
        {"empty model and identifier: nothing, not even an empty WWID",
         NZ_TYPE,
         "",
         "",
         "SN1",
         {{PD::ATTR_NAME_SERIAL_NUMBER, "SN1"}, {PD::ATTR_NAME_WWID, ""}},
         false},
        {"logical drive of the same identifier",
         LD_TYPE,
         ASSOCIATED_VOLUME_ID,
         "M",
         "S",
         {{SM::LogicalDrive::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, ASSOCIATED_VOLUME_ID}},
         true},
        {"an empty identifier matches no logical drive",
         LD_TYPE,
         "",
         "M",
         "S",
         {{SM::LogicalDrive::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, ""}},
         false},
        {"an empty identifier matches no remote volume",
         RV_TYPE,
         "",
         "M",
         "S",
         {{SM::RemoteVolume::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, ""}},
         false},
        {"remote volume of the same identifier",
         RV_TYPE,
         ASSOCIATED_VOLUME_ID,
         "M",
         "S",
         {{SM::RemoteVolume::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, ASSOCIATED_VOLUME_ID}},
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The candidate's type decides the tree: a drive of type NZ_TYPE needs a host bus adapter
        // as its owner, the other types an array controller.
        const bool adapter = std::string(row.candidateType) == NZ_TYPE;
        const bool drive =
            adapter || std::string(row.candidateType) == PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
        SchemaTest::Rooted<SchemaTest::Owner> owner = SchemaTest::ownerInTree(
            "AC:1", adapter ? SchemaTest::HBA : SchemaTest::ARRAY_CONTROLLER);
        // Without HBA mode a physical drive below an array controller would not be a candidate at
        // all, and the rows that expect a link would fail whatever their texts. Logical drives and
        // remote volumes are tried with no mode set.
        if (drive && !adapter)
            setText(*owner, AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_HBA);
        Common::shared_ptr<Schema::StorageVolume> volume =
            attach(*owner, new Schema::StorageVolume(BmicTest::controllerAddress(), row.volumeId,
                                                     row.model, row.serial));
        Common::shared_ptr<Part> candidate = attach(*owner, new Part(row.candidateType, "C"));
        setTexts(*candidate, row.candidate);
        Operations::AssociationStorageVolumeDevice op;
        EXPECT_TRUE(op.visit(*volume).isSuccess());
        // The candidate's key is always "C", so the list is either that one key or empty.
        EXPECT_EQ(row.linked ? Keys{"C"} : Keys{}, linkedKeys(*volume, VOLUME_DEVICE));
    }
}

// --- remote volume and external controller -----------------------------------------

TEST(RemoteVolumeAssociation, EqualBoxIndexTextsOnly) {
    SchemaTest::Rooted<SchemaTest::Owner> owner = SchemaTest::ownerInTree("AC:1");
    Common::shared_ptr<Schema::RemoteVolume> volume = attach(*owner, new Schema::RemoteVolume());
    setText(*volume, SM::RemoteVolume::ATTR_NAME_VOLUME_NUMBER, "7");
    // The index is stored as a number here, while the controllers below hold theirs as text. The
    // link to box 3 therefore depends on comparing the text form of both.
    volume->addAttribute(Core::AttributePair(SM::RemoteVolume::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX,
                                             Core::AttributeValue(uint16_t(3))));
    // This volume has no box index attribute at all, which must not be taken as equal to the empty
    // index of the last controller.
    Common::shared_ptr<Schema::RemoteVolume> unboxed = attach(*owner, new Schema::RemoteVolume());
    setText(*unboxed, SM::RemoteVolume::ATTR_NAME_VOLUME_NUMBER, "8");

    std::vector<Common::shared_ptr<Part>> controllers;
    // Gives the keys "box1", "box3" and "box" in this order, so controllers[1] is the match and
    // controllers[2] the one with the empty index.
    for (const char *box : {"1", "3", ""}) {
        Common::shared_ptr<Part> external = attach(
            *owner, new Part(SM::ExternalArrayController::ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER,
                             std::string("box") + box));
        setText(*external, SM::ExternalArrayController::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX, box);
        controllers.push_back(external);
    }
    Operations::AssociationRemoteVolumeExternalController op;
    EXPECT_TRUE(op.visit(*volume).isSuccess());
    EXPECT_TRUE(op.visit(*unboxed).isSuccess());
    EXPECT_EQ(Keys{"box3"}, linkedKeys(*volume, REMOTE_CONTROLLER));
    EXPECT_EQ(Keys{volume->UniqueId()}, linkedKeys(*controllers[1], REMOTE_CONTROLLER));
    // Without a box index the volume names no controller, not even one of an
    // empty box index.
    EXPECT_EQ(Keys{}, linkedKeys(*unboxed, REMOTE_CONTROLLER));
    EXPECT_EQ(Keys{}, linkedKeys(*controllers[2], REMOTE_CONTROLLER));
}

// --- enclosure and ports -------------------------------------------------------------

struct BusReply {
    // Bit n selects connector n: 0x03 selects connectors 0 and 1.
    uint8_t present = 0;
    // Joined with the present bits, so 0x01 present and 0x08 failed select connectors 0 and 3.
    uint8_t failed = 0;
    // A number and not a mask: 33 adds connector 1, while 9 adds none.
    uint8_t active = 0;
    // Decides whether the connector map is used. The map is the byte at offset 1275, so a length
    // of 1275 ends just before it and 1276 is the first to include it.
    uint32_t fixedLength = 0;
    // One more mask with a bit per connector; 0x80 adds connector 7 if the fixed length reaches
    // this byte.
    uint8_t connectorMap = 0;
    std::string shortName = "1I";
    // Names by connector number, used when the controller supports long connector names; otherwise
    // shortName is compared.
    std::vector<std::string> longNames;

    Bytes bytes() const {
        // The buffer starts zeroed, so names shorter than their field are followed by zero bytes
        // and fields left out read as 0.
        Bytes reply(1536, 0);
        putLe(reply, 412, reply.size(), 4);
        for (size_t i = 0; i < shortName.size(); ++i)
            reply[214 + i] = uint8_t(shortName[i]);
        reply[423] = present;
        reply[424] = failed;
        reply[425] = active;
        putLe(reply, 482, fixedLength, 4);
        // Each name has a slot of 8 bytes and is cut to fit. Connector 7 starts at 1210 + 56 =
        // 1266 and ends at 1273, so eight names stay clear of the map at 1275; a ninth would run
        // into it.
        for (size_t n = 0; n < longNames.size(); ++n)
            for (size_t i = 0; i < longNames[n].size() && i < 8; ++i)
                reply[1210 + 8 * n + i] = uint8_t(longNames[n][i]);
        reply[1275] = connectorMap;
        return reply;
    }
};

class EnclosurePortTest : public LogicalConfigTest::Bench {
protected:
    // The ports named so below the controller, the enclosure of box 2 and
    // the association run on it; the names of the linked ports.
    Keys linkedPorts(const std::vector<std::string> &portNames, bool longNames,
                     Core::OperationReturn *result = nullptr) {
        // The attribute is set only for long names; without them it stays absent instead of being
        // set to false.
        if (longNames)
            setText(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED,
                    "ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_TRUE");
        std::vector<Common::shared_ptr<Schema::Port>> ports;
        for (size_t i = 0; i < portNames.size(); ++i) {
            ports.push_back(attach(*controllerDevice,
                                   new Schema::Port(BmicTest::controllerAddress(), uint16_t(i))));
            setText(*ports.back(), SM::Port::ATTR_NAME_PORT_NAME, portNames[i]);
        }
        Common::shared_ptr<Schema::StorageEnclosure> enclosure =
            attach(*controllerDevice, new Schema::StorageEnclosure(2, "ENC1", "ENCLOSURE ONE"));
        // The box index is the number sent with the bus command. Replies are registered under
        // parameter 2, so another index here would not reach them.
        setText(*enclosure, SM::StorageEnclosure::ATTR_NAME_BOX_INDEX, "2");
        Operations::AssociationStorageEnclosurePort op;
        Core::OperationReturn outcome = op.visit(*enclosure);
        // A caller that passes result checks the outcome itself, as the failure test does; for the
        // others the visit has to succeed.
        if (result != nullptr)
            *result = outcome;
        else
            EXPECT_TRUE(outcome.isSuccess());
        Keys out;
        // Reads the link from the ports' side and in port order. Two linked ports of the same name
        // appear twice, and an empty result means that no port was linked.
        for (size_t i = 0; i < ports.size(); ++i)
            if (!linkedKeys(*ports[i], ENCLOSURE_PORT).empty())
                out.push_back(portNames[i]);
        return out;
    }
};

TEST_F(EnclosurePortTest, TheConnectorMask) {
    // The name of connector 1 is padded with blanks but must still match the port "CN1".
    const std::vector<std::string> longNames = {"CN0", "CN1    ", "CN2", "CN3",
                                                "CN4", "CN5",     "CN6", "CN7"};
    const std::vector<std::string> portNames = {"CN0", "CN1", "CN2", "CN3",
                                                "CN4", "CN5", "CN6", "CN7"};
    struct Row {
        const char *name;
        BusReply reply;
        Keys expected;
    };
    // Every reply carries the full set of long names, so the rows differ only in the masks, the
    // active number and the fixed length.
    auto reply = [&](uint8_t present, uint8_t failed, uint8_t active, uint32_t fixed = 0,
                     uint8_t map = 0) {
        BusReply r;
        r.present = present;
        r.failed = failed;
        r.active = active;
        r.fixedLength = fixed;
        r.connectorMap = map;
        r.longNames = longNames;
        return r;
    };
    // For example, present 0x04 is bit 2 and gives CN2; active 33 adds connector 1, and the result
    // is listed in port order as CN1, CN2.
    const Row rows[] = {
        {"present 0x03, active 0", reply(0x03, 0, 0), {"CN0", "CN1"}},
        {"failure map joins in", reply(0x01, 0x08, 0), {"CN0", "CN3"}},
        {"active 9 adds nothing", reply(0x04, 0, 9), {"CN2"}},
        {"active 33 selects connector 1", reply(0x04, 0, 33), {"CN1", "CN2"}},
        {"fixed length 1275: no connector map", reply(0x01, 0, 0, 1275, 0x80), {"CN0"}},
        {"fixed length 1276: the connector map", reply(0x01, 0, 0, 1276, 0x80), {"CN0", "CN7"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new kernel per row keeps the ports and links of one row out of the next. The reply
        // must be registered after ctrl points to the new simulated controller.
        renewKernel(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        newController();
        ctrl->setBmicReply(VOLUME_BUS_PARAMETERS, 2, 0, row.reply.bytes());
        EXPECT_EQ(row.expected, linkedPorts(portNames, true));
        // The box index has to arrive as the parameter of each bus command that was sent.
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(VOLUME_BUS_PARAMETERS))
            EXPECT_EQ(2u, command.parameter);
    }
}

TEST_F(EnclosurePortTest, WithoutLongNamesEveryBitComparesTheShortName) {
    newController();
    BusReply reply;
    reply.present = 0x01;
    reply.shortName = "2I";
    ctrl->setBmicReply(VOLUME_BUS_PARAMETERS, 2, 0, reply.bytes());
    // One present bit links both ports named "2I", since the single short name is compared with
    // every port. The extra parentheses keep the macro from splitting its argument at the comma in
    // the braces.
    EXPECT_EQ((Keys{"2I", "2I"}), linkedPorts({"1I", "2I", "2I"}, false));
}

// The connector's name and the port's name are both empty and thus equal, yet they must not count
// as a match.
TEST_F(EnclosurePortTest, AnEmptyConnectorNameMatchesNoUnnamedPort) {
    newController();
    BusReply reply;
    reply.present = 0x01;
    reply.shortName = "";
    ctrl->setBmicReply(VOLUME_BUS_PARAMETERS, 2, 0, reply.bytes());
    EXPECT_EQ(Keys{}, linkedPorts({""}, false));
}

TEST_F(EnclosurePortTest, AFailedBusReadLinksNothingAndIsReported) {
    newController();
    // Sixteen failures are queued so that repeated attempts fail too; those left over are allowed
    // below.
    for (int i = 0; i < 16; ++i)
        ctrl->queueBmicAnswer(VOLUME_BUS_PARAMETERS,
                              Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    allowUnconsumedSteps("not every scripted failure is asked for");
    Core::OperationReturn result;
    // Passing result turns off the success check in linkedPorts, so the reported sense key can be
    // examined here.
    EXPECT_EQ(Keys{}, linkedPorts({"1I"}, false, &result));
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
}

TEST(EnclosurePortAssociation, AnEnclosureOfAHostBusAdapterMatchesNoPort) {
    // The adapter has no controller transport of its own: nothing is sent.
    SchemaTest::Rooted<SchemaTest::Owner> adapter =
        SchemaTest::ownerInTree("HBA:1", SchemaTest::HBA);
    Common::shared_ptr<Schema::Port> port =
        attach(*adapter, new Schema::Port(BmicTest::controllerAddress(), 0));
    // The port has a name, so the missing link cannot be put down to the rule that empty names
    // never match.
    setText(*port, SM::Port::ATTR_NAME_PORT_NAME, "1I");
    Common::shared_ptr<Schema::StorageEnclosure> enclosure =
        attach(*adapter, new Schema::StorageEnclosure(0, "ENC1", "ENCLOSURE ONE"));
    setText(*enclosure, SM::StorageEnclosure::ATTR_NAME_BOX_INDEX, "0");
    Operations::AssociationStorageEnclosurePort op;
    EXPECT_TRUE(op.visit(*enclosure).isSuccess());
    EXPECT_EQ(Keys{}, linkedKeys(*port, ENCLOSURE_PORT));
}

// --- ports and drives ------------------------------------------------------------------

class PortDeviceTest : public LogicalConfigTest::Bench {
protected:
    void SetUp() override {
        LogicalConfigTest::Bench::SetUp();
        newController(32, 512);
    }

    // An empty port text leaves the attribute off the drive, which then has no port name to be
    // matched by.
    Common::shared_ptr<Schema::PhysicalDrive> drive(uint16_t number, const std::string &port) {
        Common::shared_ptr<Schema::PhysicalDrive> d = attach(
            *controllerDevice, new Schema::PhysicalDrive(BmicTest::driveAddress(), number, 2));
        if (!port.empty())
            setText(*d, PD::ATTR_NAME_PORT, port);
        return d;
    }

    Common::shared_ptr<Schema::Port> port(uint16_t number, const std::string &name) {
        Common::shared_ptr<Schema::Port> p =
            attach(*controllerDevice, new Schema::Port(BmicTest::controllerAddress(), number));
        if (!name.empty())
            setText(*p, SM::Port::ATTR_NAME_PORT_NAME, name);
        return p;
    }

    // The cast is unchecked and relies on the port association holding physical drives only.
    // Numbers come back in link order.
    static std::vector<unsigned> numbersLinked(Core::Device &port) {
        std::vector<unsigned> out;
        if (!port.HasAssociation(PORT_DEVICE))
            return out;
        Core::DeviceAssociationPtr association = port.GetAssociation(PORT_DEVICE);
        for (Core::DeviceList::iterator it = association->devicesBegin();
             it != association->devicesEnd(); ++it)
            out.push_back(static_cast<Schema::PhysicalDrive &>(**it).getDeviceNumber());
        return out;
    }

    // The identify reply of a drive number (low byte in the parameter's top
    // byte, high byte in the drive index's).
    void setIdentify(uint16_t number, const Bytes &reply) {
        // Drive 300 is 0x012C: 0x2C goes to the top byte of the parameter, giving 0x2C000000, and
        // 0x0100 is the drive index. Drive 3 needs only the parameter 0x03000000, with index 0.
        ctrl->setBmicReply(VOLUME_IDENTIFY_DRIVE, uint32_t(number & 0xFF) << 24,
                           uint16_t(number & 0xFF00), reply);
    }

    // Up to four connection numbers go into the bytes from offset 1947; further ones are dropped
    // and unused bytes stay 0.
    static Bytes identifyWithConnections(std::vector<uint8_t> connections) {
        Bytes reply(3072, 0);
        for (size_t i = 0; i < connections.size() && i < 4; ++i)
            reply[1947 + i] = connections[i];
        return reply;
    }
};

// Without mixed mode the port names alone decide. Drive 3 and the second port both lack a name and
// must not be paired for that, and no identify command may be sent.
TEST_F(PortDeviceTest, ByPortNameWithoutMixedMode) {
    drive(1, "1I");
    drive(2, "2I");
    drive(3, "");
    Common::shared_ptr<Schema::Port> named = port(0, "1I");
    Common::shared_ptr<Schema::Port> unnamed = port(1, "");
    Operations::AssociationPortDevice op;
    EXPECT_TRUE(op.visit(*named).isSuccess());
    EXPECT_TRUE(op.visit(*unnamed).isSuccess());
    EXPECT_EQ(std::vector<unsigned>{1}, numbersLinked(*named));
    EXPECT_EQ(std::vector<unsigned>{}, numbersLinked(*unnamed));
    EXPECT_TRUE(ctrl->bmicCommandsFor(VOLUME_IDENTIFY_DRIVE).empty());
}

TEST_F(PortDeviceTest, MixedModeAddressesDrivesByTheirWholeNumber) {
    setText(*controllerDevice, AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED,
            AC::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE);
    drive(3, "");
    drive(300, "");
    // Drive 3 lacks connection 5, while drive 300 has it in its second byte, so the match requires
    // looking beyond the first connection.
    setIdentify(3, identifyWithConnections({1, 2}));
    setIdentify(300, identifyWithConnections({7, 5}));
    // What drive 44 (300 cut to 8 bits) would answer.
    setIdentify(44, identifyWithConnections({9}));
    // The port has no name, so drive 300 can be linked only through its connection number.
    Common::shared_ptr<Schema::Port> p = port(0, "");
    p->addAttribute(Core::AttributePair(SM::Port::ATTR_NAME_PORT_CONNECTION_NUMBER,
                                        Core::AttributeValue(uint8_t(5))));
    Operations::AssociationPortDevice op;
    EXPECT_TRUE(op.visit(*p).isSuccess());
    EXPECT_EQ(std::vector<unsigned>{300}, numbersLinked(*p));
    std::set<unsigned> asked;
    // Puts the drive number together again from the two fields: 0x2C from the parameter and 0x0100
    // from the index give 300. A number cut to 8 bits would show up as 44 and break the
    // comparison. The set ignores repeated reads of one drive.
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(VOLUME_IDENTIFY_DRIVE))
        asked.insert((command.parameter >> 24) | command.driveIndex);
    EXPECT_EQ((std::set<unsigned>{3, 300}), asked);
}

// An identify buffer left zeroed by a failed command would seem to list connection 0, the very
// number that a port without the attribute reads as. The failure has to rule the drive out before
// any comparison.
TEST_F(PortDeviceTest, AFailedIdentifyIsNoMatchForConnectionZeroAndIsReported) {
    setText(*controllerDevice, AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED,
            AC::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE);
    drive(4, "");
    for (int i = 0; i < 16; ++i)
        ctrl->queueBmicAnswer(VOLUME_IDENTIFY_DRIVE,
                              Sim::SimBmicAnswer::checkCondition(4, 0x44, 0));
    allowUnconsumedSteps("not every scripted failure is asked for");
    // No connection number on the port reads 0.
    Common::shared_ptr<Schema::Port> p = port(0, "1I");
    Operations::AssociationPortDevice op;
    Core::OperationReturn result = op.visit(*p);
    // The link list is checked as well as the result, since reporting the error alone would not
    // prove that the drive stayed unlinked.
    EXPECT_EQ(std::vector<unsigned>{}, numbersLinked(*p));
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("4", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
}

} // namespace
