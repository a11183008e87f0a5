#include "drivesort.h"

#include "drivelocationhint.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstdint>
#include <string>

namespace OSTRAPLN_PRIVATE {

namespace {

namespace DriveSortIds = Interface::StorageMod::PhysicalDrive;

bool driveSortIsDigit(char c) { return c >= '0' && c <= '9'; }

// Port names such as 1I, 2I and 1E: a letter in second place comes before a
// digit there, an E (external) after every other letter, and ports with the
// same letter go by their first character. Other names go by length, then
// byte by byte.
bool driveSortPortBefore(const std::string &a, const std::string &b) {
    if (a.size() == 2 && b.size() == 2) {
        const bool aDigit = driveSortIsDigit(a[1]);
        const bool bDigit = driveSortIsDigit(b[1]);
        if (aDigit && bDigit)
            return a < b;
        if (aDigit)
            return false;
        if (bDigit)
            return true;
        if (a[1] == b[1])
            return static_cast<signed char>(a[0]) < static_cast<signed char>(b[0]);
        return a[1] != 'E';
    }
    if (a.size() == b.size())
        return a < b;
    return a.size() < b.size();
}

// Box and bay numbers, compared as signed 32-bit values.
bool driveSortNumberBefore(const std::string &a, const std::string &b) {
    return static_cast<int32_t>(Common::toInteger<unsigned int>(a)) <
           static_cast<int32_t>(Common::toInteger<unsigned int>(b));
}

} // namespace

bool PhysicalDriveSortPredicate(Common::shared_ptr<Core::Device> first,
                                const Common::shared_ptr<Core::Device> &second) {
    const char *const port = DriveSortIds::ATTR_NAME_PORT;
    const char *const box = DriveSortIds::ATTR_NAME_BOX;
    const char *const bay = DriveSortIds::ATTR_NAME_BAY;
    if (!first->hasAttribute(port) || !second->hasAttribute(port))
        return true;
    const std::string firstPort = first->getAttributeAsString(port);
    const std::string secondPort = second->getAttributeAsString(port);
    if (firstPort != secondPort)
        return driveSortPortBefore(firstPort, secondPort);
    if (!first->hasAttribute(box) || !second->hasAttribute(box))
        return true;
    const std::string firstBox = first->getAttributeAsString(box);
    const std::string secondBox = second->getAttributeAsString(box);
    if (firstBox != secondBox)
        return driveSortNumberBefore(firstBox, secondBox);
    if (!first->hasAttribute(bay) || !second->hasAttribute(bay))
        return true;
    return driveSortNumberBefore(first->getAttributeAsString(bay),
                                 second->getAttributeAsString(bay));
}

void sortPhysicalDrives(Common::list<Common::shared_ptr<Core::Device>> &drives) {
    drives.sort(&PhysicalDriveSortPredicate);
}

} // namespace OSTRAPLN_PRIVATE
