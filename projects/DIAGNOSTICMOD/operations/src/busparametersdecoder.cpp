#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "interfacediagnosticmod.h"
#include "schemasep.h"
#include "statusdecoderidentifiers.h"
#include "statusdecoding.h"

#include <string>

namespace {

namespace BusTree = Interface::DiagnosticMod::AttributeComposite;
namespace BusFlag = Interface::DiagnosticMod::DriveCage;
namespace BusModule = Interface::DiagnosticMod::StorageEnclosure;
using StatusDecoding::SetBitRow;

const char *const BUS_STRUCTURE = "SENSE_BUS_PARAMETERS";
const char *const BUS_SEP_TYPE = "ATTR_NAME_SEP_TYPE";
// The identify byte whose bit 5 tells the controller supports SAS.
const size_t BUS_MORE_CONTROLLER_FLAGS = 145;
const unsigned BUS_EXPLAINED_BAYS = 128;
const size_t BUS_MODULE_HEADER = 16;

const char *const *const BUS_INFO = &BusTree::ATTR_VALUE_STATUS_INFORMATIONAL;
const char *const *const BUS_WARNING = &BusTree::ATTR_VALUE_STATUS_WARNING;
const char *const *const BUS_CRITICAL = &BusTree::ATTR_VALUE_STATUS_CRITICAL;

// Bits 2 to 7 of wConnectionFlags; bits 0 and 1 are critical together.
const SetBitRow BUS_LOW_CONNECTION_BITS[] = {
    {2, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_DOWNGRADED_FROM_WIDE_TO_NARROW, BUS_WARNING},
    {3, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_CARROW_STORAGE_DETECTED, nullptr},
    {4, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_UNSUPPORTED_BACKPLANE_ATTACHED_TO_BUS, BUS_WARNING},
    {5, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_ENCLOSURE_INTERRUPT_TEST_FAILED, BUS_WARNING},
    {6, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_PROTOCOL_CHIP_NOT_PRESENT, BUS_WARNING},
    {7, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_BACKPLANE_SELECTION_ERROR, BUS_WARNING},
};
// Bits 8 to 15 on a controller that supports SAS.
const SetBitRow BUS_SAS_CONNECTION_BITS[] = {
    {8, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_PSOC_OUT_OF_REVISION, BUS_CRITICAL},
    {9, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_PSOC_ERROR, BUS_CRITICAL},
    {10, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_PHY_ERRORS_DETECTED, BUS_WARNING},
    {11, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_SGPIO_ERROR, BUS_CRITICAL},
    {12, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_SINGLE_PORTED_DEVICE_WHERE_ONLY_IO_MODULE_2_PRESENT,
     BUS_CRITICAL},
    {13,
     &BusFlag::ATTR_VALUE_CONNECTION_FLAG_REDUNDANT_IO_MODULES_NOT_CABLED_FOR_GOOD_FAULT_TOLERANCE,
     BUS_WARNING},
    {14, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_IO_MODULES_HAVE_MULTIPLE_PATHS_TO_CONTROLLER,
     BUS_WARNING},
    {15, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_BOX_FAILURE_DUE_TO_PRIMARY_IO_MODULE, BUS_CRITICAL},
};
// Bits 12 and 15 on a controller without SAS support.
const SetBitRow BUS_PLAIN_CONNECTION_BITS[] = {
    {12, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_TERMINATION_POWER_ERROR, BUS_CRITICAL},
    {15, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_CONNECTION_ERROR, BUS_CRITICAL},
};
// bMoreConnectionFlags but bit 2, which is explained set or clear.
const SetBitRow BUS_LOW_MORE_CONNECTION_BITS[] = {
    {0, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_RUNNING_IN_LVD_MODE, nullptr},
    {1, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_DAUGHTERCARD_ATTACHED, nullptr},
};
const SetBitRow BUS_HIGH_MORE_CONNECTION_BITS[] = {
    {3, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_UNSUPPORTED_FLASH_ROM, BUS_CRITICAL},
    {4, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_U160_DISABLED, BUS_CRITICAL},
    {5, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_BLINK_NOT_SUPPORTED, BUS_INFO},
    {6, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_INCORRECT_CABLING, BUS_CRITICAL},
    {7, &BusFlag::ATTR_VALUE_CONNECTION_FLAG_BOX_SUPPORTS_IO_MODULE_REDUNDANCY, nullptr},
};

void explainConnectionFlags(const Core::AttributeCompositePtr &member, uint16_t flags, bool sas) {
    const char *const both = (flags & 0x3u) == 0x3u ? BusTree::ATTR_VALUE_STATUS_CRITICAL : nullptr;
    if (flags & 0x1u)
        StatusDecoding::appendMeaningBit(
            member, Core::AttributeValue(uint8_t(0)), BusFlag::ATTR_NAME_CONNECTION_FLAG,
            BusFlag::ATTR_VALUE_CONNECTION_FLAG_EXTERNAL_CONNECTOR_IS_USED, both);
    if (flags & 0x2u)
        StatusDecoding::appendMeaningBit(
            member, Core::AttributeValue(uint8_t(1)), BusFlag::ATTR_NAME_CONNECTION_FLAG,
            BusFlag::ATTR_VALUE_CONNECTION_FLAG_INTERNAL_CONNECTOR_IS_USED, both);
    StatusDecoding::appendSetBits(member, flags, BUS_LOW_CONNECTION_BITS,
                                  BusFlag::ATTR_NAME_CONNECTION_FLAG);
    // Bits 8 to 15 mean one thing with SAS and another without.
    if (sas)
        StatusDecoding::appendSetBits(member, flags, BUS_SAS_CONNECTION_BITS,
                                      BusFlag::ATTR_NAME_CONNECTION_FLAG);
    else
        StatusDecoding::appendSetBits(member, flags, BUS_PLAIN_CONNECTION_BITS,
                                      BusFlag::ATTR_NAME_CONNECTION_FLAG);
}

void explainMoreConnectionFlags(const Core::AttributeCompositePtr &member, uint8_t flags) {
    StatusDecoding::appendSetBits(member, flags, BUS_LOW_MORE_CONNECTION_BITS,
                                  BusFlag::ATTR_NAME_CONNECTION_FLAG);
    StatusDecoding::appendMeaningBit(
        member, Core::AttributeValue(uint8_t(2)), BusFlag::ATTR_NAME_CONNECTION_FLAG,
        (flags & 0x4u) ? BusFlag::ATTR_VALUE_CONNECTION_FLAG_USING_BAY_NUMBERING
                       : BusFlag::ATTR_VALUE_CONNECTION_FLAG_USING_ID_NUMBERING,
        nullptr);
    StatusDecoding::appendSetBits(member, flags, BUS_HIGH_MORE_CONNECTION_BITS,
                                  BusFlag::ATTR_NAME_CONNECTION_FLAG);
}

// A module count entry: its meaning holds the count as an unsigned byte.
void appendModuleCount(const Core::AttributeCompositePtr &member, uint8_t index,
                       const char *metaName, uint8_t count) {
    StatusDecoding::appendIndexNode(member, Core::AttributeValue(index),
                                    BusTree::ATTR_NAME_META_VALUE,
                                    Core::AttributeValue(Core::AttributePair(
                                        std::string(metaName), Core::AttributeValue(count))));
}

void appendModuleStatuses(const Core::AttributeCompositePtr &member, const unsigned char *bytes,
                          uint8_t count, const char *metaName, const char *const (&values)[4]) {
    for (uint8_t i = 0; i < count; ++i)
        StatusDecoding::appendIndexNode(
            member, Core::AttributeValue(uint16_t(i)), BusTree::ATTR_NAME_META_VALUE,
            StatusDecoding::meaningPair(metaName, values[bytes[i] & 0x3u]));
}

// The fan and power supply modules, only when the reply holds their whole
// area: the counts, then a status byte per fan and per power supply.
void explainModules(const Core::AttributeCompositePtr &structure,
                    const Common::BoundedReader &reply, const unsigned char *data, uint16_t area) {
    uint8_t fans = 0, supplies = 0;
    if (!reply.u8(area, fans) || !reply.u8(size_t(area) + 1, supplies) ||
        !reply.contains(area, BUS_MODULE_HEADER + fans + supplies))
        return;
    Core::AttributeCompositePtr counts = StatusDecoding::appendByteMember(
        structure, "pbModuleCount", Core::AttributeValue(uint8_t(BUS_MODULE_HEADER)),
        Core::AttributeValue(area), data + area, BUS_MODULE_HEADER);
    appendModuleCount(counts, 0, BusModule::ATTR_NAME_FAN_MODULE_COUNT, fans);
    appendModuleCount(counts, 1, BusModule::ATTR_NAME_POWER_SUPPLY_MODULE_COUNT, supplies);

    const char *const fanValues[4] = {BusModule::ATTR_VALUE_FAN_MODULE_STATUS_OK,
                                      BusModule::ATTR_VALUE_FAN_MODULE_STATUS_DEGRADED,
                                      BusModule::ATTR_VALUE_FAN_MODULE_STATUS_FAILED,
                                      BusModule::ATTR_VALUE_FAN_MODULE_STATUS_MISSING};
    const char *const supplyValues[4] = {BusModule::ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_OK,
                                         BusModule::ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_DEGRADED,
                                         BusModule::ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_FAILED,
                                         BusModule::ATTR_VALUE_POWER_SUPPLY_MODULE_STATUS_MISSING};
    const uint32_t fanAt = uint32_t(area) + BUS_MODULE_HEADER;
    Core::AttributeCompositePtr fanMember =
        StatusDecoding::appendByteMember(structure, "pbFanModuleStatus", Core::AttributeValue(fans),
                                         Core::AttributeValue(fanAt), data + fanAt, fans);
    appendModuleStatuses(fanMember, data + fanAt, fans, BusModule::ATTR_NAME_FAN_MODULE_STATUS,
                         fanValues);
    const uint32_t supplyAt = fanAt + fans;
    Core::AttributeCompositePtr supplyMember = StatusDecoding::appendByteMember(
        structure, "pbPowerSupplyModuleStatus", Core::AttributeValue(supplies),
        Core::AttributeValue(supplyAt), data + supplyAt, supplies);
    appendModuleStatuses(supplyMember, data + supplyAt, supplies,
                         BusModule::ATTR_NAME_POWER_SUPPLY_MODULE_STATUS, supplyValues);
}

// An extended drive map of length bytes at the offset the reply names, only
// when the reply holds it: its member, then a node per set bit.
void explainExtendedMap(const Core::AttributeCompositePtr &structure,
                        const Common::BoundedReader &reply, const unsigned char *data,
                        const char *name, size_t offsetField, uint64_t length) {
    uint16_t offset = 0;
    if (!reply.littleEndian16(offsetField, offset) || !reply.contains(offset, size_t(length)))
        return;
    const unsigned char *map = data + offset;
    Core::AttributeCompositePtr member = StatusDecoding::appendByteMember(
        structure, name, Core::AttributeValue(uint64_t(length * 8)), Core::AttributeValue(offset),
        map, length);
    for (uint64_t b = 0; b < length * 8; ++b)
        if ((map[b / 8] >> (b % 8)) & 1u)
            StatusDecoding::appendAssociatedBit(
                member, uint16_t(b),
                Operations::ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(uint16_t(b)));
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeSenseBusParameters(BMICDevice &transport,
                                                        Core::AttributeCompositePtr node,
                                                        uint8_t box, uint8_t port) {
    if (node.isNull())
        return;
    // A controller whose identify fails counts as one without SAS.
    SenseControllerCommand<IdentifyControllerTrait> identify;
    const bool sas = identify.execute(transport) &&
                     identify.bufferSize() > BUS_MORE_CONTROLLER_FLAGS &&
                     (identify.buffer()[BUS_MORE_CONTROLLER_FLAGS] & 0x20u) != 0;

    SenseControllerCommand<SenseBusParametersTrait> command((uint32_t(box) << 8) | port);
    if (!command.execute(transport)) {
        publishCommandError(command, BUS_STRUCTURE, node, nullptr);
        return;
    }
    Core::Device *device = dynamic_cast<Core::Device *>(&transport);
    const unsigned char *data = command.buffer();
    const Common::BoundedReader reply(data, command.bufferSize());
    Core::AttributeCompositePtr structure = appendStructureNode(node, BUS_STRUCTURE, nullptr);
    decodeStructure(BUS_STRUCTURE, data, command.bufferSize(), structure,
                    device != nullptr ? device->GetSharedThis()
                                      : Common::shared_ptr<Core::Device>());

    // The reply is at least its default 1536 bytes: a field outside reads 0.
    uint16_t connection = 0, moduleArea = 0;
    uint32_t totalLength = 0;
    uint8_t more = 0, expanders = 0, seps = 0, ioFailures = 0, pathFailures = 0;
    reply.littleEndian16(128, connection);
    reply.u8(265, more);
    reply.u8(267, expanders);
    reply.u8(324, seps);
    reply.littleEndian32(412, totalLength);
    reply.littleEndian16(416, moduleArea);
    reply.u8(422, ioFailures);
    reply.u8(424, pathFailures);
    // The counts are not bounded by their 16-entry arrays: a larger count
    // reads on into the bytes after the array, inside the reply (at most
    // 255 entries end well before its 1536 bytes; the reader stops at its
    // end).
    explainConnectionFlags(findMember(structure, "wConnectionFlags"), connection, sas);
    for (unsigned i = 0; i < seps; ++i) {
        uint16_t number = 0;
        reply.littleEndian16(341 + 2 * i, number);
        StatusDecoding::appendIndexNode(findMember(structure, "wSEPDeviceNumbers"),
                                        Core::AttributeValue(uint16_t(i)),
                                        BusTree::ATTR_NAME_ASSOCIATION,
                                        Core::AttributeValue(makeDeviceNumberAssociation(number)));
    }
    for (unsigned i = 0; i < expanders; ++i) {
        uint16_t number = 0;
        reply.littleEndian16(373 + 2 * i, number);
        StatusDecoding::appendIndexNode(findMember(structure, "wExpanderDeviceNumbers"),
                                        Core::AttributeValue(uint16_t(i)),
                                        BusTree::ATTR_NAME_ASSOCIATION,
                                        Core::AttributeValue(makeDeviceNumberAssociation(number)));
    }
    explainMoreConnectionFlags(findMember(structure, "bMoreConnectionFlags"), more);
    for (unsigned i = 0; i < seps; ++i) {
        uint8_t code = 0;
        reply.u8(325 + i, code);
        StatusDecoding::appendIndexNode(
            findMember(structure, "bSEPDeviceTypes"), Core::AttributeValue(uint16_t(i)),
            BusTree::ATTR_NAME_META_VALUE,
            StatusDecoding::meaningPair(BUS_SEP_TYPE, Schema::SEP::toSEPTypeValue(code)));
    }
    if (ioFailures != 0)
        StatusDecoding::annotateMember(findMember(structure, "bIOModuleFailureMap"), nullptr, "",
                                       BusTree::ATTR_VALUE_STATUS_CRITICAL);
    if (pathFailures != 0)
        StatusDecoding::annotateMember(findMember(structure, "bRedundantPathFailureMap"), nullptr,
                                       "", BusTree::ATTR_VALUE_STATUS_CRITICAL);
    Core::AttributeCompositePtr bays = findMember(structure, "pbZonedInEnclosureBayMap");
    for (unsigned bay = 0; bay < BUS_EXPLAINED_BAYS; ++bay) {
        uint8_t byte = 0;
        reply.u8(450 + bay / 8, byte);
        StatusDecoding::appendMeaningBit(
            bays, Core::AttributeValue(uint16_t(bay)), BusFlag::ATTR_NAME_ZONED_IN_ENCLOSURE_BAY,
            ((byte >> (bay % 8)) & 1u) ? BusFlag::ATTR_VALUE_ZONED_IN_ENCLOSURE_BAY_TRUE
                                       : BusFlag::ATTR_VALUE_ZONED_IN_ENCLOSURE_BAY_FALSE,
            nullptr);
    }
    if (moduleArea != 0 && moduleArea < totalLength)
        explainModules(structure, reply, data, moduleArea);

    const uint16_t maxPhysical = transport.getMaxPhysicalDrives();
    if (maxPhysical > 128) {
        const uint64_t length = (uint64_t(maxPhysical) + 7) / 8;
        explainExtendedMap(structure, reply, data, "bExtendedInstalledDriveMap", 405, length);
        explainExtendedMap(structure, reply, data, "bExtendedBusMap", 407, length);
    }
}

} // namespace Operations
