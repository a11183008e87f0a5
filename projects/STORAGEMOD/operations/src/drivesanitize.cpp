/*
 * Finds out which sanitize methods a physical drive supports, reports how far an erase has come
 * and starts a new one. Construction sends the support queries and stores the answers in flags
 * that the later calls depend on. One flag, mControllerSanitizeSupported, splits the work: when
 * set, the array controller is asked; otherwise ATA or SCSI commands go to the drive, provided
 * mDirectAccessSanitize allows it. An erase code has the same 16-bit layout as the controller's
 * progress words. Status outputs that a reply does not settle keep the caller's values.
 */
#include "drivesanitize.h"

#include "atacmds.h"
#include "boundedreader.h"
#include "controllercommand.h"
#include "controllerinfocmds.h"
#include "deviceoperation.h"
#include "executecommand.h"
#include "globalcapabilitymask.h"
#include "interfaceidentifier.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "sendatacommand.h"
#include "storageoperationnames.h"
#include "stringutils.h"

#include <cstring>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_SANITIZE_SUPPORTED_FALSE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO);
} // namespace ArrayController

namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_QUEUED_FOR_ERASE);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_ERASE_COMPLETED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_ERASE_FAILED);
INTERFACE_IDENTIFIER(ATTR_VALUE_STATUS_ERASE_ABORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_ERASING);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_COMPLETED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_FAILED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_ABORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_STATUS_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_1);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_2);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_3);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_4);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_CRYPTO_SCRAMBLE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_BLOCK_ERASE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_OVERWRITE);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_VALUE_ERASE_PATTERN_UNMAP);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
using Interface::StorageMod::GlobalCapabilityMaskClass;

// Members of the Identify Physical Drive reply read here.
namespace IdentifyDrive {
// These are byte offsets into the reply; its u16 members are read little-endian, unlike the
// big-endian times of the vendor page.
const size_t SANITIZE_ERASE_SUPPORT = 1866; // u8
const size_t MAX_OVERWRITE_TIME = 1940;     // u16
const size_t MAX_BLOCK_ERASE_TIME = 1942;   // u16
const size_t MAX_CRYPTO_ERASE_TIME = 1944;  // u16
const size_t SANITIZE_POLICY = 2552;        // u8
} // namespace IdentifyDrive

// The vendor sanitize page (VPD page 0xD0, or ATA log 0xD0 page 0).
namespace VendorPage {
const uint8_t CODE = 0xD0;
const uint32_t SIZE = 60;
// Low byte of the page length, which leaves out the four header bytes: 0x38 is 56, and 56 + 4
// gives the SIZE of 60. A page of another length is rejected, because the offsets below are relied
// on for this layout alone.
const size_t LENGTH = 3;
const uint8_t ACCEPTED_LENGTH = 0x38;
const size_t OVERWRITE_TIME = 28;
const size_t BLOCK_ERASE_TIME = 30;
const size_t CRYPTO_SCRAMBLE_TIME = 32;
// The methods byte has one bit per method, named by the three masks that follow. The times above
// are big-endian 16-bit values, and in the unrestricted bytes below bit 0 counts.
const size_t METHODS = 42;
const uint8_t OVERWRITE = 0x02;
const uint8_t BLOCK_ERASE = 0x04;
const uint8_t CRYPTO_SCRAMBLE = 0x08;
const size_t OVERWRITE_UNRESTRICTED = 46;
const size_t BLOCK_ERASE_UNRESTRICTED = 47;
const size_t CRYPTO_SCRAMBLE_UNRESTRICTED = 48;
} // namespace VendorPage

const uint32_t SUPPORTED_PAGES_SIZE = 96;
// Four header bytes precede the page codes, so the 96-byte buffer has room for 92 of them.
const size_t MAX_SUPPORTED_PAGE_CODES = 92;
const uint32_t DIRECT_READ_TIMEOUT = 15;
const uint32_t OPCODES_REPLY_SIZE = 512;
const uint8_t SANITIZE_OPCODE = 0x48;
// The sanitize methods share opcode 0x48 and differ in their service action, so the query has to
// name both.
const uint8_t REPORT_ONE_COMMAND_WITH_SERVICE_ACTION = 2;
// Value of the low three bits of reply byte 1 when the drive implements the command as the
// standard defines it.
const uint8_t SUPPORTED_AS_STANDARD = 3;
// Bit 5 of CDB byte 1 in SANITIZE, which allows an unrestricted exit after a failed sanitize.
const uint8_t AUSE = 0x20;

const uint32_t ATA_LOG_SIZE = 512;
const uint8_t ATA_LOG_DIRECTORY = 0x00;
// The log directory holds one u16 page count per log address, so the entry for log 0xD0 lies at 2
// * 0xD0 = 0x1A0.
const size_t ATA_DIRECTORY_VENDOR_SANITIZE_ENTRY = 0x1A0; // u16 of log 0xD0
// Word 59 covers bytes 118 and 119 in little-endian order, so bits 13 to 15 of the word are bits 5
// to 7 of this byte.
const size_t ATA_SANITIZE_WORD = 119;                     // high byte of word 59

const char *const MAKER_PREFIX = "NORVIK ";

// The erase state structure (erase progress reply, erase request).
namespace EraseState {
const size_t DRIVE_ARRAY_OFFSET = 0; // u32
const size_t DRIVE_COUNT = 8;        // u16
const size_t FIXED_LENGTH = 16;      // u32; 0: no drive array
} // namespace EraseState

// The fields of one drive's erase word.
uint16_t stateOf(uint16_t word) { return word & 7; }
// Bits 0-2 hold the state, 3-4 the method, 5-7 the pattern and 8-14 the percentage. For example,
// 0x3282 splits into state 2, method 0, pattern 4 and 0x32 = 50 percent.
uint16_t methodOf(uint16_t word) { return (word >> 3) & 3; }
uint16_t patternOf(uint16_t word) { return (word >> 5) & 7; }
uint16_t percentOf(uint16_t word) { return (word >> 8) & 0x7F; }

// A 16-bit progress indication as a rounded percentage.
uint16_t progressPercent(uint16_t progress) {
    // The indication counts in 65536ths, and adding 0.5 before the cast rounds to nearest: 0x4000
    // gives 25, and 0xFFFF gives 100, the largest possible result.
    return uint16_t(double(progress) * 100.0 / 65536.0 + 0.5);
}

// How a drive of an interface is reached directly.
enum DirectPath { PATH_NONE, PATH_ATA, PATH_SCSI };

// The plain interface name and the same name with "_4K" appended take the same path. An interface
// that matches none of the names yields PATH_NONE, on which starting an erase is refused and
// status is left alone.
DirectPath directPathOf(const Core::Device &drive) {
    const std::string interface = drive.getAttributeAsString(PD::ATTR_NAME_INTERFACE);
    for (const char *sata : {PD::ATTR_VALUE_INTERFACE_SATA, PD::ATTR_VALUE_INTERFACE_SATA_SSD})
        if (interface == sata || interface == std::string(sata) + "_4K")
            return PATH_ATA;
    for (const char *sas : {PD::ATTR_VALUE_INTERFACE_SAS, PD::ATTR_VALUE_INTERFACE_SAS_SSD})
        if (interface == sas || interface == std::string(sas) + "_4K")
            return PATH_SCSI;
    return PATH_NONE;
}

const uint8_t SENSE_NOT_READY = 2;
const uint8_t SENSE_MEDIUM_ERROR = 3;
const uint32_t REQUEST_SENSE_SIZE = 32;
const uint16_t ATA_SANITIZE_COMPLETED = 0x8000;
const uint16_t ATA_SANITIZE_IN_PROGRESS = 0x4000;

// No bounds are checked here, so the caller must own both bytes, offset and offset + 1. Bytes 0x01
// 0x2C give 300.
uint16_t bigEndian16(const uint8_t *bytes, size_t offset) {
    return uint16_t((unsigned(bytes[offset]) << 8) | bytes[offset + 1]);
}

bool bitSet(uint8_t value, uint8_t mask) { return (value & mask) != 0; }

} // namespace

// Entries are bare model names without the maker prefix, because isWhiteListed strips that prefix
// before it compares for an exact match.
const std::string Sanitize::mWhiteList[WHITE_LIST_SIZE] = {
    "VZS0480EAXB", "VZS0960EAXB", "VZS1920EAXB", "VZS3840EAXB", "VZS0400KBRN",
    "VZS0800KBRN", "VZS1600KBRN", "VZS3200KBRN", "VZM0480FCTA", "VZM0960FCTA",
    "VZM1920FCTA", "VZM3840FCTA", "VZM7680FCTA", "VZH0600JMWK", "VZH0900JMWK",
    "VZH1200JMWK", "VZH1800JMWK", "VZH2400JMWK", "VZH4000LDRT", "",
};

// A device that is not a physical drive gives a null pointer from the cast instead of an error;
// the object then exists with its support flags false.
Sanitize::Sanitize(Core::Device &drive)
    : Sanitize(drive.GetSharedThis(), dynamic_cast<Schema::PhysicalDrive *>(&drive)) {}

Sanitize::Sanitize(const Common::shared_ptr<Core::Device> &drive)
    : Sanitize(drive, dynamic_cast<Schema::PhysicalDrive *>(drive.get())) {}

// Both public constructors end here. The initial values matter because readSanitizeState may
// return early, and constructing the object may already send commands to the controller or the
// drive.
Sanitize::Sanitize(const Common::shared_ptr<Core::Device> &device, Schema::PhysicalDrive *drive)
    : mDevice(device), mPhysicalDrive(drive), mDeviceNumber(0), mControllerSanitizeSupported(false),
      mDirectAccessSanitize(false), mSanitizeSupported(false), mCryptoScrambleSupported(false),
      mBlockEraseSupported(false), mOverwriteSupported(false), mVendorPagePresent(false),
      mUnrestrictedSupported(false), mFreezeLockSupported(false), mAntiFreezeLockSupported(false),
      mAntiFreezeLockError(false), mFreezeLockError(false), mLockState(LOCK_UNKNOWN),
      mEstimatedTime(0), mCryptoScrambleEstimatedTime(0) {
    readSanitizeState();
}

Sanitize::~Sanitize() {}

// Clears the earlier answers before asking again, since the readers below mostly turn flags on and
// would otherwise leave old support standing.
void Sanitize::readSanitizeState() {
    mSanitizeSupported = false;
    mCryptoScrambleSupported = false;
    mBlockEraseSupported = false;
    mOverwriteSupported = false;
    mUnrestrictedSupported = false;
    mVendorPagePresent = false;
    mEstimatedTime = 0;
    mCryptoScrambleEstimatedTime = 0;
    mFreezeLockSupported = false;
    mAntiFreezeLockSupported = false;
    mFreezeLockError = false;
    mAntiFreezeLockError = false;
    mLockState = LOCK_UNKNOWN;
    // Anything but a physical drive has no device number to ask about.
    if (mPhysicalDrive == nullptr)
        return;
    mDeviceNumber = mPhysicalDrive->getDeviceNumber();
    // The controller has to be looked up before the two flags below, because both are derived from
    // it.
    mController = findOwningArrayController(mDevice);
    mControllerSanitizeSupported =
        !mController.isNull() &&
        mController->isAttributeTrue(AC::ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED);
    // Direct access needs the global sanitize switch as well as a suitable controller family with
    // its own switch on.
    mDirectAccessSanitize =
        GlobalCapabilityMaskClass::m_SanitizeSupport && isDirectAccessSanitizeSupported();
    // The controller's answer takes precedence; the drive is queried directly only if the
    // controller does not report sanitize support.
    if (mControllerSanitizeSupported)
        readControllerSanitizeSupport();
    else
        readDirectSanitizeSupport();
}

// Reads mController, so it must run after the owner lookup. Without a controller, or with a
// firmware family other than the two named, the answer is false; for those two the global
// capability mask decides.
bool Sanitize::isDirectAccessSanitizeSupported() const {
    if (mController.isNull())
        return false;
    const std::string family =
        mController->getAttributeAsString(AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
    if (family == AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO ||
        family == AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO)
        return GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport;
    return false;
}

// Fills the flags from one Identify Physical Drive reply. The locals start at zero, so a member
// that is not stored from the reply counts as unsupported or as no time given.
void Sanitize::readControllerSanitizeSupport() {
    Common::copy_ptr<unsigned char> reply;
    Schema::PhysicalDrive::identifyPhysicalDrive(*mPhysicalDrive, mDeviceNumber, reply);
    const Common::BoundedReader identify(reply.get(), size_t(reply.size()));

    uint8_t support = 0, policy = 0;
    identify.u8(IdentifyDrive::SANITIZE_ERASE_SUPPORT, support);
    // Bit 7 overrules the method bits: 0x07 means sanitize is supported with three methods, while
    // 0x87 sets the same three method flags but leaves mSanitizeSupported false.
    mSanitizeSupported = support != 0 && !bitSet(support, 0x80);
    mOverwriteSupported = bitSet(support, 0x01);
    mBlockEraseSupported = bitSet(support, 0x02);
    mCryptoScrambleSupported = bitSet(support, 0x04);
    mUnrestrictedSupported = bitSet(support, 0x10);
    mVendorPagePresent = bitSet(support, 0x20);

    identify.u8(IdentifyDrive::SANITIZE_POLICY, policy);
    // Bits 2 and 3 hold the lock state; the bits around them are separate flags. A policy of 0x09
    // gives lock state 2 with freeze lock supported.
    mLockState = (policy >> 2) & 3;
    mFreezeLockSupported = bitSet(policy, 0x01);
    mAntiFreezeLockSupported = bitSet(policy, 0x02);
    mFreezeLockError = bitSet(policy, 0x10);
    mAntiFreezeLockError = bitSet(policy, 0x20);

    uint16_t overwriteTime = 0, blockEraseTime = 0, cryptoTime = 0;
    identify.littleEndian16(IdentifyDrive::MAX_OVERWRITE_TIME, overwriteTime);
    identify.littleEndian16(IdentifyDrive::MAX_BLOCK_ERASE_TIME, blockEraseTime);
    identify.littleEndian16(IdentifyDrive::MAX_CRYPTO_ERASE_TIME, cryptoTime);
    // The overwrite time wins when both are given, and zero counts as not given. With both zero
    // the estimate stays at the 0 set by the reset.
    if (overwriteTime != 0)
        mEstimatedTime = overwriteTime;
    else if (blockEraseTime != 0)
        mEstimatedTime = blockEraseTime;
    mCryptoScrambleEstimatedTime = cryptoTime;
}

// Does nothing unless direct access is allowed, so the flags stay false. The drive's protocol
// attribute picks the command set, and a protocol other than SATA or SAS also leaves them false.
void Sanitize::readDirectSanitizeSupport() {
    if (!mDirectAccessSanitize)
        return;
    if (mPhysicalDrive->hasAttributeValue(PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SATA))
        readATASanitizeSupport();
    else if (mPhysicalDrive->hasAttributeValue(PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SAS))
        readSCSISanitizeSupport();
}

// Decodes a page that came by VPD or by ATA log, as both carry the same layout. The length is
// checked before a flag is touched, so a false result lets the caller go on to its fallback with
// the flags still clear. True means the page was accepted, even if it lists no usable method, and
// the fallback is then skipped.
bool Sanitize::decodeVendorPage(const uint8_t *page, bool sas) {
    if (page[VendorPage::LENGTH] != VendorPage::ACCEPTED_LENGTH)
        return false;
    mVendorPagePresent = true;
    const uint8_t methods = page[VendorPage::METHODS];
    // Crypto scramble is accepted for either kind of medium, unlike the two methods below.
    if (bitSet(methods, VendorPage::CRYPTO_SCRAMBLE)) {
        mCryptoScrambleSupported = true;
        mCryptoScrambleEstimatedTime = bigEndian16(page, VendorPage::CRYPTO_SCRAMBLE_TIME);
        if (bitSet(page[VendorPage::CRYPTO_SCRAMBLE_UNRESTRICTED], 0x01))
            mUnrestrictedSupported = true;
    }
    const std::string interface = mPhysicalDrive->getAttributeAsString(PD::ATTR_NAME_INTERFACE);
    const std::string hardDisk = sas ? PD::ATTR_VALUE_INTERFACE_SAS : PD::ATTR_VALUE_INTERFACE_SATA;
    const std::string solidState =
        sas ? PD::ATTR_VALUE_INTERFACE_SAS_SSD : PD::ATTR_VALUE_INTERFACE_SATA_SSD;
    const bool isHardDisk = interface == hardDisk || (sas && interface == hardDisk + "_4K");
    const bool isSolidState = interface == solidState || (sas && interface == solidState + "_4K");
    // The medium limits the other methods: overwrite counts only for a hard disk and block erase
    // only for a solid state drive. Since at most one of them applies, mEstimatedTime has a single
    // source here.
    if (isHardDisk) {
        if (bitSet(methods, VendorPage::OVERWRITE)) {
            mOverwriteSupported = true;
            mEstimatedTime = bigEndian16(page, VendorPage::OVERWRITE_TIME);
            if (bitSet(page[VendorPage::OVERWRITE_UNRESTRICTED], 0x01))
                mUnrestrictedSupported = true;
        }
    } else if (isSolidState) {
        if (bitSet(methods, VendorPage::BLOCK_ERASE)) {
            mBlockEraseSupported = true;
            mEstimatedTime = bigEndian16(page, VendorPage::BLOCK_ERASE_TIME);
            if (bitSet(page[VendorPage::BLOCK_ERASE_UNRESTRICTED], 0x01))
                mUnrestrictedSupported = true;
        }
    }
    mSanitizeSupported = mCryptoScrambleSupported || mBlockEraseSupported || mOverwriteSupported;
    return true;
}

// Tries the vendor page first, as it also carries time estimates, and reads it only if the drive
// lists it among its supported pages. Otherwise it asks about one sanitize service action after
// another, which yields support flags but no times.
void Sanitize::readSCSISanitizeSupport() {
    SCSIDevice &transport = *mPhysicalDrive;
    uint8_t pages[SUPPORTED_PAGES_SIZE] = {};
    SCSIReadVPDPage supported(pages, sizeof(pages), 0x00);
    supported.setSkipCacheLookup(true);
    supported.setSkipCacheStore(true);
    supported.setTimeout(DIRECT_READ_TIMEOUT);
    bool listed = false;
    if (supported.execute(transport)) {
        const size_t length = bigEndian16(pages, 2);
        // The length comes from the drive, so the loop is also capped by the buffer: the last
        // index it can reach is 4 + 91 = 95.
        for (size_t i = 0; i < length && i < MAX_SUPPORTED_PAGE_CODES; ++i)
            if (pages[4 + i] == VendorPage::CODE)
                listed = true;
    }
    if (listed) {
        uint8_t page[VendorPage::SIZE] = {};
        VPDPageD0 vendor(page);
        if (vendor.execute(transport) && decodeVendorPage(page, true))
            return;
    }

    // Without the vendor page: the sanitize service actions the drive reports.
    static const struct {
        uint8_t serviceAction;
        bool Sanitize::*method;
    } ACTIONS[] = {
        {0x03, &Sanitize::mCryptoScrambleSupported},
        {0x02, &Sanitize::mBlockEraseSupported},
        {0x01, &Sanitize::mOverwriteSupported},
    };
    uint8_t reply[OPCODES_REPLY_SIZE] = {};
    for (const auto &action : ACTIONS) {
        // The reply buffer is shared by the passes. The execute result is tested first, so bytes
        // left from an earlier action are not taken for an answer to this one.
        SCSIReportSupportedOpCodes opcodes(reply, sizeof(reply), SANITIZE_OPCODE,
                                           action.serviceAction,
                                           REPORT_ONE_COMMAND_WITH_SERVICE_ACTION);
        if (!opcodes.execute(transport) || (reply[1] & 0x07) != SUPPORTED_AS_STANDARD)
            continue;
        mSanitizeSupported = true;
        this->*action.method = true;
        // The CDB usage map starts at reply byte 4, which makes byte 5 the map of CDB byte 1,
        // where AUSE lives. A set bit says that the drive honours it.
        if (bitSet(reply[5], AUSE))
            mUnrestrictedSupported = true;
    }
}

// Reads the vendor log only when the log directory gives it a non-zero page count. If that log is
// not listed, cannot be read or is not accepted, the method bits of the identify data are used
// instead, without time estimates.
void Sanitize::readATASanitizeSupport() {
    ATADevice &transport = *mPhysicalDrive;
    uint8_t directory[ATA_LOG_SIZE] = {};
    ATAReadLogExt readDirectory(ATA_LOG_DIRECTORY, 0, 1, directory, sizeof(directory));
    if (readDirectory.execute(transport) &&
        (directory[ATA_DIRECTORY_VENDOR_SANITIZE_ENTRY] != 0 ||
         directory[ATA_DIRECTORY_VENDOR_SANITIZE_ENTRY + 1] != 0)) {
        uint8_t page[VendorPage::SIZE] = {};
        ATAReadLogExt vendor(VendorPage::CODE, 0, 1, page, sizeof(page));
        if (vendor.execute(transport) && decodeVendorPage(page, false))
            return;
    }
    ATAIdentify identify;
    // The size test keeps byte 119 inside the buffer. If identify fails or is too short, the
    // method flags remain false and so does the summary below.
    if (identify.execute(transport) && identify.buffer().size() > ATA_SANITIZE_WORD) {
        const uint8_t word = identify.buffer().get()[ATA_SANITIZE_WORD];
        mCryptoScrambleSupported = bitSet(word, 0x20);
        mOverwriteSupported = bitSet(word, 0x40);
        mBlockEraseSupported = bitSet(word, 0x80);
    }
    mSanitizeSupported = mCryptoScrambleSupported || mBlockEraseSupported || mOverwriteSupported;
    // The identify bits read here say nothing about unrestricted mode, so on this fallback it is
    // taken to go along with sanitize support.
    mUnrestrictedSupported = mSanitizeSupported;
}

// A vendor page is proof enough and ends the check before the model is looked at. Otherwise the
// model must equal a list entry exactly, and the search stops at the first empty entry.
bool Sanitize::isWhiteListed(std::string &model) {
    if (mVendorPagePresent)
        return true;
    const size_t prefix = std::strlen(MAKER_PREFIX);
    // The prefix is removed from the caller's own string, so the shortened model is visible after
    // the call. MAKER_PREFIX followed by VZS0480EAXB becomes VZS0480EAXB and matches the first
    // entry.
    if (model.compare(0, prefix, MAKER_PREFIX) == 0)
        model = Common::trim(model.substr(prefix));
    for (size_t i = 0; i < WHITE_LIST_SIZE && !mWhiteList[i].empty(); ++i)
        if (model == mWhiteList[i])
            return true;
    return false;
}

// --- erase status --------------------------------------------------------------------

bool Sanitize::eraseArrayOf(const unsigned char *state, size_t size, uint16_t deviceNumber,
                            size_t &arrayOffset, uint16_t &count) {
    // Locates the array of per-drive words for both the progress read and the erase start. A null
    // state is given size 0, so that its pointer comes with no readable bytes.
    const Common::BoundedReader reader(state, state == nullptr ? 0 : size);
    uint32_t offset = 0, fixedLength = 0;
    count = 0;
    if (!reader.littleEndian32(EraseState::DRIVE_ARRAY_OFFSET, offset) ||
        !reader.littleEndian16(EraseState::DRIVE_COUNT, count) ||
        !reader.littleEndian32(EraseState::FIXED_LENGTH, fixedLength))
        return false;
    // The whole array has to fit, not just this drive's word, because startControllerErase clears
    // all of it. With offset 64 and count 8, bytes 64 to 79 must exist and device numbers 0 to 7
    // pass.
    if (fixedLength == 0 || deviceNumber >= count || !reader.contains(offset, size_t(count) * 2))
        return false;
    arrayOffset = offset;
    return true;
}

// Splits on the same flag as startErase, so progress is asked of whichever side would have been
// told to erase. The controller branch's bool is dropped here; a failed read shows only as
// unchanged outputs.
void Sanitize::getEraseStatus(std::string &status, std::string &eraseStatus, std::string &pattern,
                              uint16_t &percent) {
    if (mControllerSanitizeSupported)
        decodeEraseStatus(status, eraseStatus, pattern, percent);
    else
        getDirectEraseStatus(status, eraseStatus, pattern, percent);
}

// Takes this drive's word from the controller's progress reply and translates it into attribute
// texts. It returns false, with the outputs untouched, if there is no physical drive, no reply or
// no word for the drive.
bool Sanitize::decodeEraseStatus(std::string &status, std::string &eraseStatus,
                                 std::string &pattern, uint16_t &percent) {
    if (mPhysicalDrive == nullptr)
        return false;
    SenseControllerCommand<SenseDriveEraseProgressTrait> progress;
    // A progress read that fails, or holds no word for the drive, says
    // nothing about an erase: nothing is claimed.
    if (!progress.execute(static_cast<BMICDevice &>(*mPhysicalDrive)))
        return false;
    size_t arrayOffset = 0;
    uint16_t count = 0;
    if (!eraseArrayOf(progress.buffer(), progress.bufferSize(), mDeviceNumber, arrayOffset, count))
        return false;
    uint16_t word = 0;
    // eraseArrayOf has already shown that this word lies within the reply. Device number 5, for
    // example, is read 10 bytes after the array start.
    Common::BoundedReader(progress.buffer(), progress.bufferSize())
        .littleEndian16(arrayOffset + 2 * size_t(mDeviceNumber), word);

    static const struct {
        const char *status;
        const char *eraseStatus;
    } STATES[] = {
        {PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING},
        {PD::ATTR_VALUE_STATUS_QUEUED_FOR_ERASE, PD::ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE},
        {PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING},
        {PD::ATTR_VALUE_STATUS_ERASE_COMPLETED, PD::ATTR_VALUE_ERASE_STATUS_COMPLETED},
        {PD::ATTR_VALUE_STATUS_ERASE_FAILED, PD::ATTR_VALUE_ERASE_STATUS_FAILED},
        {PD::ATTR_VALUE_STATUS_ERASE_ABORTED, PD::ATTR_VALUE_ERASE_STATUS_ABORTED},
        {PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING},
        {PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, PD::ATTR_VALUE_ERASE_STATUS_ERASING},
    };
    // Three bits give 0 to 7, so the state cannot index past the eight rows.
    const uint16_t state = stateOf(word);
    percent = percentOf(word);
    status = STATES[state].status;
    eraseStatus = STATES[state].eraseStatus;
    // The pattern is filled in only for a queued or running erase (states 1 and 2); for the others
    // the caller's text stays.
    if (state != 1 && state != 2)
        return true;

    // A null entry marks the sanitize codes 4 and 5, where the pattern says nothing about the
    // technique and the method field names it instead. The word 0x3282 has pattern 4 and method 0,
    // so it is reported as crypto scramble at 50 percent.
    static const char *const *const PATTERNS[] = {
        &PD::ATTR_VALUE_ERASE_PATTERN_1,
        &PD::ATTR_VALUE_ERASE_PATTERN_2,
        &PD::ATTR_VALUE_ERASE_PATTERN_3,
        &PD::ATTR_VALUE_ERASE_PATTERN_4,
        nullptr,
        nullptr,
        &PD::ATTR_VALUE_ERASE_PATTERN_UNMAP,
        &PD::ATTR_VALUE_ERASE_PATTERN_2,
    };
    static const char *const *const METHODS[] = {
        &PD::ATTR_VALUE_ERASE_PATTERN_CRYPTO_SCRAMBLE, &PD::ATTR_VALUE_ERASE_PATTERN_BLOCK_ERASE,
        &PD::ATTR_VALUE_ERASE_PATTERN_OVERWRITE, &PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN};
    const uint16_t kind = patternOf(word);
    pattern = PATTERNS[kind] != nullptr ? *PATTERNS[kind] : *METHODS[methodOf(word)];
    return true;
}

// Leaves the outputs alone when direct access is not allowed or the interface has no direct path.
void Sanitize::getDirectEraseStatus(std::string &status, std::string &eraseStatus,
                                    std::string &pattern, uint16_t &percent) {
    if (!mDirectAccessSanitize || mPhysicalDrive == nullptr)
        return;
    const DirectPath path = directPathOf(*mPhysicalDrive);
    if (path == PATH_ATA)
        getATAEraseStatus(status, eraseStatus, pattern, percent);
    else if (path == PATH_SCSI)
        getSCSIEraseStatus(status, eraseStatus, pattern, percent);
}

// Turns the result registers of one status command into texts. An abort is judged first, then the
// fixed-format reply, and only then the completed and in-progress bits of the count, as those are
// tested only when the reply is not in fixed format.
void Sanitize::getATAEraseStatus(std::string &status, std::string &eraseStatus,
                                 std::string &pattern, uint16_t &percent) {
    if (mPhysicalDrive == nullptr)
        return;
    ATAGetSanitizeStatus command;
    // The registers count whether or not the send called itself a success:
    // an aborted command reports its error that way.
    command.execute(static_cast<ATADevice &>(*mPhysicalDrive));
    const uint16_t progress = command.getProgress();
    const uint16_t count = command.getCount();
    bool inProgress = false;
    if (command.isAborted()) {
        // Whether the failure may be left without restriction is not probed:
        // the probe would clear the failure.
        status = PD::ATTR_VALUE_STATUS_ERASE_FAILED;
        eraseStatus = PD::ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED;
        return;
    }
    // A fixed-format reply can only show an erase under way here. A progress of 0xFFFF or a zero
    // upper count counts as not running, and the outputs are then left as they were.
    if (command.isFixedFormat()) {
        inProgress = command.isCountUpperNonZero() && progress != 0xFFFF;
    } else if ((count & ATA_SANITIZE_COMPLETED) != 0) {
        status = Interface::StorageMod::ArrayController::ATTR_VALUE_STATUS_OK;
        eraseStatus = PD::ATTR_VALUE_ERASE_STATUS_COMPLETED;
        return;
    } else if ((count & ATA_SANITIZE_IN_PROGRESS) != 0) {
        inProgress = true;
    } else {
        // Neither bit is set, so nothing is known about a sanitize; the drive's general status is
        // left as the caller had it.
        eraseStatus = PD::ATTR_VALUE_ERASE_STATUS_UNKNOWN;
        return;
    }
    if (!inProgress)
        return;
    status = PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS;
    eraseStatus = PD::ATTR_VALUE_ERASE_STATUS_ERASING;
    // The status reply does not tell which method is running, so the unknown sanitize pattern is
    // reported.
    pattern = PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN;
    percent = progressPercent(progress);
}

// A drive that is sanitizing or has failed to sanitize says so in its sense data, so one REQUEST
// SENSE is enough. Sense other than the two cases below changes no output, which means that
// completion is not reported on this path.
void Sanitize::getSCSIEraseStatus(std::string &status, std::string &eraseStatus,
                                  std::string &pattern, uint16_t &percent) {
    if (mPhysicalDrive == nullptr)
        return;
    uint8_t sense[REQUEST_SENSE_SIZE] = {};
    SCSIRequestSense request(sense, sizeof(sense));
    if (!request.execute(static_cast<SCSIDevice &>(*mPhysicalDrive)))
        return;
    // In fixed-format sense data the key is the low half of byte 2, and bytes 12 and 13 hold the
    // additional code and its qualifier.
    const uint8_t key = sense[2] & 0x0F, asc = sense[12], ascq = sense[13];
    // Not ready with 04h/1Bh is the standard code for a sanitize in progress; bytes 16 and 17 then
    // carry the progress indication.
    if (key == SENSE_NOT_READY && asc == 0x04 && ascq == 0x1B) {
        status = PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS;
        eraseStatus = PD::ATTR_VALUE_ERASE_STATUS_ERASING;
        pattern = PD::ATTR_VALUE_ERASE_PATTERN_SANITIZE_UNKNOWN;
        percent = progressPercent(bigEndian16(sense, 16));
    } else if (key == SENSE_MEDIUM_ERROR && asc == 0x31 && ascq == 0x03) {
        // The exit-failure-mode probe that would tell a restricted failure
        // from an unrestricted one leaves the failure mode: not sent here.
        status = PD::ATTR_VALUE_STATUS_ERASE_FAILED;
        eraseStatus = PD::ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED;
    }
}

// --- erase start ---------------------------------------------------------------------

namespace {

namespace KM = Interface::KORALMod;

// Marks the request as not supported, but only while the result is still a success, so an earlier
// failure keeps its own status.
void refuse(Core::OperationReturn &result) {
    if (result.isSuccess())
        result.addAttribute(
            Core::AttributePair(KM::OperationReturn::ATTR_NAME_STATUS,
                                Core::AttributeValue(std::string(
                                    KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED))));
}

// Like refuse, but reports a failure: the request was valid, yet it could not be carried out.
void fail(Core::OperationReturn &result) {
    if (result.isSuccess())
        result.addAttribute(Core::AttributePair(
            KM::OperationReturn::ATTR_NAME_STATUS,
            Core::AttributeValue(std::string(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE))));
}

// These two values of the pattern field ask for a sanitize; the method field then says which kind.
// They are the codes with null entries in the pattern table of decodeEraseStatus.
const uint16_t PATTERN_SANITIZE = 4;
const uint16_t PATTERN_SANITIZE_UNRESTRICTED = 5;

} // namespace

// Turns an erase code into a method for direct use. Patterns other than the two sanitize ones give
// METHOD_NONE, as does method value 3. Code 0xA8 has pattern 5 and method 1, so it means block
// erase, unrestricted; 0x88 is the same with restriction.
int Sanitize::directMethodOf(uint16_t code, bool &unrestricted) {
    const uint16_t pattern = patternOf(code);
    unrestricted = false;
    if (pattern != PATTERN_SANITIZE && pattern != PATTERN_SANITIZE_UNRESTRICTED)
        return METHOD_NONE;
    static const int METHODS[] = {METHOD_CRYPTO_SCRAMBLE, METHOD_BLOCK_ERASE, METHOD_OVERWRITE,
                                  METHOD_NONE};
    const int method = METHODS[methodOf(code)];
    unrestricted = method != METHOD_NONE && pattern == PATTERN_SANITIZE_UNRESTRICTED;
    return method;
}

// Both branches return at once if the result already holds a failure, so nothing is sent to the
// drive after an earlier step went wrong.
void Sanitize::startErase(Core::OperationReturn &result, uint16_t code) {
    if (mControllerSanitizeSupported)
        startControllerErase(result, code);
    else
        startDirectErase(result, code);
}

// Builds the erase request out of the controller's current progress structure: read it, clear the
// drive words, enter the code for this drive and send it back. The fresh read supplies the header
// fields that locate the array.
void Sanitize::startControllerErase(Core::OperationReturn &result, uint16_t code) {
    if (!result.isSuccess())
        return;
    if (mPhysicalDrive == nullptr) {
        refuse(result);
        return;
    }
    BMICDevice &transport = *mPhysicalDrive;
    SenseControllerCommand<SenseDriveEraseProgressTrait> progress;
    // The result is tested as well as the return value, because the published status may hold a
    // failure even when the call returns true.
    if (!executeCommandAndPublishStatus(progress, transport, result) || !result.isSuccess())
        return;
    size_t arrayOffset = 0;
    uint16_t count = 0;
    if (!eraseArrayOf(progress.buffer(), progress.bufferSize(), mDeviceNumber, arrayOffset,
                      count)) {
        fail(result);
        return;
    }
    std::vector<uint8_t> state(progress.buffer(), progress.buffer() + progress.bufferSize());
    // The progress words of the other drives must go, or their old states would be sent back as
    // part of the request. After this the structure names one drive only.
    std::memset(state.data() + arrayOffset, 0, size_t(count) * 2);
    // The word is stored low byte first, to match the little-endian read in decodeEraseStatus:
    // code 0x0088 is written as 88 00.
    state[arrayOffset + 2 * size_t(mDeviceNumber)] = uint8_t(code & 0xFF);
    state[arrayOffset + 2 * size_t(mDeviceNumber) + 1] = uint8_t(code >> 8);
    SetControllerCommand<EraseDriveTrait> erase(state.data(), uint32_t(state.size()));
    executeCommandAndPublishStatus(erase, transport, result);
}

// Checks the code, the access right and the drive before choosing a command set. Overwrite
// patterns outside the sanitize codes are refused here, since directMethodOf yields no method for
// them.
void Sanitize::startDirectErase(Core::OperationReturn &result, uint16_t code) {
    if (!result.isSuccess())
        return;
    bool unrestricted = false;
    const int method = directMethodOf(code, unrestricted);
    if (method == METHOD_NONE || !mDirectAccessSanitize || mPhysicalDrive == nullptr) {
        refuse(result);
        return;
    }
    const DirectPath path = directPathOf(*mPhysicalDrive);
    if (path == PATH_ATA)
        startATASanitize(result, method, unrestricted);
    else if (path == PATH_SCSI)
        startSCSISanitize(result, method, unrestricted);
    else
        refuse(result);
}

void Sanitize::startSCSISanitize(Core::OperationReturn &result, int method, bool unrestricted) {
    // An earlier failure stands: nothing is sent over it.
    if (!result.isSuccess() || mPhysicalDrive == nullptr)
        return;
    // The method is mapped to its service action before the command is built, so an unknown method
    // is refused without anything being sent.
    uint8_t action = 0;
    if (method == METHOD_CRYPTO_SCRAMBLE)
        action = SCSISanitize::CRYPTOGRAPHIC_ERASE;
    else if (method == METHOD_BLOCK_ERASE)
        action = SCSISanitize::BLOCK_ERASE;
    else if (method == METHOD_OVERWRITE)
        action = SCSISanitize::OVERWRITE;
    else {
        refuse(result);
        return;
    }
    SCSISanitize sanitize(nullptr, 0, action, unrestricted ? 1 : 0);
    SCSIDevice &transport = *mPhysicalDrive;
    executeCommandAndPublishStatus(sanitize, transport, result);
}

// Picks the ATA command for the method and sends it through the drive's own send-ATA-command
// operation rather than executing it directly, as the status and support reads do.
void Sanitize::startATASanitize(Core::OperationReturn &result, int method, bool unrestricted) {
    if (!result.isSuccess() || mPhysicalDrive == nullptr)
        return;
    const uint8_t failureMode = unrestricted ? 1 : 0;
    // The operation is handed a pointer to one of these locals, so they must stay in scope until
    // PerformOperation has returned.
    ATASanitizeCryptoScramble crypto(failureMode);
    ATASanitizeBlockErase blockErase(failureMode);
    ATASanitizeOverwrite overwrite(failureMode);
    ATACommand *command = nullptr;
    if (method == METHOD_CRYPTO_SCRAMBLE)
        command = &crypto;
    else if (method == METHOD_BLOCK_ERASE)
        command = &blockErase;
    else if (method == METHOD_OVERWRITE)
        command = &overwrite;
    Core::DeviceOperationPtr passThrough =
        mPhysicalDrive->GetOperation(Interface::StorageMod::Device::OPERATION_SEND_ATA_COMMAND);
    // Covers both an unknown method and a drive that does not offer the pass-through operation.
    if (command == nullptr || passThrough.isNull()) {
        refuse(result);
        return;
    }
    passThrough->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair(Interface::StorageMod::Device::ATTR_NAME_ATA_COMMAND,
                            Core::AttributeValue(command))));
    const Core::OperationReturn sent = mPhysicalDrive->PerformOperation(passThrough);
    // The outcome is held in a separate result, so it has to be copied into the caller's for a
    // failed send to become visible.
    sent.publishAttributes(result);
}
