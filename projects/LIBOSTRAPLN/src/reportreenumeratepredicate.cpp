/*
 * Answers a walk over the device tree about which discover operations to run and where to go on,
 * and reports devices through callbacks on the way. RunDiscoverOperation may announce a device and
 * then accepts or refuses the operation; Recurse reports the device itself and lets the walk
 * continue below it in every case. The callbacks share the user data and id list given to the
 * constructor, and a null callback is skipped.
 */
#include "reportreenumeratepredicate.h"

#include "plnglobals.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "storageoperationnames.h"

namespace {

namespace PredicateStorage = Interface::StorageMod;

std::string deviceType(Core::Device &device) {
    return device.getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
}

} // namespace

namespace OSTRAPLN_PRIVATE {

ReportTopLevelControllerPredicate::ReportTopLevelControllerPredicate(
    ReportPredicateCallback discoverCallback, ReportPredicateCallback topLevelControllerCallback,
    ReportPredicateCallback deviceCallback, void *userData, const std::string &idList)
    : m_discoverCallback(discoverCallback),
      m_topLevelControllerCallback(topLevelControllerCallback), m_deviceCallback(deviceCallback),
      m_userData(userData), m_idList(idList) {}

ReportTopLevelControllerPredicate::~ReportTopLevelControllerPredicate() {}

bool ReportTopLevelControllerPredicate::RunDiscoverOperation(
    Common::shared_ptr<Core::Device> device, const std::string &operationName) {
    const std::string type = deviceType(*device);
    // An array controller is announced for one operation only, so questions about its other
    // operations do not announce it again. A host bus adapter is announced for each operation
    // asked about.
    const bool announcing =
        (type == PredicateStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
         operationName ==
             PredicateStorage::ArrayController::OPERATION_DISCOVER_STORAGE_ENCLOSURES) ||
        type == PredicateStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
    // Ids are compared whole, so that a device whose id is part of a
    // selected one, or that has no id, is not taken for selected.
    if (announcing && m_discoverCallback != nullptr &&
        (m_idList.empty() ||
         selectionHolds(m_idList, device->getAttributeAsString(
                                      Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID))))
        m_discoverCallback(device, m_userData, m_idList);
    // This answer does not depend on the announcement: the three operations are refused for a
    // device of any type, even one just announced.
    return operationName != PredicateStorage::LogicalDrive::OPERATION_DISCOVER_MIRROR_GROUPS &&
           operationName != PredicateStorage::LogicalDrive::OPERATION_DISCOVER_PARITY_GROUPS &&
           operationName != PredicateStorage::PhysicalDrive::OPERATION_DISCOVER_PHYS;
}

bool ReportTopLevelControllerPredicate::Recurse(Common::shared_ptr<Core::Device> device,
                                                bool fromPass) {
    if (!fromPass)
        return true;
    if (m_deviceCallback != nullptr)
        m_deviceCallback(device, m_userData, m_idList);
    if (m_topLevelControllerCallback != nullptr &&
        deviceType(*device) ==
            PredicateStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER) {
        // Top level means directly below the root. A controller under another device, or without a
        // parent, gets the device callback above and nothing more.
        Common::shared_ptr<Core::Device> parent = device->GetParent();
        if (!parent.isNull() &&
            deviceType(*parent) == Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)
            m_topLevelControllerCallback(device, m_userData, m_idList);
    }
    return true;
}

bool ReportTopLevelControllerPredicate::SkipWriteOperations() { return true; }

} // namespace OSTRAPLN_PRIVATE
