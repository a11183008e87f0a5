#ifndef VARDEX_DIAGNOSTICMOD_DIAGNOSTICREGISTRATION_H
#define VARDEX_DIAGNOSTICMOD_DIAGNOSTICREGISTRATION_H

namespace Interface {
namespace DiagnosticMod {

// Registers the diagnostic module, once per process: binds its 12 device
// types (those not bound yet) to their classes' operation lists and records
// its 26 (device type, operation) rows, none enabled, so no list changes
// here. Later calls return at once. Main thread, before any re-enumeration;
// no lock.
void registerOperations();

} // namespace DiagnosticMod
} // namespace Interface

#endif
