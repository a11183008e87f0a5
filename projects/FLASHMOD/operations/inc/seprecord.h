#ifndef VARDEX_FLASHMOD_SEPRECORD_H
#define VARDEX_FLASHMOD_SEPRECORD_H

// What identifies an enclosure processor (SEP) behind an array controller
// across a firmware activation, from the controller's Identify Physical
// Drive reply for it: its WWID (the first 8 bytes at 142), and where it
// sits, its connector (112, two characters cut at a zero byte) and box
// (114), or on a multi-path controller the connector and box of its active
// path (path n present in the map at 1736, n at 1738, its connector at
// 1739 + 2n, its box at 1755 + n). A connector "  ", "??" or empty and a
// box 0 or 0xFF are unknown.

#include "device.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SEPRecord {

const size_t REPLY_SIZE = 3072;

// The controller the SEP's commands and list come from: the owning
// controller of its parent; null without one.
Common::shared_ptr<Core::Device> controllerAbove(const Common::shared_ptr<Core::Device> &sep);

// The reply of Identify Physical Drive for the number, always REPLY_SIZE
// bytes (zeros past a short reply, all zeros after a failure); false when
// the command failed.
bool identify(const Common::shared_ptr<Core::Device> &controller, BMICDevice &transport,
              uint16_t number, std::vector<unsigned char> &reply);

// One look through the SEPs the controller reports now (its physical
// device list), identifying each in list order: true at the first whose
// reply isTheSEP accepts. A SEP whose identify fails is no answer and ends
// the look, and so does a controller without BMIC and SCSI transports.
bool findReportedSEP(const Common::shared_ptr<Core::Device> &controller,
                     const std::function<bool(const unsigned char *reply)> &isTheSEP);

// The eight WWID bytes as sixteen upper-case hex digits.
std::string wwidOf(const unsigned char *reply);
bool isZeroWwid(const std::string &wwid);

// Where a SEP sits, as recorded from its reply; empty texts and zero boxes
// are unknown.
struct Place {
    std::string port;
    uint8_t box = 0;
    std::string alternatePort;
    uint8_t alternateBox = 0;
};

// The place in the reply: its connector and box when known and, when both
// are and the first array controller at or below controller supports
// multiple paths, the active path's known connector and box.
Place placeOf(const unsigned char *reply, const Common::shared_ptr<Core::Device> &controller);

// A candidate's reply names the recorded place: the recorded place and the
// candidate's connector and box are known, and the candidate's active path
// (when an alternate was recorded) or else its connector and box are the
// recorded ones.
bool isAt(const Place &recorded, const unsigned char *reply);

} // namespace SEPRecord

#endif
