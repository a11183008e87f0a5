/*
 * Checks how a device diagnostic operation turns raw controller replies into a tree of attribute
 * nodes, and when its filter blocks it. The fixture tests script a reply byte by byte on a
 * simulated controller, run one decoder against a freshly built controller device, then compare
 * the nodes left under a parent and the buffer sizes the commands asked for. Helpers flatten
 * decoded nodes into lines of text, so whole subtrees compare as string lists. Replies and command
 * history stay on the simulated controller, while device and parent are replaced between table
 * rows. The filter test needs no transport and works on device trees alone.
 */
#include "readdevicediagnosticinfo.h"

#include "controllerstructureidentifiers.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemalogicaldrive.h"
#include "schemamodroot.h"
#include "schemaphysicaldrive.h"
#include "structureproxy.h"

#include "DIAGNOSTICMOD/diagnostictreetestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_sgio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
namespace Ctl = Interface::StorageMod::ArrayController;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
using DiagnosticTreeTest::childrenOf;
using DiagnosticTreeTest::entryText;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;
using Sim::Bmic::putLe;

// Opcodes used both to script replies and to look up the commands that were sent. Each decoder is
// expected to issue exactly one of them, which lets a test count commands per structure.
const uint8_t SUBSYSTEM = 0x66;
const uint8_t MNP = 0x72;
const uint8_t SENSORS = 0x78;
const uint8_t SURFACE = 0x70;
const uint8_t MAINTENANCE = 0x17;
const uint8_t EXPANSION = 0x59;
const uint8_t ERASE = 0xE5;

// The entries of a nested map as "KEY=value" joined by commas, the
// ATTR_NAME_ stem cut.
std::string structureMapText(const Core::AttributeValue &value) {
    // A value of another type yields the marker text, so a wrong type shows up in the failed
    // comparison instead of passing as an empty map.
    const Core::AttributeMap *map = value.get<Core::AttributeMap>();
    if (map == nullptr)
        return "<no map>";
    std::string text;
    for (Core::AttributeMap::const_iterator it = map->begin(); it != map->end(); ++it) {
        // The comma is written before each entry but the first, which the still empty text
        // recognises.
        if (!text.empty())
            text += ",";
        std::string key = it->first;
        // Ten is the length of the stem being cut. A key shorter than that simply compares
        // unequal, so substr is reached only with at least ten characters.
        if (key.compare(0, 10, "ATTR_NAME_") == 0)
            key = key.substr(10);
        text += key + "=" + it->second.text();
    }
    return text;
}

// Renders one entry of a node's own map: a pair as "first=second", a nested map in braces, and
// anything else as its plain text. A lacking entry also returns an empty text, so a caller that
// must tell the two apart passes present.
std::string structureEntry(const Core::AttributeCompositePtr &node, const char *key,
                           bool *present = nullptr) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    // The default-constructed iterator only fills the variable when there is no map. It must not
    // be compared, and the test of map in the next statement stops before that comparison.
    Core::AttributeMap::const_iterator it =
        map != nullptr ? map->find(key) : Core::AttributeMap::const_iterator();
    const bool found = map != nullptr && it != map->end();
    if (present != nullptr)
        *present = found;
    if (!found)
        return std::string();
    // The pair is tried before the plain text because a pair carries a name of its own, as in
    // "ATTR_NAME_ERASE_STATUS=0x0102", which the expectations want to see.
    const Core::AttributePair *pair = it->second.get<Core::AttributePair>();
    if (pair != nullptr)
        return pair->first + "=" + pair->second.text();
    if (it->second.get<Core::AttributeMap>() != nullptr)
        return "{" + structureMapText(it->second) + "}";
    return it->second.text();
}

// A decoded node as "INDEX 5 {association} meta status" or "BIT 0 meta
// status"; the entries a node lacks are left out; its own decoded children
// follow, indented.
void describeDecoded(const Core::AttributeCompositePtr &node, const std::string &indent,
                     std::vector<std::string> &lines) {
    for (const Core::AttributeCompositePtr &child : childrenOf(node)) {
        std::string line = indent;
        // Children that are neither index nor bit nodes are skipped together with whatever lies
        // below them, so the result covers decoded nodes alone.
        if (child->first == Tree::ATTR_NAME_INDEX)
            line += "INDEX";
        else if (child->first == Tree::ATTR_NAME_BIT_POSITION)
            line += "BIT";
        else
            continue;
        line += " " + structureEntry(child, Tree::ATTR_NAME_VALUE);
        // The order of this array fixes the order of words in a line: association, then meta
        // value, then status. The builders of expected lines further down follow the same order.
        const char *keys[] = {Tree::ATTR_NAME_ASSOCIATION, Tree::ATTR_NAME_META_VALUE,
                              Tree::ATTR_NAME_STATUS};
        for (const char *key : keys) {
            bool present = false;
            const std::string text = structureEntry(child, key, &present);
            // The presence flag, not the text, decides here, so an entry that exists with an empty
            // value still leaves a trailing blank and differs from a lacking one.
            if (present)
                line += " " + text;
        }
        // The line goes in before the recursion, which puts a node ahead of its children. A
        // flagged device thus reads as its INDEX line followed by "  BIT 0 ..." lines indented by
        // two blanks.
        lines.push_back(line);
        describeDecoded(child, indent + "  ", lines);
    }
}

// Entry point of the recursion with no indentation. It describes what hangs below the node, not
// the node itself, so a member without decoded children gives an empty list.
std::vector<std::string> decodedOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> lines;
    describeDecoded(node, "", lines);
    return lines;
}

// The member names of a structure node's children, in order.
std::vector<std::string> memberNamesOf(const Core::AttributeCompositePtr &structure) {
    // Keeps duplicates and order, so comparing the result with a list checks the number, the
    // sequence and the names of the members at once.
    std::vector<std::string> names;
    for (const Core::AttributeCompositePtr &child : childrenOf(structure))
        names.push_back(entryText(child, Tree::ATTR_NAME_NAME));
    return names;
}

// The first child named name; a node without children when there is none.
Core::AttributeCompositePtr memberOf(const Core::AttributeCompositePtr &structure,
                                     const std::string &name) {
    for (const Core::AttributeCompositePtr &child : childrenOf(structure))
        if (entryText(child, Tree::ATTR_NAME_NAME) == name)
            return child;
    return Core::AttributeCompositePtr(new Core::AttributeComposite());
}

// Answers what memberOf cannot: its result for an unknown name is a usable node, so presence has
// to be asked for separately.
bool hasMember(const Core::AttributeCompositePtr &structure, const std::string &name) {
    for (const Core::AttributeCompositePtr &child : childrenOf(structure))
        if (entryText(child, Tree::ATTR_NAME_NAME) == name)
            return true;
    return false;
}

// Every index node below a node, at any depth.
size_t indexNodesBelow(const Core::AttributeCompositePtr &node) {
    size_t count = 0;
    // Bit nodes add nothing to the count themselves but are still descended into, so an index node
    // at a deeper level is not overlooked.
    for (const Core::AttributeCompositePtr &child : childrenOf(node))
        count += (child->first == Tree::ATTR_NAME_INDEX ? 1 : 0) + indexNodesBelow(child);
    return count;
}

// Elements of size bytes each counting up from seed, little-endian.
void putCounting(Bytes &reply, size_t offset, size_t count, size_t size, uint64_t seed) {
    // Neighbouring elements differ by one, so an array read from a shifted offset or with the
    // wrong element width gives another text. The reply must already be large enough for offset +
    // count * size bytes.
    for (size_t i = 0; i < count; ++i)
        putLe(reply, offset + i * size, seed + i, size);
}

// "0x.." texts of count elements of size bytes counting up from seed.
std::string countingText(size_t count, size_t size, uint64_t seed) {
    // The counterpart of putCounting: the same count, size and seed give the text a decoder should
    // print for those bytes. For size 2 and seed 0x5720 it begins "0x5720 0x5721".
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // The longest element is "0x" with 16 digits and the closing NUL, 19 characters, so 24 are
        // enough.
        char element[24];
        // Two hex digits per byte, padded with zeros: a one-byte 0x10 prints as "0x10", and an
        // eight-byte value always takes 16 digits. The casts match the int width and the long long
        // argument the format calls for.
        std::snprintf(element, sizeof(element), "0x%0*llX", int(size * 2),
                      (unsigned long long)(seed + i));
        text += (i == 0 ? "" : " ") + std::string(element);
    }
    return text;
}

const std::string LOGICAL_TYPE = "TYPE=ATTR_VALUE_TYPE_LOGICAL_DRIVE";

// For a logical drive the element position and the drive number are the same, so one number is
// enough. Drive 3 gives "INDEX 3 {DRIVE_NUMBER=3,TYPE=ATTR_VALUE_TYPE_LOGICAL_DRIVE}".
std::string logicalIndex(unsigned n) {
    return "INDEX " + std::to_string(n) + " {DRIVE_NUMBER=" + std::to_string(n) + "," +
           LOGICAL_TYPE + "}";
}

// Position and device number are separate parameters because one fixed array counts its drives
// differently: there element 9 belongs to device 10, written as physicalIndex(9, 10).
std::string physicalIndex(unsigned n, unsigned device) {
    return "INDEX " + std::to_string(n) + " {DEVICE_NUMBER=" + std::to_string(device) + "}";
}

// The lines keep the order of the numbers given, and the decoders are expected to emit index nodes
// in ascending element order, so pass the numbers ascending.
std::vector<std::string> logicalIndexes(const std::vector<unsigned> &numbers) {
    std::vector<std::string> lines;
    for (unsigned n : numbers)
        lines.push_back(logicalIndex(n));
    return lines;
}

// The simulated controller on its node and an array controller device of
// settable maxima under a module root, with the drives the decoders tie
// array elements to.
class ControllerStructureTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
    }

    // A new root holding a new controller of these maxima.
    void controllerOf(uint16_t maxLogical, uint16_t maxPhysical) {
        // Called at the start of each table row. The new device carries no reply length learned in
        // an earlier row, so the expected pair of probe and full read appears again, and the new
        // parent holds no nodes from before. Replies and the command history are not touched,
        // since they belong to the simulated controller.
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice =
            SchemaTest::newArrayController(PhysicalDriveTest::CONTROLLER_KEY,
                                           BmicTest::controllerAddress(), maxLogical, maxPhysical);
        root->AddDevice(controllerDevice);
        parent = Core::AttributeCompositePtr(new Core::AttributeComposite(
            Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
    }

    // Logical drives 0, 3, 5, 8 and 40 in an array, physical drives 10 and
    // 200, and 8 drives per port.
    void addDrives() {
        // The numbers sit on both sides of the array limits. Drive 40 is beyond the fixed logical
        // arrays and appears in the extended ones only, drive 8 is missing from one shorter fixed
        // array, and physical drive 200 is reached by the extended physical arrays alone.
        Common::shared_ptr<Schema::Array> array =
            SchemaTest::makeArray(1, SchemaTest::logicalMap({}), SchemaTest::physicalMap({}));
        controllerDevice->AddDevice(array);
        for (unsigned short n : {0, 3, 5, 8, 40})
            SchemaTest::attach(array, new Schema::LogicalDrive(n, "ld" + std::to_string(n)));
        for (uint16_t n : {10, 200})
            SchemaTest::attach(controllerDevice,
                               new Schema::PhysicalDrive("pd" + std::to_string(n), n, 0));
        // The port width matters for the array that counts seven drives per port: its element 9 is
        // port 1, drive 2 (9 = 1 * 7 + 2), which at eight per port is device 1 * 8 + 2 = 10.
        SchemaTest::setText(*controllerDevice, "ATTR_NAME_DRIVES_PER_PORT", "8");
    }

    // Turns the feature on through identify data, with bit 6 of byte 145 set and the rest zero. It
    // acts on the current controllerDevice, so it must follow controllerOf, which would otherwise
    // replace the device that has the feature.
    void supportExtendedDriveMaps() {
        unsigned char identify[1024] = {};
        identify[145] = 0x40;
        setFeatureFlags(*controllerDevice, identify, sizeof(identify), nullptr, 0, false);
    }

    // The one node the decoder left under the parent, a structure named so.
    Core::AttributeCompositePtr onlyStructure(const char *name) {
        // Besides fetching the node this asserts that the decoder added nothing else under the
        // parent. It therefore needs a parent that was replaced since the last decode.
        std::vector<Core::AttributeCompositePtr> nodes = childrenOf(parent);
        EXPECT_EQ(1u, nodes.size());
        // A fatal gtest assertion cannot be used in a function that returns a value, so the
        // failure is recorded above and an empty node returned. Without this return nodes[0] would
        // be read from an empty vector when the decoder left nothing.
        if (nodes.size() != 1)
            return Core::AttributeCompositePtr(new Core::AttributeComposite());
        EXPECT_EQ(Tree::ATTR_NAME_STRUCTURE, nodes[0]->first);
        EXPECT_EQ(name, entryText(nodes[0], Tree::ATTR_NAME_NAME));
        return nodes[0];
    }

    // The buffer sizes of the last count commands of the opcode.
    std::vector<uint32_t> lastSizesOf(uint8_t opcode, size_t count) const {
        // The command history grows over all rows of a test, so a row looks at its own tail: after
        // the second row of a probing test there are four sizes, and the last two belong to it.
        const std::vector<uint32_t> sizes = bufferSizesOf(opcode);
        // The smaller of the two counts keeps the start of the range inside the vector. If fewer
        // commands were sent, the shorter result fails the comparison.
        return std::vector<uint32_t>(sizes.end() - std::min(count, sizes.size()), sizes.end());
    }

    // Sizes of every command of the opcode since the test began, in the order the simulated
    // controller reports them. Use it where the whole history is known, and lastSizesOf where rows
    // repeat.
    std::vector<uint32_t> bufferSizesOf(uint8_t opcode) const {
        std::vector<uint32_t> sizes;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(opcode))
            sizes.push_back(command.bufferSize);
        return sizes;
    }

    // One decoder object serves all rows of a test, so nothing it might keep may influence the
    // next row's expectations.
    ReadDeviceDiagnosticInfo diagnostic;
    // The node the decoders hang their structure under. It is null until controllerOf has run.
    Core::AttributeCompositePtr parent;
};

// --- subsystem parameters, MNP status, sensors --------------------------------------

TEST_F(ControllerStructureTest, SubsystemParametersCarryTheirRevisionTexts) {
    struct Row {
        const char *what;
        std::string firmware; // the field's bytes (16 at most)
        std::string expected;
    };
    const Row rows[] = {
        {"seven characters", "7.12-b3", "7.12-b3"},
        {"sixteen, no NUL", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"all zero", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        controllerOf(32, 128);
        // A reply longer than the default: the probe, then the whole reply.
        Bytes reply(2600, 0);
        // Announces a total length above the 2048 bytes of the first read, which makes the decoder
        // issue a second command for all 2600.
        putLe(reply, 704, 2600, 4);
        // The two text fields touch, since 1224 + 16 = 1240. In the row with sixteen characters
        // and no NUL, a read that ran past the field would pick up "OR1.04" from the next one.
        Sim::Bmic::putText(reply, 1224, row.firmware, 16);
        Sim::Bmic::putText(reply, 1240, "OR1.04", 16);
        reply[1256] = 'Z'; // the member after the field: never part of its text
        ctrl->setBmicReply(SUBSYSTEM, reply);
        diagnostic.decodeSubsystemParameters(*controllerDevice, parent);
        EXPECT_EQ(std::vector<uint32_t>({2048, 2600}), lastSizesOf(SUBSYSTEM, 2));

        Core::AttributeCompositePtr structure = onlyStructure("SUBSYSTEM_PARAMETERS");
        // The reported size stays at the structure's default of 2048, although 2600 bytes were
        // read in the end.
        EXPECT_EQ("2048", entryText(structure, Tree::ATTR_NAME_SIZE));
        size_t members = 0, structures = 0;
        for (const Core::AttributeCompositePtr &child : childrenOf(structure)) {
            // The comparison adds 0 or 1. Plain members and nested structures are counted apart
            // because only the latter have a fixed number of children to check.
            members += child->first == Tree::ATTR_NAME_MEMBER;
            if (child->first == Tree::ATTR_NAME_MEMBER_STRUCTURE) {
                ++structures;
                EXPECT_EQ(8u, childrenOf(child).size()) << entryText(child, Tree::ATTR_NAME_NAME);
            }
        }
        EXPECT_EQ(32u, members);
        EXPECT_EQ(7u, structures);
        // Reserved fields are left out of the dump, so they are not part of the 32 members counted
        // above.
        EXPECT_FALSE(hasMember(structure, "reserved4"));
        EXPECT_FALSE(hasMember(structure, "bReserved1"));
        EXPECT_EQ(
            "ATTR_NAME_QUORIN_HBA_FIRMWARE_REV=" + row.expected,
            structureEntry(memberOf(structure, "sHBAFirmwareRev"), Tree::ATTR_NAME_META_VALUE));
        EXPECT_EQ("ATTR_NAME_QUORIN_HBA_MODE_OPTION_ROM_REV=OR1.04",
                  structureEntry(memberOf(structure, "sHBAModeOptionROMRev"),
                                 Tree::ATTR_NAME_META_VALUE));
        // The revision is attached to the member as a meta value, not as a child node. That the
        // member exists is already shown by its meta value above.
        EXPECT_TRUE(childrenOf(memberOf(structure, "sHBAFirmwareRev")).empty());
        EXPECT_EQ("<absent>",
                  entryText(memberOf(structure, "sDriverVersion"), Tree::ATTR_NAME_META_VALUE));
    }
}

TEST_F(ControllerStructureTest, MnpStatusAndSensorsAreDumpedWhole) {
    // Replies may be scripted before controllerOf, as they live on the simulated controller. The
    // filler 0xEE differs from the first word, and the word's two bytes differ from each other, so
    // swapped bytes would show as 0x0201.
    Bytes mnp(16, 0xEE);
    putLe(mnp, 0, 0x0102, 2);
    ctrl->setBmicReply(MNP, mnp);
    // 1516 bytes are three DWORDs and 1504 bytes of data. The first DWORD is set to zero below,
    // and the data is still expected at full length, so that value does not shorten the dump.
    Bytes sensors(1516, 0xA5);
    putLe(sensors, 0, 0, 4);
    ctrl->setBmicReply(SENSORS, sensors);
    controllerOf(32, 128);

    diagnostic.decodeMnpStatus(*controllerDevice, parent);
    Core::AttributeCompositePtr status = onlyStructure("MNP_STATUS");
    EXPECT_EQ(
        std::vector<std::string>({"wCurrentDrive", "wTimerRemaining", "wMNPDelay", "wMNPStatus"}),
        memberNamesOf(status));
    EXPECT_EQ("0x0102", entryText(memberOf(status, "wCurrentDrive"), Tree::ATTR_NAME_VALUE));

    // Replaces the parent as well, without which onlyStructure would find the MNP structure beside
    // the sensor one.
    controllerOf(32, 128);
    diagnostic.decodeSensorInfo(controllerDevice.get(), parent);
    Core::AttributeCompositePtr info = onlyStructure("SENSOR_INFO");
    EXPECT_EQ(std::vector<std::string>(
                  {"dwNumberOfSensors", "dwVersion", "dwSizeOfSensorInfoStructure", "bData"}),
              memberNamesOf(info));
    EXPECT_EQ("1504", entryText(memberOf(info, "bData"), Tree::ATTR_NAME_SIZE));
    // A single command of the full size: this structure is read at once, without a probe.
    EXPECT_EQ(std::vector<uint32_t>({1516}), bufferSizesOf(SENSORS));

    // Without a transport, or with one that is no device's, nothing is sent.
    controllerOf(32, 128);
    diagnostic.decodeSensorInfo(nullptr, parent);
    diagnostic.decodeSensorInfo(&controller, parent);
    EXPECT_TRUE(childrenOf(parent).empty());
    // The count still stands at the one command of the successful read above, which shows that
    // neither of the two calls reached the controller.
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(SENSORS).size());
}

// --- failures -----------------------------------------------------------------------

// A failed command leaves its command-error record under the structure's
// name and nothing else, for every decoder.
TEST_F(ControllerStructureTest, AFailedCommandLeavesOnlyItsErrorRecord) {
    // Gives all decoders one signature. The lambdas absorb the differences: the sensor decoder
    // takes a pointer and the expansion decoder an extra drive list, which is captured by
    // reference and must outlive the rows.
    typedef std::function<void(ReadDeviceDiagnosticInfo &, Schema::ArrayController &,
                               Core::AttributeCompositePtr)>
        Decoder;
    struct Row {
        const char *structure;
        uint8_t opcode;
        Decoder decode;
    };
    Common::StringList drives(true);
    drives.add("0");
    const Row rows[] = {
        {"SUBSYSTEM_PARAMETERS", SUBSYSTEM,
         [](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
            Core::AttributeCompositePtr p) { d.decodeSubsystemParameters(c, p); }},
        {"MNP_STATUS", MNP,
         [](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
            Core::AttributeCompositePtr p) { d.decodeMnpStatus(c, p); }},
        {"SENSOR_INFO", SENSORS,
         [](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
            Core::AttributeCompositePtr p) { d.decodeSensorInfo(&c, p); }},
        {"SURFACE_STATUS", SURFACE,
         [](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
            Core::AttributeCompositePtr p) { d.decodeSurfaceStatus(c, p); }},
        {"MAINTENANCE_OPERATION", MAINTENANCE,
         [](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
            Core::AttributeCompositePtr p) { d.decodeMaintenanceOperation(c, p); }},
        {"SENSE_EXPANSION_ABILITY", EXPANSION,
         [&drives](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
                   Core::AttributeCompositePtr p) { d.decodeSenseExpansionAbility(c, p, drives); }},
        {"ERASE_STATE", ERASE,
         [](ReadDeviceDiagnosticInfo &d, Schema::ArrayController &c,
            Core::AttributeCompositePtr p) { d.decodeEraseState(c, p); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.structure);
        controllerOf(64, 256);
        // Drives and a full reply are at hand, so a decoder that went on after the failure would
        // have something to decode and would leave more than the error record.
        addDrives();
        // The standing reply would satisfy a second attempt, but the queued failure is answered
        // first. A retry would therefore succeed and betray itself both in the tree and in the
        // command count.
        ctrl->setBmicReply(row.opcode, Bytes(8192, 0x11));
        ctrl->queueBmicAnswer(row.opcode, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        row.decode(diagnostic, *controllerDevice, parent);
        Core::AttributeCompositePtr record = onlyStructure(row.structure);
        std::vector<std::string> kinds;
        // Each child is flattened to "kind name=value", so one comparison covers the type, order
        // and content of the five records. The arguments 5, 0x24 and 0 of the queued answer come
        // back as sense key, ASC and ASCQ.
        for (const Core::AttributeCompositePtr &child : childrenOf(record))
            kinds.push_back(child->first + " " + entryText(child, Tree::ATTR_NAME_NAME) + "=" +
                            entryText(child, Tree::ATTR_NAME_VALUE));
        EXPECT_EQ(std::vector<std::string>(
                      {"ATTR_NAME_ERROR wCommandStatus=0x0001", "ATTR_NAME_ERROR bScsiStatus=0x02",
                       "ATTR_NAME_ERROR bSenseKey=0x05", "ATTR_NAME_ERROR bASC=0x24",
                       "ATTR_NAME_ERROR bASCQ=0x00"}),
                  kinds);
        // An error record carries no size, which tells it from a decoded structure of the same
        // name.
        EXPECT_EQ("<absent>", entryText(record, Tree::ATTR_NAME_SIZE));
        EXPECT_EQ(1u, ctrl->bmicCommandsFor(row.opcode).size()) << "one command, no retry";
    }
}

// --- surface status -----------------------------------------------------------------

// The extended arrays of a surface status reply: the gate (the place of the
// offset field), the member shown, its element size and entry count on the
// controller of the tests (64 logical drives in the reply, 256 physical,
// 48 logical on the transport), and where the reply puts it.
struct SurfaceArray {
    // Byte position of the array's offset field in the reply, which is also the value the fixed
    // length must exceed. The ten positions rise by 4, with a jump from 1418 to 1434 over the
    // total length, the two counts and the fixed length at 1422 to 1433.
    size_t gate;
    const char *member;
    size_t elementSize;
    // Number of elements expected, not bytes. The last array has 48 because it follows the
    // transport's logical maximum, while the others follow the counts of 64 and 256 in the reply.
    size_t entries;
    size_t offset;
};
// The arrays lie back to back from 7168: the first takes 64 * 2 = 128 bytes, so the second begins
// at 7296, and so on to 12032 + 48 = 12080. Keep the rows in ascending order of gate, because one
// test takes the opened arrays as a prefix of this table.
const SurfaceArray SURFACE_ARRAYS[] = {
    {1394, "wExtendedSurfaceAnalysisStatus", 2, 64, 7168},
    {1398, "dwExtendedSurfaceAnalysisPassTime", 4, 64, 7296},
    {1402, "dwExtendedSurfaceAnalysisPassCount", 4, 64, 7552},
    {1406, "wExtendedControllerResets", 2, 64, 7808},
    {1410, "dwExtendedBlocksReassigned", 4, 64, 7936},
    {1414, "qwExtendedInconsistentBlock", 8, 64, 8192},
    {1418, "qwExtendedCurrentBlock", 8, 256, 8704},
    {1434, "dwVolumeParityInconsistenciesRepaired", 4, 64, 10752},
    {1438, "dwDriveParityInconsistenciesRepaired", 4, 256, 11008},
    {1442, "dwExtendedInitializationPercentComplete", 1, 48, 12032},
};
// Beyond the end of the last array at 12080 and above the 7168 bytes of the first read, so a
// second, larger read is needed to reach the arrays.
const size_t SURFACE_REPLY_SIZE = 12288;

// Derives seeds so that the multi-byte arrays share no values: gate 1394 gives 0x5720 to 0x575F
// for its 64 entries, and gate 1398 starts at 0x5760. The one-byte array needs a seed that fits,
// and 0x10 plus 47 ends at 0x3F without overflow.
uint64_t surfaceSeed(const SurfaceArray &array) {
    return array.elementSize == 1 ? 0x10 : uint64_t(array.gate) << 4;
}

// A reply longer than the default, every extended array behind the fixed
// part, each counting up from its seed; current volume 3.
Bytes surfaceReply(uint32_t fixedLength) {
    Bytes reply(SURFACE_REPLY_SIZE, 0);
    putLe(reply, 1390, 3, 2);
    // The total length is what makes the decoder read again. The two counts after it size the
    // extended arrays, and fixedLength decides how many of them are looked at.
    putLe(reply, 1422, SURFACE_REPLY_SIZE, 4);
    putLe(reply, 1426, 64, 2);
    putLe(reply, 1428, 256, 2);
    putLe(reply, 1430, fixedLength, 4);
    for (const SurfaceArray &array : SURFACE_ARRAYS) {
        // The gate doubles as the write position here: the offset field at that place points at
        // the array filled in by the next statement.
        putLe(reply, array.gate, array.offset, 4);
        putCounting(reply, array.offset, array.entries, array.elementSize, surfaceSeed(array));
    }
    return reply;
}

// Every fixed and extended array tied to the drives it describes; the
// extended members after the catalogue's, in order, with their bytes; the
// current volume named on a controller with extended drive maps.
TEST_F(ControllerStructureTest, SurfaceStatusTiesEveryArrayToItsDrives) {
    // The transport's 48 logical drives differ on purpose from the 64 in the reply, so an array
    // sized from the wrong source gets a different length. Drives and feature flag must come after
    // this call, since it creates the device they are attached to.
    controllerOf(48, 256);
    addDrives();
    supportExtendedDriveMaps();
    ctrl->setBmicReply(SURFACE, surfaceReply(1448));
    diagnostic.decodeSurfaceStatus(*controllerDevice, parent);
    // The first command asks for the default 7168 bytes and the second for the total length found
    // in that reply.
    EXPECT_EQ(std::vector<uint32_t>({7168, uint32_t(SURFACE_REPLY_SIZE)}), bufferSizesOf(SURFACE));

    Core::AttributeCompositePtr structure = onlyStructure("SURFACE_STATUS");
    EXPECT_EQ("7168", entryText(structure, Tree::ATTR_NAME_SIZE));
    std::vector<std::string> names = memberNamesOf(structure);
    // Fatal because the lines below index position 32 and take iterators from position 33. The 43
    // names are 33 catalogue members and the ten extended arrays.
    ASSERT_EQ(43u, names.size());
    EXPECT_EQ("bCurrentParallelScanLimit", names[32]);
    std::vector<std::string> extended(names.begin() + 33, names.end());
    std::vector<std::string> expectedExtended;
    for (const SurfaceArray &array : SURFACE_ARRAYS)
        expectedExtended.push_back(array.member);
    EXPECT_EQ(expectedExtended, extended);
    EXPECT_FALSE(hasMember(structure, "reserved1"));
    EXPECT_FALSE(hasMember(structure, "reserved2"));

    // Drive 40 is absent from this list because the fixed logical arrays end before it, while the
    // extended ones reach it.
    const std::vector<std::string> legacyLogical = logicalIndexes({0, 3, 5, 8});
    const std::vector<std::string> allLogical = logicalIndexes({0, 3, 5, 8, 40});
    const std::vector<std::string> physical = {physicalIndex(10, 10), physicalIndex(200, 200)};
    // An empty list means that no index node is expected for the member. Where lists are given,
    // elements without a matching drive get no node either, even though the extended arrays hold a
    // value in every element.
    const std::map<std::string, std::vector<std::string>> indexes = {
        {"pbCurrentHead", {}},
        {"pwCurrentCylinder", {}},
        // 9 counted at 7 drives per port is device 10 at 8 per port.
        {"pdwCurrentBlock", {physicalIndex(9, 10)}},
        {"pbSurfaceAnalysisStatus", {}},
        {"pdwInconsistentBlock", logicalIndexes({0, 3, 5})},
        {"pdwSurfaceAnalysisPassTime", legacyLogical},
        {"pdwSurfaceAnalysisPassCount", legacyLogical},
        {"pwControllerResets", legacyLogical},
        {"pdwBlocksReassigned", legacyLogical},
        {"pdwBigCurrentBlock", {physicalIndex(10, 10)}},
        {"pbBigSurfaceAnalysisStatus", {}},
        {"pdwBigInconsistentBlock", legacyLogical},
        {"wExtendedSurfaceAnalysisStatus", {}},
        {"dwExtendedSurfaceAnalysisPassTime", allLogical},
        {"dwExtendedSurfaceAnalysisPassCount", allLogical},
        {"wExtendedControllerResets", allLogical},
        {"dwExtendedBlocksReassigned", allLogical},
        {"qwExtendedInconsistentBlock", allLogical},
        {"qwExtendedCurrentBlock", physical},
        {"dwVolumeParityInconsistenciesRepaired", allLogical},
        {"dwDriveParityInconsistenciesRepaired", physical},
        {"dwExtendedInitializationPercentComplete", allLogical},
    };
    for (const auto &member : indexes)
        EXPECT_EQ(member.second, decodedOf(memberOf(structure, member.first))) << member.first;

    for (const SurfaceArray &array : SURFACE_ARRAYS) {
        SCOPED_TRACE(array.member);
        Core::AttributeCompositePtr member = memberOf(structure, array.member);
        // The size is in bytes: 128 for 64 words, 2048 for 256 QWORDs, and 48 for the array of
        // single bytes. The value lists all elements, including those with no drive.
        EXPECT_EQ(std::to_string(array.entries * array.elementSize),
                  entryText(member, Tree::ATTR_NAME_SIZE));
        EXPECT_EQ(std::to_string(array.offset), entryText(member, Tree::ATTR_NAME_OFFSET));
        EXPECT_EQ(countingText(array.entries, array.elementSize, surfaceSeed(array)),
                  entryText(member, Tree::ATTR_NAME_VALUE));
    }
    // The type follows the one-byte elements and not the "dw" that the member's name starts with.
    EXPECT_EQ("BYTE []", entryText(memberOf(structure, "dwExtendedInitializationPercentComplete"),
                                   Tree::ATTR_NAME_TYPE));
    EXPECT_EQ("QWORD []",
              entryText(memberOf(structure, "qwExtendedCurrentBlock"), Tree::ATTR_NAME_TYPE));
    // The reply holds 3 at position 1390, and that number is resolved to logical drive 3 of the
    // device.
    EXPECT_EQ("{DRIVE_NUMBER=3," + LOGICAL_TYPE + "}",
              structureEntry(memberOf(structure, "wCurrentVolume"), Tree::ATTR_NAME_ASSOCIATION));

    // The length is remembered: the next read asks for all of it at once.
    parent = Core::AttributeCompositePtr(new Core::AttributeComposite());
    // Uses the same controllerDevice on purpose, as one made by controllerOf would have no length
    // to remember. Only the parent is replaced, because onlyStructure accepts a single child.
    diagnostic.decodeSurfaceStatus(*controllerDevice, parent);
    EXPECT_EQ(SURFACE_REPLY_SIZE, bufferSizesOf(SURFACE).back());
    // Two commands came from the first decode, so a total of three proves that the second one
    // needed no probe.
    EXPECT_EQ(3u, bufferSizesOf(SURFACE).size());
    EXPECT_EQ(43u, memberNamesOf(onlyStructure("SURFACE_STATUS")).size());
}

// The fixed length opens each extended array only when it is greater than
// the place of the array's offset field; a controller without drives gets
// no index node, one without extended drive maps no current-volume tie.
TEST_F(ControllerStructureTest, SurfaceFixedLengthOpensTheExtendedArrays) {
    struct Row {
        uint32_t fixedLength;
        size_t opened;
    };
    // Pairs of neighbouring lengths pin the strict comparison: 1394 does not open the array whose
    // field is at 1394, while 1395 does, and likewise 1398 and 1399, 1442 and 1443. Larger lengths
    // open nothing beyond the ten.
    const Row rows[] = {{1394, 0}, {1395, 1},  {1398, 1},  {1399, 2},
                        {1442, 9}, {1443, 10}, {1448, 10}, {7168, 10}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fixedLength);
        // Neither addDrives nor the extended drive maps follow here, which is why the checks below
        // expect no index node and no association.
        controllerOf(48, 256);
        ctrl->setBmicReply(SURFACE, surfaceReply(row.fixedLength));
        diagnostic.decodeSurfaceStatus(*controllerDevice, parent);
        Core::AttributeCompositePtr structure = onlyStructure("SURFACE_STATUS");
        std::vector<std::string> names = memberNamesOf(structure);
        // Fatal, since the slice of names from position 33 would otherwise start beyond the end of
        // the vector.
        ASSERT_LE(33u, names.size());
        std::vector<std::string> expected;
        for (size_t i = 0; i < row.opened; ++i)
            expected.push_back(SURFACE_ARRAYS[i].member);
        EXPECT_EQ(expected, std::vector<std::string>(names.begin() + 33, names.end()));
        EXPECT_EQ(0u, indexNodesBelow(structure));
        EXPECT_EQ("<absent>",
                  entryText(memberOf(structure, "wCurrentVolume"), Tree::ATTR_NAME_ASSOCIATION));
    }
}

// A transport that belongs to no device: the dump and the extended arrays
// stand, with no drive to tie them to and no current-volume tie.
TEST_F(ControllerStructureTest, SurfaceStatusOfATransportWithoutDevice) {
    controllerOf(48, 256);
    addDrives();
    supportExtendedDriveMaps();
    ctrl->setBmicReply(SURFACE, surfaceReply(1448));
    // Passes the bench's bare transport although controllerDevice has drives and the feature set.
    // Any index node or association would therefore come from a device that this transport does
    // not belong to.
    diagnostic.decodeSurfaceStatus(controller, parent);
    Core::AttributeCompositePtr structure = onlyStructure("SURFACE_STATUS");
    EXPECT_EQ(43u, memberNamesOf(structure).size());
    EXPECT_EQ(0u, indexNodesBelow(structure));
    EXPECT_EQ("<absent>",
              entryText(memberOf(structure, "wCurrentVolume"), Tree::ATTR_NAME_ASSOCIATION));
    EXPECT_EQ("32", entryText(memberOf(structure, "dwExtendedInitializationPercentComplete"),
                              Tree::ATTR_NAME_SIZE))
        << "the bare transport's default of 32 logical drives";
}

// Offsets and counts from the reply reach nothing outside it: an array that
// would pass the end is left out, one that ends at the end is shown, and a
// count of 0 shows an empty array.
TEST_F(ControllerStructureTest, SurfaceExtendedArraysStayInsideTheReply) {
    struct Row {
        const char *what;
        uint32_t passTimeOffset; // the array of 64 DWORDs at gate 1398
        uint16_t maxLogical;
        const char *size; // of dwExtendedSurfaceAnalysisPassTime; null: left out
    };
    // 64 DWORDs take 256 bytes, so the last start that fits is 6912, and 6913 would end at 7169.
    // 0xFFFFFFF0 + 256 wraps to 240 in 32 bits and would look harmless if the sum were not made
    // wider. With a count of 0 nothing is read, so even that offset is accepted.
    const Row rows[] = {
        {"ends at the end", 7168 - 256, 64, "256"}, {"one byte past", 7168 - 255, 64, nullptr},
        {"far past", 0xFFFFFFF0u, 64, nullptr},     {"at the very end", 7168, 64, nullptr},
        {"huge count", 7000, 0xFFFF, nullptr},      {"no entries", 0xFFFFFFF0u, 0, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        controllerOf(32, 128);
        addDrives();
        // The filler is not zero, so a field that matters must be set below. Any left out would
        // read as 0xC3 bytes, for instance as a huge offset or length.
        Bytes reply(7168, 0xC3); // no growth: the fixed part is all there is
        putLe(reply, 1422, 0, 4);
        putLe(reply, 1426, row.maxLogical, 2);
        putLe(reply, 1428, 0, 2);
        // 1402 exceeds the fields at 1394 and 1398 but not the one at 1402 itself, which leaves
        // exactly two arrays to consider.
        putLe(reply, 1430, 1402, 4); // two arrays open
        // Puts the first array at the very end of the reply, so with a count of 64 it is dropped
        // too. The member under test must be found regardless of what became of its neighbour.
        putLe(reply, 1394, 7168, 4);
        putLe(reply, 1398, row.passTimeOffset, 4);
        ctrl->setBmicReply(SURFACE, reply);
        diagnostic.decodeSurfaceStatus(*controllerDevice, parent);
        Core::AttributeCompositePtr structure = onlyStructure("SURFACE_STATUS");
        const bool shown = hasMember(structure, "dwExtendedSurfaceAnalysisPassTime");
        EXPECT_EQ(row.size != nullptr, shown);
        // When a member is wrongly missing, the failure is already recorded above, and the checks
        // below would only repeat it on an empty node.
        if (row.size == nullptr || !shown)
            continue;
        Core::AttributeCompositePtr member =
            memberOf(structure, "dwExtendedSurfaceAnalysisPassTime");
        EXPECT_EQ(row.size, entryText(member, Tree::ATTR_NAME_SIZE));
        // All five drives lie below the count of 64, so each gets a node. With a count of 0 there
        // is no element for any of them.
        EXPECT_EQ(row.maxLogical == 0 ? std::vector<std::string>()
                                      : logicalIndexes({0, 3, 5, 8, 40}),
                  decodedOf(member));
        if (row.maxLogical == 0) {
            EXPECT_EQ("", entryText(member, Tree::ATTR_NAME_VALUE));
        }
    }
}

// --- maintenance --------------------------------------------------------------------

const std::string BLINKING = "ATTR_NAME_MAINTENANCE_FLAGS=ATTR_VALUE_MAINTENANCE_FLAGS_BLINKING";
const std::string LOAD_TEST_A =
    "ATTR_NAME_MAINTENANCE_FLAGS=ATTR_VALUE_MAINTENANCE_FLAGS_POWER_SUPPLY_LOAD_TEST_A_RUNNING";
const std::string LOAD_TEST_B =
    "ATTR_NAME_MAINTENANCE_FLAGS=ATTR_VALUE_MAINTENANCE_FLAGS_POWER_SUPPLY_LOAD_TEST_B_RUNNING";

// The fixed map names every device whose flag byte is not 0 with one bit
// node per known flag set; above 128 drives the extended map, located by a
// non-zero offset, follows the catalogue members.
TEST_F(ControllerStructureTest, MaintenanceFlagsNameTheirDevices) {
    struct Row {
        const char *what;
        uint16_t maxPhysical;
        uint16_t offset;
        bool extended;
    };
    // The transport's maximum decides about the extended map, with 128 as the last value that does
    // without it. In the last row the map would end at 1025 + 1024 = 2049, one byte past the 2048
    // of the reply.
    const Row rows[] = {
        {"128 drives", 128, 600, false},
        {"129 drives", 129, 600, true},
        {"1024 drives", 1024, 600, true},
        // Offset 0 locates no map: the structure's own first bytes are no flags.
        {"1024 drives, offset 0", 1024, 0, false},
        {"map past the reply", 1024, 1025, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        controllerOf(32, row.maxPhysical);
        Bytes reply(2048, 0);
        // Non-zero bytes at the start of the structure act as bait: if offset 0 were followed,
        // devices 0 to 3 would appear with flags.
        putLe(reply, 0, 0x07070707u, 4); // dwDuration
        // The byte is not 0, so device 5 still gets its index node, only without any bit node
        // below it.
        reply[8 + 5] = 0x08;             // bit 3 alone: no known flag
        // The last entry of the fixed map, which covers 256 bytes from 8 to 263. It is expected
        // even on the transport with 128 drives, so the fixed map is not cut to the transport's
        // maximum.
        reply[8 + 255] = 0x07;
        putLe(reply, 264, row.offset, 2);
        putLe(reply, 266, 7, 2); // the reply's own count is not consulted
        // The length of 2048 brings about the second read. The extended map at 600 lies behind the
        // 512 bytes of the first one and could not be decoded from it.
        putLe(reply, 268, 2048, 4);
        reply[600 + 5] = 0x02;
        reply[600 + 700] = 0x01;
        ctrl->setBmicReply(MAINTENANCE, reply);
        diagnostic.decodeMaintenanceOperation(*controllerDevice, parent);
        EXPECT_EQ(std::vector<uint32_t>({512, 2048}), lastSizesOf(MAINTENANCE, 2));

        Core::AttributeCompositePtr structure = onlyStructure("MAINTENANCE_OPERATION");
        EXPECT_EQ("512", entryText(structure, Tree::ATTR_NAME_SIZE));
        std::vector<std::string> names = {"dwDuration",
                                          "dwElapsed",
                                          "pbMaintenanceFlags",
                                          "wOffsetToExtendedMaintenanceFlags",
                                          "wMaximumPhysicalDevicesSupported",
                                          "dwTotalStructureLength",
                                          "dwFixedStructureLength"};
        if (row.extended)
            names.push_back("bExtendedMaintenanceFlags");
        EXPECT_EQ(names, memberNamesOf(structure));
        // No drives were added to the device, so these nodes come from the flag bytes alone. This
        // differs from the surface arrays, where an element needs an existing drive.
        EXPECT_EQ(std::vector<std::string>({physicalIndex(5, 5), physicalIndex(255, 255),
                                            "  BIT 0 " + BLINKING, "  BIT 1 " + LOAD_TEST_A,
                                            "  BIT 2 " + LOAD_TEST_B}),
                  decodedOf(memberOf(structure, "pbMaintenanceFlags")));
        if (!row.extended)
            continue;
        Core::AttributeCompositePtr map = memberOf(structure, "bExtendedMaintenanceFlags");
        EXPECT_EQ("BYTE []", entryText(map, Tree::ATTR_NAME_TYPE));
        // The length of the map is the transport's maximum, 129 or 1024, and not the 7 that the
        // reply states.
        EXPECT_EQ(std::to_string(row.maxPhysical), entryText(map, Tree::ATTR_NAME_SIZE));
        EXPECT_EQ("600", entryText(map, Tree::ATTR_NAME_OFFSET));
        std::vector<std::string> bytes(row.maxPhysical, "0x00");
        bytes[5] = "0x02";
        // With 129 drives the map ends before entry 700, so that byte neither belongs in the text
        // nor gets a node.
        if (row.maxPhysical > 700)
            bytes[700] = "0x01";
        std::string value;
        for (const std::string &byte : bytes)
            value += (value.empty() ? "" : " ") + byte;
        EXPECT_EQ(value, entryText(map, Tree::ATTR_NAME_VALUE));
        std::vector<std::string> expected = {physicalIndex(5, 5), "  BIT 1 " + LOAD_TEST_A};
        if (row.maxPhysical > 700) {
            expected.push_back(physicalIndex(700, 700));
            expected.push_back("  BIT 0 " + BLINKING);
        }
        EXPECT_EQ(expected, decodedOf(map));
    }
}

// --- expansion ability --------------------------------------------------------------

namespace Ids = Interface::DiagnosticMod::ArrayController;
// Status word appended to an expected line when the decoder should mark the node as informational.
// A node without the mark has no status entry at all.
const std::string INFORMATIONAL = Tree::ATTR_VALUE_STATUS_INFORMATIONAL;

// Builds the line describeDecoded gives for a support flag. Bit nodes have no association, so the
// meta value follows the number directly: "BIT 0 ATTR_NAME_SUPPORT_FLAG=..." and then the status,
// if there is one.
std::string supportBit(int bit, const char *value, bool informational) {
    return "BIT " + std::to_string(bit) + " ATTR_NAME_SUPPORT_FLAG=" + value +
           (informational ? " " + INFORMATIONAL : "");
}

// Extends the index line of the drive, so the association comes before the capability text and the
// status after it, as in describeDecoded.
std::string capabilityIndex(unsigned n, const char *value, bool informational) {
    return logicalIndex(n) + " ATTR_NAME_TRANSFORMATION_CAPABILITY_STATUS=" + value +
           (informational ? " " + INFORMATIONAL : "");
}

TEST_F(ControllerStructureTest, ExpansionSupportFlagsShowEveryBitSetOrClear) {
    struct Row {
        uint32_t flags;
        std::vector<std::string> bits;
    };
    // Bits 0 to 3 are informational when clear and unmarked when set, while bit 4 is unmarked
    // either way. With all 32 bits set there are still five nodes, so the bits from 5 up yield
    // none.
    const Row rows[] = {
        {0,
         {supportBit(0, Ids::ATTR_VALUE_SUPPORT_FLAG_VOLUME_EXPANSION_NOT_SUPPORTED, true),
          supportBit(1, Ids::ATTR_VALUE_SUPPORT_FLAG_STRIPE_SIZE_MIGRATION_NOT_SUPPORTED, true),
          supportBit(2, Ids::ATTR_VALUE_SUPPORT_FLAG_RAID_LEVEL_MIGRATION_NOT_SUPPORTED, true),
          supportBit(3, Ids::ATTR_VALUE_SUPPORT_FLAG_LOGICAL_DRIVE_EXTENSION_NOT_SUPPORTED, true),
          supportBit(4, Ids::ATTR_VALUE_SUPPORT_FLAG_EXPANSION_MEMORY_SIZE_FIELD_NOT_APPLICABLE,
                     false)}},
        {0xFFFFFFFFu,
         {supportBit(0, Ids::ATTR_VALUE_SUPPORT_FLAG_VOLUME_EXPANSION_SUPPORTED, false),
          supportBit(1, Ids::ATTR_VALUE_SUPPORT_FLAG_STRIPE_SIZE_MIGRATION_SUPPORTED, false),
          supportBit(2, Ids::ATTR_VALUE_SUPPORT_FLAG_RAID_LEVEL_MIGRATION_SUPPORTED, false),
          supportBit(3, Ids::ATTR_VALUE_SUPPORT_FLAG_LOGICAL_DRIVE_EXTENSION_SUPPORTED, false),
          supportBit(4, Ids::ATTR_VALUE_SUPPORT_FLAG_EXPANSION_MEMORY_SIZE_FIELD_APPLICABLE,
                     false)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        controllerOf(32, 128);
        Bytes reply(512, 0x02); // every status byte a failed drive
        putLe(reply, 0, row.flags, 4);
        putLe(reply, 40, 0, 2);
        putLe(reply, 44, 512, 4);
        ctrl->setBmicReply(EXPANSION, reply);
        // The drive list is empty although the status bytes are not 0, so index nodes depend on
        // the listed drives and not on the content of the map.
        diagnostic.decodeSenseExpansionAbility(*controllerDevice, parent, Common::StringList(true));
        Core::AttributeCompositePtr structure = onlyStructure("SENSE_EXPANSION_ABILITY");
        EXPECT_EQ(row.bits, decodedOf(memberOf(structure, "dwSupportFlags")));
        EXPECT_TRUE(decodedOf(memberOf(structure, "pbTransformationCapabilityStatus")).empty())
            << "no logical drive: no index node";
        EXPECT_FALSE(hasMember(structure, "reserved1"));
    }
}

// The fixed status map for every listed logical drive up to 31; above 32
// logical drives the extended map, when the reply announces it inside its
// total length, for every listed drive below the count read.
TEST_F(ControllerStructureTest, ExpansionCapabilityStatusesOfTheListedDrives) {
    // The decoder takes its drives from this list as texts, and none are attached to the device.
    // Number 40 lies beyond the 32 entries of the fixed map and can show up in the extended map
    // only.
    Common::StringList drives(true);
    for (const char *n : {"0", "3", "5", "8", "40"})
        drives.add(n);
    // Expected from the status bytes 2, 0, 9 and 1 written below. Drives 3 and 5 share the OK
    // text, and the informational mark alone tells status 9 from status 0.
    const std::vector<std::string> fixed = {
        capabilityIndex(0, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_FAILED", true),
        capabilityIndex(3, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK", false),
        capabilityIndex(5, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK", true),
        capabilityIndex(8, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_NOT_CONFIGURED",
                        false)};
    struct Row {
        const char *what;
        uint16_t maxLogical; // the transport's
        uint16_t offset;
        uint16_t replyCount;
        uint32_t total;
        const char *size; // of the extended member; null: none
    };
    // A map of 64 entries at 512 ends at 576, so a total of 576 admits it and 575 does not. The
    // length shown is the smaller of the two counts: 64 for a transport of 100, and 48 for one of
    // 48.
    const Row rows[] = {
        {"32 drives", 32, 512, 64, 576, nullptr},
        {"64 drives", 64, 512, 64, 576, "64"},
        {"one byte short", 64, 512, 64, 575, nullptr},
        {"offset 0", 64, 0, 64, 576, nullptr},
        // The map is read no further than the range the guard checked.
        {"transport above the reply", 100, 512, 64, 576, "64"},
        {"transport below the reply", 48, 512, 64, 576, "48"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        controllerOf(row.maxLogical, 128);
        Bytes reply(row.total, 0);
        // The fixed map starts at 8 and its 32 bytes end where the offset field begins, at 40.
        reply[8 + 0] = 2;
        // A non-zero status for a number that is not in the list, so a decoder walking the map
        // instead of the list would produce an extra node.
        reply[8 + 1] = 3; // no such drive
        reply[8 + 3] = 0;
        reply[8 + 5] = 9;
        reply[8 + 8] = 1;
        putLe(reply, 40, row.offset, 2);
        putLe(reply, 42, row.replyCount, 2);
        putLe(reply, 44, row.total, 4);
        // The bound on the reply's size is needed for the row with 575 bytes, where the 64th entry
        // would be written past the end.
        for (size_t n = 0; n < 64 && 512 + n < reply.size(); ++n)
            reply[512 + n] = uint8_t(n == 40 ? 3 : n == 3 ? 1 : 0);
        ctrl->setBmicReply(EXPANSION, reply);
        diagnostic.decodeSenseExpansionAbility(*controllerDevice, parent, drives);
        EXPECT_EQ(std::vector<uint32_t>({512, row.total}), lastSizesOf(EXPANSION, 2));
        Core::AttributeCompositePtr structure = onlyStructure("SENSE_EXPANSION_ABILITY");
        EXPECT_EQ(fixed, decodedOf(memberOf(structure, "pbTransformationCapabilityStatus")));
        const bool shown = hasMember(structure, "bExtendedTransformationCapabilityStatus");
        EXPECT_EQ(row.size != nullptr, shown);
        if (row.size == nullptr || !shown)
            continue;
        EXPECT_EQ("bExtendedTransformationCapabilityStatus", memberNamesOf(structure).back());
        Core::AttributeCompositePtr map =
            memberOf(structure, "bExtendedTransformationCapabilityStatus");
        EXPECT_EQ(row.size, entryText(map, Tree::ATTR_NAME_SIZE));
        EXPECT_EQ("512", entryText(map, Tree::ATTR_NAME_OFFSET));
        EXPECT_EQ("BYTE []", entryText(map, Tree::ATTR_NAME_TYPE));
        // The same list holds for both lengths, since drive 40 is below 48 as well as below 64.
        EXPECT_EQ(
            std::vector<std::string>(
                {capabilityIndex(0, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK", false),
                 capabilityIndex(
                     3, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_NOT_CONFIGURED", false),
                 capabilityIndex(5, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK", false),
                 capabilityIndex(8, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK", false),
                 capabilityIndex(
                     40, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_NO_RESERVED_SECTORS", true)}),
            decodedOf(map));
    }
}

// A total length that grows past the reply received after the probe: the
// test against it passes, the map past the buffer is not read.
TEST_F(ControllerStructureTest, ExpansionMapPastTheReplyIsLeftOut) {
    controllerOf(64, 128);
    Bytes probe(512, 0);
    putLe(probe, 44, 600, 4);
    // The queued answer serves the probe and the standing reply the second command. That lets the
    // announced total change between the two reads, from 600 to 60000.
    ctrl->queueBmicAnswer(EXPANSION, Sim::SimBmicAnswer::reply(probe));
    Bytes reply(600, 0);
    // The map would run from 590 to 654, which is within the claimed 60000 but beyond the 600
    // bytes received. The buffer's real size must therefore be checked as well.
    putLe(reply, 40, 590, 2);
    putLe(reply, 42, 64, 2);
    putLe(reply, 44, 60000, 4);
    ctrl->setBmicReply(EXPANSION, reply);
    Common::StringList drives(true);
    // Drive 20 falls inside the fixed map, so the last check shows that dropping the extended map
    // leaves the fixed one decoded.
    drives.add("20");
    diagnostic.decodeSenseExpansionAbility(*controllerDevice, parent, drives);
    EXPECT_EQ(std::vector<uint32_t>({512, 600}), bufferSizesOf(EXPANSION));
    Core::AttributeCompositePtr structure = onlyStructure("SENSE_EXPANSION_ABILITY");
    EXPECT_FALSE(hasMember(structure, "bExtendedTransformationCapabilityStatus"));
    EXPECT_EQ(std::vector<std::string>(
                  {capabilityIndex(20, "ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK", false)}),
              decodedOf(memberOf(structure, "pbTransformationCapabilityStatus")));
}

// --- erase state --------------------------------------------------------------------

std::string eraseIndex(const std::string &index, const char *word) {
    // Erase words are shown raw as hex, not translated into a name, as in "INDEX 5
    // {DEVICE_NUMBER=5} ATTR_NAME_ERASE_STATUS=0x0102".
    return index + " ATTR_NAME_ERASE_STATUS=" + word;
}

// Each word array counts when the fixed part covers its offset field; its
// member lists every word, and each drive whose word is not 0 gets an index
// node with the word and the drive.
TEST_F(ControllerStructureTest, EraseStateWordsNameTheirDrives) {
    struct Row {
        uint32_t fixedLength;
        size_t physicalWords;
        size_t logicalWords;
    };
    // The length only has to exceed the start of an offset field. The physical field is at 0 and
    // the logical one at 4, so length 4 opens the first array alone and length 5 is already enough
    // for both.
    const Row rows[] = {{0, 0, 0}, {4, 16, 0}, {5, 16, 8}, {22, 16, 8}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fixedLength);
        controllerOf(32, 128);
        Bytes reply(1024, 0);
        // The arrays do not overlap: 16 words from 64 end at 96, before the logical array at 128.
        // Both lie inside the 1024 bytes of the reply.
        putLe(reply, 0, 64, 4);
        putLe(reply, 4, 128, 4);
        putLe(reply, 8, 16, 2);
        putLe(reply, 10, 8, 2);
        putLe(reply, 16, row.fixedLength, 4);
        // Word 5 is at 64 + 2 * 5 = 74. Its two bytes differ, so the byte order is tested too, and
        // the logical word 0x8001 has its top bit set to show that it is treated as unsigned.
        putLe(reply, 64 + 2 * 5, 0x0102, 2);
        putLe(reply, 128, 0x8001, 2);
        ctrl->setBmicReply(ERASE, reply);
        diagnostic.decodeEraseState(*controllerDevice, parent);
        Core::AttributeCompositePtr structure = onlyStructure("ERASE_STATE");
        // Both array members are listed in every row. A fixed length that does not reach an array
        // empties it here but does not remove the member.
        EXPECT_EQ(std::vector<std::string>(
                      {"wOffsetToPhysicalDriveEraseState", "wOffsetToLogicalDriveEraseState",
                       "wMaximumPhysicalDevicesSupported", "wMaximumLogicalDevicesSupported",
                       "dwTotalStructureLength", "dwFixedStructureLength", "bSupportFlags",
                       "bOptionFlags", "wPhysicalDriveEraseState", "wLogicalDriveEraseState"}),
                  memberNamesOf(structure));

        Core::AttributeCompositePtr physical = memberOf(structure, "wPhysicalDriveEraseState");
        EXPECT_EQ("WORD []", entryText(physical, Tree::ATTR_NAME_TYPE));
        // This size counts words, so 16 stands for 32 bytes. The extended surface arrays report
        // bytes instead.
        EXPECT_EQ(std::to_string(row.physicalWords), entryText(physical, Tree::ATTR_NAME_SIZE));
        EXPECT_EQ("64", entryText(physical, Tree::ATTR_NAME_OFFSET));
        std::vector<std::string> words(row.physicalWords, "0x0000");
        // With no words the vector is empty, and writing element 5 would be out of bounds.
        if (row.physicalWords != 0)
            words[5] = "0x0102";
        std::string value;
        for (const std::string &word : words)
            value += (value.empty() ? "" : " ") + word;
        EXPECT_EQ(value, entryText(physical, Tree::ATTR_NAME_VALUE));
        // One node for the single non-zero word, although no drives are attached to the device:
        // the word's position is the device number.
        EXPECT_EQ(row.physicalWords == 0
                      ? std::vector<std::string>()
                      : std::vector<std::string>({eraseIndex(physicalIndex(5, 5), "0x0102")}),
                  decodedOf(physical));

        Core::AttributeCompositePtr logical = memberOf(structure, "wLogicalDriveEraseState");
        EXPECT_EQ(std::to_string(row.logicalWords), entryText(logical, Tree::ATTR_NAME_SIZE));
        EXPECT_EQ("128", entryText(logical, Tree::ATTR_NAME_OFFSET));
        std::string logicalValue;
        for (size_t i = 0; i < row.logicalWords; ++i)
            logicalValue += i == 0 ? "0x8001" : " 0x0000";
        EXPECT_EQ(logicalValue, entryText(logical, Tree::ATTR_NAME_VALUE));
        EXPECT_EQ(row.logicalWords == 0
                      ? std::vector<std::string>()
                      : std::vector<std::string>({eraseIndex(logicalIndex(0), "0x8001")}),
                  decodedOf(logical));
    }
}

// Arrays behind the default reply are read once the reply has grown; the
// words lie where the offsets point, inside the fixed part too; an array
// that would pass the reply's end is left out.
TEST_F(ControllerStructureTest, EraseStateArraysStayInsideTheReply) {
    struct Row {
        const char *what;
        uint32_t physicalAt;
        uint16_t physicalCount;
        const char *physicalValue; // null: left out
    };
    // Four words take 8 bytes: from 1492 they end exactly at 1500, and from 1494 the last word is
    // outside. Offset 0 is a valid place here, and the third word then shows the logical offset
    // 1200, 0x04B0, stored at byte 4. 0xFFFFFFFE + 8 would wrap to 6 in 32 bits, and 65535 words
    // from 1100 need far more than the reply holds.
    const Row rows[] = {
        {"behind the fixed part, to the end", 1500 - 8, 4, "0x0000 0x0000 0x0000 0x0304"},
        {"one word past the end", 1500 - 6, 4, nullptr},
        {"over the fixed part", 0, 4, "0x0000 0x0000 0x04B0 0x0000"},
        {"far past", 0xFFFFFFFEu, 4, nullptr},
        {"too many words", 1100, 0xFFFF, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        controllerOf(32, 128);
        Bytes reply(1500, 0);
        putLe(reply, 0, row.physicalAt, 4);
        // The logical array is at 1200 in every row, behind the 1024 bytes of the first read, so
        // it proves that the grown reply is the one decoded.
        putLe(reply, 4, 1200, 4);
        putLe(reply, 8, row.physicalCount, 2);
        putLe(reply, 10, 2, 2);
        putLe(reply, 12, 1500, 4);
        putLe(reply, 16, 22, 4);
        // The last word of the reply. It is seen only by the array that ends exactly there.
        putLe(reply, 1500 - 2, 0x0304, 2);
        putLe(reply, 1200, 0x0007, 2);
        ctrl->setBmicReply(ERASE, reply);
        diagnostic.decodeEraseState(*controllerDevice, parent);
        EXPECT_EQ(std::vector<uint32_t>({1024, 1500}), lastSizesOf(ERASE, 2));
        Core::AttributeCompositePtr structure = onlyStructure("ERASE_STATE");
        EXPECT_EQ(row.physicalValue != nullptr, hasMember(structure, "wPhysicalDriveEraseState"));
        if (row.physicalValue != nullptr) {
            EXPECT_EQ(row.physicalValue, entryText(memberOf(structure, "wPhysicalDriveEraseState"),
                                                   Tree::ATTR_NAME_VALUE));
        }
        EXPECT_EQ("0x0007 0x0000",
                  entryText(memberOf(structure, "wLogicalDriveEraseState"), Tree::ATTR_NAME_VALUE));
        // The logical array stays the last member in every row, so leaving out the physical one
        // does not stop the decoding after it.
        EXPECT_EQ("wLogicalDriveEraseState", memberNamesOf(structure).back());
    }
}

// --- the operation's filter ---------------------------------------------------------

// Every activation state decides for the controller and the devices below
// it; a pending activation does not block. A controller that is no longer
// valid is not found, so nothing blocks.
TEST(ControllerStructureFilter, EveryActivationStateDecidesForTheControllerAndBelow) {
    const std::string comment = "The controller is performing Online Firmware Activation or "
                                "delay <= 1 minute, config changes are disabled.";
    struct Row {
        // Points at the constant instead of copying it, so that null can stand for a device
        // without the attribute.
        const char *const *status; // null: absent
        bool available;
    };
    namespace SM = Interface::StorageMod::ArrayController;
    // Blocking is the exception for idle, failed, aborted and not yet started activations, and the
    // rule for every running phase. The unknown state blocks as well.
    const Row rows[] = {
        {nullptr, true},
        {&SM::ATTR_VALUE_OFA_STATUS_NOT_RUNNING, true},
        {&SM::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED, true},
        {&SM::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED, true},
        {&SM::ATTR_VALUE_OFA_STATUS_NOT_ENABLED, true},
        {&SM::ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING, true},
        {&SM::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, true},
        {&SM::ATTR_VALUE_OFA_STATUS_METADATA_PREP, false},
        {&SM::ATTR_VALUE_OFA_STATUS_PAUSING_BKGND, false},
        {&SM::ATTR_VALUE_OFA_STATUS_HOST_CALMING, false},
        {&SM::ATTR_VALUE_OFA_STATUS_FLUSHING, false},
        {&SM::ATTR_VALUE_OFA_STATUS_FINAL_CHECK, false},
        {&SM::ATTR_VALUE_OFA_STATUS_RESETTING, false},
        {&SM::ATTR_VALUE_OFA_STATUS_UNKNOWN, false},
    };
    ReadDeviceDiagnosticInfo operation;
    // One filter is used for all rows and trees, so its verdict has to come from the device's
    // attributes at the moment of apply and not from anything kept from an earlier call.
    Common::shared_ptr<Core::Filter> filter = operation.pFilterImpl();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.status != nullptr ? *row.status : "absent");
        Core::DevicePtr root = SchemaTest::makeRoot();
        Common::shared_ptr<Schema::ArrayController> controller =
            SchemaTest::attach(root, new Schema::ArrayController("a", 32, 128, "1"));
        Common::shared_ptr<Schema::Array> array =
            SchemaTest::makeArray(1, SchemaTest::logicalMap({}), SchemaTest::physicalMap({}));
        controller->AddDevice(array);
        Core::DevicePtr logical = SchemaTest::attach(array, new Schema::LogicalDrive(0, "l"));
        Core::DevicePtr hba = SchemaTest::attach(root, new Schema::HostBusAdapter("h"));
        Core::DevicePtr failed = SchemaTest::attach(root, new Schema::FailedArrayController("f"));
        Core::DevicePtr failedDrive =
            SchemaTest::attach(failed, new Schema::PhysicalDrive("q", 2, 0));
        // The failed controller gets the same status as the real one, so the checks below can show
        // that the attribute has no effect there. In the row without a status neither device has
        // the attribute.
        if (row.status != nullptr) {
            SchemaTest::setText(*controller, SM::ATTR_NAME_OFA_STATUS, *row.status);
            SchemaTest::setText(*failed, SM::ATTR_NAME_OFA_STATUS, *row.status);
        }
        // The logical drive has no activation status of its own and sits below an array, so its
        // verdict depends on finding the controller further up the tree.
        for (const Core::DevicePtr &device : {Core::DevicePtr(controller), logical}) {
            Core::FilterReturn verdict = filter->apply(device);
            EXPECT_EQ(row.available, verdict.available) << device->UniqueId();
            if (row.available) {
                // An available verdict must carry no attributes, so a reason is never attached to
                // an operation that may run.
                EXPECT_EQ(verdict.attributesBegin(), verdict.attributesEnd());
                continue;
            }
            EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
                      verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
            EXPECT_EQ(comment,
                      verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
            // Counting by iteration makes sure that the reason and its comment are the only
            // attributes of a blocking verdict.
            size_t entries = 0;
            for (Core::AttributeSource::iterator it = verdict.attributesBegin();
                 it != verdict.attributesEnd(); ++it)
                ++entries;
            EXPECT_EQ(2u, entries);
        }
        // Devices with no array controller above them stay available in each activation state,
        // including the drive below the failed controller that carries the status.
        for (const Core::DevicePtr &device : {hba, root, failed, failedDrive}) {
            Core::FilterReturn verdict = filter->apply(device);
            EXPECT_TRUE(verdict.available) << device->UniqueId();
            EXPECT_EQ(verdict.attributesBegin(), verdict.attributesEnd());
        }
        // Taken out of the tree, the controller is no longer valid: neither
        // it nor a device below it finds a controller.
        root->RemoveAllChildren(root);
        // Fatal, because the checks after it say something about invalid controllers only if this
        // holds. The shared pointers held here keep both devices alive, and the status is still
        // set on the controller, so availability cannot come from a lost attribute.
        ASSERT_FALSE(controller->IsValid());
        for (const Core::DevicePtr &device : {Core::DevicePtr(controller), logical}) {
            Core::FilterReturn verdict = filter->apply(device);
            EXPECT_TRUE(verdict.available) << "below an invalid controller " << device->UniqueId();
            EXPECT_EQ(verdict.attributesBegin(), verdict.attributesEnd());
        }
    }
}

} // namespace
