#include "controllerlogs.h"

#include "ostracommonservices.h"
#include "plnglobals.h"
#include "plreporthelper.h"
#include "reportarchive.h"
#include "reportpages.h"

#include "devicefinder.h"
#include "discoverhostbusadapter.h"
#include "inputstream.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"
#include "sysmodseams.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace OSTRAPLN_PRIVATE {

namespace {

namespace LogsKM = Interface::KORALMod::Device;
namespace LogsAC = Interface::StorageMod::ArrayController;
namespace LogsDiag = Interface::DiagnosticMod::ArrayController;

const char *const LOGS_AGENT_SPOOL_FOLDER = "/var/spool/tessaly/vantamon/registry/serial_output/";
const std::string::size_type LOGS_NAME_PART_LIMIT = 64;

std::string &logsSpoolFolderSetting() {
    static std::string folder = LOGS_AGENT_SPOOL_FOLDER;
    return folder;
}

std::string logsBanner(const std::string &path) {
    return "========== WARNING ==========\n"
           "Controller log file \"" +
           path +
           "\" is too large for an KVR report.\n"
           "Only the last 128K Bytes (approx) will be included in this report.\n"
           "If needed, the file can be copied from the file system manually.\n"
           "=============================\n\n\n";
}

bool logsSafeCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_' || c == '.';
}

void logsSetArgument(Core::DeviceOperation &operation, const char *name, const char *value) {
    operation.setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair(name, Core::AttributeValue(std::string(value)))));
}

// Whether the device is an array controller that keeps debug logs.
bool logsKeepsDumps(Core::Device &device) {
    return device.getAttributeAsString(LogsKM::ATTR_NAME_TYPE) ==
               LogsAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
           device.HasOperation(LogsDiag::OPERATION_READ_DEBUG_LOG);
}

// The controller's last crash dump (the first ATTR_NAME_DEBUG_LOG_SIZE bytes
// of the log text) and, when it has one, its debug token.
void logsAddControllerDump(ArchiveMemberSink &archive, const Core::DevicePtr &controller) {
    Core::DeviceOperationPtr operation =
        controller->GetOperation(LogsDiag::OPERATION_READ_DEBUG_LOG);
    if (operation.isNull())
        return;
    const std::string suffix = memberSuffix(*controller);

    operation->clearArguments();
    logsSetArgument(*operation, LogsDiag::ATTR_NAME_LOG_TYPE,
                    LogsDiag::ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP);
    logsSetArgument(*operation, LogsDiag::ATTR_NAME_CLEAR_LOG,
                    LogsDiag::ATTR_VALUE_CLEAR_LOG_FALSE);
    const Core::OperationReturn dump = controller->PerformOperation(operation);
    if (dump.isSuccess() && dump.hasAttribute(LogsDiag::ATTR_NAME_DEBUG_LOG_SIZE)) {
        const unsigned int size = Common::toInteger<unsigned int>(
            dump.getAttributeAsString(LogsDiag::ATTR_NAME_DEBUG_LOG_SIZE));
        if (size != 0) {
            const std::string text = dump.getAttributeAsString(LogsDiag::ATTR_NAME_DEBUG_LOG_TEXT);
            const MemberData data = {text.data(), std::min<std::size_t>(size, text.size())};
            archive.add("LockupDetails_" + suffix + ".bin", data);
        }
    }

    if (!controller->isAttributeTrue(LogsAC::ATTR_NAME_DEBUG_TOKEN_SUPPORTED))
        return;
    operation->clearArguments();
    logsSetArgument(*operation, LogsDiag::ATTR_NAME_LOG_TYPE,
                    LogsDiag::ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN);
    const Core::OperationReturn token = controller->PerformOperation(operation);
    if (token.isSuccess() && token.hasAttribute(LogsDiag::ATTR_NAME_DEBUG_TOKEN))
        archive.add("DebugToken_" + suffix + ".txt",
                    token.getAttributeAsString(LogsDiag::ATTR_NAME_DEBUG_TOKEN));
}

} // namespace

const std::string &spoolFolder() { return logsSpoolFolderSetting(); }

void setSpoolFolderForTest(const std::string &folder) {
    logsSpoolFolderSetting() = folder.empty() ? std::string(LOGS_AGENT_SPOOL_FOLDER) : folder;
}

std::string safeNamePart(const std::string &text) {
    std::string part = text.substr(0, LOGS_NAME_PART_LIMIT);
    for (std::string::iterator it = part.begin(); it != part.end(); ++it)
        if (!logsSafeCharacter(*it))
            *it = '_';
    return part;
}

std::string memberSuffix(Core::Device &controller) {
    if (controller.hasAttribute(LogsAC::ATTR_NAME_SLOT)) {
        const std::string slot = controller.getAttributeAsString(LogsAC::ATTR_NAME_SLOT);
        if (slot != Interface::StorageMod::HostBusAdapter::ATTR_VALUE_SLOT_UNKNOWN)
            return "slot_" + safeNamePart(slot);
    }
    if (controller.hasAttribute(LogsAC::ATTR_NAME_CONTROLLER_SERIAL_NUMBER))
        return "sn_" + safeNamePart(controller.getAttributeAsString(
                           LogsAC::ATTR_NAME_CONTROLLER_SERIAL_NUMBER));
    return std::string();
}

bool getSerialLogPaths(const std::string &uniqueId, std::string &directory, std::string &name,
                       std::string &oldName) {
    directory.clear();
    const Core::DevicePtr root = PLNGlobals.m_root;
    if (root.isNull())
        return false;
    Core::DeviceFinder finder(root);
    finder.addCriterion(LogsKM::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(uniqueId));
    const Core::DevicePtr device = finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    if (device.isNull() || !device->hasAttribute(LogsAC::ATTR_NAME_SLOT))
        return false;
    directory = spoolFolder();
    name = "slot." + safeNamePart(device->getAttributeAsString(LogsAC::ATTR_NAME_SLOT));
    oldName = name + ".old";
    return !directory.empty();
}

bool readSerialLogFile(const std::string &directory, const std::string &name, MemberData &data) {
    const std::string path = directory + "/" + name;
    // The agent's spool folder is a machine path like the others the tool
    // reads, below the file-system root; a folder a test sets is used as given.
    const std::string onDisk =
        spoolFolder() == LOGS_AGENT_SPOOL_FOLDER ? Interface::SysMod::rootedPath(path) : path;
    struct stat status;
    const bool tooLarge = stat(onDisk.c_str(), &status) == 0 &&
                          static_cast<uint64_t>(status.st_size) > CONTROLLER_LOG_SIZE_LIMIT;
    Common::InputStreamFromFile file(onDisk.c_str());
    if (!file.isOpen())
        return false;
    std::string contents;
    if (tooLarge) {
        std::string tail;
        file.readTail(CONTROLLER_LOG_TAIL_LENGTH, tail);
        contents = logsBanner(path) + tail;
    } else {
        Common::InputStream::readBuffer(file, contents);
    }
    char *bytes = new (std::nothrow) char[contents.size()];
    if (bytes == nullptr)
        return false;
    std::memcpy(bytes, contents.data(), contents.size());
    data.data = bytes;
    data.length = contents.size();
    return true;
}

void PLReportHelper::TakeNextId(bool &more, std::string &list, std::string &id) {
    const std::string::size_type comma = list.find(',');
    if (comma == std::string::npos) {
        id = list;
        more = false;
        return;
    }
    id = list.substr(0, comma);
    if (comma + 1 < list.size())
        list = list.substr(comma + 1);
    else
        more = false;
}

void addSerialLogMembers(ReportArchiveWriter &archive, const std::string &ids) {
    std::string list = ids;
    bool more = !list.empty();
    while (more) {
        std::string id;
        PLReportHelper::TakeNextId(more, list, id);
        std::string directory, name, oldName;
        if (!getSerialLogPaths(id, directory, name, oldName))
            continue;
        for (const std::string *file : {&name, &oldName}) {
            MemberData data = {nullptr, 0};
            if (!readSerialLogFile(directory, *file, data))
                continue;
            archive.add(*file, data);
            delete[] data.data;
        }
    }
}

void refreshTopOfTree() {
    const Core::DevicePtr root = PLNGlobals.m_root;
    if (root.isNull())
        return;
    OSTRACOMMON::resetDeviceCaches(root);
    OSTRACOMMON::TopLevelReenumeratePredicateWithCallback topLevel(root, nullptr);
    root->Reenumerate(topLevel);
}

void addControllerDumpMembers(ArchiveMemberSink &archive, const std::string &ids) {
    const Core::DevicePtr root = PLNGlobals.m_root;
    if (root.isNull())
        return;
    refreshTopOfTree();
    // The controllers first: the operations must not disturb the walk.
    Core::DeviceList controllers;
    for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it)
        if (!it->isNull() &&
            (*it)->getAttributeAsString(LogsKM::ATTR_NAME_TYPE) ==
                LogsAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
            selectionHolds(ids, (*it)->getAttributeAsString(LogsKM::ATTR_NAME_UNIQUE_ID)) &&
            logsKeepsDumps(**it))
            controllers.push_back(*it);
    for (Core::DeviceList::iterator it = controllers.begin(); it != controllers.end(); ++it)
        logsAddControllerDump(archive, *it);
}

void addControllerDump(ArchiveMemberSink &archive, const Core::DevicePtr &device) {
    if (!device.isNull() && logsKeepsDumps(*device))
        logsAddControllerDump(archive, device);
}

} // namespace OSTRAPLN_PRIVATE
