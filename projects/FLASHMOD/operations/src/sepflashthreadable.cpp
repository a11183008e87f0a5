#include "sepflashthreadable.h"

#include "csmicmds.h"
#include "debuglog.h"
#include "deviceaddress.h"
#include "devicefinder.h"
#include "discoveryservices.h"
#include "executecommand.h"
#include "firmwarecmds.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "sepflashproducts.h"
#include "storageidentifiers.h"
#include "stringtofloat.h"
#include "stringtouchar.h"
#include "stringutils.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

namespace Result = Interface::KORALMod::OperationReturn;
namespace FlashResult = Interface::FlashMod::OperationReturn;
namespace SepIds = Interface::StorageMod::SEP;

const int SEP_OBJECT_LOG = 0x2;
const uint32_t SEP_PIECE_SIZE = 4096;
const int SEP_MODE_7 = 0x07;
const int SEP_MODE_E = 0x0E;
const int SEP_MODE_F = 0x0F;
const int SEP_MODE_E_SRECORDS = 0x10E;

// The Identify Physical Drive reply, by byte offset.
const size_t PRODUCT_AT = 20, PRODUCT_LENGTH = 16;
const size_t REVISION_AT = 92, REVISION_LENGTH = 8;
const size_t WWID_LENGTH = 8;

bool isFlashError(const Core::OperationReturn &result) {
    return result.hasAttributeValue(Result::ATTR_NAME_STATUS,
                                    FlashResult::ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
}

// The WWID; "" for eight zero bytes, which name no device.
std::string wwidAt(const unsigned char *reply) {
    const std::string wwid = SEPRecord::wwidOf(reply);
    return SEPRecord::isZeroWwid(wwid) ? std::string() : wwid;
}

// The reported product id is the product, or a model of its family.
bool standsFor(const std::string &reported, const std::string &productId) {
    if (reported == productId)
        return true;
    const ProductIdRow *rows = productIdRows();
    for (size_t i = 0; i < productIdRowCount(); ++i)
        if (reported == rows[i].raw && productId == *rows[i].canonical)
            return true;
    return false;
}

} // namespace

// --- the base ------------------------------------------------------------------------

SEPFlashThreadable::SEPFlashThreadable(const Common::shared_ptr<Core::Device> &sep,
                                       const std::string &productId, unsigned char *image,
                                       uint32_t imageSize, bool arrayControllerAttached)
    : m_result(Result::ATTR_VALUE_STATUS_SUCCESS), m_device(sep), m_productId(productId),
      m_image(image), m_imageSize(imageSize), m_arrayControllerAttached(arrayControllerAttached),
      m_deviceNumber(0), m_sep(dynamic_cast<Schema::SEP *>(sep.get())) {
    if (!sep.isNull())
        m_uniqueId = sep->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
    if (m_sep != nullptr)
        m_deviceNumber = m_sep->getDeviceNumber();
}

SEPFlashThreadable::~SEPFlashThreadable() {}

void SEPFlashThreadable::operator()() { flash(); }

void SEPFlashThreadable::pauseActivity() { pauseOrResume(true); }

void SEPFlashThreadable::resumeActivity() { pauseOrResume(false); }

void SEPFlashThreadable::pauseOrResume(bool pause) {
    if (m_arrayControllerAttached || m_sep == nullptr)
        return;
    CSMIPauseResumeActivity request(pause ? 1 : 0);
    CSMIDevice &transport = *m_sep;
    request.execute(transport);
}

void SEPFlashThreadable::resetDevice() {}

bool SEPFlashThreadable::pingDevice() { return true; }

void SEPFlashThreadable::publishUniqueId(Core::OperationReturn &result) const {
    if (!m_uniqueId.empty())
        FlashFrame::publishText(result, Result::ATTR_NAME_UNIQUE_ID, m_uniqueId);
}

void SEPFlashThreadable::failWithoutSEP() {
    FlashFrame::publishStatus(m_result, Result::ATTR_VALUE_STATUS_FAILURE);
    publishUniqueId(m_result);
}

// --- modes 7 and 0x0E ------------------------------------------------------------------

namespace {

void downloadInPieces(SEPFlashThreadable &object, Schema::SEP *sep, int mode, unsigned char *image,
                      uint32_t size, uint32_t pieceSize, Core::OperationReturn &result) {
    FlashSESFirmware command(mode, image, size, pieceSize, 0);
    object.pauseActivity();
    Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Flash started");
    executeCommandAndPublishStatus(command, *sep, result);
    object.resumeActivity();
    Common::DebugLog::printMasked(SEP_OBJECT_LOG,
                                  result.isSuccess() ? "Flash succeeded" : "Flash failed");
}

} // namespace

void Mode7SEPFlashThreadable::flash() {
    if (sep() == nullptr) {
        failWithoutSEP();
        return;
    }
    downloadInPieces(*this, sep(), SEP_MODE_7, m_image, m_imageSize, SEP_PIECE_SIZE, m_result);
    publishUniqueId(m_result);
}

ModeESEPFlashThreadable::ModeESEPFlashThreadable(const Common::shared_ptr<Core::Device> &sep,
                                                 const std::string &productId, unsigned char *image,
                                                 uint32_t imageSize, bool arrayControllerAttached,
                                                 uint32_t transferSize)
    : SEPFlashThreadable(sep, productId, image, imageSize, arrayControllerAttached),
      m_transferSize(transferSize) {}

void ModeESEPFlashThreadable::flash() {
    if (sep() == nullptr) {
        failWithoutSEP();
        return;
    }
    downloadInPieces(*this, sep(), SEP_MODE_E, m_image, m_imageSize, m_transferSize, m_result);
    publishUniqueId(m_result);
}

// --- mode 0xEF -------------------------------------------------------------------------

ModeEFSEPFlashThreadable::ModeEFSEPFlashThreadable(const Common::shared_ptr<Core::Device> &sep,
                                                   const std::string &productId,
                                                   unsigned char *image, uint32_t imageSize,
                                                   bool arrayControllerAttached)
    : SEPFlashThreadable(sep, productId, image, imageSize, arrayControllerAttached),
      m_firmwareRevision(0.0f) {
    readIdentity();
}

void ModeEFSEPFlashThreadable::readIdentity() {
    if (m_device.isNull())
        return;
    if (!m_arrayControllerAttached) {
        m_wwid = m_device->getAttributeAsString(SepIds::ATTR_NAME_WWID);
        m_place.port = m_device->getAttributeAsString(SepIds::ATTR_NAME_PORT);
        m_place.box = stringToUChar(m_device->getAttributeAsString(SepIds::ATTR_NAME_BOX));
        m_place.alternatePort = m_place.port;
        m_place.alternateBox = m_place.box;
        m_firmwareRevision =
            stringToFloat(m_device->getAttributeAsString(SepIds::ATTR_NAME_FIRMWARE_REVISION));
        return;
    }
    const Common::shared_ptr<Core::Device> controller = SEPRecord::controllerAbove(m_device);
    BMICDevice *transport = dynamic_cast<ConcreteBMICDevice *>(controller.get());
    if (transport == nullptr || sep() == nullptr)
        return;
    std::vector<unsigned char> reply;
    // A failed identify records nothing: its zeros would name no SEP.
    if (!SEPRecord::identify(controller, *transport, m_deviceNumber, reply))
        return;
    m_wwid = wwidAt(reply.data());
    m_place = SEPRecord::placeOf(reply.data(), controller);
    if (SEPFlashProducts::inProductSet(m_productId, SEPFlashProducts::SHIFTED_ADDRESS))
        m_firmwareRevision = stringToFloat(std::string(
            reinterpret_cast<const char *>(reply.data() + REVISION_AT), REVISION_LENGTH));
}

std::string ModeEFSEPFlashThreadable::location() const {
    char box[8];
    std::snprintf(box, sizeof(box), "%u",
                  unsigned(m_place.box != 0 ? m_place.box : m_place.alternateBox));
    return (m_place.port.empty() ? m_place.alternatePort : m_place.port) + ":" + box;
}

void ModeEFSEPFlashThreadable::operator()() {
    pauseActivity();
    flash();
}

void ModeEFSEPFlashThreadable::flash() {
    if (sep() == nullptr) {
        failWithoutSEP();
        return;
    }
    const bool binary = SEPFlashProducts::inProductSet(m_productId, SEPFlashProducts::BINARY_IMAGE);
    FlashSESFirmware command(binary ? SEP_MODE_E : SEP_MODE_E_SRECORDS, m_image, m_imageSize,
                             SEP_PIECE_SIZE, 0);
    const std::string where = location();
    const unsigned number = m_deviceNumber;
    Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Flash started (Mode E) : SEP at %s (%u)",
                                  where.c_str(), number);
    executeCommandAndPublishStatus(command, *sep(), m_result);
    Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Flash finished (Mode E) : SEP at %s (%u)",
                                  where.c_str(), number);
    if (isFlashError(m_result)) {
        char information[16];
        std::snprintf(information, sizeof(information), "%u", command.getSenseInformation());
        FlashFrame::publishText(m_result, FlashResult::ATTR_NAME_ADDITIONAL_STATUS, information);
        Common::DebugLog::printMasked(SEP_OBJECT_LOG, "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR");
    }
    if (m_result.isSuccess()) {
        Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Flash succeeded (Mode E) : SEP at %s (%u)",
                                      where.c_str(), number);
    } else {
        publishUniqueId(m_result);
        Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Flash failed (Mode E) : SEP at %s (%u)",
                                      where.c_str(), number);
    }
}

void ModeEFSEPFlashThreadable::resetDevice() {
    if (sep() == nullptr || (!m_result.isSuccess() && !isFlashError(m_result)))
        return;
    Core::OperationReturn local(Result::ATTR_VALUE_STATUS_SUCCESS);
    FlashSESFirmware command(SEP_MODE_F, nullptr, 0, SEP_PIECE_SIZE, 0);
    const std::string where = location();
    const unsigned number = m_deviceNumber;
    Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Resetting SEP (Mode F) : SEP at %s (%u)",
                                  where.c_str(), number);
    executeCommandAndPublishStatus(command, *sep(), local);
    if (m_result.isSuccess()) {
        local.publishAttributes(m_result);
        publishUniqueId(m_result);
    }
    Common::DebugLog::printMasked(SEP_OBJECT_LOG,
                                  local.isSuccess() ? "Reset succeeded (Mode F) : SEP at %s (%u)"
                                                    : "Reset failed (Mode F) : SEP at %s (%u)",
                                  where.c_str(), number);
}

// --- finding the SEP again ---------------------------------------------------------------

bool ModeEFSEPFlashThreadable::shiftedAddressRule(const std::string &candidateWwid) const {
    const float revision = m_firmwareRevision;
    if (!(revision > 0.0f))
        return false;
    const bool before = revision <= 1.42f;
    unsigned char expected[WWID_LENGTH] = {0};
    hexStringToBytes(before ? m_wwid : candidateWwid, expected, WWID_LENGTH);
    expected[WWID_LENGTH - 1] = uint8_t(expected[WWID_LENGTH - 1] + 8);
    const std::string shifted = bytesToHexString(expected, WWID_LENGTH, "");
    return shifted == (before ? candidateWwid : m_wwid);
}

bool ModeEFSEPFlashThreadable::isCandidateTheSEP(const unsigned char *reply) const {
    const std::string candidateWwid = wwidAt(reply);
    if (!m_wwid.empty() && candidateWwid == m_wwid)
        return true;

    // The candidate's product: as reported, or the family id it stands for.
    const char *text = reinterpret_cast<const char *>(reply + PRODUCT_AT);
    const std::string product(text, strnlen(text, PRODUCT_LENGTH));
    const bool sameProduct = standsFor(product, m_productId);

    if (SEPFlashProducts::inProductSet(m_productId, SEPFlashProducts::PRODUCT_MATCHED) &&
        sameProduct)
        return true;
    if (SEPFlashProducts::inProductSet(m_productId, SEPFlashProducts::SHIFTED_ADDRESS) &&
        !m_wwid.empty() && !candidateWwid.empty() && shiftedAddressRule(candidateWwid))
        return true;

    return sameProduct && SEPRecord::isAt(m_place, reply);
}

bool ModeEFSEPFlashThreadable::pingDevice() {
    if (!m_result.isSuccess() && !isFlashError(m_result))
        return false;
    const Common::shared_ptr<Core::Device> controller = SEPRecord::controllerAbove(m_device);
    if (dynamic_cast<ConcreteBMICDevice *>(controller.get()) == nullptr ||
        dynamic_cast<ConcreteSCSIDevice *>(controller.get()) == nullptr)
        return false;
    Common::DebugLog::printMasked(SEP_OBJECT_LOG, "Discovering SEP after reset (%u)",
                                  unsigned(m_deviceNumber));
    // A candidate that cannot be identified is no answer, and ends the scan.
    return SEPRecord::findReportedSEP(
        controller, [this](const unsigned char *reply) { return isCandidateTheSEP(reply); });
}
