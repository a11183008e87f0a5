#ifndef VARDEX_LIBOSTRAPLN_WORKLOADSECTION_H
#define VARDEX_LIBOSTRAPLN_WORKLOADSECTION_H

#include "device.h"
#include "propertytree.h"
#include "sharedptr.h"

// A drive's "Workload Information" section: the workload log's figures as
// read, the rated workload and the rates derived from them, and the share of
// an SSD's rated life that remains. Each row has the shape of a structure
// member: "id" (label), "size" (length of the value), "type" "char []" and
// "value".
namespace OSTRAPLN_PRIVATE {

// Performs the drive's extra-information operation and builds the section
// from what it published; empty when the device does not offer the
// operation or there is no section.
Common::shared_ptr<PropertyComposite>
readWorkloadSection(const Common::shared_ptr<Core::Device> &device);

// The section from the drive's attributes as they stand, readSucceeded being
// the operation's outcome; empty without a success or without a non-zero
// number of power-on hours.
Common::shared_ptr<PropertyComposite> buildWorkloadSection(Core::Device &device,
                                                           bool readSucceeded);

} // namespace OSTRAPLN_PRIVATE

#endif
