/*
 * Plays a CSMI host bus adapter whose answers come from tables of phys, expanders and end devices
 * that a test fills in. A request goes from handle through answerCsmi to reply, which tries the
 * fixed payloads first, then the identity and phy answers, and hands SSP and SMP requests to
 * passThrough, where scripted rules come before the tables. A flag passed by reference along that
 * path tells handle whether anything answered. SimCsmiControlNode stands in front of several
 * adapters and picks one by the controller number in the request's header.
 */
#include "sim_csmihba.h"

#include "csmistructures.h"
#include "sim_csmi.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace Sim {

using namespace Interface::SysMod;

namespace {

const size_t HBA_SMP_PARAMETERS = offsetof(CSMI_SAS_SMP_PASSTHRU_BUFFER, Parameters);
const size_t SSP_PARAMETERS = offsetof(CSMI_SAS_SSP_PASSTHRU_BUFFER, Parameters);

// The frame sizes include the four head bytes that csmiSmpReply adds, so the response arrays below
// are 60 and 24 bytes long.
enum { CSMI_STATUS_FAILED = 1, DISCOVER_FRAME = 64, REPORT_GENERAL_FRAME = 28 };

// A range that does not fit gives all zeros, not the part that exists: 8 bytes at offset 36 of a
// 40-byte buffer are eight zeros. The result has count bytes either way, so callers may index it
// without checking.
Bytes slice(const Bytes &bytes, size_t offset, size_t count) {
    if (offset + count > bytes.size())
        return Bytes(count, 0);
    return Bytes(bytes.begin() + long(offset), bytes.begin() + long(offset + count));
}

// Pads with zeros or cuts. Addresses in the tables pass through here so that comparing them with
// the 8 bytes of a request, or copying 8 bytes out of them, works for a short or empty one too.
Bytes hbaFitted(const Bytes &bytes, size_t size) {
    Bytes out = bytes;
    out.resize(size, 0);
    return out;
}

// Here the ioctl itself succeeds and the failure is in the header's ReturnCode. With ioctlFailure
// the call returns -1 with EIO and the buffer stays as sent.
CsmiReply failedReply() {
    CsmiReply reply;
    reply.returnCode = CSMI_STATUS_FAILED;
    return reply;
}

CsmiReply ioctlFailure() {
    CsmiReply reply;
    reply.error = EIO;
    return reply;
}

// What a request nothing answers gets: the ioctl fails, the buffer stays.
CsmiReply unanswered() {
    CsmiReply reply;
    reply.error = ENOTTY;
    return reply;
}

bool hbaIsCsmiRequest(unsigned long request) { return (request & 0xFFFF0000ul) == 0xCC770000ul; }

// An empty prefix matches anything, which lets the SMP rules, stored without a CDB prefix, pass
// the same test as the SSP rules.
bool hbaStartsWith(const Bytes &bytes, const Bytes &prefix) {
    return prefix.size() <= bytes.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The code, destination and phy of a pass-through request, read at the
// offsets of its structure (the SSP or the SMP one) from its parameters on.
template <typename PassThrough>
SimCsmiRequest passThroughRequest(const CsmiSent &sent, size_t parameters) {
    SimCsmiRequest request;
    request.code = sent.code;
    request.sasAddress =
        slice(sent.buffer, parameters + offsetof(PassThrough, bDestinationSASAddress), 8);
    request.phyIdentifier =
        slice(sent.buffer, parameters + offsetof(PassThrough, bPhyIdentifier), 1)[0];
    return request;
}

} // namespace

// The low byte is the first parameter but the last byte of the address: sasAddress(0x12, 0x01)
// ends in 01 12.
Bytes sasAddress(uint8_t low, uint8_t high) {
    return Bytes{0x50, 0x01, 0x43, 0x80, 0x00, 0x00, high, low};
}

// --- table rows ------------------------------------------------------------------

SimHbaPhy SimHbaPhy::endDevice(uint8_t phy, const Bytes &sas, uint8_t protocols) {
    SimHbaPhy row;
    row.phyIdentifier = phy;
    // Each phy starts as a port of its own. To describe a wide port, give several rows the same
    // port identifier afterwards.
    row.portIdentifier = phy;
    row.attachedDeviceType = 0x10;
    row.attachedProtocols = protocols;
    row.attachedSasAddress = hbaFitted(sas, 8);
    return row;
}

SimHbaPhy SimHbaPhy::expander(uint8_t phy, const Bytes &sas, uint8_t type, uint8_t protocols) {
    SimHbaPhy row = endDevice(phy, sas, protocols);
    // The type is sent as given, so it has to come already shifted into the upper half of the
    // byte, like the 0x10 of an end device.
    row.attachedDeviceType = type;
    return row;
}

SimHbaPhy SimHbaPhy::empty(uint8_t phy) {
    SimHbaPhy row;
    row.phyIdentifier = phy;
    row.portIdentifier = phy;
    return row;
}

SimExpanderPhy SimExpanderPhy::endDevice(const Bytes &sas, uint8_t protocols) {
    SimExpanderPhy row;
    // Expander rows hold the plain type number, unlike the 0x10 in SimHbaPhy, because smp shifts
    // it into place when it builds the DISCOVER response.
    row.attachedDeviceType = 1;
    row.targetProtocols = protocols;
    row.attachedSasAddress = hbaFitted(sas, 8);
    return row;
}

SimExpanderPhy SimExpanderPhy::expander(const Bytes &sas, uint8_t type) {
    SimExpanderPhy row;
    row.attachedDeviceType = type;
    row.targetProtocols = SMP_TARGET;
    row.attachedSasAddress = hbaFitted(sas, 8);
    return row;
}

SimExpanderPhy SimExpanderPhy::virtualSes(const Bytes &sas) {
    SimExpanderPhy row = endDevice(sas, 0);
    row.virtualPhy = true;
    return row;
}

SimExpanderPhy SimExpanderPhy::vacant() { return SimExpanderPhy(); }

SimEndDevice SimEndDevice::disk(const Bytes &sas, const std::string &product) {
    SimEndDevice row;
    row.sasAddress = hbaFitted(sas, 8);
    row.peripheral = 0x00;
    row.productId = product;
    return row;
}

SimEndDevice SimEndDevice::tape(const Bytes &sas, const std::string &product) {
    SimEndDevice row = disk(sas, product);
    // The peripheral value becomes byte 0 of the INQUIRY data, where 0x00 is a disk, 0x01 a tape
    // and 0x0D an enclosure services device.
    row.peripheral = 0x01;
    return row;
}

SimEndDevice SimEndDevice::ses(const Bytes &sas, const std::string &product) {
    SimEndDevice row = disk(sas, product);
    row.peripheral = 0x0D;
    return row;
}

// --- the adapter -------------------------------------------------------------------

SimCsmiHba::SimCsmiHba(const std::string &name) : SimDevice(name) {}

SimCsmiHba::SimCsmiHba(const CsmiControllerDesc &desc)
    : SimDevice("csmi controller " + std::to_string(desc.number)), CsmiControllerDesc(desc) {}

// A fixed payload is looked up before everything else, so one set for a pass-through code also
// bypasses the rules, the tables and the request log. Setting the same code again replaces the
// earlier payload.
void SimCsmiHba::setPayload(uint32_t code, const Bytes &payload, uint32_t returnCode) {
    m_payloads[code] = csmiPayloadReply(payload, returnCode);
}

// The first matching rule answers, so a narrow CDB prefix has to be added before a wider one for
// the same address. The address is compared as given, without padding, and needs all 8 bytes to
// match.
void SimCsmiHba::addSspRule(const Bytes &sasAddress, const Bytes &cdbPrefix,
                            const CsmiReply &reply) {
    m_rules.push_back(Rule{CSMI_CC_SSP_PASSTHRU, sasAddress, cdbPrefix, -1, reply});
}

void SimCsmiHba::addSmpRule(const Bytes &sasAddress, uint8_t function, const CsmiReply &reply) {
    m_rules.push_back(Rule{CSMI_CC_SMP_PASSTHRU, sasAddress, Bytes(), function, reply});
}

// Requests are logged before an answer is looked for, so those that met a rule, failed or went
// unanswered are counted as well.
unsigned SimCsmiHba::smpCount(const Bytes &sas, uint8_t function) const {
    unsigned count = 0;
    for (const SimCsmiRequest &request : m_requests)
        if (request.code == CSMI_CC_SMP_PASSTHRU && request.sasAddress == sas &&
            request.function == function)
            ++count;
    return count;
}

unsigned SimCsmiHba::sspCount(const Bytes &sas) const {
    unsigned count = 0;
    for (const SimCsmiRequest &request : m_requests)
        if (request.code == CSMI_CC_SSP_PASSTHRU && request.sasAddress == sas)
            ++count;
    return count;
}

bool SimCsmiHba::cabled() const {
    return !phys.empty() || !expanders.empty() || !endDevices.empty();
}

// Expects one of the three codes that reply sends here; the last branch takes whatever is not the
// first two. The payload is built even when an error is set, but csmiAnswer then fails the call
// without writing it.
CsmiReply SimCsmiHba::identity(uint32_t code) const {
    Bytes payload;
    int error = 0;
    if (code == CSMI_CC_GET_CNTLR_CONFIG) {
        CSMI_SAS_CNTLR_CONFIG config;
        std::memset(&config, 0, sizeof(config));
        // The 64-bit address is split into halves: 0x120000000 gives low 0x20000000 and high 1.
        config.BaseMemoryAddress.uLowPart = uint32_t(baseMemoryAddress);
        config.BaseMemoryAddress.uHighPart = uint32_t(baseMemoryAddress >> 32);
        config.usSlotNumber = slot;
        config.BusAddress.PciAddress.bBusNumber = bus;
        config.BusAddress.PciAddress.bDeviceNumber = device;
        config.BusAddress.PciAddress.bFunctionNumber = function;
        // No terminator is copied. A shorter serial number is followed by zeros from the memset,
        // and one that fills the field has none.
        std::memcpy(config.szSerialNumber, serialNumber.data(),
                    std::min(serialNumber.size(), sizeof(config.szSerialNumber)));
        config.usMajorRevision = firmware[0];
        config.usMinorRevision = firmware[1];
        config.usBuildRevision = firmware[2];
        config.usReleaseRevision = firmware[3];
        config.usBIOSMajorRevision = bios[0];
        config.usBIOSMinorRevision = bios[1];
        config.usBIOSBuildRevision = bios[2];
        config.usBIOSReleaseRevision = bios[3];
        payload = bytesOf(config);
        error = configError;
    } else if (code == CSMI_CC_GET_DRIVER_INFO) {
        CSMI_SAS_DRIVER_INFO info;
        std::memset(&info, 0, sizeof(info));
        // Seven bytes are the name without its NUL, which the cleared structure supplies.
        std::memcpy(info.szName, "mpt2sas", 7);
        info.usMajorRevision = driver[0];
        info.usMinorRevision = driver[1];
        info.usBuildRevision = driver[2];
        info.usReleaseRevision = driver[3];
        payload = bytesOf(info);
        error = driverInfoError;
    } else {
        CSMI_SAS_CNTLR_STATUS state;
        std::memset(&state, 0, sizeof(state));
        state.uStatus = status;
        payload = bytesOf(state);
        error = statusError;
    }
    CsmiReply reply = csmiPayloadReply(payload);
    reply.error = error;
    return reply;
}

CsmiReply SimCsmiHba::phyInfo() const {
    if (phyInfoError != 0) {
        CsmiReply reply;
        reply.error = phyInfoError;
        return reply;
    }
    CSMI_SAS_PHY_INFO info;
    std::memset(&info, 0, sizeof(info));
    // Rows beyond the structure's phy array are left out. The count reported next is separate:
    // with two rows and reportedPhys at 5 the program is told of five phys and finds the last
    // three entries zeroed.
    size_t count = std::min(phys.size(), sizeof(info.Phy) / sizeof(info.Phy[0]));
    info.bNumberOfPhys = uint8_t(reportedPhys >= 0 ? reportedPhys : long(phys.size()));
    Bytes own = hbaFitted(ownSasAddress, 8);
    for (size_t i = 0; i < count; ++i) {
        const SimHbaPhy &row = phys[i];
        CSMI_SAS_PHY_ENTITY &entity = info.Phy[i];
        entity.Identify.bDeviceType = 0x10;
        entity.Identify.bInitiatorPortProtocol = SSP_TARGET | STP_TARGET | SMP_TARGET;
        std::memcpy(entity.Identify.bSASAddress, own.data(), 8);
        entity.Identify.bPhyIdentifier = row.phyIdentifier;
        entity.bPortIdentifier = row.portIdentifier;
        entity.Attached.bDeviceType = row.attachedDeviceType;
        entity.Attached.bTargetPortProtocol = row.attachedProtocols;
        Bytes sas = hbaFitted(row.attachedSasAddress, 8);
        std::memcpy(entity.Attached.bSASAddress, sas.data(), 8);
        entity.Attached.bPhyIdentifier = row.phyIdentifier;
    }
    return csmiPayloadReply(bytesOf(info));
}

// Logs the request, then tries the rules, then the tables. The caller sets answered to true
// beforehand, and it is changed only when neither rules nor tables give a reply.
CsmiReply SimCsmiHba::passThrough(const CsmiSent &sent, bool &answered) {
    const bool isSsp = sent.code == CSMI_CC_SSP_PASSTHRU;
    SimCsmiRequest request;
    if (isSsp) {
        request = passThroughRequest<CSMI_SAS_SSP_PASSTHRU>(sent, SSP_PARAMETERS);
        request.cdb =
            slice(sent.buffer, SSP_PARAMETERS + offsetof(CSMI_SAS_SSP_PASSTHRU, bCDB), 16);
    } else {
        request = passThroughRequest<CSMI_SAS_SMP_PASSTHRU>(sent, HBA_SMP_PARAMETERS);
        const size_t frame = HBA_SMP_PARAMETERS + offsetof(CSMI_SAS_SMP_PASSTHRU, Request);
        // Byte 1 of an SMP request frame is the function and byte 9 the phy of a DISCOVER. The phy
        // is read for other functions too, but smp uses it only for DISCOVER.
        request.function = slice(sent.buffer, frame + 1, 1)[0];
        request.discoverPhy = slice(sent.buffer, frame + 9, 1)[0];
    }
    m_requests.push_back(request);

    // An SSP rule has no function (-1), an SMP rule no CDB prefix.
    for (const Rule &rule : m_rules)
        if (rule.code == request.code && rule.sasAddress == request.sasAddress &&
            hbaStartsWith(request.cdb, rule.cdbPrefix) &&
            (rule.function < 0 || rule.function == request.function))
            return rule.reply;

    CsmiReply found;
    if (isSsp ? ssp(request, sent, found) : smp(request, found))
        return found;
    // An adapter with any table filled in reports an unknown address as a failed request, with the
    // ioctl succeeding. One with empty tables and no matching rule fails with ENOTTY and leaves
    // the call marked as not handled.
    answered = cabled();
    return answered ? failedReply() : unanswered();
}

// Returns true once the address belongs to an end device, even when the reply is a failure; false
// means that no device has this address.
bool SimCsmiHba::ssp(const SimCsmiRequest &request, const CsmiSent &sent, CsmiReply &reply) const {
    uint32_t dataLength = 0;
    Bytes length =
        slice(sent.buffer, SSP_PARAMETERS + offsetof(CSMI_SAS_SSP_PASSTHRU, uDataLength), 4);
    std::memcpy(&dataLength, length.data(), 4);
    for (const SimEndDevice &device : endDevices) {
        if (device.sasAddress != request.sasAddress)
            continue;
        if (device.inquiryFails) {
            reply = ioctlFailure();
            return true;
        }
        // INQUIRY (0x12) is the one command the table can answer; other commands need a rule,
        // which passThrough tries before coming here.
        if (request.cdb[0] != 0x12) {
            reply = failedReply();
            return true;
        }
        Bytes data(36, 0);
        data[0] = device.peripheral;
        data[2] = 0x06;
        data[3] = 0x02;
        // The additional length counts the bytes after byte 4, so 36 bytes give 31. It is set
        // before the data is cut and stays 31 in a shortened answer.
        data[4] = uint8_t(data.size() - 5);
        std::string vendor = device.vendorId;
        // INQUIRY text is padded with spaces, not zeros, and resize also cuts a longer name so
        // that it cannot run into the next field.
        vendor.resize(8, ' ');
        std::memcpy(&data[8], vendor.data(), 8);
        std::string product = device.productId;
        product.resize(16, ' ');
        std::memcpy(&data[16], product.data(), 16);
        std::string revision = device.revision;
        revision.resize(4, ' ');
        std::memcpy(&data[32], revision.data(), 4);
        size_t allocation = request.cdb[4];
        // The smallest of the 36 bytes built, the CDB's allocation length and the request's data
        // length wins: 96 and 24 give 24 bytes. csmiSspReply then reports that count as
        // uDataBytes.
        data.resize(std::min<size_t>({data.size(), allocation, dataLength}));
        reply = csmiSspReply(0, data);
        return true;
    }
    return false;
}

// As in ssp, true means that the address is known, not that the function succeeded. Response
// indexes are written as the frame offset minus 4, because csmiSmpReply puts the four head bytes
// in front: frame byte 9 is index 5.
bool SimCsmiHba::smp(const SimCsmiRequest &request, CsmiReply &reply) const {
    for (const SimExpander &expander : expanders) {
        if (expander.sasAddress != request.sasAddress)
            continue;
        // This stays the reply for functions other than the two below.
        reply = failedReply();
        if (request.function == 0x00) { // REPORT GENERAL
            if (expander.reportGeneralFails) {
                reply = ioctlFailure();
                return true;
            }
            Bytes response(REPORT_GENERAL_FRAME - 4, 0);
            response[9 - 4] = uint8_t(expander.reportedPhys >= 0 ? expander.reportedPhys
                                                                 : long(expander.phys.size()));
            // The fourth head byte is the response length in 4-byte words: 24 bytes give 6 here,
            // and the 60 bytes of DISCOVER give 15.
            reply = csmiSmpReply(0x41, 0x00, 0x00, uint8_t(response.size() / 4), response);
        } else if (request.function == 0x10) { // DISCOVER
            Bytes response(DISCOVER_FRAME - 4, 0);
            response[9 - 4] = request.discoverPhy;
            Bytes own = hbaFitted(expander.sasAddress, 8);
            std::copy(own.begin(), own.end(), response.begin() + (16 - 4));
            // The limit is the table itself, not reportedPhys. An expander that reports 12 phys
            // with 8 rows answers phys 8 to 11 with function result 0x10 and no response bytes.
            if (request.discoverPhy >= expander.phys.size()) { // phy does not exist
                reply = csmiSmpReply(0x41, 0x10, 0x10, 0, Bytes());
                return true;
            }
            const SimExpanderPhy &phy = expander.phys[request.discoverPhy];
            if (phy.fails) {
                reply = ioctlFailure();
                return true;
            }
            // The type sits in bits 4 to 6, so 1 becomes 0x10 and 2 becomes 0x20; the mask keeps
            // bit 7 clear.
            response[12 - 4] = uint8_t((phy.attachedDeviceType & 7) << 4);
            response[15 - 4] = phy.targetProtocols;
            Bytes attached = hbaFitted(phy.attachedSasAddress, 8);
            std::copy(attached.begin(), attached.end(), response.begin() + (24 - 4));
            if (phy.virtualPhy)
                response[43 - 4] = 0x80;
            reply = csmiSmpReply(0x41, 0x10, 0x00, uint8_t(response.size() / 4), response);
            // This patch goes to the offset csmiSmpReply has already set and wins because it is
            // applied later. Only the reported count changes, the frame bytes stay complete.
            if (phy.responseBytes >= 0)
                reply.patches.push_back(
                    patchLE32(csmiSmpResponseBytesOffset(), uint32_t(phy.responseBytes)));
        }
        return true;
    }
    return false;
}

CsmiReply SimCsmiHba::reply(const CsmiSent &sent, bool &answered) {
    std::map<uint32_t, CsmiReply>::const_iterator payload = m_payloads.find(sent.code);
    if (payload != m_payloads.end())
        return payload->second;
    switch (sent.code) {
    case CSMI_CC_GET_CNTLR_CONFIG:
    case CSMI_CC_GET_DRIVER_INFO:
    case CSMI_CC_GET_CNTLR_STATUS:
        return identity(sent.code);
    case CSMI_CC_GET_PHY_INFO:
        return phyInfo();
    case CSMI_CC_SSP_PASSTHRU:
    case CSMI_CC_SMP_PASSTHRU:
        return passThrough(sent, answered);
    default:
        answered = false;
        return unanswered();
    }
}

int SimCsmiHba::handle(SimCall &call) {
    if (!hbaIsCsmiRequest(call.request))
        return SimDevice::handle(call);
    bool answered = true; // a buffer without a header is refused, and that is an answer
    // The handler is built and run within this statement, so capturing the local flag by reference
    // is sound. The responder is skipped for an invalid buffer, which leaves the flag true.
    int result =
        answerCsmi([this, &answered](const CsmiSent &sent) { return reply(sent, answered); })(call);
    call.handled = answered;
    return result;
}

// --- the control node ---------------------------------------------------------------

SimCsmiControlNode::SimCsmiControlNode() : SimDevice("csmi control node") {}

SimCsmiHba &SimCsmiControlNode::addAdapter(const CsmiControllerDesc &desc) {
    // Indexing creates an empty entry for a new number. For a known number only the description is
    // assigned, so the adapter's rules, payloads and request log remain, as do references to it
    // handed out earlier.
    std::shared_ptr<SimCsmiHba> &entry = m_adapters[desc.number];
    if (entry)
        static_cast<CsmiControllerDesc &>(*entry) = desc;
    else
        entry = std::make_shared<SimCsmiHba>(desc);
    return *entry;
}

SimCsmiHba *SimCsmiControlNode::adapter(uint32_t number) {
    std::map<uint32_t, std::shared_ptr<SimCsmiHba>>::iterator found = m_adapters.find(number);
    return found == m_adapters.end() ? nullptr : found->second.get();
}

int SimCsmiControlNode::handle(SimCall &call) {
    // The null test has to precede the copy of the header, which is read here just to find the
    // controller number.
    if (call.arg == nullptr || !hbaIsCsmiRequest(call.request))
        return SimDevice::handle(call);
    IOCTL_HEADER header;
    std::memcpy(&header, call.arg, sizeof(header));
    SimCsmiHba *found = adapter(header.IOControllerNumber);
    if (found != nullptr)
        return found->dispatch(call);
    call.handled = true; // the driver knows no such controller
    CsmiReply none;
    none.error = ENODEV;
    // Going through answerCsmi keeps the request in the call's records. It also means that a
    // header whose Length is too small gets EINVAL before ENODEV is considered.
    return answerCsmi(none)(call);
}

} // namespace Sim
