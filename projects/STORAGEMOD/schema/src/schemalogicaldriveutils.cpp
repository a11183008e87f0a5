/*
 * Searches the device tree for logical drives, extends their state lists and decides whether two
 * of them are the halves of a split mirror. The pairing decision runs a chain of small comparisons
 * on attribute texts, from signatures through RAID level, size and layout to encryption, and ends
 * at the first mismatch. The least common multiple defined here also serves the expansion memory
 * estimate in schemalogicaldrivegeometry.cpp.
 */
#include "schemalogicaldrive.h"

#include "attributevalue.h"
#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"

#include <cstdint>

namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

INTERFACE_IDENTIFIER(ATTR_NAME_STATE);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP);

INTERFACE_IDENTIFIER(ATTR_NAME_SIGNATURE);
INTERFACE_IDENTIFIER(ATTR_NAME_SIGNATURE_OTHER);
INTERFACE_IDENTIFIER(ATTR_NAME_TOTAL_BLOCKS);
INTERFACE_IDENTIFIER(ATTR_NAME_STRIPE_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_SECTORS);
INTERFACE_IDENTIFIER(ATTR_NAME_ARRAY_ACCELERATOR);

INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION);
INTERFACE_IDENTIFIER(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_RUNNING);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_WAITING);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE);

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace LogicalDriveIds = Interface::StorageMod::LogicalDrive;
namespace ControllerIds = Interface::StorageMod::ArrayController;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Both drives hold the attribute, with the same text.
bool bothEqual(const Core::Device &one, const Core::Device &other, const char *name) {
    // An attribute missing from both drives counts as unequal, so optional attributes need their
    // own test before this one.
    return one.hasAttribute(name) && other.hasAttribute(name) &&
           one.getAttributeAsString(name) == other.getAttributeAsString(name);
}

bool isStriped(const Core::Device &drive) {
    return drive.hasAttributeValue(LogicalDriveIds::ATTR_NAME_RAID,
                                   LogicalDriveIds::ATTR_VALUE_RAID_0);
}

bool isMirrored(const Core::Device &drive) {
    return drive.hasAttributeValue(LogicalDriveIds::ATTR_NAME_RAID,
                                   LogicalDriveIds::ATTR_VALUE_RAID_1) ||
           drive.hasAttributeValue(LogicalDriveIds::ATTR_NAME_RAID,
                                   LogicalDriveIds::ATTR_VALUE_RAID_10);
}

// The block count compared between the halves: a mirrored drive counts half
// its blocks when the controller mirrors n ways.
uint64_t comparedBlocks(const Core::Device &drive, bool nWay) {
    // With n-way mirroring on, a RAID 1 drive of 2000 blocks is compared as 1000 and so matches a
    // RAID 0 drive of 1000.
    uint64_t blocks = Common::toInteger<unsigned long>(
        drive.getAttributeAsString(LogicalDriveIds::ATTR_NAME_TOTAL_BLOCKS));
    return nWay && isMirrored(drive) ? blocks >> 1 : blocks;
}

// Each drive must name the other: if self has signature A and other signature B, the candidate
// must have B and A. Self is tested for both attributes first, so a missing one cannot be compared
// as text.
bool signaturesCross(const Core::Device &self, const Core::Device &candidate) {
    return self.hasAttribute(LogicalDriveIds::ATTR_NAME_SIGNATURE_OTHER) &&
           candidate.hasAttributeValue(
               LogicalDriveIds::ATTR_NAME_SIGNATURE,
               self.getAttributeAsString(LogicalDriveIds::ATTR_NAME_SIGNATURE_OTHER)) &&
           self.hasAttribute(LogicalDriveIds::ATTR_NAME_SIGNATURE) &&
           candidate.hasAttributeValue(
               LogicalDriveIds::ATTR_NAME_SIGNATURE_OTHER,
               self.getAttributeAsString(LogicalDriveIds::ATTR_NAME_SIGNATURE));
}

// Two striped drives always pair. A striped and a mirrored one pair only with n-way mirroring, in
// either order, and two mirrored ones never do.
bool raidLevelsPair(const Core::Device &self, const Core::Device &candidate, bool nWay) {
    if (isStriped(self) && isStriped(candidate))
        return true;
    return nWay && ((isStriped(self) && isMirrored(candidate)) ||
                    (isMirrored(self) && isStriped(candidate)));
}

// All four attributes must be present on both drives; one that is missing makes the layouts
// differ.
bool layoutsEqual(const Core::Device &self, const Core::Device &candidate) {
    const char *const names[] = {
        LogicalDriveIds::ATTR_NAME_STRIPE_SIZE, LogicalDriveIds::ATTR_NAME_SECTORS,
        LogicalDriveIds::ATTR_NAME_ARRAY_ACCELERATOR, LogicalDriveIds::ATTR_NAME_DATA_OFFSET};
    for (const char *name : names)
        if (!bothEqual(self, candidate, name))
            return false;
    return true;
}

bool encryptionStatesEqual(const Core::Device &self, const Core::Device &candidate) {
    if (!bothEqual(self, candidate, LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION))
        return false;
    // Looking at self is enough, because the encryption texts were just found equal. When
    // encryption is not on, the key and encoding states below do not matter.
    if (!self.hasAttributeValue(LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION,
                                LogicalDriveIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON))
        return true;
    const char *const names[] = {
        LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT,
        LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT,
        LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_RUNNING,
        LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_WAITING,
        LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING};
    for (const char *name : names)
        if (!bothEqual(self, candidate, name))
            return false;
    const char *volatileKeys =
        LogicalDriveIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE;
    // This attribute is optional: absent on both sides is a match, while present on one side only
    // fails in bothEqual.
    if (!self.hasAttribute(volatileKeys) && !candidate.hasAttribute(volatileKeys))
        return true;
    return bothEqual(self, candidate, volatileKeys);
}

// Euclid's method: 48 and 18 become 18 and 12, then 12 and 6, then 6 and 0, giving 6. The result
// is 0 only if both inputs are 0, which leastCommonMultiple rules out before it divides by it.
uint64_t greatestCommonDivisor(uint64_t a, uint64_t b) {
    while (b != 0) {
        uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

} // namespace

// A zero is treated as 1, so the other value comes back unchanged. A result too large for 64 bits
// becomes UINT64_MAX, which fitsExpansionMemory then sees as more than its 32-bit memory size can
// cover.
uint64_t leastCommonMultiple(const uint64_t &a, const uint64_t &b) {
    uint64_t x = a != 0 ? a : 1;
    uint64_t y = b != 0 ? b : 1;
    // Dividing before multiplying keeps the intermediate value small and lets the overflow be
    // tested beforehand. For 768 and 2048 the divisor is 256, the factor 3 and the result 6144.
    uint64_t factor = x / greatestCommonDivisor(x, y);
    if (factor > UINT64_MAX / y)
        return UINT64_MAX;
    return factor * y;
}

namespace Schema {

// Appends to a copy of the present list and stores the whole list again. Duplicates are not
// filtered out, and an old value that is not a list is not carried over.
void LogicalDrive::addState(LogicalDrive &drive, const std::string &value) {
    Core::AttributeValueList states;
    if (drive.hasAttribute(LogicalDriveIds::ATTR_NAME_STATE)) {
        // list points into this local value, so it has to stay alive until the states have been
        // copied.
        Core::AttributeValue old = drive.getAttribute(LogicalDriveIds::ATTR_NAME_STATE);
        const Core::AttributeValueList *list = old.get<Core::AttributeValueList>();
        if (list != nullptr)
            states = *list;
    }
    states.push_back(Core::AttributeValue(value));
    drive.addAttribute(
        Core::AttributePair(LogicalDriveIds::ATTR_NAME_STATE, Core::AttributeValue(states)));
}

// Collects matches from start downwards, selected by the type attribute and not by their C++
// class.
Common::list<Common::shared_ptr<Core::Device>>
LogicalDrive::findLogicalDrives(Common::shared_ptr<Core::Device> start) {
    Common::list<Common::shared_ptr<Core::Device>> found;
    Core::DeviceFinder finder(start);
    finder.addCriterion(
        ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

// The result is a plain pointer that does not keep the drive alive, so something else must hold
// the drive while it is used. It is null for a null start and for a match that is not a
// LogicalDrive.
LogicalDrive *LogicalDrive::findLogicalDrive(Common::shared_ptr<Core::Device> start,
                                             const std::string &number) {
    if (start.isNull())
        return nullptr;
    Core::DeviceFinder finder(start);
    finder.addCriterion(
        ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.addCriterion(LogicalDriveIds::ATTR_NAME_DRIVE_NUMBER, Core::AttributeValue(number));
    return dynamic_cast<LogicalDrive *>(finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN).get());
}

// Both drives must pass every test. The controller only supplies two switches, n-way mirroring and
// encryption, which change how levels, sizes and encryption states are compared.
bool LogicalDrive::isSplitMirrorPartner(LogicalDrive &self,
                                        Common::shared_ptr<Core::Device> controller,
                                        LogicalDrive &candidate) {
    // A drive is not its own partner, even if its two signatures happen to be the same.
    if (self.getDriveNumber() == candidate.getDriveNumber())
        return false;
    if (!signaturesCross(self, candidate))
        return false;
    // Without a controller no switch is on.
    bool nWay =
        controller.get() != nullptr &&
        controller->hasAttributeValue(ControllerIds::ATTR_NAME_NWAY_MIRRORING_ENABLED,
                                      ControllerIds::ATTR_VALUE_NWAY_MIRRORING_ENABLED_TRUE);
    if (!raidLevelsPair(self, candidate, nWay))
        return false;
    if (comparedBlocks(self, nWay) != comparedBlocks(candidate, nWay))
        return false;
    if (!layoutsEqual(self, candidate))
        return false;
    // Encryption states are compared only when the controller has encryption enabled; otherwise
    // differences in them do not prevent a pairing.
    bool encrypting =
        controller.get() != nullptr &&
        controller->hasAttributeValue(ControllerIds::ATTR_NAME_ENCRYPTION_ENABLED,
                                      ControllerIds::ATTR_VALUE_ENCRYPTION_ENABLED_TRUE);
    return !encrypting || encryptionStatesEqual(self, candidate);
}

} // namespace Schema
