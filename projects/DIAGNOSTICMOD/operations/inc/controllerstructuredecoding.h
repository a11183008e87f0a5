#ifndef VARDEX_DIAGNOSTICMOD_CONTROLLERSTRUCTUREDECODING_H
#define VARDEX_DIAGNOSTICMOD_CONTROLLERSTRUCTUREDECODING_H

// The nodes the decoders of the controller's structures (subsystem
// parameters, MNP status, sensors, surface status, maintenance, expansion
// ability, erase state) add beside the catalogue dump, and what they share
// to find the drives that array elements describe.
//
//   DriveNumberLookup logical(listOfLogicalDriveNumbers);
//   if (logical.holds(i))
//       appendIndexNode(member, i, ReadDeviceDiagnosticInfo::makeLogicalDriveAssociation(i));
//
// Every array that a reply locates by an offset and a count is read through
// replyArray, so no byte past the reply is ever read.

#include "attributecomposite.h"
#include "attributevalue.h"
#include "boundedreader.h"
#include "device.h"
#include "readdevicediagnosticinfo.h"
#include "stringlist.h"
#include "transport.h"

#include <cstdint>
#include <set>
#include <string>

namespace ControllerStructureDecoding {

// The drive numbers of a list of decimal texts, looked up by number: the
// list is walked once, so a lookup does not grow with the drive count.
class DriveNumberLookup {
public:
    explicit DriveNumberLookup(const Common::StringList &numbers);
    // Whether the list holds the decimal text of number (no sign, no
    // leading zeros), exactly as written.
    bool holds(unsigned long number) const;

private:
    std::set<std::string> m_numbers;
};

// The handle of the device whose facet the transport is; empty when it is
// no device's or the device has no parent.
Common::shared_ptr<Core::Device> deviceOfTransport(BMICDevice &transport);

// Executes the sense command through the transport. On success appends to
// parent the structure node {ATTR_NAME_NAME: name}, dumps the reply into it
// under the transport's device and answers the node; on failure appends the
// command's error record and answers an empty handle.
template <class Command>
Core::AttributeCompositePtr dumpControllerReply(Operations::ReadDeviceDiagnosticInfo &operation,
                                                Command &command, BMICDevice &transport,
                                                const char *name,
                                                const Core::AttributeCompositePtr &parent) {
    if (!command.execute(transport)) {
        Operations::ReadDeviceDiagnosticInfo::publishCommandError(command, name, parent, nullptr);
        return Core::AttributeCompositePtr();
    }
    Core::AttributeCompositePtr structure =
        Operations::ReadDeviceDiagnosticInfo::appendStructureNode(parent, name, nullptr);
    operation.decodeStructure(name, command.buffer(), command.bufferSize(), structure,
                              deviceOfTransport(transport));
    return structure;
}

// An ATTR_NAME_INDEX node {ATTR_NAME_VALUE: index (u16),
// ATTR_NAME_ASSOCIATION: association} appended to member.
Core::AttributeCompositePtr appendIndexNode(const Core::AttributeCompositePtr &member,
                                            uint16_t index, const Core::AttributeMap &association);
// The same with ATTR_NAME_META_VALUE (label, value text) and, unless status
// is null, ATTR_NAME_STATUS: an element that is a code.
Core::AttributeCompositePtr appendCodedIndexNode(const Core::AttributeCompositePtr &member,
                                                 uint16_t index,
                                                 const Core::AttributeMap &association,
                                                 const char *label, const std::string &value,
                                                 const char *status);
// An ATTR_NAME_BIT_POSITION node {ATTR_NAME_VALUE: bit (u8),
// ATTR_NAME_META_VALUE: (label, value text), and ATTR_NAME_STATUS unless
// status is null} appended to parent.
void appendBitNode(const Core::AttributeCompositePtr &parent, uint8_t bit, const char *label,
                   const std::string &value, const char *status);
// A member the catalogue does not register, appended to structure:
// ATTR_NAME_MEMBER {TYPE, SIZE (u64), OFFSET (as given), NAME, VALUE}.
void appendExtraMember(const Core::AttributeCompositePtr &structure, const char *type,
                       uint64_t size, const Core::AttributeValue &offset, const char *name,
                       const std::string &value);
// Sets one entry of node's map (a map is made when its value holds none).
void setNodeEntry(const Core::AttributeCompositePtr &node, const char *key,
                  const Core::AttributeValue &value);

// The count elements of elementSize bytes at offset of the reply, as a view
// of their own; false (an empty view) when they do not lie wholly inside
// the reply: such an array is left out, never shortened. An array of no
// element reads nothing and is always there.
bool replyArray(const Common::BoundedReader &reply, uint64_t offset, uint64_t count,
                unsigned elementSize, Common::BoundedReader &array);
// The elements of an array as "0x" texts of 2 x elementSize digits (1, 2, 4
// or 8 bytes, little-endian), separated by blanks; "" for no element.
std::string elementsHexText(const Common::BoundedReader &array, unsigned elementSize);
// The little-endian element i of elementSize bytes; 0 outside the array.
uint64_t elementAt(const Common::BoundedReader &array, uint64_t i, unsigned elementSize);

} // namespace ControllerStructureDecoding

#endif
