#ifndef VARDEX_TESTS_LIBOSTRAPLN_REPORTARCHIVETESTSUPPORT_H
#define VARDEX_TESTS_LIBOSTRAPLN_REPORTARCHIVETESTSUPPORT_H

// Shared by the archive, controller-log and validation tests: a stand-in for
// the controllers' debug-log operation answering from a script, and readers
// of a finished archive (member names in order, contents, dates).

#include "controllerlogs.h"
#include "libostrapln.h"
#include "plreporthelper.h"
#include "testutil/tempdir.h"

#include "compressionzip.h"
#include "deviceoperation.h"
#include "deviceoperationregistry.h"
#include "interfacediagnosticmod.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ArchiveTest {

namespace Diag = Interface::DiagnosticMod::ArrayController;

// What one controller answers: the crash dump (status, size text or none,
// log text) and the debug token (status, token or none).
struct DebugLogScript {
    bool dumpSucceeds = true;
    bool withSize = true;
    std::string sizeText;
    std::string logText;
    bool tokenSucceeds = true;
    bool withToken = false;
    std::string token;
};

// The script by controller slot, and every request made (slot, log type,
// clear flag).
struct DebugLogRecord {
    std::map<std::string, DebugLogScript> bySlot;
    // The slots whose controllers say they deliver a debug token.
    std::vector<std::string> tokenSlots;
    std::vector<std::string> requests;
};

inline DebugLogRecord &debugLogRecord() {
    static DebugLogRecord record;
    return record;
}

// Plays OPERATION_READ_DEBUG_LOG on array controllers (a write-kind
// operation run on demand only, as the real one).
class ScriptedDebugLog : public Core::DeviceOperation, public Schema::VisitorArrayController {
public:
    using Core::DeviceOperation::visit;

    ScriptedDebugLog() : Core::DeviceOperation(0) {}
    std::string name() override { return Diag::OPERATION_READ_DEBUG_LOG; }
    int type() override { return TYPE_WRITE; }

    Core::OperationReturn visit(Schema::ArrayController &controller) override {
        const std::string slot =
            controller.getAttributeAsString(Interface::StorageMod::ArrayController::ATTR_NAME_SLOT);
        const std::string type = getArgumentAsString(Diag::ATTR_NAME_LOG_TYPE);
        debugLogRecord().requests.push_back(slot + " " + type + " " +
                                            getArgumentAsString(Diag::ATTR_NAME_CLEAR_LOG));
        const DebugLogScript &script = debugLogRecord().bySlot[slot];
        if (type == Diag::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP) {
            Core::OperationReturn result(script.dumpSucceeds ? "ATTR_VALUE_STATUS_SUCCESS"
                                                             : "ATTR_VALUE_STATUS_FAILED");
            if (script.withSize)
                result.addAttribute(Core::AttributePair(Diag::ATTR_NAME_DEBUG_LOG_SIZE,
                                                        Core::AttributeValue(script.sizeText)));
            result.addAttribute(Core::AttributePair(Diag::ATTR_NAME_DEBUG_LOG_TEXT,
                                                    Core::AttributeValue(script.logText)));
            return result;
        }
        Core::OperationReturn result(script.tokenSucceeds ? "ATTR_VALUE_STATUS_SUCCESS"
                                                          : "ATTR_VALUE_STATUS_FAILED");
        if (script.withToken)
            result.addAttribute(Core::AttributePair(Diag::ATTR_NAME_DEBUG_TOKEN,
                                                    Core::AttributeValue(script.token)));
        return result;
    }
};

// Publishes the debug-token switch on the controllers of the listed slots
// whenever the top of the tree is re-enumerated, as the controller's
// information read would.
class ScriptedTokenSupport : public Core::DeviceOperation, public Schema::VisitorArrayController {
public:
    using Core::DeviceOperation::visit;

    ScriptedTokenSupport() : Core::DeviceOperation(FLAG_TOP_DOWN_1) {}
    std::string name() override { return "OPERATION_READ_TOKEN_SUPPORT_SCRIPT"; }
    int type() override { return TYPE_READ; }

    Core::OperationReturn visit(Schema::ArrayController &controller) override {
        namespace AC = Interface::StorageMod::ArrayController;
        const std::vector<std::string> &slots = debugLogRecord().tokenSlots;
        const bool supported =
            std::find(slots.begin(), slots.end(),
                      controller.getAttributeAsString(AC::ATTR_NAME_SLOT)) != slots.end();
        controller.addAttribute(Core::AttributePair(
            AC::ATTR_NAME_DEBUG_TOKEN_SUPPORTED,
            Core::AttributeValue(std::string(supported
                                                 ? "ATTR_VALUE_DEBUG_TOKEN_SUPPORTED_TRUE"
                                                 : "ATTR_VALUE_DEBUG_TOKEN_SUPPORTED_FALSE"))));
        return Core::OperationReturn();
    }
};

// Registers the stand-ins in place of the real debug-log read (taken out of
// the list, so the stand-in is the one found). Use inside
// TestUtil::inFreshProcess: the list is process-wide.
inline void registerScriptedDebugLog() {
    Core::OperationList &operations =
        DeviceOperationRegistry<Schema::ArrayController>::sm_operations;
    for (Core::OperationList::iterator it = operations.begin(); it != operations.end();)
        it = (*it)->name() == Diag::OPERATION_READ_DEBUG_LOG ? operations.erase(it) : ++it;
    DeviceOperationRegistry<Schema::ArrayController>::sm_operations.push_back(
        Core::DeviceOperationPtr(new ScriptedDebugLog));
    DeviceOperationRegistry<Schema::ArrayController>::sm_operations.push_back(
        Core::DeviceOperationPtr(new ScriptedTokenSupport));
}

// A report helper that closes its archive when it goes, so no test leaves
// the zip writer's memory behind.
class ClosingHelper : public OSTRAPLN_PRIVATE::PLReportHelper {
public:
    ~ClosingHelper() override {
        Common::OutputStreamToBuffer sink;
        WriteZip(sink);
    }
};

// The two answering controllers of the mixed machine (slots 10 and 2, in
// root child order), listed after Initialize.
inline std::vector<std::string> twoControllers() {
    OSTRAPLN::Initialize(false, false, true, nullptr);
    const Common::vector<std::string> listed = OSTRAPLN::ListDevices(OSTRAPLN::PLNClassAllDevices);
    std::vector<std::string> ids;
    for (unsigned long i = 0; i < listed.size(); ++i)
        ids.push_back(listed[i]);
    EXPECT_EQ(2u, ids.size());
    return ids;
}

// A spool folder of the test's own, in force while it lives.
class SpoolFolder : public TestUtil::TempDir {
public:
    explicit SpoolFolder(const std::string &inner = "") {
        OSTRAPLN_PRIVATE::setSpoolFolderForTest(path() + "/" + inner);
    }
    ~SpoolFolder() { OSTRAPLN_PRIVATE::setSpoolFolderForTest(""); }
};

// The checksum line of a member, computed here from zlib's sum.
inline std::string checksumLine(const std::string &name, const std::string &contents) {
    return name + ":" + OSTRAPLN_PRIVATE::formatHex32(static_cast<uint32_t>(contents.size())) +
           ":" +
           OSTRAPLN_PRIVATE::formatHex32(static_cast<uint32_t>(Common::Compression::adler32(
               contents.data(), static_cast<uint32_t>(contents.size())))) +
           ";\r\n";
}

struct Member {
    std::string name;
    std::string data;
    tm_unz date;
};

// Every member of the archive at path, in archive order, read with
// minizip; fails the test when it is no archive.
inline std::vector<Member> membersOf(const std::string &path) {
    std::vector<Member> members;
    unzFile reader = Common::Compression::openUnzipFile(path.c_str());
    EXPECT_NE(nullptr, reader) << path;
    if (reader == nullptr)
        return members;
    for (int status = unzGoToFirstFile(reader); status == UNZ_OK;
         status = unzGoToNextFile(reader)) {
        char name[512] = {0};
        unz_file_info info;
        EXPECT_EQ(UNZ_OK, unzGetCurrentFileInfo(reader, &info, name, sizeof(name) - 1, nullptr, 0,
                                                nullptr, 0));
        EXPECT_EQ(static_cast<uLong>(Z_DEFLATED), info.compression_method) << name;
        EXPECT_EQ(0u, info.size_file_extra) << name;
        EXPECT_EQ(0u, info.size_file_comment) << name;
        Member member;
        member.name = name;
        member.date = info.tmu_date;
        member.data.assign(info.uncompressed_size, '\0');
        EXPECT_EQ(UNZ_OK, unzOpenCurrentFile(reader));
        if (info.uncompressed_size != 0) {
            EXPECT_EQ(static_cast<int>(info.uncompressed_size),
                      unzReadCurrentFile(reader, &member.data[0],
                                         static_cast<unsigned>(info.uncompressed_size)));
        }
        EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(reader)) << name << ": CRC";
        members.push_back(member);
    }
    Common::Compression::closeUnzipFile(reader);
    return members;
}

inline std::vector<std::string> namesOf(const std::vector<Member> &members) {
    std::vector<std::string> names;
    for (const Member &member : members)
        names.push_back(member.name);
    return names;
}

// Writes the helper's archive to path (WriteZip into a file stream).
template <typename Helper> void writeArchive(Helper &helper, const std::string &path) {
    Common::OutputStreamToFile file(path.c_str(), false);
    ASSERT_TRUE(file.isOpen()) << path;
    helper.WriteZip(file);
    ASSERT_TRUE(file.close());
}

} // namespace ArchiveTest

#endif
