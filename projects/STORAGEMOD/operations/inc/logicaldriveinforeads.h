#ifndef VARDEX_STORAGEMOD_LOGICALDRIVEINFOREADS_H
#define VARDEX_STORAGEMOD_LOGICALDRIVEINFOREADS_H

// What the steps of the logical drive information read share: the reply of a
// command as an owned copy of the bytes it filled, members read inside those
// bytes only (0 past them), the attribute sets under names of their own, and
// the publishing of yes/no, text and number attributes on a device.

#include "attributevalue.h"
#include "boundedreader.h"
#include "byteorder.h"
#include "controllerinforeads.h"
#include "copyptr.h"
#include "device.h"
#include "devicefinder.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "readarraycontrollerinfo.h"
#include "readlogicaldriveinfo.h"
#include "stringutils.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace LdInfoIds = Interface::StorageMod::LogicalDrive;
namespace LdInfoControllerIds = Interface::StorageMod::ArrayController;
namespace LdInfoArrayIds = Interface::StorageMod::Array;
namespace LdInfoDriveIds = Interface::StorageMod::PhysicalDrive;

namespace LogicalDriveInfoReads {

typedef Operations::ReadLogicalDriveInfo::Reply LdiReply;

// The bytes a command's buffer holds, as a copy of its own.
template <class Command> LdiReply ldiReplyOf(const Command &command) {
    return LdiReply(command.buffer(), command.bufferSize(), Common::CopyByteBlock());
}

inline Common::BoundedReader ldiReaderOf(const LdiReply &reply) {
    return Common::BoundedReader(reply.get(), size_t(reply.size()));
}

// A ldiMember of width bytes (1 to 8) in host order; 0 past the reply.
inline uint64_t ldiMember(const LdiReply &reply, size_t offset, size_t width) {
    uint64_t value = 0;
    readHostOrder(reply.get(), size_t(reply.size()), offset, width, value);
    return value;
}

// The publishing of the controller information read serves here as well.
using ControllerInfoReads::publishFlag;
using ControllerInfoReads::publishNumber;
using ControllerInfoReads::publishText;

// "%f" of a double, the text form of percentages and fractions.
inline std::string ldiPercentText(double value) {
    char text[400];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

// Removes the named attributes from the device, in the order given.
inline void ldiRemoveAttributes(Core::Device &device, std::initializer_list<const char *> names) {
    for (const char *name : names)
        device.removeAttribute(name);
}

// The attribute text of a device that may be missing (a controller not
// found); empty then.
inline std::string ldiTextOf(const Common::shared_ptr<Core::Device> &device, const char *name) {
    return !device.isNull() ? device->getAttributeAsString(name) : std::string();
}

// The nearest array at or above the drive; null without one.
inline Common::shared_ptr<Core::Device> ldiParentArrayOf(Core::Device &drive) {
    const Common::shared_ptr<Core::Device> self = drive.GetSharedThis();
    if (self.isNull())
        return Common::shared_ptr<Core::Device>();
    Core::DeviceFinder finder(self);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(LdInfoArrayIds::ATTR_VALUE_TYPE_ARRAY));
    return finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
}

// The table text of code, or fallback for a code without a row.
struct LdiCodeText {
    unsigned code;
    const char *const *text;
};
template <size_t N>
const char *ldiTextOfCode(const LdiCodeText (&table)[N], unsigned code, const char *fallback) {
    for (const LdiCodeText &row : table)
        if (row.code == code)
            return *row.text;
    return fallback;
}

} // namespace LogicalDriveInfoReads

#endif
