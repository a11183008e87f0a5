/*
 * Fills the registration table of this module: each row pairs one device type of the schema with
 * one operation that can run on it. A call builds the whole table locally and passes it to
 * registerOperationRows in one step, and a file-level flag makes later calls return at once. The
 * same operation may stand in several rows, once per device type, so support for a new type means
 * another row and not another operation class.
 */
#include "diagnosticregistration.h"

#include "readarraycontrollermanufacturingdata.h"
#include "readconfigurationdata.h"
#include "readdebuglog.h"
#include "readdevicediagnosticinfo.h"
#include "readlinkerrors.h"
#include "readphysicaldriveextinfo.h"
#include "readpmsdata.h"
#include "readsepinfo.h"
#include "readssdcachestats.h"
#include "storagedevicetypes.h"
#include "writefailphysicaldrive.h"
#include "writerecovercachemodule.h"
#include "writerefreshlogicaldrives.h"
#include "writerescanphysicaldrives.h"
#include "writesetpmsstate.h"

namespace Interface {
namespace DiagnosticMod {

namespace {

// Records that the table has been handed over; it is never reset here, so the registration happens
// once per process.
bool g_registered = false;

// Named so that the rows read clearly; it is the single argument of every row below.
const bool OFF = false;

} // namespace

// Can be called repeatedly: the first call registers the rows and later ones do nothing.
void registerOperations() {
    if (g_registered)
        return;
    // Set before the rows are built, so a nested call made during registration would also return
    // early.
    g_registered = true;

    using namespace Operations;

    // Nothing starts enabled: the client enables what it performs by name.
    const OperationRegistrationRow rows[] = {
        registrationRow<Schema::Array, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::Array, WriteRefreshLogicalDrives>(OFF),
        registrationRow<Schema::ArrayController, ReadConfigurationData>(OFF),
        registrationRow<Schema::ArrayController, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::ArrayController, ReadArrayControllerManufacturingData>(OFF),
        registrationRow<Schema::ArrayController, ReadPMSData>(OFF),
        registrationRow<Schema::ArrayController, WriteRescanPhysicalDrives>(OFF),
        registrationRow<Schema::ArrayController, ReadDebugLog>(OFF),
        registrationRow<Schema::ArrayController, ReadLinkErrors>(OFF),
        registrationRow<Schema::ArrayController, WriteRecoverCacheModule>(OFF),
        registrationRow<Schema::ExternalArrayController, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::ArrayController, WriteSetPMSState>(OFF),
        registrationRow<Schema::DriveCage, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::Expander, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::LogicalDrive, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::LogicalDrive, ReadSSDCacheStats>(OFF),
        registrationRow<Schema::PhysicalDrive, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::PhysicalDrive, WriteFailPhysicalDrive>(OFF),
        registrationRow<Schema::PhysicalDrive, ReadPhysicalDriveExtInfo>(OFF),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::NonZentaArrayPhysicalDrive, ReadPhysicalDriveExtInfo>(OFF),
        registrationRow<Schema::SEP, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::SEP, ReadSEPInfo>(OFF),
        registrationRow<Schema::StorageEnclosure, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::HostBusAdapter, ReadDeviceDiagnosticInfo>(OFF),
        registrationRow<Schema::TapeDrive, ReadDeviceDiagnosticInfo>(OFF),
    };
    // The count is computed from the array itself, so adding or removing a row needs no second
    // edit.
    registerOperationRows(rows, sizeof(rows) / sizeof(rows[0]));
}

} // namespace DiagnosticMod
} // namespace Interface
