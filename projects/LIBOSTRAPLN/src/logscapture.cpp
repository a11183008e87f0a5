#include "libostrapln.h"

#include "consolemonitor.h"
#include "controllerlogs.h"
#include "logscapture.h"
#include "plnglobals.h"
#include "plreporthelper.h"
#include "reportpages.h"

#include "compressionzip.h"
#include "discoverhostbusadapter.h"
#include "interfacediagnosticmod.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"
#include "timeseam.h"

#include <ctime>

namespace OSTRAPLN_PRIVATE {

std::string plainNameText(const std::string &text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text) {
        if (c == '/' || c == '\\' || (c == '.' && !plain.empty() && plain.back() == '.'))
            c = '_';
        plain += c;
    }
    return plain;
}

} // namespace OSTRAPLN_PRIVATE

namespace {

// One member of the logs archive, its bytes taken exactly.
void addLogsMember(zipFile archive, const std::string &name, std::time_t timeStamp,
                   std::string &bytes) {
    Common::Compression::ByteView data = {&bytes[0], bytes.size()};
    Common::Compression::addFileToZip(archive, name, &timeStamp, data);
}

// A record of one capture: its member name, time stamp and bytes.
OSTRAPLN::LogFile logFileRecord(const std::string &name, std::int64_t timeStamp,
                                const std::string &data) {
    OSTRAPLN::LogFile record;
    record.name = name;
    record.timeStamp = timeStamp;
    record.data = data;
    return record;
}

} // namespace

namespace OSTRAPLN {

LogFile CaptureBasecodeLog(Common::shared_ptr<Core::Device> device) {
    namespace LogIds = Interface::DiagnosticMod::ArrayController;
    LogFile record = logFileRecord(std::string(), 0, std::string());
    const char *const operationName =
        Interface::DiagnosticMod::ArrayController::OPERATION_READ_DEBUG_LOG;
    if (device.isNull() || !device->HasOperation(operationName))
        return record;
    Core::DeviceOperationPtr operation = device->GetOperation(operationName);
    if (operation.isNull())
        return record;
    operation->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair(
            LogIds::ATTR_NAME_LOG_TYPE,
            Core::AttributeValue(std::string(LogIds::ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG)))));
    Core::OperationReturn result = device->PerformOperation(operation);
    if (!result.isSuccess() || !result.hasAttribute(LogIds::ATTR_NAME_DEBUG_LOG_SIZE))
        return record;
    record.timeStamp = Common::now();
    record.name = "basecode_log_" + OSTRAPLN_PRIVATE::memberSuffix(*device) + ".bin";
    if (Common::toInteger<unsigned long>(
            result.getAttributeAsString(LogIds::ATTR_NAME_DEBUG_LOG_SIZE)) != 0)
        record.data = result.getAttributeAsString(LogIds::ATTR_NAME_DEBUG_LOG_TEXT);
    return record;
}

bool CaptureLogs(Common::OutputStreamToFile &file) {
    OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
    Common::Compression::_ZipInMemoryFile image;
    zipFile archive = Common::Compression::openZipFile(image);
    if (archive == nullptr)
        return false;
    if (globals.m_selectedDevices.size() == 0) {
        Common::Compression::closeZipFile(archive);
        return false;
    }
    for (unsigned long i = 0; i < globals.m_selectedDevices.size(); ++i) {
        Common::map<std::string, Common::shared_ptr<Core::Device>>::iterator found =
            globals.m_deviceIndex.find(globals.m_selectedDevices[i]);
        if (found == globals.m_deviceIndex.end() || found->second.isNull())
            continue;
        Common::shared_ptr<Core::Device> device = found->second;
        // What the controller's console holds pending; nothing while a
        // monitor is held already.
        Common::OutputStreamToBuffer console;
        OSTRAPLN_PRIVATE::runConsoleMonitor(device, true, &OSTRAPLN_PRIVATE::appendConsoleText,
                                            &console);
        const std::string tag = OSTRAPLN_PRIVATE::memberSuffix(*device);
        addLogsMember(archive, "serial_log_" + tag + ".txt", Common::now(), console.getBuffer());
        LogFile basecode = CaptureBasecodeLog(device);
        if (!basecode.name.empty())
            addLogsMember(archive, basecode.name, std::time_t(basecode.timeStamp), basecode.data);
    }
    Common::Compression::closeZipFile(archive);
    image.writeTo(file);
    return true;
}

Common::vector<LogFile> CaptureSerialLog(bool live) {
    Common::vector<LogFile> records;
    OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
    if (globals.m_selectedDevices.size() != 1)
        return records;
    if (live) {
        const std::map<std::string, std::string> properties = GetSelectedDeviceProperties();
        std::map<std::string, std::string>::const_iterator slot = properties.find("SLOT");
        if (slot == properties.end())
            return records;
        Common::OutputStreamToBuffer console;
        StartConsoleMonitor(true, &OSTRAPLN_PRIVATE::appendConsoleText, &console);
        records.push_back(logFileRecord("serial_log_slot_" +
                                            OSTRAPLN_PRIVATE::plainNameText(slot->second) + ".txt",
                                        Common::now(), console.getBuffer()));
        return records;
    }
    std::string directory, name, oldName;
    if (!OSTRAPLN_PRIVATE::getSerialLogPaths(globals.m_selectedDevices[0], directory, name,
                                             oldName))
        return records;
    for (const std::string *file : {&name, &oldName}) {
        OSTRAPLN_PRIVATE::MemberData data = {nullptr, 0};
        if (!OSTRAPLN_PRIVATE::readSerialLogFile(directory, *file, data))
            continue;
        records.push_back(logFileRecord(
            *file, 0, data.length != 0 ? std::string(data.data, data.length) : std::string()));
        delete[] data.data;
    }
    return records;
}

} // namespace OSTRAPLN
