#ifndef VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICREADTESTSUPPORT_H
#define VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICREADTESTSUPPORT_H

// The bench of the diagnostic reads: the simulated controller on its CISS
// node, an array controller device ("AC:7") under a module root on that
// node, and physical drives added below it by number, each reached by CISS
// pass-through at a LUN of its own (driveLun). The drives' SCSI and ATA
// answers are rules by command block and LUN; everything the controller
// receives stays recorded.
//
//   class MyTest : public DiagnosticReadTest::Bench {};
//   TEST_F(MyTest, Something) {
//       Schema::PhysicalDrive &drive = addDrive(3);
//       answerDrive(3, cdbPrefix, SanitizeTest::dataReply(bytes));
//       Core::OperationReturn result = controllerDevice->Perform(&operation);
//   }

#include "COMMANDMOD/bmictestsupport.h"
#include "STORAGEMOD/operations/drivesanitizetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"

#include "deviceoperation.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemaphysicaldrive.h"
#include "sim/sim_arraycontroller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace DiagnosticReadTest {

using Sim::Bytes;

// The 8 LUN bytes of drive number n: bytes 3 = 0x40 and 6-7 = n + 1.
inline Bytes driveLun(uint16_t number) {
    return Bytes{0, 0, 0, 0x40, 0, 0, uint8_t((number + 1) >> 8), uint8_t(number + 1)};
}

inline std::string lunText(const Bytes &lun) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "CISS:";
    for (uint8_t byte : lun) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

inline void setArgument(Core::DeviceOperation &operation, const char *name,
                        const std::string &value) {
    operation.setArgument(
        Core::DeviceOperation::Argument(Core::DeviceOperation::ABSOLUTE_VALUE,
                                        Core::AttributePair(name, Core::AttributeValue(value))));
}

inline std::string reasonOf(const Core::FilterReturn &verdict) {
    return verdict.available
               ? std::string("available")
               : verdict.getAttributeAsString(
                     Interface::KORALMod::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON);
}

// The verdict of the filter, as reasonOf tells it, on a new controller that
// holds the texts given (a null text: the attribute is absent).
inline std::string
verdictOnController(Core::Filter &filter,
                    std::initializer_list<std::pair<const char *, const char *>> texts) {
    Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController();
    for (const auto &text : texts)
        if (text.second != nullptr)
            SchemaTest::setText(*controller, text.first, text.second);
    return reasonOf(filter.apply(controller));
}

// The texts of a result's attributes as "name=value", in name order.
inline std::vector<std::string> attributesOf(const Core::AttributeSource &source) {
    std::vector<std::string> out;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        out.push_back(it->first + "=" + it->second.text());
    return out;
}

class Bench : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        makeDevices();
    }
    void makeDevices(uint16_t maxPhysical = 128) {
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice =
            SchemaTest::newArrayController("7", BmicTest::controllerAddress(), 32, maxPhysical);
        root->AddDevice(controllerDevice);
    }
    // For the next row of a table: the run so far checked under label, a
    // kernel with a new simulated controller, new devices.
    void freshController(const std::string &label, uint16_t maxPhysical = 128) {
        renewKernel(label);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeDevices(maxPhysical);
    }

    // A physical drive of that number below the controller, on its own LUN.
    Schema::PhysicalDrive &addDrive(uint16_t number) {
        const std::string address = BmicTest::addressOn(
            BmicTest::CISS_NODE, 0, lunText(driveLun(number)), "PHYSICAL_DRIVE");
        controllerDevice->AddDevice(Core::DevicePtr(new Schema::PhysicalDrive(address, number, 0)));
        Schema::PhysicalDrive *found = nullptr;
        for (Core::Device *child : SchemaTest::childrenOf(*controllerDevice)) {
            Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(child);
            if (drive != nullptr && drive->getDeviceNumber() == number)
                found = drive;
        }
        EXPECT_NE(nullptr, found);
        return *found;
    }
    // The drive's answer to commands whose block begins with prefix.
    void answerDrive(uint16_t number, const Bytes &prefix, const Sim::CissReply &reply) {
        ctrl->addRule(prefix, reply, driveLun(number));
    }
    // The command blocks the drive's LUN received, in order.
    std::vector<Bytes> driveCdbs(uint16_t number) const {
        std::vector<Bytes> out;
        for (const Sim::SimControllerCommand &command : ctrl->commands())
            if (command.lun == driveLun(number))
                out.push_back(command.cdb);
        return out;
    }

    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controllerDevice;
};

} // namespace DiagnosticReadTest

#endif
