#include "ostraplnplaceholders.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include "commandcache.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "ostracommonservices.h"
#include "ostrapersonality.h"
#include "reportpresentation.h"
#include "schemamodroot.h"
#include "schemaremotevolume.h"
#include "statusrules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;
namespace CS = OSTRACOMMON;
namespace PS = OSTRAPERSONALITY;

using SchemaTest::attributesOf;

const char *const PLACEHOLDER_TYPE = Interface::KORALMod::Device::ATTR_NAME_TYPE;

Core::DevicePtr placeholderRoot() { return (new Schema::ModRoot)->GetSharedThis(); }

// A device of the given type under the root.
Core::DevicePtr placeholderChild(const Core::DevicePtr &root, const std::string &type) {
    Core::DevicePtr device(new Schema::RemoteVolume());
    SchemaTest::setText(*device, PLACEHOLDER_TYPE, type);
    root->AddDevice(device);
    return device;
}

std::vector<std::string> s_calledBack;

void placeholderCallback(Common::shared_ptr<Core::Device> device) {
    s_calledBack.push_back(device->getAttributeAsString(PLACEHOLDER_TYPE));
}

// A settings write that does nothing: the root keeps its attributes and
// children, the command cache stays off, and a null root is taken too.
void expectNothingDone(void (*write)(Common::shared_ptr<Core::Device>)) {
    Core::DevicePtr root = placeholderRoot();
    const std::map<std::string, std::string> before = attributesOf(*root);
    write(root);
    write(Core::DevicePtr());
    EXPECT_EQ(before, attributesOf(*root));
    EXPECT_EQ(root->ChildrenBegin(), root->ChildrenEnd());
    EXPECT_FALSE(getCommandCacheEnabled());
}

// The rule of the top-level predicates over the module root: the root's own
// discoveries run, none on its controllers and adapters; no association;
// the writes are skipped. Over any other device every discovery runs.
void expectTopLevelRule(CS::TopLevelReenumeratePredicateWithCallback &overRoot,
                        CS::TopLevelReenumeratePredicateWithCallback &overOther,
                        const Core::DevicePtr &root) {
    const Core::DevicePtr controller = placeholderChild(
        root, Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    const Core::DevicePtr adapter =
        placeholderChild(root, Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
    EXPECT_TRUE(overRoot.RunDiscoverOperation(root, "OPERATION_DISCOVER_ARRAY_CONTROLLERS"));
    EXPECT_FALSE(overRoot.RunDiscoverOperation(controller, "OPERATION_DISCOVER_PHYSICAL_DRIVES"));
    EXPECT_FALSE(overRoot.RunDiscoverOperation(adapter, "OPERATION_DISCOVER_PHYSICAL_DRIVES"));
    EXPECT_FALSE(overRoot.RunDiscoverOperation(Core::DevicePtr(), "OPERATION_DISCOVER_PORTS"));
    EXPECT_FALSE(overRoot.RunAssociationOperation(controller, "OPERATION_ASSOCIATION_PORT_DEVICE"));
    EXPECT_TRUE(overRoot.RunReadOperation(controller, "OPERATION_READ_ARRAY_CONTROLLER_INFO"));
    EXPECT_TRUE(overRoot.SkipWriteOperations());
    EXPECT_TRUE(overRoot.Recurse(controller, true));
    EXPECT_TRUE(overOther.RunDiscoverOperation(controller, "OPERATION_DISCOVER_PHYSICAL_DRIVES"));
}

// A display-name builder that names a device by its type identifier, and
// no device by the empty text.
void expectTypeIdentifier(std::string (*build)(Common::shared_ptr<Core::Device>)) {
    const Core::DevicePtr root = placeholderRoot();
    EXPECT_EQ(Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT, build(root));
    EXPECT_EQ("ATTR_VALUE_TYPE_ARRAY", build(placeholderChild(root, "ATTR_VALUE_TYPE_ARRAY")));
    EXPECT_EQ("", build(Core::DevicePtr()));
}

// What each row of the list answers today, by row.
const std::map<std::string, std::function<void()>> &placeholderAnswers() {
    static const std::map<std::string, std::function<void()>> answers = {
        {"writeAllowedControllerDiscovery",
         [] { expectNothingDone(&CS::writeAllowedControllerDiscovery); }},
        {"enableCommandCache", [] { expectNothingDone(&CS::enableCommandCache); }},
        {"resetDeviceCaches", [] { expectNothingDone(&CS::resetDeviceCaches); }},
        {"TopLevelReenumeratePredicateWithCallback",
         [] {
             Core::DevicePtr root = placeholderRoot();
             CS::TopLevelReenumeratePredicateWithCallback overRoot(root, &placeholderCallback);
             CS::TopLevelReenumeratePredicateWithCallback overOther(
                 placeholderChild(root, "ATTR_VALUE_TYPE_ARRAY"), &placeholderCallback);
             s_calledBack.clear();
             expectTopLevelRule(overRoot, overOther, root);
             EXPECT_TRUE(overRoot.Recurse(root, false));
             EXPECT_EQ(
                 std::vector<std::string>{
                     Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER},
                 s_calledBack);
         }},
        {"ReenumeratePredicateWithCallback",
         [] {
             Core::DevicePtr root = placeholderRoot();
             CS::ReenumeratePredicateWithCallback predicate(&placeholderCallback);
             s_calledBack.clear();
             EXPECT_TRUE(
                 predicate.RunDiscoverOperation(root, "OPERATION_DISCOVER_ARRAY_CONTROLLERS"));
             EXPECT_TRUE(
                 predicate.RunAssociationOperation(root, "OPERATION_ASSOCIATION_PORT_DEVICE"));
             EXPECT_TRUE(predicate.RunReadOperation(root, "OPERATION_READ_ARRAY_INFO"));
             EXPECT_TRUE(predicate.SkipWriteOperations());
             EXPECT_TRUE(predicate.Recurse(root, false));
             EXPECT_TRUE(predicate.Recurse(root, true));
             EXPECT_EQ(
                 std::vector<std::string>{Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT},
                 s_calledBack);
         }},
        {"TopLevelReenumeratePredicate",
         [] {
             Core::DevicePtr root = placeholderRoot();
             CS::TopLevelReenumeratePredicate overRoot(root);
             CS::TopLevelReenumeratePredicate overOther(
                 placeholderChild(root, "ATTR_VALUE_TYPE_ARRAY"));
             expectTopLevelRule(overRoot, overOther, root);
         }},
        {"getControllerDisplayName", [] { expectTypeIdentifier(&PS::getControllerDisplayName); }},
        {"getArrayDisplayName", [] { expectTypeIdentifier(&PS::getArrayDisplayName); }},
        {"getLogicalDriveDisplayName",
         [] { expectTypeIdentifier(&PS::getLogicalDriveDisplayName); }},
        {"getPhysicalDriveDisplayName",
         [] { expectTypeIdentifier(&PS::getPhysicalDriveDisplayName); }},
        {"getSEPDisplayName", [] { expectTypeIdentifier(&PS::getSEPDisplayName); }},
        {"getStorageEnclosureDisplayName",
         [] { expectTypeIdentifier(&PS::getStorageEnclosureDisplayName); }},
    };
    return answers;
}

} // namespace

// Each row of the report library's placeholder list answers as the list
// says, and no answer is checked for a row the list no longer has.
TEST(ReportLibraryPlaceholders, EveryRowAnswersAsListed) {
#define VARDEX_OSTRAPLN_ROW_NAME(service) #service,
    const std::vector<std::string> rows = {VARDEX_OSTRAPLN_PLACEHOLDERS(VARDEX_OSTRAPLN_ROW_NAME)};
#undef VARDEX_OSTRAPLN_ROW_NAME
    const std::map<std::string, std::function<void()>> &answers = placeholderAnswers();
    for (const std::string &row : rows) {
        SCOPED_TRACE(row);
        std::map<std::string, std::function<void()>>::const_iterator answer = answers.find(row);
        ASSERT_NE(answers.end(), answer) << "no answer checked for this row";
        answer->second();
    }
    EXPECT_EQ(rows.size(), answers.size()) << "an answer is checked for a row no longer listed";
}
