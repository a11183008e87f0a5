// Owning-device lookups over small device chains, argument-error publishing,
// status-byte texts and text search in a string list.

#include "owningdevice.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "list.h"

#include "KORALMOD/standins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace Result = Interface::KORALMod::OperationReturn;

const char *const AC = Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const char *const HBA = Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
const char *const FAC =
    Interface::StorageMod::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
const char *const ARRAY = "ATTR_VALUE_TYPE_ARRAY";
const char *const LD = "ATTR_VALUE_TYPE_LOGICAL_DRIVE";
const char *const ENCL = "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE";
const char *const OWNING_PD = "ATTR_VALUE_TYPE_PHYSICAL_DRIVE";

// A device that is only its type.
class TypedDevice
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, TypedDevice> {
public:
    TypedDevice(const std::string &key, const char *type) : m_key(key) {
        addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                         Core::AttributeValue(type)));
    }
    TypedDevice(const TypedDevice &other) = default;

    std::string BuildUniqueId() override { return nestedId("/", m_key); }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }

private:
    std::string m_key;
};

// root -> chain[0] -> chain[1] -> ... ; the device at index `deleted` (if not
// -1) is marked deleted.
struct OwningChain {
    OwningChain(const std::vector<const char *> &types, int deleted) {
        root = (new Standin::Root)->GetSharedThis();
        Core::DevicePtr parent = root;
        for (size_t i = 0; i < types.size(); ++i) {
            Common::shared_ptr<TypedDevice> device(new TypedDevice(std::to_string(i), types[i]));
            parent->AddDevice(device); // adding clears the deleted mark
            if (static_cast<int>(i) == deleted)
                device->markDeleted(true);
            devices.push_back(device);
            parent = device;
        }
    }
    // The index of a found device in the chain, -1 for none, -2 for the root.
    int indexOf(const Core::DevicePtr &found) const {
        if (found.isNull())
            return -1;
        if (found.get() == root.get())
            return -2;
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].get() == found.get())
                return static_cast<int>(i);
        return -3;
    }

    Core::DevicePtr root;
    std::vector<Core::DevicePtr> devices;
};

} // namespace

TEST(OwningDevice, LookupsClimbToTheControllerOfEachType) {
    const struct {
        const char *row;
        std::vector<const char *> chain; // below the root, top first
        int deleted;                     // index marked deleted, -1 none
        int start;                       // start index, -2 the root
        int controller;                  // expected findOwningController
        int arrayController;             // expected findOwningArrayController
    } rows[] = {
        {"array controller itself", {AC}, -1, 0, 0, 0},
        {"logical drive below array below controller", {AC, ARRAY, LD}, -1, 2, 0, 0},
        {"array below controller", {AC, ARRAY, LD}, -1, 1, 0, 0},
        {"drive below enclosure below adapter", {HBA, ENCL, OWNING_PD}, -1, 2, 0, -1},
        {"adapter itself", {HBA}, -1, 0, 0, -1},
        {"drive below failed controller", {FAC, ARRAY, LD}, -1, 2, 0, 0},
        {"failed controller itself", {FAC}, -1, 0, 0, 0},
        {"controller far above wins over nearer adapter", {AC, HBA, ENCL, OWNING_PD}, -1, 3, 0, 0},
        {"controller far above wins over nearer failed", {AC, FAC, LD}, -1, 2, 0, 0},
        {"adapter wins over nearer failed controller", {HBA, FAC, OWNING_PD}, -1, 2, 0, 1},
        {"nearest controller of a type wins", {AC, ARRAY, AC, LD}, -1, 3, 2, 2},
        {"deleted array hides controller", {AC, ARRAY, LD}, 1, 2, -1, -1},
        {"deleted adapter hides itself and controller", {AC, HBA, ENCL, OWNING_PD}, 1, 3, -1, -1},
        {"deleted ancestor above failed controller", {AC, ARRAY, FAC, LD}, 1, 3, 2, 2},
        {"deleted ancestor above adapter", {AC, ARRAY, HBA, OWNING_PD}, 1, 3, 2, -1},
        {"deleted start device", {AC, LD}, 1, 1, -1, -1},
        {"deleted controller itself", {AC}, 0, 0, -1, -1},
        {"no controller type anywhere", {ARRAY, LD}, -1, 1, -1, -1},
        {"root without parent", {}, -1, -2, -1, -1},
    };
    for (const auto &r : rows) {
        OwningChain chain(r.chain, r.deleted);
        Core::DevicePtr start = r.start == -2 ? chain.root : chain.devices[r.start];
        EXPECT_EQ(r.controller, chain.indexOf(findOwningController(start))) << r.row;
        EXPECT_EQ(r.arrayController, chain.indexOf(findOwningArrayController(start))) << r.row;
    }
}

TEST(OwningDevice, LookupsOfLoneAndNullDevices) {
    const struct {
        const char *row;
        const char *type;
        bool controller;
        bool arrayController;
    } rows[] = {
        {"lone array controller", AC, true, true},
        {"lone adapter", HBA, true, false},
        {"lone failed controller", FAC, true, true},
        {"lone drive", OWNING_PD, false, false},
    };
    for (const auto &r : rows) {
        Core::DevicePtr lone(new TypedDevice("lone", r.type));
        Core::DevicePtr found = findOwningController(lone);
        EXPECT_EQ(r.controller, found.get() == lone.get()) << r.row;
        EXPECT_EQ(r.controller, !found.isNull()) << r.row;
        found = findOwningArrayController(lone);
        EXPECT_EQ(r.arrayController, found.get() == lone.get()) << r.row;
        EXPECT_EQ(r.arrayController, !found.isNull()) << r.row;
    }
    EXPECT_TRUE(findOwningController(Core::DevicePtr()).isNull());
    EXPECT_TRUE(findOwningArrayController(Core::DevicePtr()).isNull());
}

TEST(OwningDevice, PublishArgumentErrorPublishesOnlyNonEmptyTexts) {
    const char *const MISSING = Result::ATTR_VALUE_STATUS_ARGUMENT_MISSING;
    const char *const INVALID = Result::ATTR_VALUE_STATUS_ARGUMENT_INVALID;
    const struct {
        const char *row;
        const char *status;
        const char *name;
        const char *expectedStatus;
        bool hasName;
    } rows[] = {
        {"missing argument", MISSING, "ATTR_NAME_DRIVE", MISSING, true},
        {"invalid argument", INVALID, "ATTR_NAME_DRIVE", INVALID, true},
        {"null name", INVALID, nullptr, INVALID, false},
        {"empty name", MISSING, "", MISSING, false},
        {"null status keeps success", nullptr, "ATTR_NAME_DRIVE", Result::ATTR_VALUE_STATUS_SUCCESS,
         true},
        {"both null", nullptr, nullptr, Result::ATTR_VALUE_STATUS_SUCCESS, false},
        {"both empty", "", "", Result::ATTR_VALUE_STATUS_SUCCESS, false},
    };
    for (const auto &r : rows) {
        Core::OperationReturn result;
        publishArgumentError(r.status, r.name, result);
        EXPECT_EQ(r.expectedStatus, result.getAttributeAsString(Result::ATTR_NAME_STATUS)) << r.row;
        EXPECT_EQ(r.hasName, result.hasAttribute(Result::ATTR_NAME_ARGUMENT_NAME)) << r.row;
        if (r.hasName) {
            EXPECT_EQ(r.name, result.getAttributeAsString(Result::ATTR_NAME_ARGUMENT_NAME))
                << r.row;
        }
        EXPECT_EQ(r.status == nullptr || *r.status == '\0', result.isSuccess()) << r.row;
    }

    // A later error replaces the earlier status and name.
    Core::OperationReturn result;
    publishArgumentError(MISSING, "ATTR_NAME_FIRST", result);
    publishArgumentError(INVALID, "ATTR_NAME_SECOND", result);
    EXPECT_EQ(INVALID, result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ("ATTR_NAME_SECOND", result.getAttributeAsString(Result::ATTR_NAME_ARGUMENT_NAME));
}

TEST(OwningDevice, FormatLowLevelStatusGivesDecimalText) {
    const struct {
        unsigned char status;
        const char *text;
    } rows[] = {{0, "0"}, {1, "1"}, {9, "9"}, {10, "10"}, {99, "99"}, {100, "100"}, {255, "255"}};
    for (const auto &r : rows)
        EXPECT_EQ(r.text, formatLowLevelStatus(r.status)) << static_cast<int>(r.status);
}

TEST(OwningDevice, FindInStringListMatchesWholeTexts) {
    Common::list<std::string> texts;
    texts.push_back("ab");
    texts.push_back("a");
    texts.push_back("b");
    texts.push_back("a");
    Common::list<std::string>::iterator second = texts.begin();
    ++second;
    const struct {
        const char *sought;
        int position; // -1: the end position
    } rows[] = {{"ab", 0}, {"a", 1}, {"b", 2}, {"", -1}, {"abc", -1}, {"A", -1}};
    for (const auto &r : rows) {
        Common::list<std::string>::iterator found =
            Common::find(texts.begin(), texts.end(), std::string(r.sought));
        int position = 0;
        for (Common::list<std::string>::iterator it = texts.begin(); it != found; ++it)
            ++position;
        EXPECT_EQ(r.position, found == texts.end() ? -1 : position) << r.sought;
    }
    // A range that starts after the first "a" finds the later one.
    Common::list<std::string>::iterator third = second;
    ++third;
    Common::list<std::string>::iterator found = Common::find(third, texts.end(), std::string("a"));
    ASSERT_TRUE(found != texts.end());
    EXPECT_TRUE(found != second);
    EXPECT_EQ("a", *found);

    Common::list<std::string> none;
    EXPECT_TRUE(Common::find(none.begin(), none.end(), std::string("a")) == none.end());
    EXPECT_TRUE(Common::find(second, second, std::string("a")) == second);
}
