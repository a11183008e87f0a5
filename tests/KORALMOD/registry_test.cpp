// Operation registration tables, creators and per-class operation lists.
//
// The tables are process-wide and only grow, so every test uses type names of
// its own; the tests that fill the tables to capacity run in a child process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "deviceoperation.h"
#include "deviceoperationregistration.h"
#include "deviceoperationregistry.h"
#include "operationregistry.h"
#include "testutil/freshprocess.h"

namespace {

// Objects of the test operations alive right now, over all classes.
int g_liveOperations = 0;

class TestOperation : public Core::DeviceOperation {
public:
    TestOperation() : Core::DeviceOperation(7) { ++g_liveOperations; }
    ~TestOperation() override { --g_liveOperations; }
    int type() override { return TYPE_READ; }
};

#define TEST_OPERATION(ClassName, text)                                                            \
    class ClassName : public TestOperation {                                                       \
    public:                                                                                        \
        std::string name() override { return text; }                                               \
    };

TEST_OPERATION(OperationA, "OPERATION_A")
TEST_OPERATION(OperationB, "OPERATION_B")
TEST_OPERATION(OperationC, "OPERATION_C")
// A second class whose objects carry the name of OperationA.
TEST_OPERATION(OperationATwin, "OPERATION_A")
TEST_OPERATION(Operation99, std::string(99, 'N'))
TEST_OPERATION(Operation100, std::string(100, 'N'))
TEST_OPERATION(OperationUnnamed, "")
#undef TEST_OPERATION

// A creator that makes nothing.
class NullCreator : public DeviceOperationCreatorBase {
public:
    Common::shared_ptr<Core::DeviceOperation> create() override {
        return Common::shared_ptr<Core::DeviceOperation>();
    }
};

template <typename Op> Common::shared_ptr<DeviceOperationCreatorBase> creatorOf() {
    return Common::shared_ptr<DeviceOperationCreatorBase>(new DeviceOperationCreator<Op>());
}

// Stand-in device classes: each instance of the registry template has a list
// of its own.
struct TypeOrder {};
struct TypeEnableTwice {};
struct TypeEnableUnknown {};
struct TypeOther {};
struct TypeRegisterTwice {};
struct TypeFirst {};
struct TypeSecond {};
struct TypeThird {};
struct TypeNames {};
struct TypeUnbound {};
struct TypeRegistry {};

std::vector<std::string> namesIn(Core::OperationList &operations) {
    std::vector<std::string> names;
    for (Core::OperationList::iterator it = operations.begin(); it != operations.end(); ++it)
        names.push_back((*it)->name());
    return names;
}

int pairsOf(const std::string &type, const std::string &operation) {
    const OperationPairTable &table = operationPairTable();
    int found = 0;
    for (unsigned int i = 0; i < table.count; ++i)
        if (type == table.entries[i].type && operation == table.entries[i].operation)
            ++found;
    return found;
}

int deviceTypeEntriesOf(const std::string &type) {
    const DeviceTypeTable &table = deviceTypeTable();
    int found = 0;
    for (unsigned int i = 0; i < table.count; ++i)
        if (type == table.entries[i].name)
            ++found;
    return found;
}

// In a process of its own, so that it sees the tables untouched whichever
// tests ran before.
TEST(RegistrationTables, StartEmpty) {
    TestUtil::inFreshProcess([&] {
        ASSERT_EQ(0u, deviceTypeTable().count);
        ASSERT_EQ(0u, operationPairTable().count);
        EXPECT_EQ(-1, FindDeviceType("ATTR_VALUE_TYPE_ANY"));
        EXPECT_EQ(-1, FindDeviceType(""));
        EXPECT_EQ(-1, FindDeviceType(nullptr));
    });
}

TEST(DeviceOperationCreator, MakesANewObjectOwnedByTheResultAlone) {
    DeviceOperationCreator<OperationA> creator;
    int before = g_liveOperations;
    {
        Common::shared_ptr<Core::DeviceOperation> first = creator.create();
        Common::shared_ptr<Core::DeviceOperation> second = creator.create();
        ASSERT_FALSE(first.isNull());
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(1u, first.useCount());
        EXPECT_EQ("OPERATION_A", first->name());
        EXPECT_EQ(7, first->flags());
        EXPECT_NE(nullptr, dynamic_cast<OperationA *>(first.get()));
        EXPECT_EQ(before + 2, g_liveOperations);
    }
    EXPECT_EQ(before, g_liveOperations);
}

TEST(DeviceOperationRegistry, ListIsSharedByEveryObjectOfTheClassInAddingOrder) {
    DeviceOperationRegistry<TypeRegistry> first;
    DeviceOperationRegistry<TypeRegistry> second;
    Core::OperationRegistry &viaBase = second;
    EXPECT_TRUE(viaBase.begin() == viaBase.end());

    Common::shared_ptr<Core::DeviceOperation> b(new OperationB());
    Common::shared_ptr<Core::DeviceOperation> a(new OperationA());
    first.add(b);
    viaBase.add(a);
    first.add(b); // no duplicate test at this level
    EXPECT_EQ(3u, b.useCount());

    std::vector<std::string> expected = {"OPERATION_B", "OPERATION_A", "OPERATION_B"};
    EXPECT_EQ(expected, namesIn(DeviceOperationRegistry<TypeRegistry>::sm_operations));
    std::vector<std::string> walked;
    for (Core::OperationList::iterator it = viaBase.begin(); it != viaBase.end(); ++it)
        walked.push_back((*it)->name());
    EXPECT_EQ(expected, walked);
    // The list holds the very objects, not copies.
    EXPECT_EQ(b.get(), DeviceOperationRegistry<TypeRegistry>::sm_operations.begin()->get());
    DeviceOperationRegistry<TypeRegistry>::sm_operations.clear();
}

TEST(RegistrationTables, EnablingOrderIsListOrder) {
    Core::OperationList &list = DeviceOperationRegistry<TypeOrder>::sm_operations;
    EXPECT_TRUE(RegisterDeviceType("T_ORDER", &list));
    EXPECT_TRUE(RegisterOperation("T_ORDER", creatorOf<OperationA>(), false));
    EXPECT_TRUE(RegisterOperation("T_ORDER", creatorOf<OperationB>(), true));
    EXPECT_TRUE(RegisterOperation("T_ORDER", creatorOf<OperationC>(), true));
    EXPECT_EQ((std::vector<std::string>{"OPERATION_B", "OPERATION_C"}), namesIn(list));

    EXPECT_TRUE(EnableOperation("T_ORDER", "OPERATION_A"));
    EXPECT_EQ((std::vector<std::string>{"OPERATION_B", "OPERATION_C", "OPERATION_A"}),
              namesIn(list));
    // Enabling an operation already in the list changes nothing.
    EXPECT_TRUE(EnableOperation("T_ORDER", "OPERATION_B"));
    EXPECT_EQ(3u, list.size());
}

TEST(RegistrationTables, EnableTwiceListsTheOperationOnce) {
    Core::OperationList &list = DeviceOperationRegistry<TypeEnableTwice>::sm_operations;
    RegisterDeviceType("T_ENABLE_TWICE", &list);
    RegisterOperation("T_ENABLE_TWICE", creatorOf<OperationA>(), false);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(EnableOperation("T_ENABLE_TWICE", "OPERATION_A"));
    EXPECT_TRUE(EnableOperation("T_ENABLE_TWICE", "OPERATION_A"));
    EXPECT_EQ((std::vector<std::string>{"OPERATION_A"}), namesIn(list));
}

TEST(RegistrationTables, EnableRefusesWhatWasNotRegisteredForTheType) {
    Core::OperationList &list = DeviceOperationRegistry<TypeEnableUnknown>::sm_operations;
    RegisterDeviceType("T_ENABLE_UNKNOWN", &list);
    RegisterDeviceType("T_OTHER", &DeviceOperationRegistry<TypeOther>::sm_operations);
    RegisterOperation("T_ENABLE_UNKNOWN", creatorOf<OperationA>(), false);
    RegisterOperation("T_OTHER", creatorOf<OperationC>(), false);

    struct Row {
        const char *type;
        const char *operation;
    } rows[] = {
        {"T_ENABLE_UNKNOWN", "OPERATION_C"},    // registered for another type only
        {"T_ENABLE_UNKNOWN", "OPERATION_NONE"}, // never registered
        {"T_ENABLE_UNKNOWN", "operation_a"},    // names are case-sensitive
        {"T_NEVER_BOUND", "OPERATION_A"},       // type never registered
    };
    for (const Row &row : rows) {
        EXPECT_FALSE(EnableOperation(row.type, row.operation)) << row.type << " " << row.operation;
        EXPECT_TRUE(list.empty()) << row.type << " " << row.operation;
    }
}

TEST(RegistrationTables, RegisteringAPairTwiceChangesNothing) {
    Core::OperationList &list = DeviceOperationRegistry<TypeRegisterTwice>::sm_operations;
    RegisterDeviceType("T_REGISTER_TWICE", &list);
    int live = g_liveOperations;
    EXPECT_TRUE(RegisterOperation("T_REGISTER_TWICE", creatorOf<OperationA>(), true));
    EXPECT_TRUE(RegisterOperation("T_REGISTER_TWICE", creatorOf<OperationA>(), true));
    EXPECT_EQ(1, pairsOf("T_REGISTER_TWICE", "OPERATION_A"));
    EXPECT_EQ(1u, list.size());
    // Only the listed object lives on; the ones made to learn names are gone.
    EXPECT_EQ(live + 1, g_liveOperations);

    // A pair registered disabled is not enabled by registering it again.
    EXPECT_TRUE(RegisterOperation("T_REGISTER_TWICE", creatorOf<OperationB>(), false));
    EXPECT_TRUE(RegisterOperation("T_REGISTER_TWICE", creatorOf<OperationB>(), true));
    EXPECT_EQ((std::vector<std::string>{"OPERATION_A"}), namesIn(list));
}

TEST(RegistrationTables, PoolKeepsTheFirstCreatorOfAName) {
    Core::OperationList &first = DeviceOperationRegistry<TypeFirst>::sm_operations;
    Core::OperationList &second = DeviceOperationRegistry<TypeSecond>::sm_operations;
    Core::OperationList &third = DeviceOperationRegistry<TypeThird>::sm_operations;
    RegisterDeviceType("T_POOL_FIRST", &first);
    RegisterDeviceType("T_POOL_SECOND", &second);
    RegisterDeviceType("T_POOL_THIRD", &third);

    Common::shared_ptr<DeviceOperationCreatorBase> firstCreator = creatorOf<OperationA>();
    Common::shared_ptr<DeviceOperationCreatorBase> twinCreator = creatorOf<OperationATwin>();
    RegisterOperation("T_POOL_FIRST", firstCreator, false);
    RegisterOperation("T_POOL_SECOND", twinCreator, false);
    RegisterOperation("T_POOL_THIRD", twinCreator, true);

    int pooledWithName = 0;
    const OperationCreatorPool &pool = operationCreatorPool();
    for (OperationCreatorPool::const_iterator it = pool.begin(); it != pool.end(); ++it) {
        if (it->get() == twinCreator.get())
            ADD_FAILURE() << "the second creator of a name was pooled";
        if ((*it)->create()->name() == "OPERATION_A")
            ++pooledWithName;
    }
    EXPECT_EQ(1, pooledWithName);

    // Enabling by name uses the pooled creator; registration with enable set
    // used the creator it was given.
    EXPECT_TRUE(EnableOperation("T_POOL_SECOND", "OPERATION_A"));
    ASSERT_EQ(1u, second.size());
    EXPECT_NE(nullptr, dynamic_cast<OperationA *>(second.begin()->get()));
    ASSERT_EQ(1u, third.size());
    EXPECT_NE(nullptr, dynamic_cast<OperationATwin *>(third.begin()->get()));
}

TEST(RegistrationTables, TypeRegisteredTwiceKeepsItsFirstList) {
    Core::OperationList &list = DeviceOperationRegistry<TypeNames>::sm_operations;
    Core::OperationList other;
    EXPECT_TRUE(RegisterDeviceType("T_TWICE", &list));
    EXPECT_TRUE(RegisterDeviceType("T_TWICE", &other));
    EXPECT_EQ(1, deviceTypeEntriesOf("T_TWICE"));
    int index = FindDeviceType("T_TWICE");
    ASSERT_NE(-1, index);
    EXPECT_EQ(&list, deviceTypeTable().entries[index].operations);
}

TEST(RegistrationTables, NamesThatDoNotFitAreRefused) {
    std::string fits(99, 'T');
    std::string tooLong(100, 'T');
    unsigned int types = deviceTypeTable().count;

    EXPECT_TRUE(RegisterDeviceType(fits, &DeviceOperationRegistry<TypeNames>::sm_operations));
    EXPECT_NE(-1, FindDeviceType(fits.c_str()));
    EXPECT_EQ(types + 1, deviceTypeTable().count);

    struct Row {
        const char *what;
        std::string name;
    } typeRows[] = {
        {"100 characters", tooLong}, {"1000 characters", std::string(1000, 'T')}, {"empty", ""}};
    for (const Row &row : typeRows) {
        EXPECT_FALSE(
            RegisterDeviceType(row.name, &DeviceOperationRegistry<TypeNames>::sm_operations))
            << row.what;
        EXPECT_EQ(types + 1, deviceTypeTable().count) << row.what;
    }
    EXPECT_EQ(-1, FindDeviceType(tooLong.c_str()));
    EXPECT_EQ(-1, FindDeviceType(""));

    // Operation pairs: either name too long, or an operation without a name.
    unsigned int pairs = operationPairTable().count;
    EXPECT_TRUE(RegisterOperation(fits, creatorOf<Operation99>(), true));
    EXPECT_EQ(1, pairsOf(fits, std::string(99, 'N')));
    EXPECT_EQ(pairs + 1, operationPairTable().count);
    EXPECT_EQ(1u, DeviceOperationRegistry<TypeNames>::sm_operations.size());

    struct PairRow {
        const char *what;
        std::string type;
        Common::shared_ptr<DeviceOperationCreatorBase> creator;
    } pairRows[] = {
        {"operation name of 100 characters", fits, creatorOf<Operation100>()},
        {"type name of 100 characters", tooLong, creatorOf<OperationA>()},
        {"empty operation name", fits, creatorOf<OperationUnnamed>()},
        {"empty type name", "", creatorOf<OperationA>()},
        {"creator that makes nothing", fits,
         Common::shared_ptr<DeviceOperationCreatorBase>(new NullCreator())},
        {"no creator", fits, Common::shared_ptr<DeviceOperationCreatorBase>()},
    };
    unsigned long poolSize = operationCreatorPool().size();
    for (const PairRow &row : pairRows) {
        EXPECT_FALSE(RegisterOperation(row.type, row.creator, true)) << row.what;
        EXPECT_EQ(pairs + 1, operationPairTable().count) << row.what;
        EXPECT_EQ(poolSize, operationCreatorPool().size()) << row.what;
        EXPECT_EQ(1u, DeviceOperationRegistry<TypeNames>::sm_operations.size()) << row.what;
    }
    EXPECT_FALSE(EnableOperation(fits, std::string(100, 'N')));
}

TEST(RegistrationTables, OperationOfAnUnboundTypeIsRecordedButNeverEnabled) {
    Core::OperationList &list = DeviceOperationRegistry<TypeUnbound>::sm_operations;
    EXPECT_TRUE(RegisterOperation("T_UNBOUND", creatorOf<OperationB>(), true));
    EXPECT_EQ(1, pairsOf("T_UNBOUND", "OPERATION_B"));
    EXPECT_FALSE(EnableOperation("T_UNBOUND", "OPERATION_B"));
    // Binding the type afterwards does not enable what was registered before.
    RegisterDeviceType("T_UNBOUND", &list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(EnableOperation("T_UNBOUND", "OPERATION_B"));
    EXPECT_EQ(1u, list.size());

    // A type bound to no list accepts registrations and enables nothing.
    EXPECT_TRUE(RegisterDeviceType("T_NO_LIST", nullptr));
    EXPECT_TRUE(RegisterOperation("T_NO_LIST", creatorOf<OperationB>(), true));
    EXPECT_FALSE(EnableOperation("T_NO_LIST", "OPERATION_B"));
}

// Fills both tables to capacity; run in a child process so that the other
// tests keep room. Exits 0 when every check held.
void fillTablesToCapacity() {
    bool ok = true;
    Core::OperationList list;
    for (unsigned int i = deviceTypeTable().count; i < DEVICE_TYPE_CAPACITY; ++i)
        ok = RegisterDeviceType("T_FULL_" + std::to_string(i), &list) && ok;
    ok = deviceTypeTable().count == DEVICE_TYPE_CAPACITY && ok;
    // The 31st type is refused; a type already bound still answers true.
    ok = !RegisterDeviceType("T_FULL_EXTRA", &list) && ok;
    ok = FindDeviceType("T_FULL_EXTRA") == -1 && ok;
    ok = RegisterDeviceType("T_FULL_29", &list) && ok;
    ok = deviceTypeTable().count == DEVICE_TYPE_CAPACITY && ok;

    Common::shared_ptr<DeviceOperationCreatorBase> creator = creatorOf<OperationC>();
    for (unsigned int i = operationPairTable().count; i < OPERATION_PAIR_CAPACITY; ++i)
        ok = RegisterOperation("T_PAIR_" + std::to_string(i), creator, false) && ok;
    ok = operationPairTable().count == OPERATION_PAIR_CAPACITY && ok;
    ok = !RegisterOperation("T_PAIR_EXTRA", creator, true) && ok;
    ok = operationPairTable().count == OPERATION_PAIR_CAPACITY && ok;
    ok = !EnableOperation("T_PAIR_EXTRA", "OPERATION_C") && ok;
    // A pair already recorded is still accepted.
    ok = RegisterOperation("T_PAIR_999", creator, false) && ok;
    std::_Exit(ok ? 0 : 1);
}

TEST(RegistrationTablesDeathTest, FullTablesRefuseFurtherEntries) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(fillTablesToCapacity(), ::testing::ExitedWithCode(0), "");
}

} // namespace
