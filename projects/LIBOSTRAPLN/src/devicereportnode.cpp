/*
 * Builds the report node of one device, either in full from the tree its diagnostic read returns
 * or in reduced form from the device's attributes alone. A full node takes its name and attributes
 * from the root of that tree, then receives identity, errors, the tree's children and, where the
 * device offers the operation, its configuration data. Children are appended as they are made, so
 * the order of these steps is the order of the report. The generator passed in carries the shared
 * progress state, and continueWalk brings a stop request back to the caller.
 */
#include "devicereportnode.h"

#include "deniednodeentries.h"
#include "plnglobals.h"
#include "reportpresentation.h"

#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"
#include "storageidentifiers.h"

#include <string>
#include <utility>

namespace OSTRAPLN_PRIVATE {

namespace {

namespace NodeDeviceIds = Interface::KORALMod::Device;
namespace NodeDiagnosticOps = Interface::DiagnosticMod::ArrayController;

// Where the diagnostic and configuration-data operations publish their trees.
const char *const &NODE_DIAGNOSTIC_DATA =
    Interface::DiagnosticMod::AttributeComposite::ATTR_NAME_DIAGNOSTIC_DATA;

// Used for the nodes made without a diagnostic tree; the name is the display name of the attribute
// that would have held it.
Common::shared_ptr<PropertyComposite> newDeviceNode() {
    return Common::shared_ptr<PropertyComposite>(
        new PropertyComposite(CKVRPresenter::getDisplayName(NODE_DIAGNOSTIC_DATA)));
}

// "id" (only for a device with a unique id) and "marketingName".
void setNodeIdentity(PropertyComposite &node, const Common::shared_ptr<Core::Device> &device) {
    if (device->hasAttribute(NodeDeviceIds::ATTR_NAME_UNIQUE_ID))
        node.m_attributes["id"] = CKVRPresenter::getDisplayValue(
            std::string(), device->getAttributeAsString(NodeDeviceIds::ATTR_NAME_UNIQUE_ID),
            std::string());
    // Set without a check, so unlike "id" this attribute is present on every node that passes
    // through here.
    node.m_attributes["marketingName"] = getDeviceDisplayName(device);
}

// The drive's "port", when it has one.
void setDrivePort(PropertyComposite &node, const Common::shared_ptr<Core::Device> &device) {
    const char *const port = Interface::StorageMod::PhysicalDrive::ATTR_NAME_PORT;
    if (device->hasAttribute(port))
        node.m_attributes["port"] =
            CKVRPresenter::getDisplayValue(port, device->getAttributeAsString(port), std::string());
}

// The "Errors" section of the device and its descendants, as the node's
// next child. A top-level controller's or adapter's also holds the entries
// of the nodes below it that the system refused so far (not in the SSD
// wear-gauge report, which shows no errors).
void addErrorSection(CReportGenerator &generator, PropertyComposite &node,
                     const Common::shared_ptr<Core::Device> &device) {
    Common::shared_ptr<PropertyComposite> errors(new PropertyComposite("Errors"));
    generator.AnalyzeDeviceTree(device, errors);
    if (!generator.m_ssdReport && device->GetParent().get() == PLNGlobals.m_root.get())
        addDeniedNodeEntries(generator, device, errors, generator.m_deniedNodes.takeFor(*device));
    // Attached even when nothing was added to it, so the section is present for a device without
    // errors too.
    node.AddChild(errors);
}

// The composite tree an attribute value holds; empty for any other value.
Common::shared_ptr<Core::AttributeComposite> heldTree(const Core::AttributeValue &value) {
    const Core::AttributeCompositePtr *tree = value.get<Core::AttributeCompositePtr>();
    // The copied pointer shares ownership, so the tree outlives the operation result it was found
    // in.
    return tree != nullptr ? *tree : Core::AttributeCompositePtr();
}

// Converts every child of the tree under the node, in the tree's order.
void convertTreeChildren(CReportGenerator &generator, const Core::AttributeCompositePtr &tree,
                         const Common::shared_ptr<PropertyComposite> &node) {
    for (Core::AttributeCompositeList::iterator child = tree->childrenBegin();
         child != tree->childrenEnd(); ++child)
        generator.convertDiagnosticComposite(*child, node);
}

// The device's diagnostic read, told that the report shows only the logged
// entries of a drive error log, so that the others are not decoded.
Core::OperationReturn performDiagnosticRead(Core::Device &device) {
    // Made once, on the first call, and shared by every later read.
    static const Core::OperationContextPtr context = [] {
        Core::OperationContextPtr made(
            new Core::OperationContext(Core::OperationContext::MODE_ON_DEMAND));
        made->setAttribute(NodeDiagnosticOps::ATTR_NAME_LOGGED_ENTRIES_ONLY, "true");
        return made;
    }();
    const Core::DeviceOperationPtr operation =
        device.GetOperation(NodeDiagnosticOps::OPERATION_READ_DEVICE_DIAGNOSTIC_INFO);
    // A device without this operation still answers through PerformOperation; returning here keeps
    // the context calls below off a null pointer.
    if (operation.isNull())
        return device.PerformOperation(operation);
    // The operation object may be used again elsewhere, so its own context is put back after the
    // read and the restriction to logged entries does not stay on it.
    const Core::OperationContextPtr before = operation->getContext();
    operation->setContext(context);
    Core::OperationReturn result = device.PerformOperation(operation);
    operation->setContext(before);
    return result;
}

} // namespace

// Returns null when the walk was stopped, when no attribute of the result holds a tree, or when
// the root of the tree converts to nothing. In these cases no error section is built and deferred
// is left as it was.
Common::shared_ptr<PropertyComposite>
buildFullDeviceNode(CReportGenerator &generator, const Common::shared_ptr<Core::Device> &device,
                    bool &continueWalk, bool ssdDrive, DeferredConversion *deferred) {
    Core::OperationReturn result = performDiagnosticRead(*device);
    // Tested after the read because the flag is a reference and can change while the read runs.
    if (!continueWalk)
        return Common::shared_ptr<PropertyComposite>();
    Core::AttributeCompositePtr tree;
    // The first attribute that holds a tree wins, whatever its name; the isNull test ends the loop
    // there.
    for (Core::AttributeSource::iterator it = result.attributesBegin();
         it != result.attributesEnd() && tree.isNull(); ++it)
        tree = heldTree(it->second);
    // The tree is all that is kept of the result: the rest goes now, and the
    // tree itself as soon as it is converted.
    result = Core::OperationReturn();
    if (tree.isNull())
        return Common::shared_ptr<PropertyComposite>();
    Common::shared_ptr<PropertyComposite> node = generator.convertComposite(tree, true);
    if (node.isNull())
        return node;
    completeFullDeviceNode(generator, device, node, std::move(tree), continueWalk, ssdDrive,
                           deferred);
    return node;
}

// Fills the node in place. On return the tree has either been converted and released, or been
// moved into deferred with its children still to be converted under this node. Passing null for
// deferred forces the conversion to happen here.
void completeFullDeviceNode(CReportGenerator &generator,
                            const Common::shared_ptr<Core::Device> &device,
                            const Common::shared_ptr<PropertyComposite> &node,
                            Common::shared_ptr<Core::AttributeComposite> &&tree, bool &continueWalk,
                            bool ssdDrive, DeferredConversion *deferred) {
    setNodeIdentity(*node, device);
    const char *const slot = Interface::StorageMod::ArrayController::ATTR_NAME_SLOT;
    if (device->hasAttributeValue(slot, "0") || device->hasAttributeValue(slot, "0b"))
        node->m_attributes["isEmbedded"] = "True";
    if (ssdDrive)
        setDrivePort(*node, device);
    // Added ahead of the tree's children so that the errors come before them in the node.
    addErrorSection(generator, *node, device);
    // Needed before the choice below: configuration children must follow the diagnostic ones, so a
    // device that has them cannot put off its tree, or they would be added first.
    const bool hasConfiguration =
        device->HasOperation(NodeDiagnosticOps::OPERATION_READ_CONFIGURATION_DATA);
    if (deferred != nullptr && !hasConfiguration && CReportGenerator::convertsApart(tree)) {
        // The facts are read from the device now and go along with the tree. The swap hands the
        // tree over without a second owner, which keeps its use count at 1.
        deferred->facts = displayDeviceFacts(device);
        deferred->tree.swap(tree);
        return;
    }
    {
        // The local takes over the tree, leaving the caller's pointer empty, and frees it at the
        // end of this block. The diagnostic tree is thus gone before the configuration data is
        // read, and the two are not held together.
        Core::AttributeCompositePtr converted;
        converted.swap(tree);
        convertTreeChildren(generator, converted, node);
    }

    if (!hasConfiguration)
        return;
    generator.m_deviceText = getDeviceDisplayName(device) + " (Getting Configuration Metadata)";
    // The answer is only stored for the caller; the configuration read below runs either way.
    // Without a reporter the flag keeps its value.
    if (generator.m_reporter != nullptr)
        continueWalk = generator.m_reporter->ReportState(
            generator.m_controllersSeen, generator.m_controllerDeviceIndex,
            generator.m_controllerDeviceCount, generator.m_controllerText,
            generator.m_devicesReported, generator.m_devicesTotal, generator.m_deviceText);
    Core::OperationReturn configuration = device->PerformOperation(
        device->GetOperation(NodeDiagnosticOps::OPERATION_READ_CONFIGURATION_DATA));
    for (Core::AttributeSource::iterator it = configuration.attributesBegin();
         it != configuration.attributesEnd(); ++it) {
        // Selected by name here, unlike the diagnostic read, which takes the first tree under any
        // name.
        if (it->first != NODE_DIAGNOSTIC_DATA)
            continue;
        Core::AttributeCompositePtr data = heldTree(it->second);
        if (!data.isNull())
            convertTreeChildren(generator, data, node);
    }
    configuration = Core::OperationReturn();
}

// Performs no diagnostic read. The type is written as that of an array controller instead of being
// taken from the device, so the node is reported like a working controller's, with its identity
// and errors but no diagnostic children.
Common::shared_ptr<PropertyComposite>
buildFailedControllerNode(CReportGenerator &generator,
                          const Common::shared_ptr<Core::Device> &device) {
    Common::shared_ptr<PropertyComposite> node = newDeviceNode();
    node->m_attributes["deviceType"] = CKVRPresenter::getDisplayValue(
        NodeDeviceIds::ATTR_NAME_TYPE,
        Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, std::string());
    setNodeIdentity(*node, device);
    addErrorSection(generator, *node, device);
    return node;
}

// Reads attributes only: no operation is performed and no child is added. A device without a type
// gets a node without "deviceType".
Common::shared_ptr<PropertyComposite>
buildOutlineNode(const Common::shared_ptr<Core::Device> &device) {
    Common::shared_ptr<PropertyComposite> node = newDeviceNode();
    if (device->hasAttribute(NodeDeviceIds::ATTR_NAME_TYPE))
        node->m_attributes["deviceType"] = CKVRPresenter::getDisplayValue(
            NodeDeviceIds::ATTR_NAME_TYPE,
            device->getAttributeAsString(NodeDeviceIds::ATTR_NAME_TYPE), std::string());
    setNodeIdentity(*node, device);
    return node;
}

// An outline node that also shows the port for an SSD; it is returned without children.
Common::shared_ptr<PropertyComposite>
buildSectionHolderNode(const Common::shared_ptr<Core::Device> &device, bool ssdDrive) {
    Common::shared_ptr<PropertyComposite> node = buildOutlineNode(device);
    if (ssdDrive)
        setDrivePort(*node, device);
    return node;
}

} // namespace OSTRAPLN_PRIVATE
