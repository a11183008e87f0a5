#ifndef VARDEX_FLASHMOD_SEPFLASHTHREADABLE_H
#define VARDEX_FLASHMOD_SEPFLASHTHREADABLE_H

// The flash objects of the enclosure processor (SEP) firmware flash: one per
// SEP, carrying the SEP, the image (not owned) and a result of its own. A
// serial flash calls their steps on its own thread; a parallel one runs
// operator() (pause and download) on a worker thread per object and calls
// the other steps on its own thread after the join.
//
// The objects read everything they need of the SEP device when they are
// built, on the operation's thread: a worker touches no device attribute
// and takes no device lock, it only sends commands through the SEP's SCSI
// and CSMI transports. Objects are built, read back and destroyed on the
// operation's thread (shared-pointer counts are not atomic).

#include "device.h"
#include "operationreturn.h"
#include "seprecord.h"
#include "sharedptr.h"
#include "threadnames.h"
#include "threads.h"

#include <cstdint>
#include <string>

namespace Schema {
class SEP;
}

class SEPFlashThreadable : public Common::Synchronization::Threadable {
public:
    SEPFlashThreadable(const Common::shared_ptr<Core::Device> &sep, const std::string &productId,
                       unsigned char *image, uint32_t imageSize, bool arrayControllerAttached);
    ~SEPFlashThreadable() override;

    // The body of a worker thread: flash().
    void operator()() override;
    const char *threadName() const override { return Common::ThreadNames::SEP_FLASH; }
    // Behind a host bus adapter the CSMI pause (resume) request to the SEP;
    // behind an array controller nothing (the operation pauses the
    // controller instead). The outcome is not looked at.
    virtual void pauseActivity();
    virtual void resumeActivity();
    // Downloads the image; the outcome is in m_result.
    virtual void flash() = 0;
    // Activates the firmware; nothing here.
    virtual void resetDevice();
    // Whether the SEP answers again after the reset; true here.
    virtual bool pingDevice();

    // The SEP's result: ATTR_NAME_STATUS, a failed command's status
    // attributes and, after a failure, the SEP's ATTR_NAME_UNIQUE_ID.
    Core::OperationReturn m_result;

    const std::string &uniqueId() const { return m_uniqueId; }

protected:
    // The SEP, or null when the device is no SEP.
    Schema::SEP *sep() const { return m_sep; }
    // ATTR_NAME_UNIQUE_ID = the SEP's unique id, unless that is empty.
    void publishUniqueId(Core::OperationReturn &result) const;
    // Fails m_result (no SEP to send to).
    void failWithoutSEP();

    Common::shared_ptr<Core::Device> m_device;
    std::string m_productId;
    unsigned char *m_image;
    uint32_t m_imageSize;
    bool m_arrayControllerAttached;
    std::string m_uniqueId;
    uint16_t m_deviceNumber;

private:
    void pauseOrResume(bool pause);

    Schema::SEP *m_sep;
};

// Mode 7 (download microcode with offsets and save) in 4096-byte pieces.
class Mode7SEPFlashThreadable : public SEPFlashThreadable {
public:
    using SEPFlashThreadable::SEPFlashThreadable;
    void flash() override;
};

// Mode 0x0E (download with offsets, save and defer activate) in pieces of
// the product's transfer size.
class ModeESEPFlashThreadable : public SEPFlashThreadable {
public:
    ModeESEPFlashThreadable(const Common::shared_ptr<Core::Device> &sep,
                            const std::string &productId, unsigned char *image, uint32_t imageSize,
                            bool arrayControllerAttached, uint32_t transferSize);
    void flash() override;

private:
    uint32_t m_transferSize;
};

// Mode 0xEF products: a deferred download (mode 0x0E; an S-record text image
// in whole records unless the product takes binary images), then the
// activation by WRITE BUFFER mode 0x0F ("Mode F"), after which the SEP
// restarts and is looked for again by the identity recorded when the object
// was built.
//
// Identity behind an array controller: from the controller's Identify
// Physical Drive reply for the SEP's device number (WWID, connector, box,
// the alternate path on a multi-path controller, and for the
// shifted-address product the firmware revision). An identify that fails,
// or a WWID of zeros, records no identity: such an object is found again
// only by its connector and box or a product rule, never by a WWID. Behind
// a host bus adapter the SEP's own attributes give it.
class ModeEFSEPFlashThreadable : public SEPFlashThreadable {
public:
    ModeEFSEPFlashThreadable(const Common::shared_ptr<Core::Device> &sep,
                             const std::string &productId, unsigned char *image, uint32_t imageSize,
                             bool arrayControllerAttached);

    // pauseActivity, then flash; no resume inside the thread.
    void operator()() override;
    void flash() override;
    // After a successful download or the flash error: the Mode F reset. A
    // failed reset after a successful download fails m_result; the flash
    // error is kept whatever the reset answers.
    void resetDevice() override;
    // One scan of the controller's SEPs for the reset one: the same WWID,
    // the product rules, or the same connector and box (the alternate path
    // when one was recorded). Behind a host bus adapter, or after a failure
    // other than the flash error, false. A candidate whose identify fails is
    // never a match, and ends the scan.
    bool pingDevice() override;

    // The recorded identity, for tests.
    const std::string &wwid() const { return m_wwid; }
    std::string location() const;
    float firmwareRevision() const { return m_firmwareRevision; }

private:
    void readIdentity();
    bool isCandidateTheSEP(const unsigned char *reply) const;
    bool shiftedAddressRule(const std::string &candidateWwid) const;

    std::string m_wwid;
    float m_firmwareRevision;
    SEPRecord::Place m_place;
};

#endif
