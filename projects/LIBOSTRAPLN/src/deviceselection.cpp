/*
 * Keeps the current selection as a list of unique ids in PLNGlobals and resolves it through a
 * device index keyed by the same ids. Listing devices or selecting all of them first rediscovers
 * the top of the tree, and the discovery callback records the devices it reaches in the index.
 * Selecting a single device does no discovery, so its id must already be indexed. The remaining
 * helpers describe a controller's location, pass console text to a stream, and turn the selection
 * into comma-separated text that can be searched for an id.
 */
#include "libostrapln.h"

#include "ostracommonservices.h"
#include "plnglobals.h"

#include "devicefinder.h"
#include "discoverarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"

namespace {

namespace KMDevice = Interface::KORALMod::Device;
namespace SelectionAC = Interface::StorageMod::ArrayController;

bool isDeviceClass(const std::string &deviceClass) {
    return deviceClass == OSTRAPLN::PLNClassAllDevices ||
           deviceClass == OSTRAPLN::PLNClassKVRReport ||
           deviceClass == OSTRAPLN::PLNClassSSDReport ||
           deviceClass == OSTRAPLN::PLNClassHasConsole;
}

// Refreshes the top of the private tree: the root's children are discovered
// again, and every device reached is recorded in the device index.
void reenumerateTopLevel() {
    Common::shared_ptr<Core::Device> root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
    // Without a root there is nothing to discover, and the index stays as it is.
    if (root.isNull())
        return;
    OSTRACOMMON::resetDeviceCaches(root);
    OSTRACOMMON::TopLevelReenumeratePredicateWithCallback predicate(
        root, &OSTRAPLN_PRIVATE::indexDeviceCallback);
    root->Reenumerate(predicate);
}

// Discovery's slot text of an embedded controller ("0b" for one family).
bool isEmbeddedSlot(const std::string &slot) { return slot == "0" || slot == "0b"; }

} // namespace

namespace OSTRAPLN {

// The class is only checked for being a known one; whichever it is, array controllers are what is
// searched for. An unknown class gives an empty list without any discovery. The selection is not
// changed.
Common::vector<std::string> ListDevices(const std::string &deviceClass) {
    Common::vector<std::string> ids;
    if (!isDeviceClass(deviceClass))
        return ids;
    reenumerateTopLevel();
    Common::shared_ptr<Core::Device> root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
    if (root.isNull())
        return ids;
    Core::DeviceFinder finder(root);
    finder.addCriterion(KMDevice::ATTR_NAME_TYPE,
                        Core::AttributeValue(SelectionAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        ids.push_back((*it)->getAttributeAsString(KMDevice::ATTR_NAME_UNIQUE_ID));
    return ids;
}

// The old selection is dropped before the class is checked, so a false result also leaves nothing
// selected. True means only that the class is known: with no root, or no matching child, the
// selection is empty.
bool SelectAllDevices(const std::string &deviceClass) {
    OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
    globals.m_selectedDevices.clear();
    if (!isDeviceClass(deviceClass))
        return false;
    reenumerateTopLevel();
    if (globals.m_root.isNull())
        return true;
    // The console class leaves host bus adapters out; the other three classes include them.
    const bool adapters = deviceClass != PLNClassHasConsole;
    for (Core::DeviceList::iterator it = globals.m_root->ChildrenBegin();
         it != globals.m_root->ChildrenEnd(); ++it) {
        const std::string type = (*it)->getAttributeAsString(KMDevice::ATTR_NAME_TYPE);
        // Failed controllers are selected for every class, although ListDevices does not search
        // for their type.
        if (type == SelectionAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER ||
            type == Interface::StorageMod::FailedArrayController::
                        ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER ||
            (adapters && type == Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA))
            globals.m_selectedDevices.push_back(
                (*it)->getAttributeAsString(KMDevice::ATTR_NAME_UNIQUE_ID));
    }
    return true;
}

// An id that is not in the index is refused, and the previous selection then stays in force.
bool SelectDevice(const std::string &uniqueId) {
    OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
    if (globals.m_deviceIndex.find(uniqueId) == globals.m_deviceIndex.end())
        return false;
    // The id may be an element of the selection itself: copy it before the
    // selection is cleared.
    const std::string id = uniqueId;
    globals.m_selectedDevices.clear();
    globals.m_selectedDevices.push_back(id);
    return true;
}

// The index is kept, so a device can be selected again without a new discovery.
void DeselectAllDevices() { OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.clear(); }

// Gives an empty map unless exactly one device is selected and it is an array controller.
// Otherwise both keys are present, with empty texts where the location could not be told.
std::map<std::string, std::string> GetSelectedDeviceProperties() {
    std::map<std::string, std::string> properties;
    Common::shared_ptr<Core::Device> device = OSTRAPLN_PRIVATE::singleSelectedDevice();
    if (device.isNull() || device->getAttributeAsString(KMDevice::ATTR_NAME_TYPE) !=
                               SelectionAC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
        return properties;
    std::string slotKey;
    std::string label;
    OSTRAPLN_PRIVATE::getControllerLocation(*device, slotKey, label);
    properties["SLOT"] = slotKey;
    properties["LABEL"] = label;
    return properties;
}

} // namespace OSTRAPLN

namespace OSTRAPLN_PRIVATE {

// Adds or replaces an entry but removes none. When discovery makes a new object for a known id,
// the entry moves to the new object.
void indexDeviceCallback(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return;
    // A reference into the map: a new id gets a null entry here, which the assignment below fills.
    Common::shared_ptr<Core::Device> &entry =
        PLNGlobals.m_deviceIndex[device->getAttributeAsString(KMDevice::ATTR_NAME_UNIQUE_ID)];
    if (entry.get() != device.get())
        entry = device;
}

// Both texts stay empty if the name or the slot is missing. For a controller named N, slot "3"
// gives key "3" and label "N in Slot 3"; with blade bay "2" as well, the key is "2:3" and the
// label "N in Blade Bay 2 : Slot 3".
void getControllerLocation(Core::Device &controller, std::string &slotKey, std::string &label) {
    slotKey.clear();
    label.clear();
    if (!controller.hasAttribute(SelectionAC::ATTR_NAME_MARKETING_NAME) ||
        !controller.hasAttribute(SelectionAC::ATTR_NAME_SLOT))
        return;
    const std::string name = controller.getAttributeAsString(SelectionAC::ATTR_NAME_MARKETING_NAME);
    const std::string slot = controller.getAttributeAsString(SelectionAC::ATTR_NAME_SLOT);
    const std::string blade = controller.getAttributeAsString(SelectionAC::ATTR_NAME_BLADE_SLOT);
    // A blade bay of "0" counts as not being in a blade.
    const bool inBlade = controller.hasAttribute(SelectionAC::ATTR_NAME_BLADE_SLOT) && blade != "0";
    // The unknown-slot text is one identifier for array controllers and
    // host bus adapters.
    if (slot == Interface::StorageMod::HostBusAdapter::ATTR_VALUE_SLOT_UNKNOWN) {
        // The key is left empty, so only the label tells this case from a missing attribute.
        label = name + " in Unknown Slot";
    } else if (isEmbeddedSlot(slot)) {
        label = inBlade ? name + " in Blade Bay " + blade + " : Embedded (Slot 0)"
                        : "Embedded " + name + " (Slot 0)";
        // Written as 0 for both embedded slot texts: "0b" in blade bay "2" gives "2:0", and
        // outside a blade "0".
        slotKey = inBlade ? blade + ":0" : "0";
    } else {
        label = inBlade ? name + " in Blade Bay " + blade + " : Slot " + slot
                        : name + " in Slot " + slot;
        slotKey = inBlade ? blade + ":" + slot : slot;
    }
}

// Returns null when none or several devices are selected, or when the selected id is not in the
// index.
Common::shared_ptr<Core::Device> singleSelectedDevice() {
    if (PLNGlobals.m_selectedDevices.size() != 1)
        return Common::shared_ptr<Core::Device>();
    Common::map<std::string, Common::shared_ptr<Core::Device>>::iterator found =
        PLNGlobals.m_deviceIndex.find(PLNGlobals.m_selectedDevices[0]);
    if (found == PLNGlobals.m_deviceIndex.end())
        return Common::shared_ptr<Core::Device>();
    return found->second;
}

// Exactly length bytes are written, so the text needs no closing NUL. A null stream or text is
// ignored.
void appendConsoleText(Common::OutputStream *userData, const char *text, unsigned long length) {
    if (userData == nullptr || text == nullptr)
        return;
    userData->write(text, static_cast<size_t>(length));
}

// The ids are joined without escaping, so they must not contain a comma if selectionHolds is to
// find them. An empty selection gives an empty text.
std::string selectionText(const Common::vector<std::string> &selected) {
    std::string text;
    for (unsigned long i = 0; i < selected.size(); ++i) {
        if (i != 0)
            text += ",";
        text += selected[i];
    }
    return text;
}

// Compares whole elements, not parts of them: "A1,B2" holds "B2" but not "B". For "B2", the first
// pass compares "A1" at 0 and moves start to 3; the second finds no comma, takes the end, 5, and
// matches.
bool selectionHolds(const std::string &selection, const std::string &uniqueId) {
    // An empty selection still yields one empty element below, which an empty id would match.
    if (uniqueId.empty())
        return false;
    std::string::size_type start = 0;
    while (start <= selection.size()) {
        std::string::size_type comma = selection.find(',', start);
        if (comma == std::string::npos)
            comma = selection.size();
        if (selection.compare(start, comma - start, uniqueId) == 0)
            return true;
        // After the last element this is one past the size, which ends the loop; compare would
        // throw for such a start.
        start = comma + 1;
    }
    return false;
}

} // namespace OSTRAPLN_PRIVATE
