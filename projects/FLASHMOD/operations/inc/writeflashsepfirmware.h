#ifndef VARDEX_FLASHMOD_WRITEFLASHSEPFIRMWARE_H
#define VARDEX_FLASHMOD_WRITEFLASHSEPFIRMWARE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "threads.h"
#include "transport.h"

#include <string>
#include <vector>

class SEPFlashThreadable;

namespace Operations {

// Replaces the firmware of enclosure processors (SEPs), by the product
// table of sepflashproducts.h.
//
// On a SEP: one SEP from a file (ATTR_NAME_FIRMWARE_FILE_NAME) or the
// caller's buffer (ATTR_NAME_BUFFER_ADDRESS and ATTR_NAME_BUFFER_SIZE), on
// the caller's thread; behind an array controller bracketed by the
// controller's pause and resume of background activity, and for mode 0xEF
// products followed by the reset and a wait until the SEP answers again.
//
// On an array controller or host bus adapter: the SEPs below it selected by
// product (ATTR_NAME_PRODUCT_ID) or by unique ids (ATTR_NAME_UNIQUE_ID, one
// entry each), from the caller's buffer, one after the other or in batches
// on worker threads (ATTR_NAME_FLASH_TYPE, ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE),
// then for mode 0xEF products the resets, the product's wait (or
// ATTR_NAME_RESCAN_DELAY seconds), a bus rescan and the pings. SEPs that fail
// come back in ATTR_NAME_OPERATION_RETURN_LIST with
// ATTR_VALUE_STATUS_OPERATION_RETURN_LIST.
//
// The flash mode and the product both come from the first selected SEP; a
// selected SEP of another product is not flashed with that image and is
// listed as failed. Once a pause of background activity was sent, its
// resume is sent on every path.
class WriteFlashSEPFirmware : public Schema::VisitorArrayController,
                              public Schema::VisitorSEP,
                              public Schema::VisitorHostBusAdapter,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    // The waits of a single SEP's return after its reset.
    enum { PING_WAIT_MS = 15000, PING_TRIES = 25, RESET_PAUSE_MS = 2000 };

    WriteFlashSEPFirmware();
    ~WriteFlashSEPFirmware() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Core::OperationReturn visit(Schema::SEP &sep) override;
    Core::OperationReturn visit(Schema::HostBusAdapter &adapter) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // Starts a worker thread for a flash object; createThread unless a test
    // puts another in its place. A non-zero answer means no thread started.
    typedef int (*ThreadStarter)(Common::Synchronization::ThreadHandle &handle,
                                 Common::Synchronization::Threadable &body);
    static ThreadStarter setThreadStarter(ThreadStarter starter);

private:
    Core::OperationReturn flashControllerSEPs(Core::Device &controller, BMICDevice *bmic,
                                              SCSIDevice &scsi);
};

} // namespace Operations

#endif
