/*
 * Lists the expected facts of 14 operations as one constant table for the module's tests to
 * compare against. An entry gives the class name, the operation name, the kind and the pass flags,
 * with 0 for no flag. The table is independent of any device type.
 */
#ifndef VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICOPERATIONFACTS_H
#define VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICOPERATIONFACTS_H

// The facts every operation class of the diagnostic module shows: operation
// name, kind and pass flags (RegistrationTest::OperationFact).
#include "STORAGEMOD/operations/registrationtestsupport.h"

#include <vector>

namespace RegistrationTest {

// The table is a function-local static, built on the first call and shared by later ones, so the
// returned reference stays valid until static destruction.
inline const std::vector<OperationFact> &diagnosticOperationFacts() {
    using namespace FactNames;
    // The kind can't be inferred from the name: ReadPMSData is WRITE without flags, and
    // ReadSEPInfo is WRITE with TOP_DOWN.
    static const std::vector<OperationFact> facts = {
        {"ReadDeviceDiagnosticInfo", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", READ, 0},
        {"WriteRefreshLogicalDrives", "OPERATION_WRITE_REFRESH_LOGICAL_DRIVES", WRITE, TOP_DOWN},
        {"ReadConfigurationData", "OPERATION_READ_CONFIGURATION_DATA", READ, 0},
        {"ReadArrayControllerManufacturingData",
         "OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA", READ, 0},
        {"ReadPMSData", "OPERATION_READ_PMS_DATA", WRITE, 0},
        {"WriteRescanPhysicalDrives", "OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES", WRITE, TOP_DOWN},
        {"ReadDebugLog", "OPERATION_READ_DEBUG_LOG", WRITE, 0},
        {"ReadLinkErrors", "OPERATION_READ_LINK_ERRORS", WRITE, 0},
        {"WriteRecoverCacheModule", "OPERATION_WRITE_RECOVER_CACHE_MODULE", WRITE, TOP_DOWN},
        {"WriteSetPMSState", "OPERATION_WRITE_SET_PMS_STATE", WRITE, TOP_DOWN},
        {"ReadSSDCacheStats", "OPERATION_READ_SSD_CACHE_STATS", WRITE, 0},
        {"WriteFailPhysicalDrive", "OPERATION_WRITE_FAIL_PHYSICAL_DRIVE", WRITE, TOP_DOWN},
        {"ReadPhysicalDriveExtInfo", "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO", WRITE, TOP_DOWN},
        {"ReadSEPInfo", "OPERATION_READ_SEP_INFO", WRITE, TOP_DOWN},
    };
    return facts;
}

} // namespace RegistrationTest

#endif
