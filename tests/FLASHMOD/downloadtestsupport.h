#ifndef VARDEX_TESTS_FLASHMOD_DOWNLOADTESTSUPPORT_H
#define VARDEX_TESTS_FLASHMOD_DOWNLOADTESTSUPPORT_H

// The bench of the drive, tape and backplane firmware downloads: the flash
// bench's simulated array controller with drives, a tape drive and an
// enclosure below it whose SCSI and NVMe commands go to a sink instead of
// the kernel. The sink records each command block byte for byte with the
// data it carried (and where in the caller's image that data lay) and
// answers from a script, GOOD when the script is empty.
//
//   class MyTest : public DownloadTest::DownloadBench {};
//   TEST_F(MyTest, Something) {
//       DownloadTest::SinkDrive<Schema::PhysicalDrive> &drive = arrayDrive();
//       sink.script({DownloadTest::ScsiAnswer::good(), DownloadTest::ScsiAnswer::illegal()});
//       ... perform ...
//       EXPECT_EQ(..., sink.blocks());
//   }

#include "FLASHMOD/flashtestsupport.h"

#include "flashregistration.h"
#include "nvmecmds.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemastorageenclosure.h"
#include "schematapedrive.h"
#include "scsicmds.h"
#include "sim/sim_sgio.h"
#include "testutil/logcapture.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace DownloadTest {

using namespace FlashTest;
namespace DriveFlash = Interface::FlashMod::PhysicalDrive;

// How the sink answers one command.
struct ScsiAnswer {
    uint32_t lowLevel = 0;
    uint16_t commandStatus = 0;
    uint8_t scsiStatus = 0;
    Bytes sense;

    static ScsiAnswer good() { return ScsiAnswer(); }
    static ScsiAnswer checkCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
        ScsiAnswer a;
        a.scsiStatus = 2;
        a.sense = Sim::fixedSense(key, asc, ascq);
        return a;
    }
    // The device's flash error: command status 255, illegal request, ASC 0x2C.
    static ScsiAnswer flashError() {
        ScsiAnswer a = checkCondition(5, 0x2C, 0);
        a.commandStatus = 0xFF;
        return a;
    }
    static ScsiAnswer notDelivered(uint32_t error) {
        ScsiAnswer a;
        a.lowLevel = error;
        return a;
    }
};

// One command as it reached the device.
struct SentBlock {
    Bytes cdb;
    uint32_t direction = 0;
    const uint8_t *data = nullptr;
    Bytes bytes;
};

// One NVMe admin command as it reached the device.
struct SentNvme {
    uint8_t opcode = 0;
    uint32_t cdw10 = 0, cdw11 = 0;
    uint32_t dataLength = 0;
    const uint8_t *data = nullptr;
    uint32_t timeout = 0;
};

class CommandSink {
public:
    void script(const std::vector<ScsiAnswer> &answers) {
        m_answers.insert(m_answers.end(), answers.begin(), answers.end());
    }
    // The NVMe answers: completion status words, 0 for success.
    void scriptNvme(const std::vector<uint16_t> &statuses) {
        m_nvme.insert(m_nvme.end(), statuses.begin(), statuses.end());
    }

    bool answer(ScsiCommand &command) {
        Interface::SysMod::Command::SCSIRequest &r = *command.request();
        SentBlock block;
        block.cdb = Bytes(r.cdb, r.cdb + r.cdbLength);
        block.direction = r.direction;
        block.data = r.data;
        if (r.data != nullptr)
            block.bytes = Bytes(r.data, r.data + r.dataLength);
        m_blocks.push_back(block);
        ScsiAnswer a;
        if (!m_answers.empty()) {
            a = m_answers.front();
            m_answers.pop_front();
        }
        r.lowLevelStatus = a.lowLevel;
        r.commandStatus = a.commandStatus;
        r.scsiStatus = a.scsiStatus;
        if (r.sense != nullptr && !a.sense.empty()) {
            const size_t n = a.sense.size() < r.senseLength ? a.sense.size() : r.senseLength;
            std::memcpy(r.sense, a.sense.data(), n);
            r.senseLength = uint32_t(n);
        }
        return a.lowLevel == 0;
    }

    bool answerNvme(NVMECommand &command) {
        Interface::SysMod::Command::NVMERequest &r = *command.request();
        SentNvme sent;
        sent.opcode = r.command.opcode;
        sent.cdw10 = r.command.cdw10;
        sent.cdw11 = r.command.cdw11;
        sent.dataLength = r.command.data_len;
        sent.data = reinterpret_cast<const uint8_t *>(uintptr_t(r.command.addr));
        sent.timeout = r.timeout;
        m_nvmeSent.push_back(sent);
        uint16_t status = 0;
        if (!m_nvme.empty()) {
            status = m_nvme.front();
            m_nvme.pop_front();
        }
        r.nvmeStatus = status;
        return status == 0;
    }

    const std::vector<SentBlock> &blocks() const { return m_blocks; }
    const std::vector<SentNvme> &nvme() const { return m_nvmeSent; }
    // Each command block as hex bytes apart by blanks.
    std::vector<std::string> cdbs() const {
        std::vector<std::string> out;
        for (const SentBlock &block : m_blocks) {
            std::string text;
            for (uint8_t byte : block.cdb) {
                char hex[4];
                std::snprintf(hex, sizeof(hex), "%02X ", byte);
                text += hex;
            }
            if (!text.empty())
                text.pop_back();
            out.push_back(text);
        }
        return out;
    }

private:
    std::deque<ScsiAnswer> m_answers;
    std::deque<uint16_t> m_nvme;
    std::vector<SentBlock> m_blocks;
    std::vector<SentNvme> m_nvmeSent;
};

// A device of the class whose SCSI (and NVMe) commands go to the sink.
template <class Base> class SinkDevice : public Base {
public:
    template <class... A>
    SinkDevice(CommandSink &sink, A &&...arguments)
        : Base(std::forward<A>(arguments)...), m_sink(sink) {}
    bool sendSCSI(ScsiCommand &command) override { return m_sink.answer(command); }

protected:
    CommandSink &m_sink;
};

class SinkNvmeDrive : public SinkDevice<Schema::NonZentaArrayPhysicalDrive> {
public:
    SinkNvmeDrive(CommandSink &sink, const std::string &address)
        : SinkDevice<Schema::NonZentaArrayPhysicalDrive>(sink, address, address) {}
    bool sendNVMe(NVMECommand &command) override { return m_sink.answerNvme(command); }
};

// An image of n bytes, no two neighbours alike.
inline Bytes firmwareImage(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(i * 7 + 1 + i / 256);
    return out;
}

// The buffer arguments of an image.
inline Arguments imageArguments(const Bytes &img) {
    return {{DriveFlash::ATTR_NAME_BUFFER_ADDRESS,
             std::to_string(reinterpret_cast<unsigned long>(img.data()))},
            {DriveFlash::ATTR_NAME_BUFFER_SIZE, std::to_string(img.size())}};
}

inline Arguments joined(Arguments arguments, const Arguments &more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The flash bench with the flash-error row, a log capture of the flash
// lines and a sink.
class DownloadBench : public FlashBench {
protected:
    void SetUp() override {
        FlashBench::SetUp();
        registerDeviceFlashErrorStatus();
        log.reset(new TestUtil::LogCapture(0x2));
        setOnController({{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_OK"}});
    }
    void TearDown() override {
        log.reset();
        FlashBench::TearDown();
    }

    // A drive below the array controller with its number and protocol.
    SinkDevice<Schema::PhysicalDrive> &arrayDrive(uint16_t number, const std::string &protocol) {
        SinkDevice<Schema::PhysicalDrive> *drive =
            new SinkDevice<Schema::PhysicalDrive>(sink, BmicTest::driveAddress(), number, 0);
        attachBelow(*controllerDevice, drive, protocol);
        return *drive;
    }
    // A drive behind no array controller (below the module root).
    template <class Drive> Drive &looseDrive(Drive *drive, const std::string &protocol) {
        attachBelow(*root, drive, protocol);
        return *drive;
    }

    std::vector<std::string> logLines() { return log->lines(); }

    CommandSink sink;
    std::unique_ptr<TestUtil::LogCapture> log;

private:
    void attachBelow(Core::Device &parent, Core::Device *drive, const std::string &protocol) {
        Common::shared_ptr<Core::Device> held(drive);
        if (!protocol.empty())
            SchemaTest::setText(*drive, Interface::StorageMod::PhysicalDrive::ATTR_NAME_PROTOCOL,
                                protocol);
        parent.AddDevice(held);
    }
};

} // namespace DownloadTest

#endif
