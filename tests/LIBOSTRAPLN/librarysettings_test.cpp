/*
 * Checks the library's settings writes at three levels. Recording operations turn each perform
 * into one text line, so a whole sequence of writes is compared as a list of strings. The list of
 * allowed controller names is then compared with the identification tables it has to follow. Last,
 * Initialize runs in a fresh process and the settings it leaves behind are read back through the
 * getters.
 */
#include "libostrapln.h"
#include "ostracommonservices.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "testutil/freshprocess.h"

#include "commandcache.h"
#include "controlleridentification.h"
#include "readarraycontrollerinfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace CS = OSTRACOMMON;
using WalkTest::walkDevice;
using WalkTest::WalkDevicePtr;

typedef std::vector<std::string> Log;

// A write of the given name that logs each perform as one line: its name,
// then each argument as action:name=value, in order.
class RecordedSetting : public Core::DeviceOperation {
public:
    // The log is kept by reference, so it must outlive the device that holds this operation.
    RecordedSetting(const std::string &name, Log &log)
        : Core::DeviceOperation(7), m_name(name), m_log(log) {}
    // The line shows the arguments present at the moment of the call. Arguments left over from an
    // earlier perform of the same operation would appear again here, which matters for the root
    // reset, where one operation is performed twice.
    Core::OperationReturn visit(Core::Device &) override {
        std::string line = m_name;
        for (ArgumentList::iterator it = argumentsBegin(); it != argumentsEnd(); ++it)
            line += " " + std::to_string(it->first) + ":" + it->second.first + "=" +
                    it->second.second.text();
        m_log.push_back(line);
        return Core::OperationReturn("ATTR_VALUE_STATUS_SUCCESS");
    }
    std::string name() override { return m_name; }
    int type() override { return TYPE_WRITE; }

private:
    std::string m_name;
    Log &m_log;
};

// Builds a device that offers one recording operation per name, all sharing one log. An empty list
// gives a device that offers none of them.
WalkDevicePtr offering(const std::string &type, const std::vector<std::string> &operations,
                       Log &log) {
    WalkDevicePtr device = walkDevice(type, "D");
    for (const std::string &name : operations)
        device->give(Core::DeviceOperationPtr(new RecordedSetting(name, log)));
    return device;
}

const std::string ALLOWED = "OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY";
const std::string CACHE = "OPERATION_WRITE_CACHE_SETTINGS";
const std::string CACHE_ON = CACHE + " 8:ATTR_NAME_COMMAND_CACHE=ATTR_VALUE_COMMAND_CACHE_ENABLED"
                                     " 8:ATTR_NAME_DEVICE_CACHE_DEFAULT="
                                     "ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED";

} // namespace

// Each write goes to the operation the device offers, with action 8 and the
// arguments in order; a device that does not offer it is left alone.
TEST(LibrarySettings, WritesByName) {
    // The expected line is built from allowedControllerNames itself, so this row proves the mask
    // type comes first and the names follow in list order. Whether the names are the right ones is
    // checked in the next test.
    std::string allowed = ALLOWED + " 8:ATTR_NAME_MASK_TYPE=ATTR_VALUE_MASK_TYPE_ENABLED";
    for (const std::string &name : CS::allowedControllerNames())
        allowed += " 8:ATTR_NAME_CONTROLLER_NAME=" + name;
    const std::string reset = CACHE + " 8:ATTR_NAME_DEVICE_CACHE=ATTR_VALUE_DEVICE_CACHE_ENABLED"
                                      " 8:ATTR_NAME_CLEAR_DEVICE_CACHE="
                                      "ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE";
    // resetDeviceCaches has two rows because its writes depend on the device type: the root gets
    // two writes, disabled and then enabled, while an array controller gets a single write with
    // two arguments.
    const struct {
        const char *label;
        const char *type;
        void (*write)(Common::shared_ptr<Core::Device>);
        Log expected;
    } rows[] = {
        {"allowed list",
         "ATTR_VALUE_TYPE_MOD_ROOT",
         &CS::writeAllowedControllerDiscovery,
         {allowed}},
        {"cache on", "ATTR_VALUE_TYPE_MOD_ROOT", &CS::enableCommandCache, {CACHE_ON}},
        {"root reset: off, then on",
         "ATTR_VALUE_TYPE_MOD_ROOT",
         &CS::resetDeviceCaches,
         {CACHE + " 8:ATTR_NAME_COMMAND_CACHE=ATTR_VALUE_COMMAND_CACHE_DISABLED", CACHE_ON}},
        {"controller reset", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER", &CS::resetDeviceCaches, {reset}},
    };
    for (const auto &row : rows) {
        Log log;
        row.write(offering(row.type, {ALLOWED, CACHE}, log));
        EXPECT_EQ(row.expected, log) << row.label;
        // The same write on a device without the operations must log nothing.
        Log none;
        row.write(offering(row.type, {}, none));
        EXPECT_TRUE(none.empty()) << row.label;
        // A null device must be accepted too; there is no log to compare, so the check is that the
        // call returns.
        row.write(Core::DevicePtr());
    }
}

// The list holds every controller name of the identification tables but
// the generic fallback and the modular family's, once each, and two further
// names that no table produces.
TEST(LibrarySettings, AllowedListFollowsTheIdentificationTables) {
    const std::vector<std::string> &listed = CS::allowedControllerNames();
    // The set drops repeats, so it is as large as the list only if no name occurs twice.
    const std::set<std::string> names(listed.begin(), listed.end());
    EXPECT_EQ(listed.size(), names.size()) << "a name listed twice";
    std::set<std::string> expected;
    const ControllerIdentity::ControllerIdentityTables &tables =
        ControllerIdentity::builtInTables();
    for (size_t i = 0; i < tables.nameCount; ++i) {
        const std::string name = tables.names[i].name;
        // The modular family is recognised by looking up the firmware family of each name, not by
        // the spelling of the name.
        if (name != Interface::StorageMod::ArrayController::ATTR_VALUE_CONTROLLER_NAME_GENERIC &&
            lookupControllerFirmwareFamily(name) !=
                "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL")
            expected.insert(name);
    }
    for (const char *further :
         {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E6", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_R1"}) {
        // Inserting a name already in the set would change nothing, so this check comes first to
        // report a further name that a table has begun to produce.
        EXPECT_EQ(0u, expected.count(further)) << further << " is in the tables";
        expected.insert(further);
    }
    EXPECT_EQ(expected, names);
    // Two of the seven are the further names, so the tables supply five. Another accepted table
    // name changes this number.
    EXPECT_EQ(7u, names.size());
}

// The library's start-up writes the list, then switches the cache on with
// caching the default; an unlisted controller name is no longer allowed.
TEST(LibrarySettings, InitialisationWritesTheListThenTheCache) {
    // The getters take no object and read state that belongs to the process, so each Initialize
    // call gets a process of its own and cannot see the settings of the other.
    TestUtil::inFreshProcess([] {
        OSTRAPLN::Initialize(false, false, true, nullptr);
        EXPECT_EQ("ATTR_VALUE_MASK_TYPE_ENABLED", getAllowedControllerMaskType());
        std::vector<std::string> names;
        for (const std::string &name : getAllowedControllerNames())
            names.push_back(name);
        EXPECT_EQ(CS::allowedControllerNames(), names);
        EXPECT_TRUE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2"));
        EXPECT_FALSE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_GENERIC"));
        EXPECT_FALSE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_ORVAN_O1"));
        EXPECT_TRUE(getCommandCacheEnabled());
        EXPECT_TRUE(getDefaultCacheFlag());
    });
    TestUtil::inFreshProcess([] {
        // Only the second argument differs from the first run. The mask type then stays disabled,
        // while the cache is still switched on, so the two writes do not depend on each other.
        OSTRAPLN::Initialize(false, true, true, nullptr);
        EXPECT_EQ("ATTR_VALUE_MASK_TYPE_DISABLED", getAllowedControllerMaskType())
            << "the list skipped";
        EXPECT_TRUE(getCommandCacheEnabled());
    });
}
