/*
 * Takes one performance sample from an array controller and returns it as a tree: a controller
 * node with the header counters, and below it a node for each logical and physical drive that has
 * a record. Arguments are checked first, because they become flags of the command and one of them
 * resets counters. Next the drive numbers known to the device tree are collected, then the sample
 * is read, and only drives found in both places get a node. Counter names and offsets come from
 * macro lists, so definitions and tables share one source.
 */
#include "readpmsdata.h"

#include "boundedreader.h"
#include "cachelogcmds.h"
#include "choiceargument.h"
#include "devicefinder.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"
#include "transport.h"

#include <cstdint>
#include <set>
#include <string>

// Applied by VARDEX_PMS_COUNTER_NAMES to define the identifiers of the counters in one go. A
// counter used in the tables further down needs its identifier defined too, or its address can't
// be taken.
#define VARDEX_DEFINE_PMS_IDENTIFIER(name) INTERFACE_IDENTIFIER(name);
namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_PMS_DATA);
INTERFACE_IDENTIFIER(ATTR_NAME_PMS_VOLUME_DATA);
INTERFACE_IDENTIFIER(ATTR_NAME_PMS_PHYSICAL_DATA);
INTERFACE_IDENTIFIER(ATTR_NAME_RESET_PMS_COUNTERS);
INTERFACE_IDENTIFIER(ATTR_VALUE_RESET_PMS_COUNTERS_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_RESET_PMS_COUNTERS_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_PMS_DATA_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PMS_DATA_TYPE_AVERAGES);
INTERFACE_IDENTIFIER(ATTR_VALUE_PMS_DATA_TYPE_RAW);
VARDEX_PMS_COUNTER_NAMES(VARDEX_DEFINE_PMS_IDENTIFIER)
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface
#undef VARDEX_DEFINE_PMS_IDENTIFIER

namespace {

namespace PmsIds = Interface::DiagnosticMod::ArrayController;
namespace PmsResult = Interface::KORALMod::OperationReturn;

// One counter: its name and its byte offset in its part of the sample.
struct PmsCounter {
    // Points at the identifier variable and not at its text, so the tables hold plain addresses
    // and the text is looked up only when a counter is published.
    const char *const *name;
    uint32_t offset;
};

#define VARDEX_PMS_COUNTER_ROW(name, offset) {&PmsIds::name, offset},
// Each list expands to rows of identifier address and byte offset. Offsets count from the start of
// the header or of one drive's record, not from the start of the whole sample for the drive
// tables.
const PmsCounter PMS_HEADER_COUNTERS[] = {VARDEX_PMS_HEADER_COUNTERS(VARDEX_PMS_COUNTER_ROW)};
const PmsCounter PMS_VOLUME_COUNTERS[] = {VARDEX_PMS_VOLUME_COUNTERS(VARDEX_PMS_COUNTER_ROW)};
const PmsCounter PMS_PHYSICAL_COUNTERS[] = {VARDEX_PMS_PHYSICAL_COUNTERS(VARDEX_PMS_COUNTER_ROW)};
#undef VARDEX_PMS_COUNTER_ROW

const char PMS_TYPE_LOGICAL_DRIVE[] = "ATTR_VALUE_TYPE_LOGICAL_DRIVE";
const char PMS_TYPE_PHYSICAL_DRIVE[] = "ATTR_VALUE_TYPE_PHYSICAL_DRIVE";
const char PMS_TYPE_ARRAY_CONTROLLER[] = "ATTR_VALUE_TYPE_ARRAY_CONTROLLER";
const char PMS_DRIVE_NUMBER[] = "ATTR_NAME_DRIVE_NUMBER";
const char PMS_DEVICE_NUMBER[] = "ATTR_NAME_DEVICE_NUMBER";

// Adds the counters that lie wholly inside the view (the record's valid
// bytes, or the header) to the map, as "%u" of the host-order u32.
template <size_t N>
void addPmsCounters(const PmsCounter (&counters)[N], const Common::BoundedReader &view,
                    Core::AttributeMap &map) {
    for (const PmsCounter &counter : counters) {
        uint32_t value = 0;
        // A counter that doesn't fit is left out, not published as 0, so a reader can tell absent
        // from zero. With 40 valid bytes, offset 36 still fits and offset 38 does not.
        if (view.copyOut(counter.offset, sizeof(value), &value, sizeof(value)))
            map[*counter.name] = Core::AttributeValue(std::to_string(value));
    }
}

// The numbers the tree's devices of the type carry under the attribute, as
// their texts.
std::set<std::string> pmsNumbersInTree(const Core::DevicePtr &controller, const char *type,
                                       const char *numberName) {
    // Searches downwards from the controller, so drives that belong to other controllers don't
    // come in.
    Core::DeviceList found;
    Core::DeviceFinder finder(controller);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE, Core::AttributeValue(type));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    // Kept as text because visit looks numbers up with std::to_string(n): a drive must carry "3",
    // and "03" would not be found. Duplicates collapse in the set.
    std::set<std::string> numbers;
    for (const Core::DevicePtr &device : found)
        numbers.insert(device->getAttributeAsString(numberName));
    return numbers;
}

Core::AttributeCompositePtr pmsNode(const char *name, const char *type,
                                    const Core::AttributeMap &association,
                                    const Core::AttributeMap &counters) {
    // Works on a copy, so the caller's counters stay as they are. Type and association are written
    // last and win over a counter of the same name.
    Core::AttributeMap map = counters;
    map[Interface::KORALMod::Device::ATTR_NAME_TYPE] = Core::AttributeValue(type);
    map[Interface::DiagnosticMod::AttributeComposite::ATTR_NAME_ASSOCIATION] =
        Core::AttributeValue(association);
    return Core::AttributeCompositePtr(
        new Core::AttributeComposite(name, Core::AttributeValue(map)));
}

class ReadPMSDataFilter : public Core::Filter {
public:
    // The shared verdict for configured controllers decides alone; nothing about the sample itself
    // is tested here.
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        return Operations::DiagnosticSupport::configuredControllerVerdict(device, 0);
    }
};

} // namespace

namespace Operations {

ReadPMSData::ReadPMSData() : Core::DeviceOperation(0) {}

ReadPMSData::~ReadPMSData() {}

std::string ReadPMSData::name() { return PmsIds::OPERATION_READ_PMS_DATA; }

int ReadPMSData::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> ReadPMSData::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new ReadPMSDataFilter());
}

Common::shared_ptr<Core::Capability>
ReadPMSData::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    // The choices offered here are the very values visit accepts. A new choice also needs a branch
    // there, or it will be refused as invalid.
    Common::shared_ptr<Core::Capability> reset =
        newChoiceArgument(PmsIds::ATTR_NAME_RESET_PMS_COUNTERS);
    addChoice(*reset, PmsIds::ATTR_VALUE_RESET_PMS_COUNTERS_TRUE, false, false);
    addChoice(*reset, PmsIds::ATTR_VALUE_RESET_PMS_COUNTERS_FALSE, true, false);
    Common::shared_ptr<Core::Capability> kind = newChoiceArgument(PmsIds::ATTR_NAME_PMS_DATA_TYPE);
    addChoice(*kind, PmsIds::ATTR_VALUE_PMS_DATA_TYPE_AVERAGES, true, false);
    addChoice(*kind, PmsIds::ATTR_VALUE_PMS_DATA_TYPE_RAW, false, false);
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(reset);
    root->addCapability(kind);
    return root;
}

Core::OperationReturn ReadPMSData::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(PmsResult::ATTR_VALUE_STATUS_SUCCESS);
    // Stops at the first argument that is missing, so when both are absent only the reset argument
    // is reported.
    for (const char *argument :
         {PmsIds::ATTR_NAME_RESET_PMS_COUNTERS, PmsIds::ATTR_NAME_PMS_DATA_TYPE})
        if (!hasArgument(argument)) {
            publishArgumentError(PmsResult::ATTR_VALUE_STATUS_ARGUMENT_MISSING, argument, result);
            return result;
        }
    // These two flags go with every request; the arguments only add to them. Averages without
    // reset therefore send just this base value.
    uint32_t parameter = PMS_FLAG_RECORD_OFFSETS | PMS_FLAG_BIT_11;
    const std::string reset = getArgumentAsString(PmsIds::ATTR_NAME_RESET_PMS_COUNTERS);
    if (reset == PmsIds::ATTR_VALUE_RESET_PMS_COUNTERS_TRUE) {
        parameter |= PMS_FLAG_RESET_COUNTERS;
    } else if (reset != PmsIds::ATTR_VALUE_RESET_PMS_COUNTERS_FALSE) {
        // An unknown value is refused instead of being taken as false, and the return comes before
        // any command is sent.
        publishArgumentError(PmsResult::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             PmsIds::ATTR_NAME_RESET_PMS_COUNTERS, result);
        return result;
    }
    const std::string kind = getArgumentAsString(PmsIds::ATTR_NAME_PMS_DATA_TYPE);
    if (kind == PmsIds::ATTR_VALUE_PMS_DATA_TYPE_RAW) {
        parameter |= PMS_FLAG_RAW_SAMPLES;
    } else if (kind != PmsIds::ATTR_VALUE_PMS_DATA_TYPE_AVERAGES) {
        publishArgumentError(PmsResult::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             PmsIds::ATTR_NAME_PMS_DATA_TYPE, result);
        return result;
    }

    // The drives the tree knows, gathered before anything is sent.
    const Core::DevicePtr self = controller.GetSharedThis();
    const std::set<std::string> volumes =
        pmsNumbersInTree(self, PMS_TYPE_LOGICAL_DRIVE, PMS_DRIVE_NUMBER);
    const std::set<std::string> physicals =
        pmsNumbersInTree(self, PMS_TYPE_PHYSICAL_DRIVE, PMS_DEVICE_NUMBER);

    SamplePMSData sample(parameter);
    // A sample describes one moment, so it isn't kept in the cache for later commands.
    sample.setSkipCacheStore(true);
    executeCommandAndPublishStatus(sample, controller, result);
    if (!result.isSuccess())
        return result;

    Core::AttributeMap header;
    // The header view covers the whole buffer, whereas the drive loops use views limited to one
    // record.
    addPmsCounters(PMS_HEADER_COUNTERS, Common::BoundedReader(sample.buffer(), sample.bufferSize()),
                   header);
    const Core::AttributeCompositePtr root =
        pmsNode(PmsIds::ATTR_NAME_PMS_DATA, PMS_TYPE_ARRAY_CONTROLLER,
                ReadDeviceDiagnosticInfo::makeUniqueIdAssociation(controller), header);
    // The drive nodes are added to root after result has received it, so the code counts on both
    // referring to the same composite.
    result.addAttribute(
        Core::AttributePair(PmsIds::ATTR_NAME_PMS_DATA, Core::AttributeValue(root)));

    BMICDevice &transport = controller;
    for (uint16_t n = 0; n < transport.getMaxLogicalDrives(); ++n) {
        Common::BoundedReader record;
        // Numbers unknown to the tree are skipped before the sample is asked. With "0" and "2" in
        // the tree, n = 1 gets no node even if the sample has a record for it.
        if (volumes.count(std::to_string(n)) == 0 || !sample.volumeRecord(n, record))
            continue;
        Core::AttributeMap counters;
        addPmsCounters(PMS_VOLUME_COUNTERS, record, counters);
        root->addComposite(pmsNode(PmsIds::ATTR_NAME_PMS_VOLUME_DATA, PMS_TYPE_LOGICAL_DRIVE,
                                   ReadDeviceDiagnosticInfo::makeLogicalDriveAssociation(n),
                                   counters));
    }
    // No physical part in the sample is not an error: the result keeps its success status, with
    // the header and volume nodes only.
    if (sample.physicalValidBytes() == 0)
        return result;
    for (uint16_t n = 0; n < transport.getMaxPhysicalDrives(); ++n) {
        Common::BoundedReader record;
        // Same rule as for the volumes, but matched by device number instead of drive number.
        if (physicals.count(std::to_string(n)) == 0 || !sample.physicalRecord(n, record))
            continue;
        Core::AttributeMap counters;
        addPmsCounters(PMS_PHYSICAL_COUNTERS, record, counters);
        root->addComposite(pmsNode(PmsIds::ATTR_NAME_PMS_PHYSICAL_DATA, PMS_TYPE_PHYSICAL_DRIVE,
                                   ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(n),
                                   counters));
    }
    return result;
}

} // namespace Operations
