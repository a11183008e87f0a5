/*
 * Feeds hand-built identify replies to the phy discovery and checks the phy children it hangs
 * under a physical drive. A reply holds a phy count and parallel arrays with one element per phy;
 * the operation turns each index into a child with that number, and codes into link-rate
 * attributes. One helper writes such replies and another reads the children back as plain maps, so
 * a test can compare whole results. The reply must be registered with the simulated controller
 * before the visit. Other tests cover the failing command and the filter.
 */
#include "discoverphy.h"

#include "schemaphy.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace SanitizeTest;
namespace PhyIds = Interface::StorageMod::Phy;
namespace KM = Interface::KORALMod;

namespace {

// One phy of an identify reply.
struct PhyEntry {
    // The default is a value other than 0xFF, which marks a phy with nothing attached, so a
    // default entry still gets its link rates.
    uint8_t attached = 0x01;
    uint16_t index = 0;
    uint8_t negotiated = 0;
    uint8_t maximum = 0;
    uint8_t physical = 0;
};

// A negative count means the true number of entries; any other value is written as given, so a
// reply can claim more phys than it holds.
Bytes identifyWithPhys(const std::vector<PhyEntry> &phys, uint8_t deviceType = 0, long count = -1,
                       size_t size = 3072) {
    Bytes reply(3072, 0);
    reply[120] = deviceType;
    BmicTest::putLe(reply, 194, count < 0 ? phys.size() : size_t(count), 2);
    // The arrays lie close together, so the limit of 256 keeps an entry out of its neighbour:
    // element 256 of the maximum rates would be 2031 + 256 = 2287, the first physical rate.
    for (size_t p = 0; p < phys.size() && p < 256; ++p) {
        reply[196 + p] = phys[p].attached;
        BmicTest::putLe(reply, 708 + 2 * p, phys[p].index, 2);
        reply[1224 + p] = phys[p].negotiated;
        reply[2031 + p] = phys[p].maximum;
        reply[2287 + p] = phys[p].physical;
    }
    // Resizing comes last because the writes above need the full 3072 bytes; the highest they
    // reach is 2287 + 255 = 2542.
    reply.resize(size);
    return reply;
}

// The phy children of a device by number: every attribute but the type.
std::map<unsigned, std::map<std::string, std::string>> physOf(Core::Device &device) {
    std::map<unsigned, std::map<std::string, std::string>> out;
    for (Core::Device *child : SchemaTest::childrenOf(device)) {
        Schema::Phy *phy = dynamic_cast<Schema::Phy *>(child);
        if (phy == nullptr)
            continue;
        // Phys are keyed by number, so two children with the same number would show up as one
        // entry.
        std::map<std::string, std::string> &attributes = out[phy->getPhyNumber()];
        // The unique id is left out as well, since it contains the parent's id; PhysOfADrive
        // checks it separately.
        for (Core::AttributeSource::const_iterator it = phy->attributesBegin();
             it != phy->attributesEnd(); ++it)
            if (it->first != KM::Device::ATTR_NAME_TYPE &&
                it->first != KM::Device::ATTR_NAME_UNIQUE_ID)
                attributes[it->first] = it->second.text();
    }
    return out;
}

class DiscoverPhyTest : public SanitizeBench {
protected:
    Operations::DiscoverPhy operation;
};

} // namespace

TEST_F(DiscoverPhyTest, Identity) {
    EXPECT_EQ("OPERATION_DISCOVER_PHYS", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, operation.type());
    EXPECT_EQ(7, operation.flags());
}

TEST_F(DiscoverPhyTest, PhysOfADrive) {
    std::vector<PhyEntry> phys(3);
    // The values follow the field order: attached type, index, then negotiated, maximum and
    // physical rate. The index is stored low byte first and must come back as 0x0102 = 258.
    phys[0] = {0x02, 0x0102, 10, 11, 9};
    // For 0xFF only the status and the number are expected, with no rate, type or index attribute.
    phys[1].attached = 0xFF;
    // Code 1 reads as a disabled phy, while 4 and 13 have no rate of their own here and read as
    // unknown.
    phys[2] = {0x03, 0xBEEF, 1, 4, 13};
    ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE, identifyWithPhys(phys));
    Core::OperationReturn result = operation.visit(*driveDevice);
    EXPECT_TRUE(result.isSuccess());
    const std::map<unsigned, std::map<std::string, std::string>> expected = {
        {0,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {PhyIds::ATTR_NAME_PHY_NUMBER, "0"},
          {PhyIds::ATTR_NAME_NEGOTIATED_LINK_RATE,
           PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS},
          {PhyIds::ATTR_NAME_MAXIMUM_LINK_RATE, PhyIds::ATTR_VALUE_MAXIMUM_LINK_RATE_12_0_GBPS},
          {PhyIds::ATTR_NAME_NEGOTIATED_PHYSICAL_LINK_RATE,
           PhyIds::ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_3_0_GBPS},
          {PhyIds::ATTR_NAME_ATTACHED_DEVICE_TYPE, "2"},
          {PhyIds::ATTR_NAME_ATTACHED_BMIC_INDEX, "258"}}},
        {1,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_DEVICE_NOT_ATTACHED"},
          {PhyIds::ATTR_NAME_PHY_NUMBER, "1"}}},
        {2,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {PhyIds::ATTR_NAME_PHY_NUMBER, "2"},
          {PhyIds::ATTR_NAME_NEGOTIATED_LINK_RATE,
           PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_PHY_DISABLED},
          {PhyIds::ATTR_NAME_MAXIMUM_LINK_RATE, PhyIds::ATTR_VALUE_MAXIMUM_LINK_RATE_UNKNOWN},
          {PhyIds::ATTR_NAME_NEGOTIATED_PHYSICAL_LINK_RATE,
           PhyIds::ATTR_VALUE_NEGOTIATED_PHYSICAL_LINK_RATE_UNKNOWN},
          {PhyIds::ATTR_NAME_ATTACHED_DEVICE_TYPE, "3"},
          {PhyIds::ATTR_NAME_ATTACHED_BMIC_INDEX, "48879"}}},
    };
    // Whole maps are compared, so an attribute too many fails the test just as a missing one does.
    EXPECT_EQ(expected, physOf(*driveDevice));
    const std::vector<Sim::SimBmicCommand> sent =
        ctrl->bmicCommandsFor(SanitizeTest::IDENTIFY_DRIVE);
    ASSERT_EQ(1u, sent.size());
    // The drive's number travels in the top byte of the command parameter.
    EXPECT_EQ(uint32_t(DRIVE_NUMBER) << 24, sent[0].parameter);

    // Rediscovery merges each phy with the child of its number.
    const std::string firstId = SchemaTest::childrenOf(*driveDevice)[0]->UniqueId();
    EXPECT_EQ(driveDevice->UniqueId() + ",PY:0", firstId);
    EXPECT_TRUE(operation.visit(*driveDevice).isSuccess());
    // Still three children and not six after the second visit.
    EXPECT_EQ(3u, SchemaTest::childrenOf(*driveDevice).size());
}

// The link-rate codes as PCIe generations on an NVMe device.
TEST_F(DiscoverPhyTest, LinkRatesOfNvmeAndSasDevices) {
    struct Row {
        uint8_t deviceType;
        uint8_t code;
        const char *expected;
    };
    // The device type selects the table for the same code: 10 is PCIe generation 3 for type 9 but
    // 6.0 Gbps for type 0. Code 1, a disabled phy on the drive of type 0 above, is unknown for
    // type 9, and so is 13, just past generation 5 at 12.
    const Row rows[] = {
        {9, 10, PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN3},
        {0, 10, PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_6_0_GBPS},
        {9, 1, PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
        {9, 12, PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_PCIE_GEN5},
        {0, 5, PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
        {9, 13, PhyIds::ATTR_VALUE_NEGOTIATED_LINK_RATE_UNKNOWN},
    };
    for (const Row &row : rows) {
        const std::string label = std::to_string(row.deviceType) + "/" + std::to_string(row.code);
        freshController(label);
        PhyEntry phy;
        phy.negotiated = row.code;
        ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE, identifyWithPhys({phy}, row.deviceType));
        EXPECT_TRUE(operation.visit(*driveDevice).isSuccess()) << label;
        // A missing phy or attribute yields an empty string through the map's index operator, so
        // the comparison fails instead of reading something absent.
        EXPECT_EQ(row.expected, physOf(*driveDevice)[0][PhyIds::ATTR_NAME_NEGOTIATED_LINK_RATE])
            << label;
    }
}

// The phy count comes from the controller: the walk never goes past the
// 256 entries of each array.
TEST_F(DiscoverPhyTest, PhyCountBoundedByTheArraysAndTheReply) {
    struct Row {
        const char *name;
        long count;
        size_t replySize;
        size_t expectedPhys;
    };
    // All 256 entries are filled in each row, so the count alone decides the result: 0 gives no
    // phys, and 257 and 65535 both stop at 256.
    const Row rows[] = {
        {"no phys", 0, 3072, 0},
        {"count beyond the arrays", 0xFFFF, 3072, 256},
        {"count just beyond the arrays", 257, 3072, 256},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        ctrl->setBmicReply(
            SanitizeTest::IDENTIFY_DRIVE,
            identifyWithPhys(std::vector<PhyEntry>(256), 0, row.count, row.replySize));
        EXPECT_TRUE(operation.visit(*driveDevice).isSuccess()) << row.name;
        EXPECT_EQ(row.expectedPhys, physOf(*driveDevice).size()) << row.name;
    }
}

TEST_F(DiscoverPhyTest, AFailedIdentifyIsTheResultAndCreatesNothing) {
    ctrl->queueBmicAnswer(SanitizeTest::IDENTIFY_DRIVE,
                          Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    // Only one answer is queued and no standing reply is set, so a retry finds nothing. Both
    // allowances leave the number of retries open and must be made before the visit.
    allowUnansweredRequests("the retries of the identify find no reply either");
    allowUnconsumedSteps("the identify may be retried or not");
    Core::OperationReturn result = operation.visit(*driveDevice);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(physOf(*driveDevice).empty());
}

// Without an array controller above (a host bus adapter's device), the
// filter refuses and nothing is sent.
TEST_F(DiscoverPhyTest, UnavailableWithoutAnArrayController) {
    // The drive goes directly under the root, so a search up its parents meets no array
    // controller. The shared pointer made on the next line takes ownership of it.
    Schema::PhysicalDrive *loose = new Schema::PhysicalDrive(BmicTest::driveAddress(), 9, 0);
    root->AddDevice(Core::DevicePtr(loose));
    Core::DevicePtr looseDrive;
    for (Core::Device *child : SchemaTest::childrenOf(*root))
        if (dynamic_cast<Schema::PhysicalDrive *>(child) != nullptr)
            looseDrive = child->GetSharedThis();
    ASSERT_FALSE(looseDrive.isNull());
    Core::FilterReturn verdict = operation.pFilterImpl()->apply(looseDrive);
    EXPECT_FALSE(verdict.available);
    EXPECT_EQ(
        KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
        verdict.getAttributeAsString(KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
    EXPECT_EQ("Parent controller not found - probably an HBA.",
              verdict.getAttributeAsString(
                  KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
    // The same filter accepts the drive below the controller, which shows that the refusal comes
    // from the missing controller and not from the kind of device.
    EXPECT_TRUE(operation.pFilterImpl()->apply(driveDevice->GetSharedThis()).available);
    // Neither verdict may cost a command, since the filter is only asked and the operation is not
    // run.
    EXPECT_TRUE(ctrl->commands().empty());
}
