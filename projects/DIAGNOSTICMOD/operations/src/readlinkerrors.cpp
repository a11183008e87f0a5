/*
 * Counts the PHYs of an array controller and publishes four error counters for each. The filter
 * refuses other devices and leaves the rest to a shared verdict; visit then reads the subsystem
 * parameters, adds up the bits of the port PHY maps and sends one pass-through request per PHY
 * number, from 0 upwards. Everything lands in one operation result: the count first, then counters
 * whose names end in the PHY number. A failed parameter read ends the operation, while a failed
 * PHY adds a failure status and the loop goes on.
 */
#include "readlinkerrors.h"

#include "boundedreader.h"
#include "commandcache.h"
#include "controllercommand.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "requestrecords.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"
#include "transport.h"

#include <algorithm>
#include <cstring>

namespace {

namespace LinkResult = Interface::KORALMod::OperationReturn;

const char LINK_PHY_COUNT[] = "ATTR_NAME_PHY_COUNT";
const char LINK_TYPE_CONTROLLER[] = "ATTR_VALUE_TYPE_ARRAY_CONTROLLER";
const char LINK_ONLY_CONTROLLERS[] = "The operation can only be registered to array controllers.";

// The port PHY maps of the subsystem parameters: eight internal entries from
// byte 496, eight external ones from byte 592, 12 bytes each, the map first.
const size_t LINK_INTERNAL_PORTS = 496;
const size_t LINK_EXTERNAL_PORTS = 592;
const size_t LINK_PORT_ENTRIES = 8;
const size_t LINK_PORT_ENTRY_SIZE = 12;

// The CSMI get-link-errors request: header and block, 48 bytes.
enum : uint32_t {
    // The lengths hang together: 28 header bytes and 20 block bytes make 48, and four counters of
    // 4 bytes from byte 32 end exactly there. A change to one needs the others checked.
    LINK_REQUEST_LENGTH = 48,
    LINK_HEADER_LENGTH = 28,
    LINK_TIMEOUT_SECONDS = 60,
    LINK_CONTROL_CODE = 22,
    LINK_BLOCK_LENGTH = 20,
    LINK_RETURN_CODE_OFFSET = 20,
    LINK_PHY_OFFSET = 28,
    LINK_COUNTERS_OFFSET = 32,
    LINK_CDB_LENGTH = 16,
    LINK_OPCODE = 0x68,
    // The request's PHY identifier is one byte.
    LINK_MAX_ASKED_PHYS = 256,
    LINK_MAX_PUBLISHED_COUNT = 255,
};

// Kept in the order of the reply: entry i names the word at byte 32 + 4 * i, so for PHY 3 the
// second word becomes RUNNING_DISPARITY_ERROR_COUNT_PHY_3.
const char *const LINK_COUNTER_PREFIXES[] = {
    "INVALID_DWORD_COUNT_PHY_",
    "RUNNING_DISPARITY_ERROR_COUNT_PHY_",
    "LOSS_OF_DWORD_SYNC_COUNT_PHY_",
    "PHY_RESET_PROBLEM_COUNT_PHY_",
};

// Stores the lowest byte first whatever the host's byte order; 60 becomes 3C 00 00 00.
void putLinkWord(unsigned char *buffer, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        buffer[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// One PHY's request; its four counters in the result, or the status a
// failure.
void readPhyErrorCounters(const std::string &address, unsigned phy, Core::OperationReturn &result) {
    unsigned char buffer[LINK_REQUEST_LENGTH] = {};
    putLinkWord(buffer, 0, LINK_HEADER_LENGTH);
    putLinkWord(buffer, 12, LINK_TIMEOUT_SECONDS);
    putLinkWord(buffer, 16, LINK_CONTROL_CODE);
    putLinkWord(buffer, 24, LINK_BLOCK_LENGTH);
    buffer[LINK_PHY_OFFSET] = static_cast<unsigned char>(phy);
    uint8_t cdb[LINK_CDB_LENGTH] = {
        0x27, 0x00, 0x00, 0x00, 0x00, LINK_CONTROL_CODE, LINK_OPCODE, 0x00, LINK_REQUEST_LENGTH};
    Interface::SysMod::Command::SCSIRequest request;
    request.direction = Interface::SysMod::Command::DIRECTION_BOTH;
    request.timeout = LINK_TIMEOUT_SECONDS;
    request.cdb = cdb;
    request.cdbLength = LINK_CDB_LENGTH;
    request.data = buffer;
    request.dataLength = sizeof(buffer);
    const bool sent = sendSCSIWithCache(address, request, true, true);
    // The request buffer also receives the reply, so the return code and counters are read back
    // from the bytes that were sent.
    const Common::BoundedReader reply(buffer, sizeof(buffer));
    // Starts as a failure, so that only a code of 0 taken from the reply passes the test below.
    uint32_t returnCode = 1;
    reply.littleEndian32(LINK_RETURN_CODE_OFFSET, returnCode);
    if (!sent || returnCode != 0) {
        result.addAttribute(
            Core::AttributePair(LinkResult::ATTR_NAME_STATUS,
                                Core::AttributeValue(LinkResult::ATTR_VALUE_STATUS_FAILURE)));
        return;
    }
    for (size_t i = 0; i < 4; ++i) {
        uint32_t counter = 0;
        reply.littleEndian32(LINK_COUNTERS_OFFSET + 4 * i, counter);
        result.addAttribute(Core::AttributePair(LINK_COUNTER_PREFIXES[i] + std::to_string(phy),
                                                Core::AttributeValue(unsigned(counter))));
    }
}

class ReadLinkErrorsFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        // The null test has to come first, because the attribute test dereferences the device.
        if (device.isNull() ||
            !device->hasAttributeValue(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                       LINK_TYPE_CONTROLLER)) {
            Core::FilterReturn verdict;
            refuseWithComment(verdict,
                              Interface::KORALMod::UnavailableOperationReason::
                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
                              LINK_ONLY_CONTROLLERS);
            return verdict;
        }
        return Operations::DiagnosticSupport::ofaVerdict(device, 0);
    }
};

} // namespace

namespace Operations {

ReadLinkErrors::ReadLinkErrors() : Core::DeviceOperation(0) {}

ReadLinkErrors::~ReadLinkErrors() {}

std::string ReadLinkErrors::name() {
    return Interface::DiagnosticMod::ArrayController::OPERATION_READ_LINK_ERRORS;
}

int ReadLinkErrors::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadLinkErrors::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadLinkErrorsFilter());
}

unsigned ReadLinkErrors::countPhys(uint64_t phyMap) {
    unsigned count = 0;
    // Each step clears the lowest set bit, so the loop runs once per PHY: 0b1011 goes to 0b1010,
    // 0b1000 and 0, which gives 3. An empty map gives 0.
    for (; phyMap != 0; phyMap &= phyMap - 1)
        ++count;
    return count;
}

Core::OperationReturn ReadLinkErrors::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(LinkResult::ATTR_VALUE_STATUS_SUCCESS);
    SenseControllerCommand<SenseSubsystemInformationTrait> parameters;
    executeCommandAndPublishStatus(parameters, controller, result);
    if (!result.isSuccess())
        return result;
    const Common::BoundedReader reply(parameters.buffer(), parameters.bufferSize());
    unsigned phys = 0;
    // The two tables adjoin: eight entries of 12 bytes from byte 496 end at 592. Only the first 8
    // bytes of an entry are its map.
    for (size_t start : {LINK_INTERNAL_PORTS, LINK_EXTERNAL_PORTS})
        for (size_t entry = 0; entry < LINK_PORT_ENTRIES; ++entry) {
            uint64_t map = 0;
            reply.littleEndian64(start + entry * LINK_PORT_ENTRY_SIZE, map);
            phys += countPhys(map);
        }
    // Published as a single byte, so the count is capped; without the cap 256 would wrap to 0.
    const unsigned char published =
        static_cast<unsigned char>(std::min<unsigned>(phys, LINK_MAX_PUBLISHED_COUNT));
    result.addAttribute(Core::AttributePair(LINK_PHY_COUNT, Core::AttributeValue(published)));
    const std::string address = static_cast<ConcreteBMICDevice &>(controller).getAddress();
    // Numbering starts at 0, so one byte can name 256 PHYs although the published count stops at
    // 255. With 300 PHYs the result shows 255 and PHYs 0 to 255 are asked.
    const unsigned asked = std::min<unsigned>(phys, LINK_MAX_ASKED_PHYS);
    for (unsigned phy = 0; phy < asked; ++phy)
        readPhyErrorCounters(address, phy, result);
    return result;
}

} // namespace Operations
