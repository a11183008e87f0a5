#ifndef VARDEX_DIAGNOSTICMOD_READCONFIGURATIONDATA_H
#define VARDEX_DIAGNOSTICMOD_READCONFIGURATIONDATA_H

#include "attributecomposite.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace UnavailableOperationReason {
// The controller reports no physical drive.
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_PHYSICAL_DRIVE_COUNT_ZERO;
} // namespace UnavailableOperationReason
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// Reads the configuration area that an array controller keeps on each of its
// present drives (qwRISStartingLBA and dwRISSize of the drive's identify
// reply) with READ(10) or READ(16), past the command cache both ways, and
// returns ATTR_NAME_DIAGNOSTIC_DATA: a "CREATED_BY_DATA" structure with the
// 16-byte creation id at offset 4192 of every area read whole, then one
// "CONFIGURATION_DATA" structure per distinct content (byte 0 and the last
// two bytes zeroed first), in byte order of the contents, listing its drive
// numbers ("wDeviceNumber"), the signature when recognised
// ("sRISSignature") and the bytes ("bBuffer"). Present drives without a
// drive device, whose identify failed or that are not supported, and areas
// that are empty or longer than RisDriveRecord::MAX_RECORD_SIZE
// bytes, are listed
// with the empty content. An area whose first command fails or whose start
// shows none of the three signature characters is left out, as is one with
// a later failed read. Nothing is read while a logical drive is in rapid
// parity initialisation.
//
// Only the identify and logical-drive commands publish their failure; the
// tree is returned whenever the identify succeeded. No pass runs it (read
// kind, pass flags 0). Available while the controller performs no firmware
// activation, is not of the VTX_BRISKEL family and reports a physical drive
// count other than 0.
class ReadConfigurationData : public Schema::VisitorArrayController,
                              public Core::DeviceOperation,
                              public Core::AttributeCompositePublisher {
public:
    ReadConfigurationData();
    ~ReadConfigurationData() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
