#ifndef VARDEX_TESTS_STORAGEMOD_CONTROLLERINFOTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_CONTROLLERINFOTESTSUPPORT_H

// The bench of the controller information read's tests: identify replies
// and feature pages built from a few fields, a controller device with no
// node for the routines that send nothing, and the simulated controller on
// its node with an array controller device under a module root for the
// routines and the main step that send commands.
//
//   Sim::Bytes identify = ControllerInfoTest::identifyReply(1000);
//   ControllerInfoTest::setBit(identify, 268, 31);
//   Sim::Bytes pages = Sim::Bmic::featurePagesReply({{0x4, 0x1, {0x02}}});

#include "STORAGEMOD/operations/physicaldrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "operationcontext.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemasensefeature.h"
#include "sim/sim_bmicreplies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ControllerInfoTest {

using Sim::Bytes;
typedef Operations::ReadArrayControllerInfo Info;
typedef void (*FeaturePageRoutine)(Schema::ArrayController &, const Info::Reply &,
                                   const Info::Reply &, bool);

// A 1024-byte identify reply whose fixed length is fixedLength and, with
// lengthValid, marked valid (bit 20 of dwYetMoreControllerFlags).
inline Bytes identifyReply(uint32_t fixedLength = 1000, bool lengthValid = true) {
    Bytes reply(1024, 0);
    if (lengthValid)
        Sim::Bmic::putLe(reply, 184, 1u << 20, 4);
    Sim::Bmic::putLe(reply, 240, fixedLength, 4);
    return reply;
}

inline void setBit(Bytes &bytes, size_t offset, unsigned bit) {
    bytes.at(offset + bit / 8) |= uint8_t(1u << (bit % 8));
}

// A 512-byte feature pages reply of the pages.
inline Bytes pagesOf(const std::vector<Sim::Bmic::FeaturePage> &pages) {
    return Sim::Bmic::featurePagesReply(pages);
}

// One page whose entry ends on the reply's last byte (a filler page before
// it), or, with onePast, claims one data byte more than the reply holds.
inline Bytes pageAtTheEnd(uint8_t page, uint8_t subPage, const Bytes &data, bool onePast = false) {
    const size_t filler = 512 - 4 - 4 - 4 - data.size();
    Bytes reply =
        Sim::Bmic::featurePagesReply({{0x3F, 0x3F, Bytes(filler, 0)}, {page, subPage, data}});
    if (onePast) {
        Sim::Bmic::putLe(reply, 2, 513, 2);
        Sim::Bmic::putLe(reply, 512 - 4 - data.size() + 2, data.size() + 1, 2);
    }
    return reply;
}

// A controller device on no node, in RAID mode (or in HBA mode).
inline Common::shared_ptr<Schema::ArrayController> offlineController(bool raidMode = true) {
    Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController();
    if (!raidMode) {
        Bytes identify = identifyReply(1000);
        identify[292] = 1;
        setFeatureFlags(*controller, identify.data(), identify.size(), nullptr, 0, false);
    }
    return controller;
}

// Every attribute of a device as text, by name.
inline std::map<std::string, std::string> attributesOf(const Core::Device &device) {
    std::map<std::string, std::string> out;
    for (Core::AttributeSource::const_iterator it = device.attributesBegin();
         it != device.attributesEnd(); ++it)
        out[it->first] = it->second.text();
    return out;
}

// The text of an attribute, or "(absent)".
inline std::string valueOf(const Core::Device &device, const char *name) {
    return device.hasAttribute(name) ? device.getAttributeAsString(name) : "(absent)";
}

// The simulated controller on its node and an array controller device on
// that node (Karbisto E1, unique id "AC:7") under a module root.
class ControllerInfoBench : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        root = (new Schema::ModRoot)->GetSharedThis();
        device = SchemaTest::newArrayController(PhysicalDriveTest::CONTROLLER_KEY,
                                                PhysicalDriveTest::controllerAddress());
        root->AddDevice(device);
        SchemaTest::setText(*device,
                            Interface::StorageMod::ArrayController::ATTR_NAME_CONTROLLER_NAME,
                            "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1");
        // The optional senses every full read sends: a surface status of
        // zeros (no scan delay), no board power and a default power mode.
        ctrl->setBmicReply(0x70, Bytes(7168, 0));
        ctrl->setBmicReply(0xED, Bytes(4, 0));
        ctrl->setBmicReply(0xEE, 3, 0, Bytes{0x04});
        // The encryption senses that end a full read: not locked.
        Sim::Bmic::EncryptionReplies().install(*ctrl);
    }

    // The read in a pass of that mode (an operation context of its own).
    Core::OperationReturn read(int mode = Core::OperationContext::MODE_TOP_DOWN) {
        operation.setContext(
            Common::shared_ptr<Core::OperationContext>(new Core::OperationContext(mode)));
        return operation.visit(*device);
    }

    // Replies for a full top-down read: an identify reply offering the
    // feature pages, pages with cache operations and encryption support,
    // a usable cache status and zeros for the controller parameters, the
    // MNP status, the expansion ability, the subsystem information and the
    // model's I2C information.
    void answerFullRead() {
        Bytes identify = identifyReply(1000);
        setBit(identify, 268, 31);
        ctrl->setBmicReply(0x11, identify);
        ctrl->setBmicReply(0x61, pagesOf({{0x1, 0x1, {0x04}}, {0x7, 0x1, {0x01}}}));
        ctrl->setBmicReply(0x64, Bytes(512, 0));
        Bytes cache(512, 0);
        cache[210] = 1;
        ctrl->setBmicReply(0xC1, cache);
        ctrl->setBmicReply(0x72, Bytes(16, 0));
        ctrl->setBmicReply(0x59, Bytes(512, 0));
        ctrl->setBmicReply(0x66, Bytes(2048, 0));
        ctrl->setBmicReply(0x80, 0x10000, 0, Bytes(256, 0));
    }

    // The opcodes the controller received, in order.
    std::vector<int> opcodes() const {
        std::vector<int> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            out.push_back(command.opcode);
        return out;
    }

    Operations::ReadArrayControllerInfo operation;
    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> device;
};

} // namespace ControllerInfoTest

#endif
