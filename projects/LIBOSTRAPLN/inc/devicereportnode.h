#ifndef VARDEX_LIBOSTRAPLN_DEVICEREPORTNODE_H
#define VARDEX_LIBOSTRAPLN_DEVICEREPORTNODE_H

#include "attributecomposite.h"
#include "device.h"
#include "propertytree.h"
#include "reportgenerator.h"
#include "reportpresentation.h"
#include "sharedptr.h"

// The node of one reported device, in its three kinds. Each is named by the
// display name of "ATTR_NAME_DIAGNOSTIC_DATA" ("Device") and carries the
// device's "id" (when it has a unique id) and "marketingName".
namespace OSTRAPLN_PRIVATE {

// A device's diagnostic tree whose children the documents' writer converts
// into the device's node (CReportGenerator::convertApart) before it appends
// the node, with the facts of the device the conversion reads, and what the
// walk adds to the node after them (a drive's workload section).
struct DeferredConversion {
    Common::shared_ptr<Core::AttributeComposite> tree;
    DisplayDeviceFacts facts;
    Common::shared_ptr<PropertyComposite> workload;
};

// The full node: performs the diagnostic operation and, while continueWalk
// holds, converts the diagnostic tree it published and completes the node.
// Empty when the walk is to stop, when the result holds no diagnostic tree
// or when the conversion gives no node. ssdDrive: a solid-state drive in the
// SSD wear-gauge report, which also gets its "port". Given deferred, the
// tree of a device without configuration data whose tree converts apart
// goes there unconverted, for the writer.
Common::shared_ptr<PropertyComposite>
buildFullDeviceNode(CReportGenerator &generator, const Common::shared_ptr<Core::Device> &device,
                    bool &continueWalk, bool ssdDrive, DeferredConversion *deferred = nullptr);

// The steps after the conversion: identity attributes, the error section,
// the diagnostic tree's children and, for a device that offers it, the
// configuration data (whose progress call may clear continueWalk). The tree
// is taken over: the reference handed in is released once its children are
// converted, before the configuration data is read. Given deferred, as
// buildFullDeviceNode says.
void completeFullDeviceNode(CReportGenerator &generator,
                            const Common::shared_ptr<Core::Device> &device,
                            const Common::shared_ptr<PropertyComposite> &node,
                            Common::shared_ptr<Core::AttributeComposite> &&tree, bool &continueWalk,
                            bool ssdDrive, DeferredConversion *deferred = nullptr);

// A failed array controller's node: its type shown as an array controller's,
// identity and the error section; nothing is performed.
Common::shared_ptr<PropertyComposite>
buildFailedControllerNode(CReportGenerator &generator,
                          const Common::shared_ptr<Core::Device> &device);

// Identity only ("deviceType" when the device has a type); nothing is
// performed and there is no error section.
Common::shared_ptr<PropertyComposite>
buildOutlineNode(const Common::shared_ptr<Core::Device> &device);

// The node of a device whose diagnostic data gave no full node but that has
// a section of its own to hold (a drive's workload): the outline node, with
// the "port" of a solid-state drive in the SSD wear-gauge report.
Common::shared_ptr<PropertyComposite>
buildSectionHolderNode(const Common::shared_ptr<Core::Device> &device, bool ssdDrive);

} // namespace OSTRAPLN_PRIVATE

#endif
