/*
 * Runs the decoders named in a macro list against a simulated controller and checks that each
 * behaves as its row declares. The fixture prepares one drive and canned command replies; the test
 * turns the list into rows, finds the matching call by the row's name and hands it a new node
 * without children. The node's children and the opcodes received since the call began are then
 * compared with the row's form. Row and call are tied together only by the decoder's name as text,
 * so both must be spelled alike.
 */
#include "readdevicediagnosticinfo.h"

#include "diagnosticplaceholders.h"
#include "interfacediagnosticmod.h"
#include "schemaphysicaldrive.h"
#include "structureproxy.h"

#include "STORAGEMOD/operations/devicediscoverytestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace DecoderTree = Interface::DiagnosticMod::AttributeComposite;
using Operations::ReadDeviceDiagnosticInfo;
using Sim::Bytes;

// What a least form may do: dump its reply (or write its record), or
// nothing at all.
enum LeastForm { DUMP, NOTHING };

// One list row: the decoder's name as text, which is the lookup key for its call, and the form
// declared for it.
struct DecoderRow {
    const char *name;
    LeastForm form;
};

// The # operator turns the decoder token into text, so (decodeVpdPage80, NOTHING) becomes
// DecoderRow{"decodeVpdPage80", NOTHING}. The trailing comma lets rows follow one another inside a
// braced initializer.
#define VARDEX_DIAGNOSTIC_DECODER_TEST_ROW(decoder, form) DecoderRow{#decoder, form},

class LeastFormDecoderTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below use its controller device and
        // simulated controller.
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
        drive = Common::shared_ptr<Schema::PhysicalDrive>(new Schema::PhysicalDrive("d", 8, 0));
        controllerDevice->AddDevice(drive);
        DeviceDiscoveryTest::setTrue(*controllerDevice, "ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED");
        Bytes status(3072, 0);
        status[2608] = 1;
        ctrl->setBmicReply(0x15, status);
        Bytes bus(1536, 0);
        // The stored value 1536 equals the length of this reply buffer.
        BmicTest::putLe(bus, 412, 1536, 4);
        ctrl->setBmicReply(0x65, bus);
        ctrl->setBmicReply(0x84, Bytes(26, 0));
    }

    Common::shared_ptr<Schema::PhysicalDrive> drive;
    ReadDeviceDiagnosticInfo operation;
};

// The names of the structures a node holds, in order.
std::vector<std::string> structureNamesOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it) {
        const Core::AttributeMap *map = (*it)->second.get<Core::AttributeMap>();
        Core::AttributeMap::const_iterator name = map->find(DecoderTree::ATTR_NAME_NAME);
        // A child without a name yields "?", so it still counts and cannot pass for no child at
        // all.
        out.push_back(name != map->end() ? name->second.text() : "?");
    }
    return out;
}

} // namespace

// Each row of the list is called as its visits call it: a DUMP row sends
// its command and appends its structure, a NOTHING row neither sends nor
// appends. Rows deleted from the list are no longer walked.
TEST_F(LeastFormDecoderTest, EveryRowDoesWhatItsLeastFormSays) {
    struct Call {
        std::function<void(const Core::AttributeCompositePtr &)> run;
        std::vector<std::string> dumped; // for a DUMP row
        std::vector<uint8_t> opcodes;    // for a DUMP row
    };
    const std::map<std::string, Call> calls = {
        {"decodeExtendedDriveData",
         {[this](const Core::AttributeCompositePtr &node) {
              operation.decodeExtendedDriveData(*drive, *drive, node, 8);
          },
          {"EXTENDED_DRIVE_DATA"},
          {0x15, 0x84}}},
        {"decodeSsdWearGauge",
         {[this](const Core::AttributeCompositePtr &node) {
              ReadDeviceDiagnosticInfo::decodeSsdWearGauge(*drive, node);
          },
          {},
          {}}},
        {"decodeModeSense10",
         {[this](const Core::AttributeCompositePtr &node) {
              ReadDeviceDiagnosticInfo::decodeModeSense10(*drive, node);
          },
          {},
          {}}},
        {"decodeVpdPage80",
         {[this](const Core::AttributeCompositePtr &node) {
              ReadDeviceDiagnosticInfo::decodeVpdPage80(*drive, node);
          },
          {},
          {}}},
        {"decodeVpdPage83",
         {[this](const Core::AttributeCompositePtr &node) {
              ReadDeviceDiagnosticInfo::decodeVpdPage83(*drive, node);
          },
          {},
          {}}},
        {"decodeSubcomponentVersions",
         {[this](const Core::AttributeCompositePtr &node) {
              operation.decodeSubcomponentVersions(drive.get(), node);
          },
          {},
          {}}},
        {"decodeSubcomponentVersions2",
         {[this](const Core::AttributeCompositePtr &node) {
              // Called with a null first argument, and still expected to append nothing and send
              // nothing.
              operation.decodeSubcomponentVersions2(nullptr, node);
          },
          {},
          {}}},
    };
    const std::vector<DecoderRow> rows = {
        VARDEX_DIAGNOSTIC_LEAST_FORM_DECODERS(VARDEX_DIAGNOSTIC_DECODER_TEST_ROW)};
    for (const DecoderRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::map<std::string, Call>::const_iterator call = calls.find(row.name);
        // A row without an entry in calls stops the test here, before the end iterator would be
        // dereferenced. An entry whose row was deleted is simply not run.
        ASSERT_NE(calls.end(), call) << "a row the test cannot call";
        // The command log is not reset between rows, so this count limits the check to what the
        // current row sends.
        const size_t before = ctrl->bmicCommands().size();
        Core::AttributeCompositePtr node(new Core::AttributeComposite(
            DecoderTree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
        call->second.run(node);
        std::vector<uint8_t> sent;
        for (const Sim::SimBmicCommand &command : receivedSince(before))
            sent.push_back(command.opcode);
        if (row.form == NOTHING) {
            EXPECT_TRUE(structureNamesOf(node).empty());
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(call->second.dumped, structureNamesOf(node));
            EXPECT_EQ(call->second.opcodes, sent);
        }
    }
}

#undef VARDEX_DIAGNOSTIC_DECODER_TEST_ROW
