/*
 * Pins the version numbers, build texts, switches and identifier texts that the library exposes,
 * by comparing them with literal values. The switches are global flags, so the tests that touch
 * them depend on each other: the one that expects them off runs first, and the one that sets them
 * must clear them again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interfacekoralmod.h"
#include "koralversion.h"

namespace KM = Interface::KORALMod;

TEST(KoralVersion, VersionTextsAndIdentity) {
    char text[64] = {0};
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", KM::getVersionMajor(), KM::getVersionMinor(),
                  KM::getVersionRevision(), KM::getVersionBuild());
    // The four numbers are joined into one text so that a single comparison covers their values
    // and their places. A version change has to be carried into this literal and the one below.
    EXPECT_EQ(std::string("5.10.44.0"), text);

    // The command layer's identity uses the patch number in the third place.
    std::snprintf(text, sizeof(text), "KORALAPI %u.%u.%u.%u", KM::getVersionMajor(),
                  KM::getVersionMinor(), KM::getVersionPatch(), KM::getVersionBuild());
    EXPECT_EQ(std::string("KORALAPI 5.10.44.0"), text);

    EXPECT_EQ(std::string("2021-01-20"), KM::getBuildDate());
    EXPECT_EQ(std::string("32361881"), KM::getBuildId());
}

TEST(KoralVersion, SwitchesStartOff) {
    // Reads each switch through its function and directly, so a reader that always answered false
    // would not hide a flag that starts on.
    EXPECT_FALSE(KM::isDebugXMLFileEnabled());
    EXPECT_FALSE(KM::isProfilingEnabled());
    EXPECT_FALSE(KM::m_enableDebugXMLFile);
    EXPECT_FALSE(KM::m_enableProfiling);
}

TEST(KoralVersion, SwitchReadersFollowTheFlags) {
    // One flag is on at a time, so a reader that looked at the wrong flag would fail.
    KM::m_enableProfiling = true;
    EXPECT_TRUE(KM::isProfilingEnabled());
    EXPECT_FALSE(KM::isDebugXMLFileEnabled());
    KM::m_enableProfiling = false;
    KM::m_enableDebugXMLFile = true;
    EXPECT_TRUE(KM::isDebugXMLFileEnabled());
    EXPECT_FALSE(KM::isProfilingEnabled());
    // Both flags end up false, as they began, for whatever runs next in this process.
    KM::m_enableDebugXMLFile = false;
}

// Every identifier's text is its own name.
TEST(KoralIdentifiers, TextEqualsName) {
// The # operator turns the identifier itself into the expected text, so a row cannot carry a
// mistyped expectation. The scope is used only for the lookup and is not part of the text.
#define ROW(scope, name) {#name, KM::scope::name}
    const struct {
        const char *name;
        const char *text;
    } rows[] = {
        ROW(Device, ATTR_NAME_TYPE),
        ROW(Device, ATTR_NAME_UNIQUE_ID),
        ROW(Device, OPERATION_DEVICE_INTERFACE),
        ROW(ModRoot, ATTR_VALUE_TYPE_MOD_ROOT),
        ROW(ModRoot, ATTR_NAME_KORALMOD_VERSION),
        ROW(OperationReturn, ATTR_NAME_STATUS),
        ROW(OperationReturn, ATTR_VALUE_STATUS_SUCCESS),
        ROW(OperationReturn, ATTR_VALUE_STATUS_FAILURE),
        ROW(OperationReturn, ATTR_VALUE_STATUS_ARGUMENT_MISSING),
        ROW(OperationReturn, ATTR_VALUE_STATUS_ARGUMENT_INVALID),
        ROW(OperationReturn, ATTR_VALUE_STATUS_NOT_SUPPORTED),
        ROW(OperationReturn, ATTR_VALUE_STATUS_DEVICE_DELETED),
        ROW(OperationReturn, ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE),
        ROW(OperationReturn, ATTR_VALUE_STATUS_OPERATION_RETURN_LIST),
        ROW(OperationReturn, ATTR_NAME_OPERATION_RETURN_LIST),
        ROW(OperationReturn, ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO),
        ROW(OperationReturn, ATTR_NAME_ATA_RESULT_REGISTERS),
        ROW(UnavailableOperationReason, ATTR_NAME_UNAVAILABLE_REASON),
        ROW(UnavailableOperationReason, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE),
        ROW(Capability, ATTR_VALUE_DEFAULT_VALUE_TRUE),
        ROW(Capability, ATTR_NAME_CARDINALITY_MULTIPLE_INCREMENT),
        ROW(Event, ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE),
        ROW(EventSourceTreeDelta, EVENT_SOURCE_KORALMOD_TREE_DELTA),
        ROW(EventSourceTreeDelta, ATTR_NAME_POLL_INTERVAL_DELAY),
    };
#undef ROW
    // Wrapping one side in std::string makes this compare characters; two const char pointers
    // would be compared by address. The name is printed to tell which row failed.
    for (const auto &row : rows)
        EXPECT_EQ(std::string(row.name), row.text) << row.name;
}
