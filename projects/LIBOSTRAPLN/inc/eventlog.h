#ifndef VARDEX_LIBOSTRAPLN_EVENTLOG_H
#define VARDEX_LIBOSTRAPLN_EVENTLOG_H

#include "map.h"
#include "reportpresentation.h"

#include <cstddef>
#include <string>

// The controller event log kept in a configuration data area: the texts of
// its event codes and the decoding of its ring of event slots.
//
// Layout of the area (offsets from its start, every number big-endian): the
// controller serial number, 16 ASCII bytes at EVENT_LOG_SERIAL_OFFSET; the
// event count and the start slot, 16 bits each, at EVENT_LOG_COUNT_OFFSET;
// a ring of EVENT_LOG_SLOTS slots of EVENT_SLOT_SIZE bytes from
// EVENT_LOG_RING_OFFSET.
namespace OSTRAPLN_PRIVATE {

const std::size_t EVENT_LOG_SERIAL_OFFSET = 4192;
const std::size_t EVENT_LOG_SERIAL_SIZE = 16;
const std::size_t EVENT_LOG_COUNT_OFFSET = 8224;
const std::size_t EVENT_LOG_START_OFFSET = 8226;
const std::size_t EVENT_LOG_RING_OFFSET = 8228;
const std::size_t EVENT_LOG_SLOTS = 128;
const std::size_t EVENT_SLOT_SIZE = 44;
// One past the last byte of the last slot.
const std::size_t EVENT_LOG_END = EVENT_LOG_RING_OFFSET + EVENT_LOG_SLOTS * EVENT_SLOT_SIZE;

// The event texts, empty until initEventStrings fills them. Keys: the class
// code; (class << 16) | subclass; (class << 24) | (subclass << 16) | detail.
extern Common::map<unsigned short, std::string> eventClassStrings;
extern Common::map<unsigned int, std::string> eventSubClassStrings;
extern Common::map<unsigned long long, std::string> eventDetailStrings;

// The text of a logical drive's status byte; "Unknown" above 15.
std::string logicalDriveStatusText(const unsigned char *status);
// The texts of the set bits 0 to 5 of a spare status byte, run together;
// "No spare configured" for 0.
std::string spareStatusText(const unsigned char *status);

// The five texts of one slot of EVENT_SLOT_SIZE bytes; each is emptied
// first and stays empty where the event has no such text.
void formatEventDetail(const unsigned char *slot, std::string &timestamp, std::string &className,
                       std::string &subclassName, std::string &summary, std::string &detail);

} // namespace OSTRAPLN_PRIVATE

#endif
