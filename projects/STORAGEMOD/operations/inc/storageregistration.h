#ifndef VARDEX_STORAGEMOD_STORAGEREGISTRATION_H
#define VARDEX_STORAGEMOD_STORAGEREGISTRATION_H

namespace Interface {
namespace StorageMod {

// Registers the storage module, once per process: binds its 18 device types
// to their classes' operation lists and records its 90 (device type,
// operation) rows in the order the passes run them, 39 of them enabled (a
// prototype appended to the type's list); then adds the two illegal-request
// status texts to the command status table. Later calls return at once, also
// one made while the first is still registering. Main thread, before any
// re-enumeration; no lock.
void registerOperations();

} // namespace StorageMod
} // namespace Interface

#endif
