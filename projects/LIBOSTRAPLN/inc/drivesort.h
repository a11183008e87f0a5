#ifndef VARDEX_LIBOSTRAPLN_DRIVESORT_H
#define VARDEX_LIBOSTRAPLN_DRIVESORT_H

#include "device.h"
#include "exchangeorder.h"
#include "list.h"
#include "sharedptr.h"

#include <vector>

// The report lists a controller's drives by location: port, then box, then
// bay.
namespace OSTRAPLN_PRIVATE {

// True: first may stay before second; false: the two are to be exchanged.
// A missing port, box or bay answers true at the first key missing on either
// drive, so such a pair stays as it is.
bool PhysicalDriveSortPredicate(Common::shared_ptr<Core::Device> first,
                                const Common::shared_ptr<Core::Device> &second);

// The key paths of the drives in list order that give the predicate's order
// (exchangeorder.h): port rank, box number, bay number, each present while
// the drive has it. False when the predicate orders the drives otherwise
// than any such paths: a device missing, two-character ports with different
// letters other than E in second place (each comes before the other), two
// boxes of one port with different texts and the same number (equal to the
// predicate, which then leaves their bays unread).
bool physicalDriveSortPaths(Common::list<Common::shared_ptr<Core::Device>> &drives,
                            std::vector<Common::ExchangeKeyPath> &paths);

// Sorts the list as n-1 exchange passes with the predicate leave it, nodes
// staying in place; pairs the predicate does not order (equal keys) are
// exchanged at every comparison. The order is computed from the drives' keys
// in O(n log n); only lists without such paths run the passes.
void sortPhysicalDrives(Common::list<Common::shared_ptr<Core::Device>> &drives);

} // namespace OSTRAPLN_PRIVATE

#endif
