#ifndef VARDEX_LIBOSTRAPLN_CONTROLLERLOGS_H
#define VARDEX_LIBOSTRAPLN_CONTROLLERLOGS_H

#include "device.h"

#include <cstdint>
#include <string>

namespace OSTRAPLN_PRIVATE {

class ArchiveMemberSink;
class ReportArchiveWriter;

// Spool files above this size are included only by their last
// CONTROLLER_LOG_TAIL_LENGTH bytes, after a warning banner.
const uint64_t CONTROLLER_LOG_SIZE_LIMIT = 536870912;
const int64_t CONTROLLER_LOG_TAIL_LENGTH = 131072;

// The management agent's folder of controller serial logs (ends in "/").
const std::string &spoolFolder();
// For tests only: reads the spool logs from another folder; an empty text
// restores the agent's folder.
void setSpoolFolderForTest(const std::string &folder);

// A device text made fit to be part of a file or member name: every
// character but letters, digits, blank, '-', '_' and '.' becomes '_' (so no
// '/' can lead out of the spool folder or the archive, and no ':' or ';'
// can break a checksum line), and it is cut to 64 characters (so the whole
// name stays short enough for the zip reader to find).
std::string safeNamePart(const std::string &text);

// "slot_" and the slot, else "sn_" and the serial number, else empty, each
// made safe (safeNamePart): the part of an array controller's crash-dump,
// debug-token, serial-log and basecode-log member names.
std::string memberSuffix(Core::Device &controller);

// The serial logs of each listed controller, in list order.
void addSerialLogMembers(ReportArchiveWriter &archive, const std::string &ids);
// The top of the library's tree refreshed: the device caches reset and the
// root's children re-enumerated.
void refreshTopOfTree();
// The last crash dump and the debug token of each selected array controller
// among the root's children, after the top of the tree is refreshed.
void addControllerDumpMembers(ArchiveMemberSink &archive, const std::string &ids);
// The same of one device of the root's children: nothing unless it is an
// array controller that keeps debug logs.
void addControllerDump(ArchiveMemberSink &archive, const Core::DevicePtr &device);

} // namespace OSTRAPLN_PRIVATE

#endif
