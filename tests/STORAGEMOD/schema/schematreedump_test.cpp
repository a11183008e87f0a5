// The device tree text dump of the module root. The dump re-enumerates the
// tree first, so every test tree here is produced by a scripted discover
// operation registered for the module root, the server and two stand-in
// device classes (a controller board and a part below it), as the real
// discovery would produce it.

#include "schemamodroot.h"
#include "schemaserver.h"
#include "schemaslot.h"

#include "associationoperation.h"
#include "capability.h"
#include "deviceoperationregistry.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "outputstream.h"

#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/faketime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace SchemaTest;
namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;
namespace Cap = Interface::KORALMod::Capability;
namespace CoreReason = Interface::KORALMod::UnavailableOperationReason;

// The stand-ins: owners play the array controllers and the host bus adapters
// (id "AC:" or "HBA:" and the key), parts anything below them (the parent's
// id, ",P:" and the key).
const char *const DUMP_AC = ARRAY_CONTROLLER;

// Root of the script: the module root's children are listed under this key.
const char *const ROOT = "ROOT";

// A maker builds its device when discovery calls it, not when the script is written. Each
// discovery of a parent therefore creates new device objects, so one script can serve several
// dumps of the same root.
typedef std::function<Core::DevicePtr()> Maker;
// Per parent id (ROOT for the module root), the children it reports.
std::map<std::string, std::vector<Maker>> &dumpScript() {
    // The map is created on first use and shared by the tests, which write it, and ScriptDiscover,
    // which reads it. It outlives a single test, so the fixture has to clear it.
    static std::map<std::string, std::vector<Maker>> children;
    return children;
}

// Plays the hardware: hands the scripted children to the visited parent.
class ScriptDiscover : public Core::DeviceOperation,
                       public Schema::VisitorModRoot,
                       public Schema::VisitorServer,
                       public VisitorOwner,
                       public VisitorPart {
public:
    using Core::DeviceOperation::visit;

    // A parent has to be visited before its children, because they exist only once its visit has
    // added them; only then can they be visited and look up their own script entries.
    ScriptDiscover() : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2) {}
    // The dump drops the operation prefix and shows this name as "Discover Script", which the
    // sorting test expects as the first entry of its block.
    std::string name() override { return "OPERATION_DISCOVER_SCRIPT"; }
    int type() override { return TYPE_DISCOVER; }

    // The module root is looked up under the fixed key ROOT; the other visits use the id of the
    // visited device, so a script key must equal that id exactly.
    Core::OperationReturn visit(Schema::ModRoot &root) override { return discover(root, ROOT); }
    Core::OperationReturn visit(Schema::Server &server) override {
        return discover(server, server.UniqueId());
    }
    Core::OperationReturn visit(Owner &board) override { return discover(board, board.UniqueId()); }
    Core::OperationReturn visit(Part &part) override { return discover(part, part.UniqueId()); }

private:
    // Runs the makers stored under the key and adds the results in script order. A parent without
    // an entry gets no children, and a misspelt key has the same effect without any error.
    Core::OperationReturn discover(Core::Device &parent, const std::string &key) {
        // A lookup with find leaves the script as it is, whereas operator[] would insert an empty
        // entry for each leaf device.
        std::map<std::string, std::vector<Maker>>::iterator found = dumpScript().find(key);
        if (found != dumpScript().end())
            for (const Maker &make : found->second)
                parent.AddDevice(make());
        return Core::OperationReturn();
    }
};

// An operation listed on boards; it never runs (no pass flag). It may
// describe its arguments and may be refused with a reason and a comment.
class Listed : public Core::DeviceOperation, public VisitorOwner {
public:
    using Core::DeviceOperation::visit;

    Listed(const std::string &name, int type)
        : Core::DeviceOperation(0), m_name(name), m_type(type) {}
    std::string name() override { return m_name; }
    int type() override { return m_type; }
    Core::OperationReturn visit(Owner &) override { return Core::OperationReturn(); }

    // Gives the argument description the dump prints below an operation. Without an arguments
    // function the base class answers, and the dump then shows the name alone.
    Common::shared_ptr<Core::Capability> pCapabilityImpl(Core::DevicePtr device) override {
        if (arguments)
            return arguments(device);
        return Core::DeviceOperation::pCapabilityImpl(device);
    }
    // The filter keeps a plain pointer to this operation, so the operation must outlive it. It
    // reads the refusal fields when it is applied, which lets registerOperations fill them in
    // after construction.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override {
        return Common::shared_ptr<Core::Filter>(new Refusal(this));
    }

    // Left empty for an operation without arguments. In this test only the write cache ratio
    // operation sets it.
    std::function<Common::shared_ptr<Core::Capability>(Core::DevicePtr)> arguments;
    // Refused on devices of this type (none when empty), for this reason.
    std::string refusedType;
    // Passed on unchanged as the reason attribute; the dump turns it into words, such as
    // "Controller In Hba Mode".
    std::string reason;
    // Kept apart from the text so that a comment attribute that is present but empty can be told
    // from no comment attribute.
    bool withComment = false;
    std::string comment;

private:
    class Refusal : public Core::Filter {
    public:
        explicit Refusal(const Listed *owner) : m_owner(owner) {}
        // Returns the verdict as constructed unless the type of the device equals refusedType.
        // With refusedType set to HBA, an array controller passes and a host bus adapter is
        // refused.
        Core::FilterReturn apply(Core::DevicePtr device) override {
            Core::FilterReturn verdict;
            if (!m_owner->refusedType.empty() &&
                device->getAttributeAsString(KM::Device::ATTR_NAME_TYPE) == m_owner->refusedType) {
                verdict.available = false;
                // The reason goes with every refusal, even when the string is empty; the comment
                // is added only on request.
                verdict.addAttribute(Core::AttributePair(CoreReason::ATTR_NAME_UNAVAILABLE_REASON,
                                                         Core::AttributeValue(m_owner->reason)));
                if (m_owner->withComment)
                    verdict.addAttribute(
                        Core::AttributePair(CoreReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                                            Core::AttributeValue(m_owner->comment)));
            }
            return verdict;
        }

    private:
        // Not owned: the filter must not be used after its operation is gone.
        const Listed *m_owner;
    };

    std::string m_name;
    int m_type;
};

// Links a board with its children ("ASSOCIATION_ATTACHED_PART", in child
// order) and, for its first child, "ASSOCIATION_FIRST_PART".
class LinkParts : public Core::DeviceAssociationOperation, public VisitorOwner {
public:
    using Core::DeviceOperation::visit;

    LinkParts() : Core::DeviceAssociationOperation("ANY") {}
    std::string name() override { return "OPERATION_ASSOCIATION_BOARD_PART"; }
    // The first child gets two links, first the one for the first part and then the one for
    // attached parts; later children get one. With the drive "1I:1:1" and the array "A" below a
    // board, that makes three links.
    Core::OperationReturn visit(Owner &board) override {
        Core::DevicePtr self = board.GetSharedThis();
        for (Core::DeviceList::iterator it = board.ChildrenBegin(); it != board.ChildrenEnd();
             ++it) {
            // The comparison with the begin iterator picks out the first child, so the additional
            // link is made once per visit.
            if (it == board.ChildrenBegin())
                linkDevices("ASSOCIATION_FIRST_PART", self, *it);
            linkDevices("ASSOCIATION_ATTACHED_PART", self, *it);
        }
        return Core::OperationReturn();
    }
};

// Describes one numeric argument with a closed range from 0 to 100 and two listed instances, 25
// and 75. The device is ignored, so the sorting test can call this with a null pointer to build
// its expected text, and a change here alters both sides of that comparison.
Common::shared_ptr<Core::Capability> cacheRatioArguments(Core::DevicePtr) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    Common::shared_ptr<Core::Capability> ratio(
        new CapabilityClass(Core::AttributeValue("ATTR_NAME_READ_CACHE_PERCENT"),
                            Core::AttributeValue(Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC),
                            Core::AttributeValue(Cap::ATTR_VALUE_CARDINALITY_SINGLE),
                            Core::AttributeValue(Cap::ATTR_VALUE_ACTION_ABSOLUTE),
                            Core::AttributeValue(Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
    ratio->addAttribute(
        Core::AttributePair(Cap::ATTR_NAME_MINIMUM_VALUE, Core::AttributeValue("0")));
    ratio->addAttribute(
        Core::AttributePair(Cap::ATTR_NAME_MAXIMUM_VALUE, Core::AttributeValue("100")));
    ratio->addCapability(Common::shared_ptr<Core::Capability>(
        new CapabilityInstance(Core::AttributeValue("25"), true, false)));
    ratio->addCapability(Common::shared_ptr<Core::Capability>(
        new CapabilityInstance(Core::AttributeValue("75"), false, true)));
    // The argument hangs below an empty root capability, which is what the operation hands out.
    root->addCapability(ratio);
    return root;
}

// The board operations, registered in this order (not the order in which the
// dump lists them). The lists are process-wide: each test registers them
// afresh and empties them afterwards, so other tests of the program meet
// empty lists.
void registerOperations() {
    // One discover object serves all four registries. It keeps no state of its own, because the
    // children come from the shared script.
    Core::DeviceOperationPtr discover(new ScriptDiscover);
    DeviceOperationRegistry<Schema::ModRoot>::sm_operations.push_back(discover);
    DeviceOperationRegistry<Schema::Server>::sm_operations.push_back(discover);
    DeviceOperationRegistry<Part>::sm_operations.push_back(discover);

    // The plain pointer is kept because the extra fields belong to Listed and not to the base
    // class. It must be wrapped in a shared pointer exactly once, which happens when it is
    // registered below.
    Listed *write = new Listed("OPERATION_WRITE_CACHE_RATIO", Core::DeviceOperation::TYPE_WRITE);
    write->arguments = &cacheRatioArguments;
    Listed *info =
        new Listed("OPERATION_READ_ARRAY_CONTROLLER_INFO", Core::DeviceOperation::TYPE_READ);
    Listed *flash = new Listed("OPERATION_WRITE_FLASH_FIRMWARE", Core::DeviceOperation::TYPE_WRITE);
    // Host bus adapters refuse this operation and array controllers list it as supported, so the
    // same registration covers both sections of the dump.
    flash->refusedType = HBA;
    flash->reason = "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE";
    flash->withComment = true;
    // The angle brackets check that comment text is printed unescaped, unlike attribute values,
    // where "<" becomes "&lt;".
    flash->comment = "Switch the controller to RAID mode <first>.";
    Listed *encryption =
        new Listed("OPERATION_READ_ENCRYPTION_STATUS", Core::DeviceOperation::TYPE_READ);
    // Refused on array controllers only. Together with the next operation this gives such a board
    // two refusals, while a host bus adapter has just the flash refusal.
    encryption->refusedType = DUMP_AC;
    encryption->reason = CoreReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED;
    Listed *ofa = new Listed("OPERATION_READ_OFA_STATUS", Core::DeviceOperation::TYPE_READ);
    ofa->refusedType = DUMP_AC;
    ofa->reason = SM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE;
    ofa->withComment = true; // but empty: no comment line

    // Cache ratio comes first here, then controller info, discover and flash. The sorted dump
    // shows discover, controller info, cache ratio and flash, so output in registration order
    // would fail the test.
    DeviceOperationRegistry<Owner>::sm_operations.push_back(Core::DeviceOperationPtr(write));
    DeviceOperationRegistry<Owner>::sm_operations.push_back(Core::DeviceOperationPtr(info));
    DeviceOperationRegistry<Owner>::sm_operations.push_back(discover);
    DeviceOperationRegistry<Owner>::sm_operations.push_back(Core::DeviceOperationPtr(flash));
    DeviceOperationRegistry<Owner>::sm_operations.push_back(Core::DeviceOperationPtr(encryption));
    DeviceOperationRegistry<Owner>::sm_operations.push_back(Core::DeviceOperationPtr(ofa));
    DeviceOperationRegistry<Owner>::sm_operations.push_back(
        Core::DeviceOperationPtr(new LinkParts));
}

// Taking the value as an AttributeValue lets callers pass strings, lists or numbers and leaves the
// conversion to that class.
void putAttribute(const Core::DevicePtr &device, const std::string &name,
                  const Core::AttributeValue &value) {
    device->addAttribute(Core::AttributePair(name, value));
}

// An empty vector gives a value that holds an empty list, not an empty string. The dump prints
// such an attribute with a blank label and a blank value.
Core::AttributeValue dumpListOf(const std::vector<std::string> &texts) {
    Core::AttributeValueList list;
    for (const std::string &text : texts)
        list.push_back(Core::AttributeValue(text));
    return Core::AttributeValue(list);
}

// The product name is also the key, so server("S") is found in the script as "SERVER:S". The name
// is captured by value because the maker runs long after this call has returned.
Maker server(const std::string &product) {
    return [product]() {
        Schema::Server *made = new Schema::Server;
        made->setKey(product);
        Core::DevicePtr device(made);
        // An empty product name leaves the attribute out altogether instead of storing an empty
        // text.
        if (!product.empty())
            putAttribute(device, SM::Server::ATTR_NAME_PRODUCT_NAME, product);
        putAttribute(device, "ATTR_NAME_BIOS_VERSION", "U30 v2.42 (01/23/2021)");
        return device;
    };
}

// The slot reports fixed bus and usage values; only the designation varies. The returned maker
// holds its own copy of it.
Maker slot(const std::string &designation) {
    return [designation]() {
        Core::DevicePtr device(new Schema::Slot(designation));
        putAttribute(device, SM::Slot::ATTR_NAME_SLOT_DESIGNATION, designation);
        putAttribute(device, SM::Slot::ATTR_NAME_SLOT_IN_USE, "ATTR_VALUE_SLOT_IN_USE_TRUE");
        putAttribute(device, SM::Slot::ATTR_NAME_SLOT_BUS, "92");
        return device;
    };
}

typedef std::vector<std::pair<std::string, Core::AttributeValue>> DumpAttributes;

// The key and the attributes are copied into the maker, but the type is kept as a pointer. It must
// therefore point to a string that lives as long as the script, as the type constants do.
Maker board(const char *type, const std::string &key, const DumpAttributes &attributes) {
    return [type, key, attributes]() {
        // The type is compared by content, not by address. With key "ZB24" the HBA type gives
        // "HBA:ZB24"; any other type gets the "AC:" prefix, as in "AC:N410". These ids are the
        // script keys for the children of the board.
        Core::DevicePtr device(new Owner(type, (type == std::string(HBA) ? "HBA:" : "AC:") + key));
        for (const auto &attribute : attributes)
            putAttribute(device, attribute.first, attribute.second);
        return device;
    };
}

// Only the key is given here. The full id, such as "AC:N410,P:A", includes the id of the parent
// and so depends on where the part is added. The type pointer has to outlive the maker, as for
// boards.
Maker part(const char *type, const std::string &key, const DumpAttributes &attributes) {
    return [type, key, attributes]() {
        Core::DevicePtr device(new Part(type, key));
        for (const auto &attribute : attributes)
            putAttribute(device, attribute.first, attribute.second);
        return device;
    };
}

// Keeps every piece written; good() turns false once failAfter bytes have
// come (never, by default).
class PieceStream : public Common::OutputStream {
public:
    // The default limit is the largest size_t value, which the text size cannot reach, so such a
    // stream stays good.
    explicit PieceStream(size_t failAfter = std::string::npos) : m_failAfter(failAfter) {}
    // Bytes are kept even after the limit is reached, so a test can see exactly what the dump
    // sent. The count and the largest piece show how the text was split.
    void write(const char *bytes, const size_t &length) override {
        text.append(bytes, length);
        ++pieces;
        largest = std::max(largest, length);
    }
    // The stream turns bad as soon as the size equals the limit: a limit of 0 fails before the
    // first byte, and a text of n bytes needs a limit of at least n + 1 to succeed.
    bool good() const override { return text.size() < m_failAfter; }

    std::string text;
    size_t pieces = 0;
    size_t largest = 0;

private:
    size_t m_failAfter;
};

class TreeDumpTest : public ::testing::Test {
protected:
    // Runs before each test. Registration appends to the process-wide lists, so it relies on the
    // previous TearDown having emptied them.
    void SetUp() override {
        registerOperations();
        dumpScript().clear();
    }
    // Runs even when an ASSERT ended the test early, so no operation or scripted child is carried
    // over into the next test.
    void TearDown() override {
        dumpScript().clear();
        DeviceOperationRegistry<Schema::ModRoot>::sm_operations.clear();
        DeviceOperationRegistry<Schema::Server>::sm_operations.clear();
        DeviceOperationRegistry<Part>::sm_operations.clear();
        DeviceOperationRegistry<Owner>::sm_operations.clear();
    }

    // A new root, dumped; the date line is checked and cut off.
    std::string dumpBody() {
        // The shared pointer keeps the root alive during the dump. The cast is needed because the
        // pointer is to the device base class, while DumpTree is called on ModRoot.
        Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
        Schema::ModRoot *modRoot = dynamic_cast<Schema::ModRoot *>(root.get());
        // DumpTree returns a reference to a text that later calls reuse, so the dump is copied
        // here.
        const std::string text = modRoot->DumpTree();
        const std::string::size_type end = text.find('\n');
        // ASSERT cannot be used in a function that returns a string. Without a line end, end + 1
        // wraps round to 0, the date check compares an empty string and fails, and the whole text
        // is returned. In the date, ctime() pads a one-digit day with a blank, hence the two
        // blanks before the 5.
        EXPECT_NE(std::string::npos, end);
        // The installed clock's time in the text of ctime().
        EXPECT_EQ("Date captured: Tue Mar  5 14:07:09 2024\n", text.substr(0, end + 1));
        return end == std::string::npos ? text : text.substr(end + 1);
    }

    // The dump's date comes from this clock: 2024-03-05 14:07:09, local time UTC.
    TestUtil::FakeTime time;

    // What follows the date line in every dump, beginning with a blank line. An empty tree gives
    // exactly this text.
    static std::string header() {
        return "\nKORALAPI Version: 5.10.44.0-32361881 2021-01-20\n\n\n";
    }

    // The small fixture tree of the golden file.
    static void fixtureTree() {
        // Assignment replaces an existing entry, so this function may be called repeatedly without
        // doubling the children. The attributes of the first board mix prefixed values, markup
        // characters, lists and a number.
        dumpScript()[ROOT] = {
            server("Zenta Server S100"),
            board(DUMP_AC, "N410",
                  {{"ATTR_NAME_MARKETING_NAME", "Zenta Array N410-a"},
                   {"ATTR_NAME_SLOT", "0"},
                   {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
                   {"ATTR_NAME_DEVICE_PATH", "/dev/sg3"},
                   {"ATTR_NAME_DESCRIPTION", "a<b>&c &amp; 100% \"q\" 'x' |"},
                   {"ATTR_NAME_CONNECTED_PORTS",
                    dumpListOf({"ATTR_VALUE_CONNECTED_PORTS_1I", "2E/x"})},
                   {"ATTR_NAME_EMPTY_LIST", dumpListOf({})},
                   {"ATTR_NAME_CACHE_MODE", "MODE_ATTR_VALUE_CACHE_MODE_WRITE_BACK"},
                   {"ATTR_NAME_PORT_COUNT", static_cast<unsigned short>(2)}}),
            board(HBA, "ZB24",
                  {{"ATTR_NAME_SLOT", "3"}, {"ATTR_NAME_SERIAL_NUMBER", "PDNNF0ARH8Y0OF"}}),
        };
        // The key is the id of the server made above. If the product name changes there, this key
        // has to change too, or the slot silently disappears from the tree.
        dumpScript()["SERVER:Zenta Server S100"] = {slot("PCI-E Slot 1")};
        dumpScript()["AC:N410"] = {
            part("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "1I:1:1",
                 {{"ATTR_NAME_DRIVE_NUMBER", "1"},
                  {"ATTR_NAME_MEDIA_TYPE", "ATTR_VALUE_MEDIA_TYPE_SOLID_STATE"}}),
            part("ATTR_VALUE_TYPE_ARRAY", "A", {{"ATTR_NAME_ARRAY_NUMBER", "0"}}),
        };
        // A third level: the logical drive hangs below the array, whose id is built from the board
        // id and the key "A".
        dumpScript()["AC:N410,P:A"] = {
            part("ATTR_VALUE_TYPE_LOGICAL_DRIVE", "1", {{"ATTR_NAME_DRIVE_NUMBER", "1"}}),
        };
        dumpScript()["HBA:ZB24"] = {
            part("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "sda",
                 {{"ATTR_NAME_DEVICE_NODE", "/dev/sda"}}),
        };
    }
};

// Compares the complete dump with a stored text, so any change of layout, order or escaping shows
// up here.
TEST_F(TreeDumpTest, FixtureTreeMatchesTheGoldenFile) {
    fixtureTree();
    const std::string actual = dumpBody();

    // The golden file is found relative to this source file. If the path contains no slash, npos +
    // 1 is 0 and the folder is empty, which means the current directory. A relative __FILE__ works
    // only from a directory where that path is valid.
    std::string source = __FILE__;
    const std::string folder = source.substr(0, source.find_last_of('/') + 1);
    // Binary mode keeps the line ends as stored, so the comparison is byte for byte.
    std::ifstream golden(folder + "fixtures/treedump_expected.txt", std::ios::binary);
    ASSERT_TRUE(golden.good()) << "missing fixtures/treedump_expected.txt";
    std::stringstream expected;
    expected << golden.rdbuf();
    // On a mismatch the actual text goes to the current directory, where it can be compared with
    // the golden file; a passing run writes nothing.
    if (expected.str() != actual) {
        std::ofstream out("treedump_actual.txt", std::ios::binary);
        out << actual;
    }
    EXPECT_EQ(expected.str(), actual) << "actual text written to treedump_actual.txt";
}

TEST_F(TreeDumpTest, EmptyTreesGiveTheHeaderAndServerSectionsOnly) {
    // Neither server nor controller: the header alone.
    EXPECT_EQ(header(), dumpBody());

    // One server and no controller: header and one server section.
    dumpScript()[ROOT] = {server("Zenta Server S200")};
    const std::string withServer = dumpBody();
    // Position 0 means that the dump begins with this text, so nothing may stand between the
    // header and the server section.
    EXPECT_EQ(0u,
              withServer.find(header() + "Server:    Zenta Server S200 \n" + std::string(64, '=') +
                              "\n\nServer Attributes\n" + std::string(21, '-') + "\n"))
        << withServer;
    EXPECT_EQ(std::string::npos, withServer.find("Controller:"));
    // The server section closes with four line ends, checked at the very end of the text.
    EXPECT_EQ("\n\n\n\n", withServer.substr(withServer.size() - 4));

    // Parts outside servers and controllers do not appear.
    dumpScript()[ROOT] = {part("ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER", "F", {})};
    EXPECT_EQ(header(), dumpBody());
}

TEST_F(TreeDumpTest, ControllerTitlesAndTheTwoOperationSections) {
    // No marketing name: nothing between the two pieces of the title.
    dumpScript()[ROOT] = {board(HBA, "nameless", {{"ATTR_NAME_SLOT", "7"}})};
    const std::string text = dumpBody();
    const std::string title = "Controller:    \tSlot:7";
    // The title of a board without a name keeps its blanks and the tab, so only the slot number
    // identifies the board.
    const std::string start = header() + "\n" + std::string(80, '=') + "\n" + title + "\n\n" +
                              "Controller Attributes\n" + std::string(47, '-') + "\n";
    EXPECT_EQ(0u, text.find(start)) << text;

    // The operations appear inside the body and again under the title.
    const std::string inBody =
        "\n\t 7 Controller Device: ATTR_VALUE_TYPE_HBA Supported Operations\n";
    // Under the title the device type follows the slot number directly, giving
    // "Slot:7ATTR_VALUE_TYPE_HBA", whereas the line in the body has separate words.
    const std::string underTitle = "\n\t" + title + "ATTR_VALUE_TYPE_HBA Supported Operations\n";
    ASSERT_NE(std::string::npos, text.find(inBody)) << text;
    ASSERT_NE(std::string::npos, text.find(underTitle)) << text;
    EXPECT_LT(text.find(inBody), text.find(underTitle));
    // The host bus adapter refuses the flash operation, so the unsupported block must occur once
    // in the body and once under the title.
    size_t count = 0;
    for (size_t at = text.find("\tUnsupported Operations\n"); at != std::string::npos;
         at = text.find("\tUnsupported Operations\n", at + 1))
        ++count;
    EXPECT_EQ(2u, count);
}

TEST_F(TreeDumpTest, OperationsAreSortedAndDescribedOnlyWhenTheyHaveArguments) {
    // The board lists read info, discover, write cache ratio, write flash, in
    // that order; the dump sorts them by name.
    dumpScript()[ROOT] = {board(DUMP_AC, "sorted", {})};
    const std::string text = dumpBody();
    const std::string dots = "\t\t" + std::string(63, '.') + "\n";
    // The dotted line is part of the block: it must come straight after the cache ratio, the one
    // operation here with arguments.
    const std::string block = "\t\tDiscover Script\n"
                              "\t\tRead Array Controller Info\n"
                              "\t\tWrite Cache Ratio\n" +
                              dots;
    const size_t at = text.find(block);
    ASSERT_NE(std::string::npos, at) << text;
    // The argument text, then a line end, then the next operation.
    const std::string arguments =
        Core::Capability::toText(cacheRatioArguments(Core::DevicePtr()), 3);
    // An empty argument text would let the next check pass without proving that arguments are
    // printed.
    ASSERT_FALSE(arguments.empty());
    // Searching from the block and comparing with its end proves that the arguments follow without
    // a gap. The blank line after the flash entry proves that the list ends there, without the two
    // refused operations.
    EXPECT_EQ(at + block.size(), text.find(arguments + "\n\t\tWrite Flash Firmware\n\n", at));
    // Only the operation with arguments has a dotted line.
    size_t dotted = 0;
    for (size_t d = text.find(dots); d != std::string::npos; d = text.find(dots, d + 1))
        ++dotted;
    EXPECT_EQ(2u, dotted); // once in the body, once under the title
}

TEST_F(TreeDumpTest, DevicesWithoutOperationsOrAssociationsHaveNoSuchBlocks) {
    // A board without children links nothing.
    dumpScript()[ROOT] = {board(DUMP_AC, "lonely", {})};
    EXPECT_EQ(std::string::npos, dumpBody().find("Device Associations"));

    // A server and its slot: no refusals, no associations; the slot has no
    // available operation either.
    dumpScript()[ROOT] = {server("S")};
    dumpScript()["SERVER:S"] = {slot("Slot 2")};
    const std::string text = dumpBody();
    EXPECT_EQ(std::string::npos, text.find("Unsupported Operations")) << text;
    EXPECT_EQ(std::string::npos, text.find("Device Associations"));
    EXPECT_EQ(std::string::npos, text.find("ATTR_VALUE_TYPE_SLOT Supported Operations"));
    // The server does have a supported block, because the discover operation is registered for it;
    // this shows that the absent blocks above are not due to a missing server.
    EXPECT_NE(std::string::npos,
              text.find("\n\tS  Server Device: ATTR_VALUE_TYPE_SERVER Supported Operations\n"));
    EXPECT_NE(std::string::npos, text.find("Server: S Slot \tDevice: ATTR_VALUE_TYPE_SLOT \n"));
}

TEST_F(TreeDumpTest, AttributeLinesAndTheirLabels) {
    // One attribute and the exact line it must produce; the first field only names the case in a
    // failure message.
    struct Row {
        const char *what;
        std::string name;
        Core::AttributeValue value;
        std::string line;
    };
    // A label loses its name prefix, gets blanks for underscores, and has letters inside a word
    // lowered. A value loses the value prefix built from its own name: for ATTR_NAME_STATUS,
    // "ATTR_VALUE_STATUS_OK" becomes "Ok". A value without that prefix, such as "ABC_def", keeps
    // its case and underscores. Escaping also applies to text that already looks escaped, so
    // "&amp;" becomes "&amp;amp;".
    const std::vector<Row> rows = {
        {"value prefix removed", "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK", "\tStatus : Ok\n"},
        {"plain value kept", "ATTR_NAME_SERIAL_NUMBER", "ABC_def", "\tSerial Number : ABC_def\n"},
        {"markup escaped", "ATTR_NAME_MODEL", "<a>&b", "\tModel : &lt;a&gt;&amp;b\n"},
        {"entity escaped once more", "ATTR_NAME_VENDOR", "&amp;", "\tVendor : &amp;amp;\n"},
        {"path slashes", "ATTR_NAME_DEVICE_NODE", "/dev/sg0",
         "\tDevice Node : &#x2F;dev&#x2F;sg0\n"},
        {"quotes percent bar", "ATTR_NAME_NOTE", "\"'%|", "\tNote : &quot;&#x27;&#x25;&#x7C;\n"},
        {"prefix in the middle", "ATTR_NAME_MODE", "X_ATTR_VALUE_MODE_FAST_PATH",
         "\tMode : X Fast Path\n"},
        {"two list elements", "ATTR_NAME_PORTS", dumpListOf({"ATTR_VALUE_PORTS_1I", "b/c"}),
         "\tPorts : 1i, b&#x2F;c\n"},
        {"empty list", "ATTR_NAME_NONE", dumpListOf({}), "\t : \n"},
        {"tab ends a label", "AB\tCD", "x", "\tAb : x\n"},
        {"name without the name prefix", "FOO_BAR", "FOO_BAR_BAZ", "\tFoo Bar : Baz\n"},
        {"lower case kept after a blank only", "foo_bar", "v", "\tFoo bar : v\n"},
        {"a byte from 128 up ends a label", "ATTR_NAME_CAF\xC3\xA9", "w", "\tCaf : w\n"},
        {"a first byte from 128 up is kept", "\xC9X_Y[Z", "u", "\t\xC9x Y[z : u\n"},
        {"the value prefix of a longer value", "ATTR_NAME_S", "ATTR_VALUE_S_X_Y", "\tS : X Y\n"},
        {"number", "ATTR_NAME_COUNT", static_cast<unsigned short>(12), "\tCount : 12\n"},
    };
    // All rows go onto one board and are checked against one dump. Each line is searched for
    // separately, so their order does not matter here.
    DumpAttributes attributes;
    for (const Row &row : rows)
        attributes.push_back({row.name, row.value});
    dumpScript()[ROOT] = {board(HBA, "labels", attributes)};
    const std::string text = dumpBody();
    for (const Row &row : rows)
        EXPECT_NE(std::string::npos, text.find(row.line)) << row.what << "\n" << text;
}

TEST_F(TreeDumpTest, UnavailableOperationsWithReasonsAndComments) {
    // One board of each type is enough to reach all three refusals: flash on the first, encryption
    // and OFA status on the second.
    dumpScript()[ROOT] = {board(HBA, "refused", {}), board(DUMP_AC, "partly", {})};
    const std::string text = dumpBody();
    EXPECT_NE(std::string::npos,
              text.find("\tUnsupported Operations\n\t" + std::string(50, '-') +
                        "\n\t\tWrite Flash Firmware :\tController In Hba Mode\n"
                        "\t\t\tComment: Switch the controller to RAID mode <first>.\n\n\n"))
        << text;
    // The line ends directly after "Ofa Active" prove that the empty comment produced no comment
    // line.
    EXPECT_NE(std::string::npos, text.find("\t\tRead Encryption Status :\tNot Implemented\n"
                                           "\t\tRead Ofa Status :\tOfa Active\n\n\n"))
        << text;
}

TEST_F(TreeDumpTest, SecondDumpStartsAfresh) {
    dumpScript()[ROOT] = {board(HBA, "again", {{"ATTR_NAME_SLOT", "1"}})};
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Schema::ModRoot *modRoot = dynamic_cast<Schema::ModRoot *>(root.get());
    // The first dump must be a copy, since a reference would name the same text as the second and
    // the size check would compare it with itself.
    const std::string first = modRoot->DumpTree();
    std::string &second = modRoot->DumpTree();
    EXPECT_EQ(first.size(), second.size());
    EXPECT_EQ(0u, second.find("Date captured: "));
    // Equal first and last positions mean that the version line occurs once, so the second dump
    // replaced the text and did not append to it.
    EXPECT_EQ(second.find("KORALAPI Version: "), second.rfind("KORALAPI Version: "));
    // The same text object serves every call.
    EXPECT_EQ(&second, &modRoot->DumpTree());
}

TEST_F(TreeDumpTest, TheDumpReenumeratesTheTree) {
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Schema::ModRoot *modRoot = dynamic_cast<Schema::ModRoot *>(root.get());
    dumpScript()[ROOT] = {board(DUMP_AC, "old", {{"ATTR_NAME_MARKETING_NAME", "Old"}})};
    EXPECT_NE(std::string::npos, modRoot->DumpTree().find("Controller:    Old\t"));
    // The hardware changed: the dump shows the new tree, the old board is gone.
    dumpScript()[ROOT] = {board(DUMP_AC, "new", {{"ATTR_NAME_MARKETING_NAME", "New"}})};
    // The same root is dumped again after only the script changed, so the new name can come from
    // nothing but a new discovery.
    const std::string text = modRoot->DumpTree();
    EXPECT_NE(std::string::npos, text.find("Controller:    New\t"));
    EXPECT_EQ(std::string::npos, text.find("Controller:    Old\t"));
    // Counting the children checks the tree itself, not just the text: rediscovery must replace
    // the old board, not add a second one beside it.
    unsigned long children = 0;
    for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it)
        ++children;
    EXPECT_EQ(1u, children);
}

// The dump written to a stream is the text byte for byte, in pieces of at
// most a block and a little when the tree is large; the shared text of the
// other form is left as it was.
TEST_F(TreeDumpTest, StreamedDumpIsTheTextInPieces) {
    struct Case {
        const char *what;
        int extraParts;
    };
    const Case cases[] = {{"the fixture tree", 0}, {"a large tree", 3000}};
    for (const Case &c : cases) {
        fixtureTree();
        // The parts are appended after the fixture drive, so the large case extends the small tree
        // and still contains all of it.
        for (int i = 0; i < c.extraParts; ++i)
            dumpScript()["HBA:ZB24"].push_back(
                part("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "sd" + std::to_string(i),
                     {{"ATTR_NAME_DEVICE_NODE", "/dev/sd" + std::to_string(i)},
                      {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}}));
        Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
        Schema::ModRoot *modRoot = dynamic_cast<Schema::ModRoot *>(root.get());
        std::string &shared = modRoot->DumpTree();
        // A copy is needed next to the reference, so that a change of the shared text by the
        // streamed dump can be noticed.
        const std::string whole = shared;

        PieceStream stream;
        EXPECT_TRUE(modRoot->DumpTree(stream)) << c.what;
        EXPECT_EQ(whole, stream.text) << c.what;
        EXPECT_EQ(whole, shared) << c.what;
        // This call builds the shared text once more; it must be the same object and, as the next
        // check shows, hold the same content.
        EXPECT_EQ(&shared, &modRoot->DumpTree()) << c.what;
        EXPECT_EQ(whole, shared) << c.what;
        if (c.extraParts != 0) {
            // The large dump must exceed 262144 bytes, so that more than four pieces are a fair
            // demand, while no piece may reach 131072 bytes.
            EXPECT_LT(4u * 65536u, whole.size()) << c.what;
            EXPECT_LT(4u, stream.pieces) << c.what;
            EXPECT_GT(2u * 65536u, stream.largest) << c.what;
        }
        dumpScript().clear();
    }
}

// A stream that fails is reported: the dump says false, and what reached the
// stream is the beginning of the text.
TEST_F(TreeDumpTest, FailingStreamIsReported) {
    fixtureTree();
    for (int i = 0; i < 2000; ++i)
        dumpScript()["HBA:ZB24"].push_back(
            part("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "sd" + std::to_string(i), {}));
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    Schema::ModRoot *modRoot = dynamic_cast<Schema::ModRoot *>(root.get());
    const std::string whole = modRoot->DumpTree();
    // The limits fail the stream before the first byte, after it, beyond the first 65536 bytes,
    // and near the end. The last case fails only if the dump also looks at the stream after its
    // final write. The tree must be large enough for the text to reach 70000 bytes.
    for (size_t failAfter : {size_t(0), size_t(1), size_t(70000), whole.size() - 1}) {
        PieceStream stream(failAfter);
        EXPECT_FALSE(modRoot->DumpTree(stream)) << failAfter;
        // Finding the received text at position 0 means it is a prefix of the whole; an empty text
        // is found there too.
        EXPECT_EQ(0u, whole.find(stream.text)) << failAfter;
    }
    // One byte more than the text is the smallest limit that still leaves the stream good after
    // the last byte.
    PieceStream exact(whole.size() + 1);
    EXPECT_TRUE(modRoot->DumpTree(exact));
    EXPECT_EQ(whole, exact.text);
}

} // namespace
