#include "drivesort.h"

#include "drivelocationhint.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include "exchangeorder.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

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
long long driveSortNumber(const std::string &text) {
    return static_cast<int32_t>(Common::toInteger<unsigned int>(text));
}

bool driveSortNumberBefore(const std::string &a, const std::string &b) {
    return driveSortNumber(a) < driveSortNumber(b);
}

// Ports ordered by driveSortPortBefore. False when that is not an order of
// them: two-character ports with different letters in second place, neither
// an E, each come before the other.
bool driveSortPortRanks(const std::set<std::string> &ports,
                        std::map<std::string, long long> &ranks) {
    std::set<char> letters;
    for (const std::string &port : ports)
        if (port.size() == 2 && !driveSortIsDigit(port[1]) && port[1] != 'E')
            letters.insert(port[1]);
    if (letters.size() > 1)
        return false;
    std::vector<std::string> ordered(ports.begin(), ports.end());
    std::sort(ordered.begin(), ordered.end(), driveSortPortBefore);
    for (size_t i = 0; i < ordered.size(); ++i)
        ranks[ordered[i]] = static_cast<long long>(i);
    return true;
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

bool physicalDriveSortPaths(Common::list<Common::shared_ptr<Core::Device>> &drives,
                            std::vector<Common::ExchangeKeyPath> &paths) {
    const char *const port = DriveSortIds::ATTR_NAME_PORT;
    const char *const box = DriveSortIds::ATTR_NAME_BOX;
    const char *const bay = DriveSortIds::ATTR_NAME_BAY;
    struct Keys {
        bool hasPort = false, hasBox = false, hasBay = false;
        std::string port, box, bay;
    };
    std::vector<Keys> keys;
    std::set<std::string> ports;
    std::map<std::pair<std::string, long long>, std::string> boxTexts;
    for (Common::list<Common::shared_ptr<Core::Device>>::iterator it = drives.begin();
         it != drives.end(); ++it) {
        if (it->isNull())
            return false;
        const Core::Device &drive = **it;
        Keys entry;
        entry.hasPort = drive.hasAttribute(port);
        if (entry.hasPort) {
            entry.port = drive.getAttributeAsString(port);
            ports.insert(entry.port);
            entry.hasBox = drive.hasAttribute(box);
        }
        if (entry.hasBox) {
            entry.box = drive.getAttributeAsString(box);
            const std::pair<std::string, long long> number(entry.port, driveSortNumber(entry.box));
            const auto known = boxTexts.insert(std::make_pair(number, entry.box));
            if (!known.second && known.first->second != entry.box)
                return false;
            entry.hasBay = drive.hasAttribute(bay);
        }
        if (entry.hasBay)
            entry.bay = drive.getAttributeAsString(bay);
        keys.push_back(entry);
    }
    std::map<std::string, long long> portRanks;
    if (!driveSortPortRanks(ports, portRanks))
        return false;
    paths.clear();
    for (const Keys &entry : keys) {
        Common::ExchangeKeyPath path;
        if (entry.hasPort)
            path.push_back(portRanks[entry.port]);
        if (entry.hasBox)
            path.push_back(driveSortNumber(entry.box));
        if (entry.hasBay)
            path.push_back(driveSortNumber(entry.bay));
        paths.push_back(path);
    }
    return true;
}

void sortPhysicalDrives(Common::list<Common::shared_ptr<Core::Device>> &drives) {
    std::vector<Common::ExchangeKeyPath> paths;
    if (physicalDriveSortPaths(drives, paths))
        drives.reorder(Common::exchangeSortOrder(paths, 3));
    else
        drives.exchangeSort(&PhysicalDriveSortPredicate);
}

} // namespace OSTRAPLN_PRIVATE
