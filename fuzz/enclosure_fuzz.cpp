// The enclosure texts of an array controller's box on an arbitrary sense
// bus parameters reply (the input's bytes as the controller gives them, for
// every box index): the enclosure discovery under a controller whose
// identify reply reports one enclosure, once plainly and once more with
// long connector names and both domains, and then the enclosure
// information read of every enclosure it made. No published inquiry text
// is longer than its field.
#include "fuzztexts.h"

#include "sim/sim_arraycontroller.h"
#include "sim/simmachine.h"

#include "deviceaddress.h"
#include "discoverstorageenclosure.h"
#include "readstorageenclosureinfo.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemastorageenclosure.h"
#include "storageidentifiers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace SE = Interface::StorageMod::StorageEnclosure;
using Interface::SysMod::DeviceAddress;

const char *const ENCLOSURE_FUZZ_NODE = "/dev/tciss/c0d0";
const char *const ENCLOSURE_FUZZ_LUN = "CISS:0000000000000000";
const uint8_t ENCLOSURE_FUZZ_IDENTIFY = 0x11;
const uint8_t ENCLOSURE_FUZZ_BUS_PARAMETERS = 0x65;
const size_t ENCLOSURE_FUZZ_COUNT = 160; // identify: the enclosures reported

std::string enclosureFuzzAddress() {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:05:00.0";
    fields[DeviceAddress::nodeName] = ENCLOSURE_FUZZ_NODE;
    fields[DeviceAddress::protocolNumber] = "0";
    fields[DeviceAddress::protocolAddress] = ENCLOSURE_FUZZ_LUN;
    fields[DeviceAddress::parentAddress] = ENCLOSURE_FUZZ_LUN;
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
    return DeviceAddress::join(fields);
}

void enclosureFuzzWidth(const Core::Device &enclosure, const char *name, size_t width) {
    if (enclosure.hasAttribute(name) && enclosure.getAttributeAsString(name).size() > width)
        FuzzTexts::fail("enclosure", std::string(name) + " longer than its field");
}

// The enclosure texts of one controller's children, checked, then read
// again by the enclosure information read.
void enclosureFuzzRead(Schema::ArrayController &controller) {
    std::vector<Core::DevicePtr> children;
    for (Core::DeviceList::iterator it = controller.ChildrenBegin(); it != controller.ChildrenEnd();
         ++it)
        children.push_back(*it);
    for (const Core::DevicePtr &child : children) {
        Schema::StorageEnclosure *enclosure = dynamic_cast<Schema::StorageEnclosure *>(child.get());
        if (enclosure == nullptr)
            continue;
        enclosureFuzzWidth(*enclosure, SE::ATTR_NAME_VENDOR_ID, 8);
        enclosureFuzzWidth(*enclosure, SE::ATTR_NAME_PRODUCT_ID, 16);
        enclosureFuzzWidth(*enclosure, SE::ATTR_NAME_FIRMWARE_REVISION, 4);
        Operations::ReadStorageEnclosureInfo().visit(*enclosure);
    }
}

// Empties the kernel: nothing of one input is seen by the next. The
// controller answers every request its replies cover, not every one sent.
void enclosureFuzzClear(Sim::SimMachine &sim) {
    sim.allowUnansweredRequests("fuzzed replies");
    sim.renewKernel("fuzz input");
    sim.kernel.keepCalls(false);
}

// The one machine of the process; each input gets a kernel of its own
// controller. It is never destroyed.
Sim::SimMachine *s_enclosureFuzzMachine = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    s_enclosureFuzzMachine = new Sim::SimMachine;
    s_enclosureFuzzMachine->fs.deviceNode(ENCLOSURE_FUZZ_NODE);
    enclosureFuzzClear(*s_enclosureFuzzMachine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Sim::SimMachine &sim = *s_enclosureFuzzMachine;
    Sim::SimArrayController &simulated =
        sim.kernel.emplaceDevice<Sim::SimArrayController>(ENCLOSURE_FUZZ_NODE);
    Sim::Bytes identify(1024, 0);
    identify[ENCLOSURE_FUZZ_COUNT] = 1;
    simulated.setBmicReply(ENCLOSURE_FUZZ_IDENTIFY, identify);
    simulated.setBmicReply(ENCLOSURE_FUZZ_BUS_PARAMETERS, Sim::Bytes(data, data + size));
    {
        Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
        Common::shared_ptr<Schema::ArrayController> controller(
            new Schema::ArrayController(enclosureFuzzAddress(), 32, 128, "fuzz"));
        root->AddDevice(controller);
        Operations::DiscoverStorageEnclosure discovery;
        discovery.visit(*controller);
        enclosureFuzzRead(*controller);
        // The same boxes again, now with long connector names and both domains.
        controller->addAttribute(Core::AttributePair(
            AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED,
            Core::AttributeValue(std::string("ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_TRUE"))));
        controller->addAttribute(Core::AttributePair(
            AC::ATTR_NAME_DUAL_DOMAIN_ENABLED,
            Core::AttributeValue(std::string("ATTR_VALUE_DUAL_DOMAIN_ENABLED_TRUE"))));
        discovery.visit(*controller);
        enclosureFuzzRead(*controller);
    }
    enclosureFuzzClear(sim);
    return 0;
}
