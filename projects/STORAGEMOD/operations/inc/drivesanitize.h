#ifndef VARDEX_STORAGEMOD_DRIVESANITIZE_H
#define VARDEX_STORAGEMOD_DRIVESANITIZE_H

#include "attributesource.h"
#include "device.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Schema {
class PhysicalDrive;
}

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Whether the controller sanitizes its drives itself.
extern const char *ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED;
extern const char *ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_TRUE;
extern const char *ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_FALSE;
// The second firmware family whose drives may be reached directly.
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO;
} // namespace ArrayController

// What the erase status readers answer.
namespace PhysicalDrive {
extern const char *ATTR_VALUE_STATUS_QUEUED_FOR_ERASE;
extern const char *ATTR_VALUE_STATUS_ERASE_IN_PROGRESS;
extern const char *ATTR_VALUE_STATUS_ERASE_COMPLETED;
extern const char *ATTR_VALUE_STATUS_ERASE_FAILED;
extern const char *ATTR_VALUE_STATUS_ERASE_ABORTED;
extern const char *ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE;
extern const char *ATTR_VALUE_ERASE_STATUS_ERASING;
extern const char *ATTR_VALUE_ERASE_STATUS_COMPLETED;
extern const char *ATTR_VALUE_ERASE_STATUS_FAILED;
extern const char *ATTR_VALUE_ERASE_STATUS_ABORTED;
extern const char *ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED;
extern const char *ATTR_VALUE_ERASE_STATUS_UNKNOWN;
extern const char *ATTR_VALUE_ERASE_PATTERN_1;
extern const char *ATTR_VALUE_ERASE_PATTERN_2;
extern const char *ATTR_VALUE_ERASE_PATTERN_3;
extern const char *ATTR_VALUE_ERASE_PATTERN_4;
extern const char *ATTR_VALUE_ERASE_PATTERN_CRYPTO_SCRAMBLE;
extern const char *ATTR_VALUE_ERASE_PATTERN_BLOCK_ERASE;
extern const char *ATTR_VALUE_ERASE_PATTERN_OVERWRITE;
extern const char *ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN;
extern const char *ATTR_VALUE_ERASE_PATTERN_UNMAP;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

// The sanitize facts of one physical drive behind an array controller, read
// once on construction: whether the drive can be sanitized, by which methods,
// with which lock policy and in what time. The controller is asked (Identify
// Physical Drive) when it handles sanitize itself; otherwise, where the
// controller family and the capability switches allow it, the drive itself
// (SCSI vital product data or supported operation codes, ATA logs or
// identify data). Only reads are sent; nothing is published.
class Sanitize : public Core::AttributePublisher {
public:
    enum : uint32_t { LOCK_NONE = 0, LOCK_FREEZE = 1, LOCK_ANTIFREEZE = 2, LOCK_UNKNOWN = 3 };
    enum { WHITE_LIST_SIZE = 20 };

    explicit Sanitize(Core::Device &drive);
    // The device must be a physical drive; any other device reads nothing.
    explicit Sanitize(const Common::shared_ptr<Core::Device> &drive);
    ~Sanitize() override;

    // True when the drive offered the vendor sanitize page, else when the
    // model text is one of the white-listed models. A text that starts with
    // the maker prefix loses the prefix and is trimmed (in place) first.
    bool isWhiteListed(std::string &model);

    // --- erase status -----------------------------------------------------------
    //
    // Whether the drive is being erased or sanitized: a drive status, an
    // erase status and a pattern text and the percent complete. Each output
    // is written only where the answer says something about it; one that is
    // not written keeps the caller's value. These are reads: no command that
    // changes the drive's sanitize state is sent (a failed sanitize stays
    // failed for the write path to clear).

    // The controller's answer when it sanitizes itself, else the drive's.
    void getEraseStatus(std::string &status, std::string &eraseStatus, std::string &pattern,
                        uint16_t &percent);
    // From the controller's erase progress data. A failed read, and a reply
    // without a word for the drive, write nothing and answer false.
    bool decodeEraseStatus(std::string &status, std::string &eraseStatus, std::string &pattern,
                           uint16_t &percent);
    // From the drive itself, by its interface, when direct access is allowed.
    void getDirectEraseStatus(std::string &status, std::string &eraseStatus, std::string &pattern,
                              uint16_t &percent);
    void getATAEraseStatus(std::string &status, std::string &eraseStatus, std::string &pattern,
                           uint16_t &percent);
    void getSCSIEraseStatus(std::string &status, std::string &eraseStatus, std::string &pattern,
                            uint16_t &percent);

    // --- erase start ---------------------------------------------------------------
    //
    // Starts an erase of the drive: through the controller, as an erase
    // request that carries code (the drive's erase word: state, method,
    // pattern, percent) when the controller sanitizes itself, else directly
    // on the drive as a SCSI SANITIZE or ATA SANITIZE DEVICE. The outcome is
    // in result; a result that already holds a failure sends nothing and
    // stays a failure. No discovery or read calls these.

    enum Method {
        METHOD_NONE = 0,
        METHOD_CRYPTO_SCRAMBLE = 1,
        METHOD_BLOCK_ERASE = 2,
        METHOD_OVERWRITE = 3
    };

    void startErase(Core::OperationReturn &result, uint16_t code);
    // Reads the controller's erase state, clears every drive's word, sets
    // this drive's to code and writes it back. A failed read, or a state
    // without a word for the drive, is a failure and writes nothing.
    void startControllerErase(Core::OperationReturn &result, uint16_t code);
    // The sanitize kind the code asks for, by interface; a code that asks
    // for no sanitize kind, a drive not reached directly and an interface
    // that is neither SAS nor SATA are refused (not supported).
    void startDirectErase(Core::OperationReturn &result, uint16_t code);
    void startSCSISanitize(Core::OperationReturn &result, int method, bool unrestricted);
    // Through the drive's ATA pass-through operation; a drive without one
    // is refused.
    void startATASanitize(Core::OperationReturn &result, int method, bool unrestricted);

    // The sanitize kind of a code: patterns 4 (restricted exit) and 5
    // (unrestricted exit) with method 0 crypto scramble, 1 block erase, 2
    // overwrite. Every other pattern, and method 3, name no kind:
    // METHOD_NONE.
    static int directMethodOf(uint16_t code, bool &unrestricted);

    // The place of the drive's 16-bit word in an erase state structure of
    // size bytes: false when the structure holds no drive array (fixed
    // length 0), the number is not below the array's count or the array does
    // not lie wholly inside the bytes. Else arrayOffset and count give the
    // array.
    static bool eraseArrayOf(const unsigned char *state, size_t size, uint16_t deviceNumber,
                             size_t &arrayOffset, uint16_t &count);

    Common::shared_ptr<Core::Device> mDevice;
    Schema::PhysicalDrive *mPhysicalDrive;
    Common::shared_ptr<Core::Device> mController;
    uint16_t mDeviceNumber;
    bool mControllerSanitizeSupported;
    bool mDirectAccessSanitize;
    bool mSanitizeSupported;
    bool mCryptoScrambleSupported;
    bool mBlockEraseSupported;
    bool mOverwriteSupported;
    bool mVendorPagePresent;
    bool mUnrestrictedSupported;
    bool mFreezeLockSupported;
    bool mAntiFreezeLockSupported;
    bool mAntiFreezeLockError;
    bool mFreezeLockError;
    uint32_t mLockState;
    uint16_t mEstimatedTime;
    uint16_t mCryptoScrambleEstimatedTime;

    // The model numbers of the drives that may be sanitized; the empty entry
    // ends the list.
    static const std::string mWhiteList[WHITE_LIST_SIZE];

private:
    Sanitize(const Common::shared_ptr<Core::Device> &device, Schema::PhysicalDrive *drive);
    Sanitize(const Sanitize &) = delete;
    Sanitize &operator=(const Sanitize &) = delete;

    void readSanitizeState();
    bool isDirectAccessSanitizeSupported() const;
    void readControllerSanitizeSupport();
    void readDirectSanitizeSupport();
    void readSCSISanitizeSupport();
    void readATASanitizeSupport();
    // The 60-byte vendor sanitize page, when its length byte accepts it:
    // crypto scramble for every drive, overwrite for hard disks and block
    // erase for solid-state drives (the SAS kinds with and without 4K
    // blocks, the SATA kinds without). False for a page it does not accept.
    bool decodeVendorPage(const uint8_t *page, bool sas);
};

#endif
