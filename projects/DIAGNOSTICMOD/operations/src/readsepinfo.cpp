/*
 * Publishes revision and identity data of a storage enclosure processor on the device itself. The
 * normalised product id is mapped to a role, and both the filter and visit use that mapping, so
 * what is offered and what is read agree. One role asks an expander for its ASIC revision; the
 * others read the NVRAM image of the I/O module, the backplane or both. An image is a chain of
 * tagged items that parseSubComponentImage walks and sepPublishItem turns into attributes, under
 * the name table for that component. SepImage bounds those reads, so a damaged length can't lead
 * past the buffer.
 */
#include "readsepinfo.h"

#include "attributesource.h"
#include "attributevalue.h"
#include "enclosurecmds.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "productidnormalizer.h"
#include "schemasep.h"
#include "scsicmds.h"
#include "sharedfilters.h"
#include "stringutils.h"
#include "transport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Interface {
namespace DiagnosticMod {
namespace SEP {
INTERFACE_IDENTIFIER(ATTR_NAME_ASIC_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_BOARD_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_SPARE_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_SYSTEM_SKU);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_LOG_SERVICE_INFORMATION);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_LOG_POST_INFORMATION);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_LOG_RUNTIME_INFORMATION);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_LOG_DIAGNOSTIC_FAILURE_CODE);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_MODULE_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_BOARD_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_SERIAL_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_SPARE_PART_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_SYSTEM_SKU);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_LOG_SERVICE_INFORMATION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_LOG_POST_INFORMATION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_LOG_RUNTIME_INFORMATION);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_LOG_DIAGNOSTIC_FAILURE_CODE);
INTERFACE_IDENTIFIER(ATTR_NAME_BACKPLANE_1_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION);
INTERFACE_IDENTIFIER(ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DESCRIPTOR_ID);
} // namespace SEP
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace SepIds = Interface::DiagnosticMod::SEP;
namespace SepResult = Interface::KORALMod::OperationReturn;

const uint8_t SEP_IO_MODULE = 0x20;
const uint8_t SEP_BACKPLANE_1 = 0x01;
const uint8_t SEP_DESCRIPTOR_ID = 0x11;

// Small item names.
const uint8_t SEP_ITEM_SECOND_AREA = 0x4;
const uint8_t SEP_ITEM_END = 0xF;
// Large item names.
const uint8_t SEP_ITEM_LOG = 0x04;
const uint8_t SEP_ITEM_BOARD = 0x0D;
const uint8_t SEP_ITEM_SERIAL = 0x0E;
const uint8_t SEP_ITEM_PART = 0x0F;
const uint8_t SEP_ITEM_SKU = 0x10;
const uint8_t SEP_ITEM_SPARE = 0x11;
const uint8_t SEP_BOARD_SERIAL_TAG = 0x3D;
const uint32_t SEP_LOG_DESCRIPTION_LENGTH = 20;

// Indexes SubComponentNames::names. The order must match both name tables further down, or values
// are published under the wrong attribute.
enum SepNameIndex {
    SEP_BOARD_SERIAL,
    SEP_SERIAL,
    SEP_PART,
    SEP_SPARE,
    SEP_SKU,
    SEP_LOG_SERVICE,
    SEP_LOG_POST,
    SEP_LOG_RUNTIME,
    SEP_LOG_CODE,
    SEP_LOG_DESCRIPTION,
};

// The image bytes [from, from + count), cut at the image's end.
struct SepImage {
    // Borrowed, not owned; the buffer must outlive the view.
    const uint8_t *bytes;
    uint32_t length;

    bool has(uint64_t at) const { return at < length; }
    // Positions are 64 bits wide so that adding item sizes can't wrap round. In an image of 100
    // bytes, available(98, 4) is 2 and available(100, 4) is 0.
    uint32_t available(uint64_t from, uint64_t count) const {
        return from >= length ? 0 : uint32_t(std::min<uint64_t>(count, length - from));
    }
    // Little-endian, the bytes past the image read as 0.
    uint32_t number(uint64_t from, uint32_t width) const {
        uint32_t value = 0;
        // Starts at the highest byte present, so a field cut short keeps its low bytes: 34 12 at
        // the very end, read with width 4, gives 0x1234.
        for (uint32_t i = available(from, width); i > 0; --i)
            value = (value << 8) | bytes[from + i - 1];
        return value;
    }
    // The bytes up to the first NUL, at most count.
    std::string text(uint64_t from, uint64_t count) const {
        std::string out;
        for (uint32_t i = 0, n = available(from, count); i < n && bytes[from + i] != 0; ++i)
            out += char(bytes[from + i]);
        return out;
    }
    std::string hex(uint64_t from, uint64_t count) const {
        // The start is held at the image's end, so the pointer stays valid even when from lies
        // beyond it; the count is 0 then.
        return bytesToHexString(bytes + std::min<uint64_t>(from, length), available(from, count),
                                "");
    }
};

void sepPublish(Core::Device &device, const char *name, const std::string &text) {
    Core::AttributePublisher::publishAttribute(
        device, Core::AttributePair(name, Core::AttributeValue(text)), false);
}

// The fields of one large item whose data starts at from.
void sepPublishItem(const SepImage &image, uint8_t item, uint64_t from, uint32_t length,
                    Core::Device &device, const Operations::ReadSEPInfo::SubComponentNames &names) {
    // The caller's table decides the component: the same item becomes an I/O module attribute or a
    // backplane attribute.
    const char *const *name = names.names;
    switch (item) {
    case SEP_ITEM_LOG:
        // The log has a fixed layout: byte 0 service, byte 1 POST, bytes 2 to 5 runtime, bytes 6
        // to 11 failure code, and up to 20 characters of description from byte 12. Each numeric
        // field is published only if its first byte is inside the image.
        if (!image.has(from))
            return;
        sepPublish(device, name[SEP_LOG_SERVICE], image.hex(from, 1));
        if (image.has(from + 1))
            sepPublish(device, name[SEP_LOG_POST], image.hex(from + 1, 1));
        if (image.has(from + 2)) {
            char runtime[16];
            // The value is little-endian, so the bytes 78 56 34 12 are published as 12345678.
            // Eight digits and the NUL fit the 16-byte buffer.
            std::snprintf(runtime, sizeof(runtime), "%08X", image.number(from + 2, 4));
            sepPublish(device, name[SEP_LOG_RUNTIME], runtime);
        }
        if (image.has(from + 6))
            sepPublish(device, name[SEP_LOG_CODE], image.hex(from + 6, 6));
        sepPublish(device, name[SEP_LOG_DESCRIPTION],
                   image.text(from + 12, SEP_LOG_DESCRIPTION_LENGTH));
        return;
    case SEP_ITEM_BOARD: {
        const uint64_t end = from + length;
        // The board item is itself a chain of records: one tag byte, a two-byte little-endian
        // size, then the data. The loop needs all three header bytes inside the image before it
        // reads any of them.
        for (uint64_t at = from; at < end && image.has(at + 2);) {
            const uint8_t tag = image.bytes[at];
            const uint32_t size = image.number(at + 1, 2);
            // Only the lower six bits identify the record, so 0x3D, 0x7D, 0xBD and 0xFD all count
            // as the board serial number.
            if ((tag & 0x3F) == SEP_BOARD_SERIAL_TAG)
                sepPublish(device, name[SEP_BOARD_SERIAL], image.text(at + 3, size));
            // Moves on by at least 3, so a record of size 0 can't stall the loop. A size of 16
            // puts the next record at at + 19.
            at += 3 + uint64_t(size);
        }
        return;
    }
    case SEP_ITEM_SERIAL:
        // Published as stored up to the first NUL; the part, SKU and spare texts are trimmed as
        // well.
        sepPublish(device, name[SEP_SERIAL], image.text(from, length));
        return;
    case SEP_ITEM_PART:
        sepPublish(device, name[SEP_PART], Common::trim(image.text(from, length)));
        return;
    case SEP_ITEM_SKU:
        sepPublish(device, name[SEP_SKU], Common::trim(image.text(from, length)));
        return;
    case SEP_ITEM_SPARE:
        sepPublish(device, name[SEP_SPARE], Common::trim(image.text(from, length)));
        return;
    default:
        // Unknown items are ignored, and the caller still steps over them by their size.
        return;
    }
}

bool sepRoleIn(const std::vector<std::string> &models, const std::string &productId) {
    return std::find(models.begin(), models.end(), productId) != models.end();
}

class ReadSEPInfoFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        // The order matters: a null device must be caught before its attributes are read, and the
        // product id must exist before it is normalised.
        if (device.isNull() ||
            !device->hasAttribute(Interface::StorageMod::SEP::ATTR_NAME_PRODUCT_ID) ||
            Operations::sepInfoRoleFor(normalizeProductId(device)) == Operations::SEP_INFO_NONE)
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return verdict;
    }
};

} // namespace

namespace Operations {

// The fixed defaults. sepInfoModels starts as a copy of them, so changes made there leave these
// values intact.
const SepInfoModels &builtInSepInfoModels() {
    static const SepInfoModels models = {
        PRODUCT_ID_SES_EXPANDER_XR_12,
        {PRODUCT_ID_FAMILY_E, PRODUCT_ID_FAMILY_B, PRODUCT_ID_BLADE_SB_50, PRODUCT_ID_BLADE_SB_60,
         PRODUCT_ID_BLADE_SB_70, PRODUCT_ID_BLADE_SB_80,
         Interface::StorageMod::SEP::ATTR_VALUE_PRODUCT_ID_FAMILY_D},
        PRODUCT_ID_BACKPLANE_24_SFF};
    return models;
}

// Returns a reference that can be changed, shared by all callers; a change affects the filter and
// visit alike from the next lookup on.
SepInfoModels &sepInfoModels() {
    static SepInfoModels models = builtInSepInfoModels();
    return models;
}

SepInfoRole sepInfoRoleFor(const std::string &productId) {
    const SepInfoModels &models = sepInfoModels();
    // Settled first, so that an empty product id can't match a model entry that has been left
    // empty.
    if (productId.empty())
        return SEP_INFO_NONE;
    // The first match wins: a product listed both here and among the I/O modules is treated as an
    // expander.
    if (productId == models.expanderRevisionModel)
        return SEP_INFO_EXPANDER_REVISION;
    if (sepRoleIn(models.ioModuleModels, productId))
        return SEP_INFO_IO_MODULE;
    if (productId == models.backplaneOnlyModel)
        return SEP_INFO_BACKPLANE_ONLY;
    return SEP_INFO_NONE;
}

// Positions follow SepNameIndex, and so do those of BACKPLANE_1_NAMES.
const ReadSEPInfo::SubComponentNames ReadSEPInfo::IO_MODULE_NAMES = {{
    SepIds::ATTR_NAME_IO_MODULE_BOARD_SERIAL_NUMBER,
    SepIds::ATTR_NAME_IO_MODULE_SERIAL_NUMBER,
    SepIds::ATTR_NAME_IO_MODULE_PART_NUMBER,
    SepIds::ATTR_NAME_IO_MODULE_SPARE_PART_NUMBER,
    SepIds::ATTR_NAME_IO_MODULE_SYSTEM_SKU,
    SepIds::ATTR_NAME_IO_MODULE_LOG_SERVICE_INFORMATION,
    SepIds::ATTR_NAME_IO_MODULE_LOG_POST_INFORMATION,
    SepIds::ATTR_NAME_IO_MODULE_LOG_RUNTIME_INFORMATION,
    SepIds::ATTR_NAME_IO_MODULE_LOG_DIAGNOSTIC_FAILURE_CODE,
    SepIds::ATTR_NAME_IO_MODULE_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION,
}};

const ReadSEPInfo::SubComponentNames ReadSEPInfo::BACKPLANE_1_NAMES = {{
    SepIds::ATTR_NAME_BACKPLANE_1_BOARD_SERIAL_NUMBER,
    SepIds::ATTR_NAME_BACKPLANE_1_SERIAL_NUMBER,
    SepIds::ATTR_NAME_BACKPLANE_1_PART_NUMBER,
    SepIds::ATTR_NAME_BACKPLANE_1_SPARE_PART_NUMBER,
    SepIds::ATTR_NAME_BACKPLANE_1_SYSTEM_SKU,
    SepIds::ATTR_NAME_BACKPLANE_1_LOG_SERVICE_INFORMATION,
    SepIds::ATTR_NAME_BACKPLANE_1_LOG_POST_INFORMATION,
    SepIds::ATTR_NAME_BACKPLANE_1_LOG_RUNTIME_INFORMATION,
    SepIds::ATTR_NAME_BACKPLANE_1_LOG_DIAGNOSTIC_FAILURE_CODE,
    SepIds::ATTR_NAME_BACKPLANE_1_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION,
}};

ReadSEPInfo::ReadSEPInfo()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadSEPInfo::~ReadSEPInfo() {}

std::string ReadSEPInfo::name() { return SepIds::OPERATION_READ_SEP_INFO; }

int ReadSEPInfo::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadSEPInfo::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadSEPInfoFilter);
}

uint32_t ReadSEPInfo::parseSubComponentImage(const uint8_t *image, uint32_t length, uint32_t start,
                                             Core::Device &device, const SubComponentNames &names) {
    // A null image gets length 0, so the loop below never starts and nothing is dereferenced.
    const SepImage bytes = {image, image != nullptr ? length : 0};
    // The length itself stands for "no second area named"; readSubComponent compares with it
    // before parsing again.
    uint32_t secondArea = length;
    for (uint64_t at = start; bytes.has(at);) {
        const uint8_t tag = image[at];
        // Zero bytes between items are padding and are passed one at a time.
        if (tag == 0x00) {
            ++at;
            continue;
        }
        // Bit 7 clear marks a small item: bits 6 to 3 name it and bits 2 to 0 give its size. 0x79
        // is thus item 0xF with one data byte, the end tag.
        if ((tag & 0x80) == 0) {
            const uint8_t item = (tag >> 3) & 0x0F;
            const uint32_t size = tag & 0x07;
            if (item == SEP_ITEM_END)
                return secondArea;
            // The data is the offset of another chain in the same image. Tag 0x22 carries it in
            // two bytes and 0x24 in four. It is only remembered here, and the walk goes on to the
            // end tag.
            if (item == SEP_ITEM_SECOND_AREA)
                secondArea = bytes.number(at + 1, size <= 2 ? 2 : 4);
            at += 1 + size;
            continue;
        }
        // A large item needs its tag and both size bytes; if the image ends within them, the walk
        // stops with what was found so far.
        if (!bytes.has(at + 2))
            break;
        const uint32_t size = bytes.number(at + 1, 2);
        // The low seven bits name a large item, so tag 0x84 is the log and 0x8D the board. Its
        // data starts after the 3 header bytes.
        sepPublishItem(bytes, tag & 0x7F, at + 3, size, device, names);
        at += 3 + uint64_t(size);
    }
    return secondArea;
}

void ReadSEPInfo::readSubComponent(Schema::SEP &device, uint8_t identifier,
                                   const SubComponentNames &names, Core::OperationReturn &result) {
    // Zeroed beforehand, so bytes the command doesn't fill are read as padding.
    uint8_t image[IMAGE_SIZE] = {};
    ReadSEPSubComponentNVRAM read(identifier, image, sizeof(image));
    read.setSkipCacheStore(true);
    SCSIDevice &transport = device;
    // On failure nothing is parsed or published for this component. On success result is left
    // alone, so an earlier component's failure is kept.
    if (!read.execute(transport)) {
        CommandExecution::publishFailure(read, result);
        if (result.isSuccess())
            result = Core::OperationReturn(SepResult::ATTR_VALUE_STATUS_FAILURE);
        return;
    }
    // At most two areas are parsed: the offset returned by the second pass is ignored, so areas
    // that point at each other can't cause an endless loop.
    const uint32_t second = parseSubComponentImage(image, sizeof(image), 0, device, names);
    if (second < sizeof(image))
        parseSubComponentImage(image, sizeof(image), second, device, names);
}

Core::OperationReturn ReadSEPInfo::visit(Schema::SEP &device) {
    Core::OperationReturn result(SepResult::ATTR_VALUE_STATUS_SUCCESS);
    const SepInfoRole role = sepInfoRoleFor(normalizeProductId(device.GetSharedThis()));
    if (role == SEP_INFO_EXPANDER_REVISION) {
        uint8_t reply[ReadExpanderAsicRevision::BUFFER_SIZE] = {};
        ReadExpanderAsicRevision revision(reply);
        executeCommandAndPublishStatus(revision, device, result);
        if (!result.isSuccess())
            return result;
        // The reply counts only if byte 12 carries the expected descriptor id; otherwise the
        // operation fails with a reason of its own and no revision is published.
        if (reply[12] != SEP_DESCRIPTOR_ID) {
            result = Core::OperationReturn(SepResult::ATTR_VALUE_STATUS_FAILURE);
            result.addAttribute(Core::AttributePair(
                SepResult::ATTR_NAME_OPERATION_FAILURE_REASON,
                Core::AttributeValue(std::string(
                    SepIds::ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DESCRIPTOR_ID))));
            return result;
        }
        uint32_t number = 0;
        std::memcpy(&number, reply + 20, sizeof(number));
        // Only the low byte counts, as a letter from 'A' on: 0 gives "Rev A" and 2 gives "Rev C".
        sepPublish(device, SepIds::ATTR_NAME_ASIC_REVISION,
                   std::string("Rev ") + char(uint8_t('A' + (number & 0xFF))));
        return result;
    }
    // An I/O module model gets two reads, module then backplane, and a failed first read doesn't
    // prevent the second. A backplane-only model goes straight to the second.
    if (role == SEP_INFO_IO_MODULE)
        readSubComponent(device, SEP_IO_MODULE, IO_MODULE_NAMES, result);
    if (role == SEP_INFO_IO_MODULE || role == SEP_INFO_BACKPLANE_ONLY)
        readSubComponent(device, SEP_BACKPLANE_1, BACKPLANE_1_NAMES, result);
    return result;
}

} // namespace Operations
