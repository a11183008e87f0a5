#ifndef VARDEX_ZSDIAGCLI_OPERATIONENABLEMENT_H
#define VARDEX_ZSDIAGCLI_OPERATIONENABLEMENT_H

// The tool's start-up of the library modules and the operations it switches
// on. Each function runs once per process (a plain flag, set before the
// work) and returns at once on later calls. They run on the main thread
// before the first re-enumeration; nothing locks. Nothing is ever disabled.

// Starts the device-model core (event sources, no debug XML, no profiling),
// fills the controller structure registry (command timing off), installs the
// storage model into the core and registers the firmware-flash module
// (nothing of it is enabled).
void initializeModules();

// initializeModules, then the storage module's registration.
void registerStorageOperationsOnce();

// initializeModules, then the diagnostic module's registration.
void registerDiagnosticOperationsOnce();

// registerStorageOperationsOnce, then enables the storage pairs the tool
// runs, in the order their lists are to run them; pairs already enabled stay
// where they are.
void enableStorageOperations();

// registerDiagnosticOperationsOnce, then enables 24 of the 26 diagnostic
// pairs: all but the link-error read on array controllers and the
// diagnostic read on external array controllers.
void enableDiagnosticOperations();

#endif
