#ifndef VARDEX_LIBOSTRAPLN_DRIVESORT_H
#define VARDEX_LIBOSTRAPLN_DRIVESORT_H

#include "device.h"
#include "list.h"
#include "sharedptr.h"

// The report lists a controller's drives by location: port, then box, then
// bay.
namespace OSTRAPLN_PRIVATE {

// True: first may stay before second; false: the two are to be exchanged.
// A missing port, box or bay answers true at the first key missing on either
// drive, so such a pair stays as it is.
bool PhysicalDriveSortPredicate(Common::shared_ptr<Core::Device> first,
                                const Common::shared_ptr<Core::Device> &second);

// Sorts the list with the predicate: n-1 exchange passes over the values,
// nodes staying in place; pairs the predicate does not order (equal keys)
// are exchanged at every comparison.
void sortPhysicalDrives(Common::list<Common::shared_ptr<Core::Device>> &drives);

} // namespace OSTRAPLN_PRIVATE

#endif
