#ifndef VARDEX_FLASHMOD_WRITEPHYSICALDRIVEWRITEDEFERREDUPDATE_H
#define VARDEX_FLASHMOD_WRITEPHYSICALDRIVEWRITEDEFERREDUPDATE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "mirel.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Operations {

// Hands a drive firmware update to the drive's array controller, to be
// applied at the controller's next reboot. The firmware (ATTR_NAME_BUFFER_ADDRESS
// and ATTR_NAME_BUFFER_SIZE of the caller's process) is wrapped into a
// deferred-update image (PhysicalDriveMirel) with the WRITE BUFFER mode
// ATTR_NAME_SCSI_WRITE_BUFFER_MODE (7 when absent) in pieces of
// ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE bytes (32768 when absent). The image,
// zero-padded to a multiple of 512, goes to the controller in full
// 32768-byte segments (0x36; parameter bytes from the most significant:
// drive number low byte, segment count, segment number from 1, 0; index byte
// the number's high byte), then the update is queued (0x37 with the value 2).
// The first failed segment ends the upload and nothing is queued.
//
// Refused with ATTR_VALUE_STATUS_ARGUMENT_INVALID before anything is built or
// sent: an address of 0, a size of 0, mode 239, a transfer size of 0 (or
// without digits), and an image of more than 255 segments. A drive without a
// readable device number fails before anything is sent.
class PhysicalDriveWriteDeferredUpdate : public Schema::VisitorPhysicalDrive,
                                         public Core::DeviceOperation,
                                         public Core::CapabilityPublisher {
public:
    enum : uint32_t {
        SEGMENT_SIZE = 32768,
        PAD_UNIT = 512,
        MAX_SEGMENTS = 255,
        DEFAULT_TRANSFER_SIZE = 32768,
        DEFAULT_MODE = 7,
        // The combined download-and-activate mode of the immediate drive
        // download: the image has no rule for it.
        UNSUPPORTED_MODE = 239
    };

    // The deferred-update image of one physical drive: the drive's texts
    // and, after the base instructions, the closing ones. In modes 5 and 7
    // a drive that reports SCSI version 6 in its standard INQUIRY gets a
    // wait and bus device reset as its activation asks (none for a SATA
    // drive with an interface; VPD page 0x86 bits 7-6 of byte 4: 1 nothing,
    // 2 a reset, else a sleep of 10000 and a reset); every image then ends
    // with a sleep of 2000, START STOP UNIT and TEST UNIT READY.
    class PhysicalDriveMirel : public Mirel {
    public:
        PhysicalDriveMirel();
        ~PhysicalDriveMirel() override;

    protected:
        bool addInstructions(const uint8_t *image, uint32_t imageSize, uint8_t mode, bool option,
                             uint32_t transferSize) override;
        // The drive model.
        std::string getDeviceId() override;
        // The firmware revision, trimmed, at most 4 characters.
        std::string getDeviceFirmwareRevision() override;
        std::string getDeviceSerialNumber() override;
        // "0102" for a SATA and "0101" for a SAS drive with an interface.
        std::string getMinimumEngineVersion() override;

    private:
        void addActivationInstructions();
    };

    // Segments of an image of size bytes: padded to 512, 32768 each.
    static uint32_t segmentCountOf(uint32_t size);

    PhysicalDriveWriteDeferredUpdate();
    ~PhysicalDriveWriteDeferredUpdate() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    // FlashFrame::deferredUpdateAvailability, strict about a pending
    // activation and the drive's role.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // Uploads the built image to the drive's controller.
    static Core::OperationReturn transferDeferredUpdate(Schema::PhysicalDrive &drive,
                                                        uint16_t number, const Mirel &image);
    // Queues the uploaded update for the next reboot.
    static Core::OperationReturn queueDeferredUpdate(Schema::PhysicalDrive &drive, uint16_t number);

private:
    // The arguments checked, the image built, uploaded and queued.
    void performUpdate(Schema::PhysicalDrive &drive, Core::OperationReturn &result);
};

} // namespace Operations

#endif
