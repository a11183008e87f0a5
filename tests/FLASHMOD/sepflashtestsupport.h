#ifndef VARDEX_TESTS_FLASHMOD_SEPFLASHTESTSUPPORT_H
#define VARDEX_TESTS_FLASHMOD_SEPFLASHTESTSUPPORT_H

// The bench of the enclosure processor (SEP) flash: the flash bench's
// simulated array controller with SEPs below it, whose WRITE BUFFER and CSMI
// requests go to a sink instead of the kernel, a product table of one row
// per class (installed for each test), and readers of what the sink got.
//
// The sink is thread-safe: the parallel flash sends from worker threads. It
// answers each SEP's WRITE BUFFERs from that SEP's script (GOOD when the
// script is empty), records every piece, and counts the pieces in flight at
// once (a probe holds each one a little while, so that overlaps show).
//
//   class MyTest : public SEPFlashTest::SEPFlashBench {};
//   TEST_F(MyTest, Something) {
//       SEPFlashTest::SinkSEP &sep = addSEP("S1", 3, SEPFlashTest::EF_BINARY);
//       sink.script("S1", {SEPFlashTest::Answer::flashError(0x1234)});
//       ... perform ...
//       EXPECT_EQ(..., sink.piecesOf("S1"));
//   }

#include "FLASHMOD/flashtestsupport.h"

#include "deviceaddress.h"
#include "discoverhostbusadapter.h"
#include "discoversep.h"
#include "flashregistration.h"
#include "globalcapabilitymask.h"
#include "interfaceflashmod.h"
#include "schemahostbusadapter.h"
#include "schemasep.h"
#include "scsicmds.h"
#include "sepflashproducts.h"
#include "sim/sim_sgio.h"
#include "storageidentifiers.h"
#include "testutil/logcapture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SEPFlashTest {

using namespace FlashTest;
namespace Sep = Interface::FlashMod::SEP;
namespace SepIds = Interface::StorageMod::SEP;
namespace KoralDevice = Interface::KORALMod::Device;

// Product ids of the test table, one per row class.
const char *const MODE_7 = "TST MODE7       ";
const char *const MODE_E = "TST MODEE 256   ";
const char *const MODE_E_ORDERED = "TST MODEE ORDER ";
const char *const EF_BINARY = "TST EF BINARY   "; // reset-capable, binary image
const char *const EF_ACCEPT = "TST EF ACCEPT   "; // accepts the flash error, unordered
const char *const EF_TEXT = "TST EF SRECORD  ";   // S-record image
const char *const EF_SHIFTED = "TST EF SHIFTED  ";
const char *const EF_MATCHED = "TST EF MATCHED  ";
const char *const EF_ORDERED = "TST EF BYNUMBER ";
const char *const EF_ANY_REVISION = "TST EF MIN ZERO ";

inline SEPFlashProducts::Data testData() {
    using namespace SEPFlashProducts;
    auto row = [](const char *id, FlashProductInfo info, float minimum, unsigned sets) {
        return ProductRow{id, info, true, minimum, sets};
    };
    Data d;
    d.products = {
        row(MODE_7, {0x07, 0, 0, 0, 1}, 1.0f, 0),
        row(MODE_E, {0x0E, 256, 0, 0, 255}, 0.02f, 0),
        row(MODE_E_ORDERED, {0x0E, 4096, 0, 0, 255}, 0.02f, DEVICE_NUMBER_ORDERED),
        row(EF_BINARY, {0xEF, 0, 135000, 0, 255}, 0.02f, RESET_CAPABLE | BINARY_IMAGE),
        row(EF_ACCEPT, {0xEF, 0, 255000, 1, 1}, 0.02f, BINARY_IMAGE),
        row(EF_TEXT, {0xEF, 0, 135000, 0, 255}, 1.2f, 0),
        row(EF_SHIFTED, {0xEF, 0, 135000, 1, 255}, 0.02f, SHIFTED_ADDRESS | BINARY_IMAGE),
        row(EF_MATCHED, {0xEF, 0, 135000, 0, 255}, 0.01f, PRODUCT_MATCHED | BINARY_IMAGE),
        row(EF_ORDERED, {0xEF, 0, 135000, 0, 255}, 0.02f, DEVICE_NUMBER_ORDERED | BINARY_IMAGE),
        row(EF_ANY_REVISION, {0xEF, 0, 375000, 0, 255}, 0.0f, BINARY_IMAGE),
        {PRODUCT_ID_GENERIC_SEP, {0xEF, 0, 135000, 0, 255}, false, 0.0f, BINARY_IMAGE},
    };
    d.flashGate = builtInData().flashGate;
    d.resetGate = builtInData().resetGate;
    return d;
}

// How the sink answers one WRITE BUFFER.
struct Answer {
    enum Kind { GOOD, UNIT_ATTENTION, TASK_SET_FULL, FLASH_ERROR };
    Kind kind = GOOD;
    uint32_t information = 0;

    static Answer good() { return Answer(); }
    static Answer unitAttention() {
        Answer a;
        a.kind = UNIT_ATTENTION;
        return a;
    }
    static Answer taskSetFull() {
        Answer a;
        a.kind = TASK_SET_FULL;
        return a;
    }
    // The device's flash error (command status 255, illegal request, ASC
    // 0x2C) with the information field.
    static Answer flashError(uint32_t information) {
        Answer a;
        a.kind = FLASH_ERROR;
        a.information = information;
        return a;
    }
};

// One WRITE BUFFER a SEP got: "<sep> mode <m> at <offset> len <length>".
struct Piece {
    std::string sep;
    unsigned mode;
    uint32_t offset;
    uint32_t length;
    unsigned bufferId;
};

class WriteBufferSink {
public:
    void script(const std::string &sep, const std::vector<Answer> &answers) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Answer &a : answers)
            m_scripts[sep].push_back(a);
    }
    void setProbe(bool on) { m_probe = on; }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scripts.clear();
        m_pieces.clear();
        m_opcodes.clear();
        m_csmi.clear();
        m_most = 0;
    }

    bool answer(const std::string &sep, ScsiCommand &command) {
        Interface::SysMod::Command::SCSIRequest &r = *command.request();
        const int now = ++m_inFlight;
        int seen = m_most.load();
        while (now > seen && !m_most.compare_exchange_weak(seen, now)) {
        }
        if (m_probe)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        Answer a;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Piece piece;
            piece.sep = sep;
            piece.mode = r.cdbLength > 1 ? r.cdb[1] : 0;
            piece.offset =
                r.cdbLength > 5 ? uint32_t(r.cdb[3] << 16 | r.cdb[4] << 8 | r.cdb[5]) : 0;
            piece.length = r.dataLength;
            piece.bufferId = r.cdbLength > 2 ? r.cdb[2] : 0;
            m_opcodes.push_back(r.cdbLength > 0 ? r.cdb[0] : 0);
            m_pieces.push_back(piece);
            std::deque<Answer> &queue = m_scripts[sep];
            if (!queue.empty()) {
                a = queue.front();
                queue.pop_front();
            }
        }
        bool ok = true;
        switch (a.kind) {
        case Answer::GOOD:
            break;
        case Answer::UNIT_ATTENTION:
            r.scsiStatus = 2;
            putSense(r, Sim::fixedSense(6, 0x29, 0));
            ok = false;
            break;
        case Answer::TASK_SET_FULL:
            r.scsiStatus = 0x28;
            ok = false;
            break;
        case Answer::FLASH_ERROR: {
            Sim::Bytes sense = Sim::fixedSense(5, 0x2C, 0);
            sense[0] |= 0x80; // information valid
            sense[3] = uint8_t(a.information >> 24);
            sense[4] = uint8_t(a.information >> 16);
            sense[5] = uint8_t(a.information >> 8);
            sense[6] = uint8_t(a.information);
            r.scsiStatus = 2;
            r.commandStatus = 0xFF;
            putSense(r, sense);
            ok = false;
            break;
        }
        }
        --m_inFlight;
        return ok;
    }

    void recordCsmi(const std::string &sep, const uint8_t *request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_csmi.push_back(sep + (request != nullptr && request[0] != 0 ? " pause" : " resume"));
    }

    std::vector<std::string> piecesOf(const std::string &sep) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const Piece &p : m_pieces)
            if (sep.empty() || p.sep == sep)
                out.push_back(text(p, sep.empty()));
        return out;
    }
    // The buffer id of each piece a SEP got.
    std::vector<unsigned> bufferIdsOf(const std::string &sep) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<unsigned> out;
        for (const Piece &p : m_pieces)
            if (p.sep == sep)
                out.push_back(p.bufferId);
        return out;
    }
    // The SEPs in the order their first piece came.
    std::vector<std::string> firstPieceOrder() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const Piece &p : m_pieces)
            if (std::find(out.begin(), out.end(), p.sep) == out.end())
                out.push_back(p.sep);
        return out;
    }
    std::vector<std::string> csmi() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_csmi;
    }
    std::vector<unsigned> opcodes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::vector<unsigned>(m_opcodes.begin(), m_opcodes.end());
    }
    int mostInFlight() const { return m_most.load(); }

private:
    static void putSense(Interface::SysMod::Command::SCSIRequest &r, const Sim::Bytes &sense) {
        if (r.sense == nullptr)
            return;
        const size_t n = sense.size() < r.senseLength ? sense.size() : r.senseLength;
        std::memcpy(r.sense, sense.data(), n);
        r.senseLength = uint32_t(n);
    }
    static std::string text(const Piece &p, bool named) {
        char buffer[96];
        std::snprintf(buffer, sizeof(buffer), "%s%smode %X at %u len %u",
                      named ? p.sep.c_str() : "", named ? " " : "", p.mode, p.offset, p.length);
        return buffer;
    }

    std::mutex m_mutex;
    std::map<std::string, std::deque<Answer>> m_scripts;
    std::vector<Piece> m_pieces;
    std::vector<uint8_t> m_opcodes;
    std::vector<std::string> m_csmi;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_most{0};
    std::atomic<bool> m_probe{false};
};

// A SEP whose SCSI and CSMI requests go to the sink under its label.
class SinkSEP : public Schema::SEP {
public:
    SinkSEP(const std::string &address, const std::string &label, WriteBufferSink &sink)
        : Schema::SEP(address, 0, ""), m_label(label), m_sink(sink) {}
    bool sendSCSI(ScsiCommand &command) override { return m_sink.answer(m_label, command); }
    bool sendCSMI(uint8_t *request) override {
        m_sink.recordCsmi(m_label, request);
        return true;
    }
    const std::string &label() const { return m_label; }

private:
    std::string m_label;
    WriteBufferSink &m_sink;
};

// An Identify Physical Drive reply of a SEP: product id at 20, firmware
// revision at 92, connector at 112, box at 114, WWID at 142.
struct SEPIdentity {
    std::string product;
    std::string revision = "1.00";
    std::string port = "1E";
    uint8_t box = 1;
    Sim::Bytes wwid = Sim::Bytes{0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x10};
    // The alternate paths: present map, active path, ports and boxes.
    uint8_t pathMap = 0;
    uint8_t activePath = 0;
    std::map<unsigned, std::pair<std::string, uint8_t>> paths;

    Sim::Bytes bytes() const {
        Sim::Bytes reply(3072, 0);
        std::memcpy(reply.data() + 20, product.data(), std::min<size_t>(16, product.size()));
        std::memcpy(reply.data() + 92, revision.data(), std::min<size_t>(8, revision.size()));
        std::memcpy(reply.data() + 112, port.data(), std::min<size_t>(2, port.size()));
        reply[114] = box;
        std::copy(wwid.begin(), wwid.end(), reply.begin() + 142);
        reply[1736] = pathMap;
        reply[1738] = activePath;
        for (const auto &path : paths) {
            std::memcpy(reply.data() + 1739 + 2 * path.first, path.second.first.data(),
                        std::min<size_t>(2, path.second.first.size()));
            reply[1755 + path.first] = path.second.second;
        }
        return reply;
    }
};

inline uint32_t sepParameter(uint16_t number) { return uint32_t(number & 0xFF) << 24; }

// The flash bench with the test product table, the flash-error row, the
// any-SEP switch on and a log capture.
class SEPFlashBench : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        registerDeviceFlashErrorStatus();
        m_data = testData();
        m_before = SEPFlashProducts::setData(&m_data);
        m_switch = Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash;
        Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash = true;
        log.reset(new TestUtil::LogCapture(0x2));
        readyController();
    }
    // A new simulated controller and controller device (the run so far
    // checked under label), ready as at the start, and an empty sink.
    void renew(const std::string &label) {
        freshController(label, 128);
        readyController();
        sink.clear();
        seps.clear();
    }
    void readyController() {
        ctrl->acceptBmicWrite(0x98);
        ctrl->acceptBmicWrite(0x99);
        setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_OK"},
                         {AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                          "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
                         {"ATTR_NAME_FIRMWARE_VERSION", "1.00"}});
    }
    void TearDown() override {
        log.reset();
        SEPFlashProducts::setData(m_before);
        Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash = m_switch;
        FlashBench::TearDown();
    }

    // A SEP below the array controller (or the given parent) with its
    // device number, product id and firmware revision.
    SinkSEP &addSEP(const std::string &label, uint16_t number, const std::string &product,
                    const std::string &revision = "1.00", Core::Device *parent = nullptr) {
        std::string address =
            BmicTest::addressOn(BmicTest::CISS_NODE, 0, "CISS:00000041000000" + label, "SEP");
        Interface::SysMod::DeviceAddress::Fields fields =
            Interface::SysMod::DeviceAddress::split(address);
        fields[Interface::SysMod::DeviceAddress::deviceNumber] = std::to_string(number);
        SinkSEP *sep = new SinkSEP(Interface::SysMod::DeviceAddress::join(fields), label, sink);
        Common::shared_ptr<Core::Device> held(sep);
        SchemaTest::setText(*sep, SepIds::ATTR_NAME_PRODUCT_ID, product);
        if (!revision.empty())
            SchemaTest::setText(*sep, SepIds::ATTR_NAME_FIRMWARE_REVISION, revision);
        SchemaTest::setText(*sep, SepIds::ATTR_NAME_DEVICE_NUMBER, std::to_string(number));
        (parent != nullptr ? *parent : static_cast<Core::Device &>(*controllerDevice))
            .AddDevice(held);
        seps[label] = held;
        return *sep;
    }

    // The controller answers Identify Physical Drive for the number so, and
    // lists SEPs of these numbers in its physical device report.
    void identifyAs(uint16_t number, const SEPIdentity &identity) {
        ctrl->setBmicReply(0x15, sepParameter(number), 0, identity.bytes());
    }
    void reportSEPs(const std::vector<uint16_t> &numbers) {
        ctrl->physical.clear();
        for (uint16_t n : numbers)
            ctrl->physical.push_back(Sim::SimPhysicalLun::of(6, n));
    }

    Core::OperationReturn performOnSEP(const std::string &label, Core::DeviceOperation *operation,
                                       const Arguments &arguments) {
        return performOn(*seps[label], operation, arguments);
    }

    // The buffer arguments of an image.
    Arguments bufferArguments(const Sim::Bytes &image) const {
        return {{Sep::ATTR_NAME_BUFFER_ADDRESS,
                 std::to_string(reinterpret_cast<unsigned long>(image.data()))},
                {Sep::ATTR_NAME_BUFFER_SIZE, std::to_string(image.size())}};
    }

    // A CSMI host bus adapter below the module root.
    Common::shared_ptr<Core::Device> csmiAdapter() {
        namespace HBA = Interface::StorageMod::HostBusAdapter;
        Common::shared_ptr<Core::Device> adapter(
            new Schema::HostBusAdapter(BmicTest::addressOn("/dev/mpt2ctl", 0, "CSMI:0:0", "HBA")));
        SchemaTest::setText(*adapter, HBA::ATTR_NAME_ADAPTER_TYPE,
                            HBA::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
        root->AddDevice(adapter);
        return adapter;
    }

    // The lines of the flash log, and the BMIC opcodes the controller got.
    std::vector<std::string> logLines() { return log->lines(); }
    std::vector<unsigned> bmicOpcodes() const { return opcodesSent(); }

    WriteBufferSink sink;
    std::map<std::string, Common::shared_ptr<Core::Device>> seps;
    std::unique_ptr<TestUtil::LogCapture> log;

private:
    SEPFlashProducts::Data m_data;
    const SEPFlashProducts::Data *m_before = nullptr;
    bool m_switch = true;
};

// An image of n bytes.
inline Sim::Bytes image(size_t n) {
    Sim::Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(i * 7 + 1);
    return out;
}

} // namespace SEPFlashTest

#endif
