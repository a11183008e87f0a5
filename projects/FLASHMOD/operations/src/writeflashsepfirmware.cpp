#include "writeflashsepfirmware.h"

#include "controllercommand.h"
#include "debuglog.h"
#include "devicefinder.h"
#include "discoverhostbusadapter.h"
#include "discoversep.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "luncmds.h"
#include "owningdevice.h"
#include "productidnormalizer.h"
#include "readfirmwarefile.h"
#include "schemaarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemasep.h"
#include "sepflashproducts.h"
#include "sepflashthreadable.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"
#include "stringutils.h"
#include "timeseam.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace Operations {

namespace {

namespace Sep = Interface::FlashMod::SEP;
namespace SepIds = Interface::StorageMod::SEP;
namespace Result = Interface::KORALMod::OperationReturn;
namespace FlashResult = Interface::FlashMod::OperationReturn;
namespace Cap = Interface::KORALMod::Capability;
namespace Storage = Interface::StorageMod;
namespace Products = SEPFlashProducts;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;
using Interface::KORALMod::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;

const int SEP_FLASH_LOG = 0x2;
const char *const UNKNOWN = "UNKNOWN";
const char *const INVALID_ARGUMENT_COMBINATION =
    "ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_ARGUMENT_COMBINATION";
const char *const BELOW_MINIMUM_REVISION =
    "ATTR_VALUE_UNAVAILABLE_REASON_SEP_FIRMWARE_BELOW_MINIMUM_REVISION";

WriteFlashSEPFirmware::ThreadStarter g_threadStarter = &Common::Synchronization::createThread;

typedef std::vector<Common::shared_ptr<Core::Device>> Devices;

bool isType(const Core::Device &device, const char *type) {
    return device.hasAttributeValue(ATTR_NAME_TYPE, type);
}

bool isHbaDevice(const Common::shared_ptr<Core::Device> &device) {
    return !device.isNull() && isType(*device, Storage::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
}

bool isArrayControllerDevice(const Common::shared_ptr<Core::Device> &device) {
    return !device.isNull() &&
           isType(*device, Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
}

// Every device of the type at or below the start, depth first, pre-order.
Devices devicesOfType(const Common::shared_ptr<Core::Device> &start, const char *type) {
    Devices out;
    if (start.isNull())
        return out;
    Core::DeviceFinder finder(start);
    finder.addCriterion(ATTR_NAME_TYPE, Core::AttributeValue(type));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        out.push_back(*it);
    return out;
}

Devices sepsBelow(const Common::shared_ptr<Core::Device> &start) {
    return devicesOfType(start, Storage::SEP::ATTR_VALUE_TYPE_SEP);
}

bool isFlashableNow(const Common::shared_ptr<Core::Device> &sep) {
    return Products::isFlashableProduct(sep) && Products::isFirmwareAtMinimum(sep);
}

// Absent: true; given: true only for the true value.
bool trueUnlessOtherwise(const Core::DeviceOperation &operation, const char *name,
                         const char *trueValue) {
    return !operation.hasArgument(name) || operation.hasArgumentValue(name, trueValue);
}

void mergeInto(Core::OperationReturn &result, const Core::OperationReturn &other) {
    other.publishAttributes(result);
}

void logLine(const char *text) { Common::DebugLog::printMasked(SEP_FLASH_LOG, "%s", text); }

template <class Trait>
void sendBackgroundCommand(BMICDevice &transport, uint32_t parameter, const char *before,
                           const char *after) {
    logLine(before);
    NoTransferControllerCommand<Trait> command(parameter);
    command.execute(transport);
    logLine(after);
}

void pauseBackground(BMICDevice &transport, bool holdHotplug) {
    sendBackgroundCommand<PauseBackgroundActivityTrait>(transport, holdHotplug ? 1 : 0,
                                                        "Issuing pause background activity",
                                                        "Pause background activity completed");
}

void resumeBackground(BMICDevice &transport) {
    sendBackgroundCommand<ResumeBackgroundActivityTrait>(
        transport, 0, "Issuing resume background activity", "Resume background activity completed");
}

// The caller's image: ATTR_VALUE_STATUS_ARGUMENT_INVALID for address 0 (or
// a text without digits), which names no memory.
bool bufferImage(const Core::DeviceOperation &operation, unsigned char *&image, uint32_t &size,
                 Core::OperationReturn &result) {
    const unsigned long address = Common::toInteger<unsigned long>(
        operation.getArgumentAsString(Sep::ATTR_NAME_BUFFER_ADDRESS));
    if (address == 0) {
        FlashFrame::refuseArgument(Sep::ATTR_NAME_BUFFER_ADDRESS, result);
        return false;
    }
    image = reinterpret_cast<unsigned char *>(address);
    size =
        Common::toInteger<unsigned int>(operation.getArgumentAsString(Sep::ATTR_NAME_BUFFER_SIZE));
    return true;
}

std::unique_ptr<SEPFlashThreadable> makeFlashObject(const FlashProductInfo &info,
                                                    const Common::shared_ptr<Core::Device> &sep,
                                                    const std::string &productId,
                                                    unsigned char *image, uint32_t size,
                                                    bool arrayControllerAttached) {
    switch (info.m_flashMode) {
    case 0xEF:
        return std::unique_ptr<SEPFlashThreadable>(
            new ModeEFSEPFlashThreadable(sep, productId, image, size, arrayControllerAttached));
    case 0x07:
        return std::unique_ptr<SEPFlashThreadable>(
            new Mode7SEPFlashThreadable(sep, productId, image, size, arrayControllerAttached));
    case 0x0E:
        return std::unique_ptr<SEPFlashThreadable>(new ModeESEPFlashThreadable(
            sep, productId, image, size, arrayControllerAttached, info.m_transferSize));
    default:
        return std::unique_ptr<SEPFlashThreadable>();
    }
}

typedef std::vector<std::unique_ptr<SEPFlashThreadable>> FlashObjects;

// The failed results of the objects, then the refused SEPs'; published as
// the result's return list when there is one.
void publishFailures(Core::OperationReturn &result, const FlashObjects &objects,
                     const Core::OperationReturnList &refused) {
    Core::OperationReturnList failed;
    for (const std::unique_ptr<SEPFlashThreadable> &object : objects)
        if (!object->m_result.isSuccess())
            failed.push_back(object->m_result);
    for (Core::OperationReturnList::const_iterator it = refused.begin(); it != refused.end(); ++it)
        failed.push_back(*it);
    if (failed.empty())
        return;
    FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_OPERATION_RETURN_LIST);
    result.addAttribute(
        Core::AttributePair(Result::ATTR_NAME_OPERATION_RETURN_LIST, Core::AttributeValue(failed)));
}

// Bubble passes over a shrinking range; a pair stays only when strictly in
// order, so equal keys are exchanged.
void orderByKey(Devices &seps, const char *name, bool ascending) {
    std::vector<unsigned short> keys;
    for (const Common::shared_ptr<Core::Device> &sep : seps)
        keys.push_back(Common::toInteger<unsigned short>(sep->getAttributeAsString(name)));
    for (size_t end = seps.size(); end >= 2; --end)
        for (size_t i = 0; i + 1 < end; ++i) {
            const bool keep = ascending ? keys[i] < keys[i + 1] : keys[i + 1] < keys[i];
            if (!keep) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(seps[i], seps[i + 1]);
            }
        }
}

bool allHave(const Devices &seps, const char *name) {
    for (const Common::shared_ptr<Core::Device> &sep : seps)
        if (!sep->hasAttribute(name))
            return false;
    return true;
}

void orderSelection(Devices &seps, const std::string &productId) {
    if (Products::inProductSet(productId, Products::DEVICE_NUMBER_ORDERED))
        orderByKey(seps, SepIds::ATTR_NAME_DEVICE_NUMBER, true);
    else if (allHave(seps, SepIds::ATTR_NAME_ACTIVE_PATH_BOX))
        orderByKey(seps, SepIds::ATTR_NAME_ACTIVE_PATH_BOX, false);
    else if (allHave(seps, SepIds::ATTR_NAME_BOX))
        orderByKey(seps, SepIds::ATTR_NAME_BOX, false);
}

bool skipsRescan(const Core::Device &controller, bool isHba) {
    namespace Attr = FlashControllerAttributes;
    return isHba ||
           FlashFrame::hasFamily(controller, {"ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO",
                                              "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO",
                                              Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE,
                                              Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH,
                                              Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1,
                                              "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR"});
}

void rescanBus(SCSIDevice &scsi) {
    logLine("Scanning for the devices");
    CISSScan scan;
    scan.execute(scsi);
    logLine("Scan completed");
}

// A selected SEP that the image of another product must not reach.
Core::OperationReturn refusedSEP(const Common::shared_ptr<Core::Device> &sep) {
    Core::OperationReturn refused(Result::ATTR_VALUE_STATUS_FAILURE);
    FlashFrame::publishText(refused, Result::ATTR_NAME_OPERATION_FAILURE_REASON,
                            INVALID_ARGUMENT_COMBINATION);
    const std::string id =
        sep->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID);
    if (!id.empty())
        FlashFrame::publishText(refused, Result::ATTR_NAME_UNIQUE_ID, id);
    return refused;
}

// --- argument description --------------------------------------------------------------

void addResetOptions(Core::Capability &parent, const std::string &productId,
                     bool arrayControllerOwner) {
    if (!Products::inProductSet(productId, Products::RESET_CAPABLE))
        return;
    Common::shared_ptr<Core::Capability> reset =
        FlashFrame::argumentClass(Sep::ATTR_NAME_RESET_SEP, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                                  Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    reset->addCapability(
        FlashFrame::argumentValue(Core::AttributeValue(Sep::ATTR_VALUE_RESET_SEP_TRUE)));
    reset->addCapability(
        FlashFrame::argumentValue(Core::AttributeValue(Sep::ATTR_VALUE_RESET_SEP_FALSE), true));
    parent.addCapability(reset);
    if (!arrayControllerOwner)
        return;
    Common::shared_ptr<Core::Capability> hotplug = FlashFrame::argumentClass(
        Sep::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
        Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    hotplug->addCapability(FlashFrame::argumentValue(
        Core::AttributeValue(Sep::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE), true));
    hotplug->addCapability(FlashFrame::argumentValue(
        Core::AttributeValue(Sep::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE)));
    parent.addCapability(hotplug);
}

Common::shared_ptr<Core::Capability> classOf(const char *name, const char *type, const char *range,
                                             bool multiple = false) {
    return Common::shared_ptr<Core::Capability>(new CapabilityClass(
        Core::AttributeValue(name), Core::AttributeValue(type),
        Core::AttributeValue(multiple ? Cap::ATTR_VALUE_CARDINALITY_MULTIPLE
                                      : Cap::ATTR_VALUE_CARDINALITY_SINGLE),
        Core::AttributeValue(Cap::ATTR_VALUE_ACTION_ABSOLUTE), Core::AttributeValue(range)));
}

void describeController(Core::Capability &root, const Common::shared_ptr<Core::Device> &device,
                        const Common::shared_ptr<Core::Capability> &file, bool arrayOwner) {
    Common::shared_ptr<Core::Capability> products =
        classOf(SepIds::ATTR_NAME_PRODUCT_ID, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    Common::shared_ptr<Core::Capability> uniqueIds =
        classOf(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID,
                Cap::ATTR_VALUE_INSTANCE_TYPE_DEVICE, Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED, true);
    Common::shared_ptr<Core::Capability> maximum =
        classOf(Sep::ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC,
                Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    Common::shared_ptr<Core::Capability> flashType =
        classOf(Sep::ATTR_NAME_FLASH_TYPE, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);

    const Devices seps = sepsBelow(device);
    std::map<std::string, unsigned> perProduct;
    std::vector<std::string> productOf;
    for (const Common::shared_ptr<Core::Device> &sep : seps) {
        productOf.push_back(normalizeProductId(sep));
        ++perProduct[productOf.back()];
    }
    unsigned total = 0;
    bool anyProduct = false, anyUniqueId = false;
    for (const auto &product : perProduct) {
        unsigned counted = 0;
        for (size_t i = 0; i < seps.size(); ++i) {
            if (productOf[i] != product.first || !isFlashableNow(seps[i]))
                continue;
            uniqueIds->addCapability(FlashFrame::argumentValue(Core::AttributeValue(
                seps[i]->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID))));
            anyUniqueId = true;
            ++counted;
        }
        total += counted;
        if (counted == product.second) {
            Common::shared_ptr<Core::Capability> value =
                FlashFrame::argumentValue(Core::AttributeValue(product.first));
            addResetOptions(*value, product.first, arrayOwner);
            products->addCapability(value);
            anyProduct = true;
        }
    }
    if (anyProduct) {
        products->addCapability(FlashFrame::argumentValue(Core::AttributeValue(UNKNOWN)));
        root.addCapability(products);
    }
    if (anyUniqueId)
        root.addCapability(uniqueIds);
    if (!anyProduct && !anyUniqueId)
        return;
    root.addCapability(file);
    maximum->addCapability(
        FlashFrame::argumentValue(Core::AttributeValue((unsigned short)0), true));
    char text[16];
    std::snprintf(text, sizeof(text), "%u", total);
    FlashFrame::publishText(*maximum, Cap::ATTR_NAME_MAXIMUM_VALUE, text);
    FlashFrame::publishText(*maximum, Cap::ATTR_NAME_MINIMUM_VALUE, "0");
    root.addCapability(maximum);
    flashType->addCapability(FlashFrame::argumentValue(
        Core::AttributeValue(Sep::ATTR_VALUE_FLASH_TYPE_SERIAL), true, true));
    flashType->addCapability(
        FlashFrame::argumentValue(Core::AttributeValue(Sep::ATTR_VALUE_FLASH_TYPE_PARALLEL)));
    root.addCapability(flashType);
}

} // namespace

WriteFlashSEPFirmware::WriteFlashSEPFirmware() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashSEPFirmware::~WriteFlashSEPFirmware() {}

std::string WriteFlashSEPFirmware::name() { return Sep::OPERATION_WRITE_FLASH_SEP_FIRMWARE; }

int WriteFlashSEPFirmware::type() { return TYPE_WRITE; }

WriteFlashSEPFirmware::ThreadStarter
WriteFlashSEPFirmware::setThreadStarter(ThreadStarter starter) {
    ThreadStarter before = g_threadStarter;
    g_threadStarter = starter != nullptr ? starter : &Common::Synchronization::createThread;
    return before;
}

Common::shared_ptr<Core::Capability>
WriteFlashSEPFirmware::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    if (device.isNull())
        return root;
    const bool arrayOwner = isArrayControllerDevice(findOwningController(device));
    Common::shared_ptr<Core::Capability> file = FlashFrame::argumentClass(
        Sep::ATTR_NAME_FIRMWARE_FILE_NAME, Cap::ATTR_VALUE_INSTANCE_TYPE_FILE,
        Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    file->addCapability(FlashFrame::argumentValue(Core::AttributeValue(std::string()), true));
    if (isArrayControllerDevice(device) || isHbaDevice(device)) {
        describeController(*root, device, file, arrayOwner);
        return root;
    }
    root->addCapability(file);
    addResetOptions(*root, Products::flashProductId(device), arrayOwner);
    return root;
}

// --- one SEP ---------------------------------------------------------------------------

Core::OperationReturn WriteFlashSEPFirmware::visit(Schema::SEP &sep) {
    Core::OperationReturn result(Result::ATTR_VALUE_STATUS_SUCCESS);
    const bool bufferVariant =
        hasArgument(Sep::ATTR_NAME_BUFFER_ADDRESS) && hasArgument(Sep::ATTR_NAME_BUFFER_SIZE);
    if (!bufferVariant)
        FlashFrame::requireArgument(*this, Sep::ATTR_NAME_FIRMWARE_FILE_NAME, result);

    const Common::shared_ptr<Core::Device> self = sep.GetSharedThis();
    const bool isHba = isHbaDevice(findOwningController(self));
    const bool resetSep =
        trueUnlessOtherwise(*this, Sep::ATTR_NAME_RESET_SEP, Sep::ATTR_VALUE_RESET_SEP_TRUE);
    const bool holdHotplug = trueUnlessOtherwise(*this, Sep::ATTR_NAME_DISABLE_HOTPLUG_EVENTS,
                                                 Sep::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    BMICDevice &controllerTransport = sep;

    bool paused = false;
    if (result.isSuccess() && !isHba) {
        pauseBackground(controllerTransport, holdHotplug);
        paused = true;
    }

    if (result.isSuccess()) {
        unsigned char *image = nullptr;
        unsigned char *fileImage = nullptr;
        uint32_t size = 0;
        if (bufferVariant) {
            bufferImage(*this, image, size, result);
        } else {
            unsigned int length = 0;
            readFirmwareFile(getArgumentAsString(Sep::ATTR_NAME_FIRMWARE_FILE_NAME), length,
                             fileImage, result);
            image = fileImage;
            size = length;
        }
        if (result.isSuccess() && isFlashableNow(self)) {
            const std::string productId = Products::flashProductId(self);
            FlashProductInfo info = DEFAULT_FLASH_PRODUCT_INFO;
            Products::getFlashProductInfo(self, info);
            logLine("Flash started");
            std::unique_ptr<SEPFlashThreadable> object =
                makeFlashObject(info, self, productId, image, size, !isHba);
            if (object && info.m_flashMode == 0xEF) {
                object->pauseActivity();
                object->flash();
                mergeInto(result, object->m_result);
                // A flash error goes on to the reset whatever the product says
                // of flash errors: the SEP is reset and waited for.
                const bool flashFailed = result.hasAttributeValue(
                    Result::ATTR_NAME_STATUS, FlashResult::ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
                if (resetSep && (result.isSuccess() || flashFailed)) {
                    object->resetDevice();
                    mergeInto(result, object->m_result);
                    const bool flashError =
                        result.hasAttributeValue(Result::ATTR_NAME_STATUS,
                                                 FlashResult::ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR);
                    if ((result.isSuccess() && !isHba) || flashError) {
                        logLine("Waiting for the SEP to come back online after reset");
                        Common::sleepMilliseconds(int(PING_WAIT_MS));
                        bool back = false;
                        for (int i = 0; i < PING_TRIES && !back; ++i) {
                            Common::sleepMilliseconds(int(PING_WAIT_MS));
                            back = object->pingDevice();
                        }
                        if (!back)
                            logLine("WARNING: Device did not answer ping after 375 seconds!");
                        mergeInto(result, object->m_result);
                    }
                }
                object->resumeActivity();
            } else if (object) {
                object->pauseActivity();
                object->flash();
                object->resumeActivity();
                mergeInto(result, object->m_result);
            }
        }
        delete[] fileImage;
    }

    // Once paused, resumed on every path, a failed image read or download
    // included: a controller left paused holds its rebuilds (and its parity
    // initialisation and surface scans) until something resumes it, so a
    // degraded array would stay without its redundancy.
    if (paused)
        resumeBackground(controllerTransport);
    return result;
}

// --- the SEPs of a controller ------------------------------------------------------------

Core::OperationReturn WriteFlashSEPFirmware::visit(Schema::ArrayController &controller) {
    return flashControllerSEPs(controller, &controller, controller);
}

Core::OperationReturn WriteFlashSEPFirmware::visit(Schema::HostBusAdapter &adapter) {
    return flashControllerSEPs(adapter, nullptr, adapter);
}

Core::OperationReturn WriteFlashSEPFirmware::flashControllerSEPs(Core::Device &controller,
                                                                 BMICDevice *bmic,
                                                                 SCSIDevice &scsi) {
    const char *UNIQUE_ID = Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID;
    Core::OperationReturn result(Result::ATTR_VALUE_STATUS_SUCCESS);
    FlashFrame::requireArgument(*this, Sep::ATTR_NAME_BUFFER_ADDRESS, result);
    FlashFrame::requireArgument(*this, Sep::ATTR_NAME_BUFFER_SIZE, result);
    const bool hasUniqueId = hasArgument(UNIQUE_ID);
    const bool hasProduct = hasArgument(SepIds::ATTR_NAME_PRODUCT_ID);
    const std::string productArgument = getArgumentAsString(SepIds::ATTR_NAME_PRODUCT_ID);
    const bool realProduct = hasProduct && productArgument != UNKNOWN;
    if (!hasUniqueId && !hasProduct)
        publishArgumentError(Result::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             SepIds::ATTR_NAME_PRODUCT_ID, result);
    if (!realProduct && !hasUniqueId)
        publishArgumentError(Result::ATTR_VALUE_STATUS_ARGUMENT_MISSING, UNIQUE_ID, result);
    if (realProduct && hasUniqueId) {
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
        FlashFrame::publishText(result, Result::ATTR_NAME_OPERATION_FAILURE_REASON,
                                INVALID_ARGUMENT_COMBINATION);
    }
    const bool resetSep =
        trueUnlessOtherwise(*this, Sep::ATTR_NAME_RESET_SEP, Sep::ATTR_VALUE_RESET_SEP_TRUE);
    const bool holdHotplug = trueUnlessOtherwise(*this, Sep::ATTR_NAME_DISABLE_HOTPLUG_EVENTS,
                                                 Sep::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    const bool serial =
        !hasArgumentValue(Sep::ATTR_NAME_FLASH_TYPE, Sep::ATTR_VALUE_FLASH_TYPE_PARALLEL);

    const Common::shared_ptr<Core::Device> self = controller.GetSharedThis();
    const bool isHba = isHbaDevice(findOwningController(self));

    Devices selection;
    std::string productId = UNKNOWN;
    if (result.isSuccess()) {
        const Devices seps = sepsBelow(self);
        if (realProduct) {
            for (const Common::shared_ptr<Core::Device> &sep : seps)
                if (sep->getAttributeAsString(SepIds::ATTR_NAME_PRODUCT_ID) == productArgument ||
                    Products::flashProductId(sep) == productArgument)
                    selection.push_back(sep);
        } else {
            for (ArgumentList::iterator it = argumentsBegin();
                 it != argumentsEnd() && result.isSuccess(); ++it) {
                if (it->first != ABSOLUTE_VALUE || it->second.first != UNIQUE_ID)
                    continue;
                const std::string wanted = it->second.second.text();
                bool found = false;
                for (const Common::shared_ptr<Core::Device> &sep : seps)
                    if (!found && sep->getAttributeAsString(UNIQUE_ID) == wanted) {
                        selection.push_back(sep);
                        found = true;
                    }
                if (!found)
                    FlashFrame::refuseArgument(UNIQUE_ID, result);
            }
        }
        // The product, its mode and its image all come from the first SEP.
        if (!selection.empty())
            productId = Products::flashProductId(selection.front());
    }

    uint16_t maxParallel = uint16_t(selection.size());
    if (hasArgument(Sep::ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE))
        maxParallel = Common::toInteger<unsigned short>(
            getArgumentAsString(Sep::ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE));
    else if (Products::inProductSet(productId, Products::RESET_CAPABLE))
        maxParallel = 8;

    const bool known = productId != UNKNOWN;
    bool paused = false;
    if (result.isSuccess() && known && !isHba && bmic != nullptr) {
        pauseBackground(*bmic, holdHotplug);
        paused = true;
    }

    unsigned char *image = nullptr;
    uint32_t imageSize = 0;
    if (result.isSuccess() && !selection.empty() && bufferImage(*this, image, imageSize, result)) {
        FlashProductInfo info = DEFAULT_FLASH_PRODUCT_INFO;
        Products::getFlashProductInfo(selection.front(), info);
        if (known) {
            if (hasArgument(Sep::ATTR_NAME_RESCAN_DELAY))
                info.m_resetWaitMs = Common::toInteger<unsigned int>(
                                         getArgumentAsString(Sep::ATTR_NAME_RESCAN_DELAY)) *
                                     1000u;
            if (info.m_orderSeps > 1)
                orderSelection(selection, productId);
        }

        FlashObjects objects;
        Core::OperationReturnList refused;
        for (const Common::shared_ptr<Core::Device> &sep : selection) {
            if (Products::flashProductId(sep) != productId) {
                refused.push_back(refusedSEP(sep));
                continue;
            }
            if (!isFlashableNow(sep))
                continue;
            std::unique_ptr<SEPFlashThreadable> object =
                makeFlashObject(info, sep, productId, image, imageSize, !isHba);
            if (object)
                objects.push_back(std::move(object));
        }
        const bool skipRescan = skipsRescan(controller, isHba);
        const bool resetCapable = Products::inProductSet(productId, Products::RESET_CAPABLE);
        const int resetWait =
            int(info.m_resetWaitMs > 0x7FFFFFFFu ? 0x7FFFFFFFu : info.m_resetWaitMs);

        if (serial) {
            logLine("Serial flash started");
            // The failures so far, as a list, so that the reset rule sees
            // every one of them.
            Core::OperationReturn accumulated(Result::ATTR_VALUE_STATUS_SUCCESS);
            Core::OperationReturnList failures;
            for (std::unique_ptr<SEPFlashThreadable> &object : objects) {
                object->pauseActivity();
                object->flash();
                if (!object->m_result.isSuccess()) {
                    failures.push_back(object->m_result);
                    mergeInto(accumulated, object->m_result);
                    accumulated.addAttribute(Core::AttributePair(
                        Result::ATTR_NAME_OPERATION_RETURN_LIST, Core::AttributeValue(failures)));
                }
                if (known && resetSep && Products::isResetAccepted(info, accumulated)) {
                    if (resetCapable)
                        Common::sleepMilliseconds(int(RESET_PAUSE_MS));
                    object->resetDevice();
                    object->resumeActivity();
                    logLine("Waiting for the SEP to come back online after reset");
                    Common::sleepMilliseconds(resetWait);
                    if (!isHba) {
                        if (!skipRescan)
                            rescanBus(scsi);
                        object->pingDevice();
                    }
                } else {
                    object->resumeActivity();
                }
            }
            publishFailures(result, objects, refused);
        } else {
            logLine("Parallel flash started");
            std::vector<Common::Synchronization::ThreadHandle> running;
            auto joinRunning = [&running]() {
                for (Common::Synchronization::ThreadHandle &handle : running)
                    Common::Synchronization::joinThread(handle);
                running.clear();
            };
            size_t count = 0;
            for (std::unique_ptr<SEPFlashThreadable> &object : objects) {
                Common::Synchronization::ThreadHandle handle = nullptr;
                if (g_threadStarter(handle, *object) == 0 && handle != nullptr) {
                    running.push_back(handle);
                } else {
                    // No thread ran this SEP: its failure, and nothing to join.
                    FlashFrame::publishStatus(object->m_result, Result::ATTR_VALUE_STATUS_FAILURE);
                    if (!object->uniqueId().empty())
                        FlashFrame::publishText(object->m_result, Result::ATTR_NAME_UNIQUE_ID,
                                                object->uniqueId());
                }
                ++count;
                if (maxParallel != 0 && count % maxParallel == 0)
                    joinRunning();
            }
            joinRunning();

            Core::OperationReturn flashed(Result::ATTR_VALUE_STATUS_SUCCESS);
            publishFailures(flashed, objects, Core::OperationReturnList());
            publishFailures(result, objects, refused);
            if (known && resetSep && Products::isResetAccepted(info, flashed)) {
                if (resetCapable)
                    Common::sleepMilliseconds(int(RESET_PAUSE_MS));
                for (std::unique_ptr<SEPFlashThreadable> &object : objects) {
                    object->resetDevice();
                    object->resumeActivity();
                }
                logLine("Waiting for the SEP to come back online after reset");
                Common::sleepMilliseconds(resetWait);
                if (!skipRescan)
                    rescanBus(scsi);
                for (std::unique_ptr<SEPFlashThreadable> &object : objects)
                    if (!isHba)
                        object->pingDevice();
                publishFailures(result, objects, refused);
            } else {
                // The workers paused; without a reset phase nobody else resumes.
                for (std::unique_ptr<SEPFlashThreadable> &object : objects)
                    object->resumeActivity();
            }
        }
    }

    if (paused)
        resumeBackground(*bmic);
    return result;
}

// --- availability ----------------------------------------------------------------------

Common::shared_ptr<Core::Filter> WriteFlashSEPFirmware::pFilterImpl() const {
    class WriteFlashSEPFirmwareFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            if (device.isNull()) {
                publishUnavailableReason(verdict, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            const Common::shared_ptr<Core::Device> owner = findOwningController(device);
            const bool hba = isHbaDevice(owner);
            if (hba && !owner->hasAttributeValue(
                           Storage::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE,
                           Storage::HostBusAdapter::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA)) {
                publishUnavailableReason(verdict, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (isArrayControllerDevice(owner)) {
                FilterOFAStatus activation(1);
                FilterControllerStatus status;
                if (!FlashFrame::applyWhileAvailable(activation, owner, verdict) ||
                    !FlashFrame::applyWhileAvailable(status, owner, verdict))
                    return verdict;
            }
            const bool isSep = isType(*device, Storage::SEP::ATTR_VALUE_TYPE_SEP);
            if (!isSep && !isArrayControllerDevice(device) && !isHbaDevice(device)) {
                publishUnavailableReason(verdict, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (!isSep) {
                bool any = false;
                for (const Common::shared_ptr<Core::Device> &sep : sepsBelow(device))
                    if (!any && isFlashableNow(sep))
                        any = true;
                if (!any) {
                    publishUnavailableReason(verdict, BELOW_MINIMUM_REVISION);
                    return verdict;
                }
            } else if (!Products::isFlashableProduct(device)) {
                publishUnavailableReason(verdict,
                                         Interface::FlashMod::UnavailableOperationReason::
                                             ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE);
                return verdict;
            } else if (!Products::isFirmwareAtMinimum(device)) {
                publishUnavailableReason(verdict, BELOW_MINIMUM_REVISION);
                return verdict;
            }
            if (hba)
                return verdict;
            const Devices arrays =
                devicesOfType(owner, Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
            Products::applyControllerGate(
                Products::data().flashGate,
                arrays.empty() ? Common::shared_ptr<Core::Device>() : arrays.front(), verdict);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashSEPFirmwareFilter);
}

} // namespace Operations
