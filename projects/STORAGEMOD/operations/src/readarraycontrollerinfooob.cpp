// The out-of-band management interface and the reboot-required status of the
// controller information read.
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "portattributes.h"
#include "schemaport.h"
#include "subcodedcmds.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
VARDEX_OOB_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace OobIds = Interface::StorageMod::ArrayController;

// The size asked of replyOf for each of the senses made through oobSense.
const size_t OOB_REPLY_SIZE = 256;
// OOB_MESSAGE_INTERFACE: interface, I2C configuration and slave address of
// the active setting at 0-2, of the pending one at 4-6.
const size_t OOB_ACTIVE = 0;
// The pending setting mirrors the active one four bytes further on, which lets
// publishRebootRequiredStatus compare the two byte by byte.
const size_t OOB_PENDING = 4;
// This code and the next are the two interfaces that have a configuration byte and a slave address
// to publish. They must agree with the codes in interfaceValue.
const uint8_t OOB_PBSI = 1;
const uint8_t OOB_MCTP = 2;
const size_t OOB_REBOOT_REASONS = ControllerStructures::IdentifyController::REBOOT_REASONS;

// The value starts at 0, so 0 is the answer when the read supplies nothing. Callers cannot tell
// that from a byte that really is 0.
uint8_t oobByte(const Reply &reply, size_t offset) {
    uint8_t value = 0;
    readerOf(reply).u8(offset, value);
    return value;
}

// A sense with its reply zeroed first, through the shared result.
template <class Command>
bool oobSense(Schema::ArrayController &controller, Core::OperationReturn &result, Reply &reply) {
    // A new command object is built on each call, while the result belongs to the caller and
    // carries over from one sense to the next.
    Command command;
    executeCommandAndPublishStatus(command, controller, result);
    // The reply is assigned on success only. After a failure it still holds what an earlier sense
    // left there, so callers must test the answer before they read it.
    if (!result.isSuccess())
        return false;
    reply = replyOf(command, OOB_REPLY_SIZE);
    return true;
}

// "ATTR_VALUE_OOB_<half>_MESSAGING_INTERFACE_<name>" for the named codes.
std::string interfaceValue(const char *half, uint8_t code) {
    // Half ACTIVE with code 2 gives ATTR_VALUE_OOB_ACTIVE_MESSAGING_INTERFACE_MCTP. The codes 3 to
    // 0xFE have no name and give an empty string.
    const char *name = code == 1      ? "PBSI"
                       : code == 2    ? "MCTP"
                       : code == 0xFF ? "DISABLE"
                       : code == 0    ? "UNKNOWN"
                                      : nullptr;
    if (name == nullptr)
        return std::string();
    return std::string("ATTR_VALUE_OOB_") + half + "_MESSAGING_INTERFACE_" + name;
}

// The configuration attribute of a half: "ATTR_NAME_OOB_I2C_<half>_<suffix>".
std::string halfName(const char *half, const char *suffix) {
    // ACTIVE with PBSI_CLOCK_SPEED gives ATTR_NAME_OOB_I2C_ACTIVE_PBSI_CLOCK_SPEED. Publishing and
    // removing both build their names here, which keeps them in step.
    return std::string("ATTR_NAME_OOB_I2C_") + half + "_" + suffix;
}

// Takes a name built at run time; the value follows from it through flagValue, as in
// ATTR_VALUE_OOB_I2C_ACTIVE_PBSI_CLOCK_STRETCHING_TRUE.
void publishHalfFlag(Schema::ArrayController &controller, const std::string &name, bool set) {
    controller.addAttribute(
        Core::AttributePair(name, Core::AttributeValue(flagValue(name.c_str(), set))));
}

// Derives the value's text from the attribute's own name, so a renamed attribute changes its
// values too. A PENDING device type with suffix ARP gives
// ATTR_VALUE_OOB_I2C_PENDING_MCTP_SMBUS_DEVICE_TYPE_ARP.
void publishHalfValue(Schema::ArrayController &controller, const std::string &name,
                      const char *suffix) {
    // Cuts the first nine characters and keeps the underscore behind them. The name must therefore
    // begin with ATTR_NAME; substr throws for a name shorter than nine characters.
    const std::string value =
        "ATTR_VALUE" + name.substr(std::string("ATTR_NAME").size()) + "_" + suffix;
    controller.addAttribute(Core::AttributePair(name, Core::AttributeValue(value)));
}

// Must list every suffix that publishConfiguration writes. One left out would not be removed by
// publishMessageInterface and would outlive a change of interface.
const char *const OOB_CONFIGURATION_SUFFIXES[] = {
    "PBSI_CLOCK_SPEED",          "PBSI_CLOCK_STRETCHING", "MCTP_SMBUS_DEVICE_TYPE",
    "MCTP_VDM_DISCOVERY_NOTIFY", "MCTP_USE_STATIC_EIDS",  "MCTP_SMBUS_CHANNEL_ENABLED",
};

// One half of the message interface: the interface, its configuration and
// its slave address.
void publishConfiguration(Schema::ArrayController &controller, const char *half,
                          uint8_t interfaceCode, uint8_t configuration) {
    // The index is three bits wide, so the table needs all eight entries; the codes 5-7 are filled
    // with UNKNOWN.
    static const char *const CLOCK_SPEEDS[] = {"DISABLED", "10KHZ",   "100KHZ",  "400KHZ",
                                               "800KHZ",   "UNKNOWN", "UNKNOWN", "UNKNOWN"};
    // Four entries cover the two-bit index completely.
    static const char *const DEVICE_TYPES[] = {"DEFAULT", "FIXED", "ARP", "UNKNOWN"};
    // The same byte means different things for the two interfaces. With 0x0B, PBSI gives 400KHZ
    // and clock stretching on; MCTP gives device type UNKNOWN, discovery notify off, static EIDs
    // on and the channel enabled. For any other interface nothing is written.
    if (interfaceCode == OOB_PBSI) {
        publishHalfValue(controller, halfName(half, "PBSI_CLOCK_SPEED"),
                         CLOCK_SPEEDS[configuration & 0x07u]);
        publishHalfFlag(controller, halfName(half, "PBSI_CLOCK_STRETCHING"),
                        (configuration & 0x08u) != 0);
    } else if (interfaceCode == OOB_MCTP) {
        publishHalfValue(controller, halfName(half, "MCTP_SMBUS_DEVICE_TYPE"),
                         DEVICE_TYPES[configuration & 0x03u]);
        publishHalfFlag(controller, halfName(half, "MCTP_VDM_DISCOVERY_NOTIFY"),
                        (configuration & 0x04u) != 0);
        publishHalfFlag(controller, halfName(half, "MCTP_USE_STATIC_EIDS"),
                        (configuration & 0x08u) != 0);
        // A set bit means the channel is disabled.
        publishHalfFlag(controller, halfName(half, "MCTP_SMBUS_CHANNEL_ENABLED"),
                        (configuration & 0x10u) == 0);
    }
}

// Clears the configuration attributes of both halves, then writes back those that fit each half's
// interface. Without the clearing, a half that moved from PBSI to MCTP would still show its clock
// settings.
void publishMessageInterface(Schema::ArrayController &controller, const Reply &reply) {
    for (const char *half : {"ACTIVE", "PENDING"})
        for (const char *suffix : OOB_CONFIGURATION_SUFFIXES)
            controller.removeAttribute(halfName(half, suffix));
    // The two interface codes are kept because each is used three times: for the interface name,
    // for the meaning of the configuration byte, and to decide whether there is a slave address.
    const uint8_t active = oobByte(reply, OOB_ACTIVE);
    const uint8_t pending = oobByte(reply, OOB_PENDING);
    publishText(controller, OobIds::ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE,
                interfaceValue("ACTIVE", active));
    publishText(controller, OobIds::ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE,
                interfaceValue("PENDING", pending));
    publishConfiguration(controller, "ACTIVE", active, oobByte(reply, OOB_ACTIVE + 1));
    // Only PBSI and MCTP publish a slave address, the third byte of the half.
    if (active == OOB_PBSI || active == OOB_MCTP)
        publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_OOB_I2C_ACTIVE_SLAVE_ADDRESS,
                                     oobByte(reply, OOB_ACTIVE + 2));
    publishConfiguration(controller, "PENDING", pending, oobByte(reply, OOB_PENDING + 1));
    // The same rule for the pending half, whose address is at offset 6. The two halves are judged
    // separately, since they may name different interfaces.
    if (pending == OOB_PBSI || pending == OOB_MCTP)
        publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_OOB_I2C_PENDING_SLAVE_ADDRESS,
                                     oobByte(reply, OOB_PENDING + 2));
}

// Byte 0 of the reply is the address and byte 1 the configuration.
void publishI2CInfo(Schema::ArrayController &controller, const Reply &reply) {
    static const char *const SPEEDS[] = {
        "ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_DISABLED",
        "ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_10KHZ",
        "ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_100KHZ",
        "ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_400KHZ",
        "ATTR_VALUE_CONTROLLER_I2C_CLOCK_SPEED_800KHZ",
    };
    // The low three bits are the speed code and 0x08 is clock stretching: 0x0A gives 100KHZ with
    // stretching enabled.
    const uint8_t configuration = oobByte(reply, 1);
    // Codes 5-7 have no name: the earlier speed stays.
    if ((configuration & 0x07u) < 5)
        publishText(controller, OobIds::ATTR_NAME_CONTROLLER_I2C_CLOCK_SPEED,
                    SPEEDS[configuration & 0x07u]);
    // The address and the stretching state are published whatever the speed code is.
    publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_CONTROLLER_I2C_ADDRESS,
                                 oobByte(reply, 0));
    publishText(controller, OobIds::ATTR_NAME_CONTROLLER_I2C_CLOCK_STRETCHING,
                (configuration & 0x08u) != 0
                    ? "ATTR_VALUE_CONTROLLER_I2C_CLOCK_STRETCHING_ENABLED"
                    : "ATTR_VALUE_CONTROLLER_I2C_CLOCK_STRETCHING_DISABLED");
}

// A port of the controller whose mode changed.
bool portModeChanged(Schema::ArrayController &controller) {
    // The controller's own flag is enough; the children are searched only without it.
    if (controller.isAttributeTrue(Interface::StorageMod::Port::ATTR_NAME_PORT_MODE_CHANGED))
        return true;
    // The children are of mixed types. The cast picks out the ports, and the first changed one
    // ends the search.
    for (Core::DeviceList::iterator child = controller.ChildrenBegin();
         child != controller.ChildrenEnd(); ++child)
        if (dynamic_cast<Schema::Port *>(child->get()) != nullptr &&
            (*child)->isAttributeTrue(Interface::StorageMod::Port::ATTR_NAME_PORT_MODE_CHANGED))
            return true;
    return false;
}

} // namespace

namespace Operations {

// Publishes what page E/3 says about the I2C, MCTP and message interface commands.
// publishOOBInterfaceInfo and publishRebootRequiredStatus read these flags back from the
// controller, so this has to run before them.
void ReadArrayControllerInfo::publishOOBSubcommandSupport(Schema::ArrayController &controller,
                                                          const Reply &, const Reply &featurePages,
                                                          bool featurePagesAvailable) {
    // Zero in both means that nothing is supported or enabled, which is what a missing page
    // leaves.
    uint8_t supported = 0, enabled = 0;
    Common::BoundedReader page;
    // A page of length 0 or 1 counts as absent; the enabled byte is taken
    // only when the page holds it.
    if (pageEntry(featurePages, featurePagesAvailable, 0xE, 0x3, page) && page.size() > 4 + 1) {
        page.u8(5, supported);
        page.u8(6, enabled);
    }
    // For I2C the set bit is the lower one, while for MCTP further down the get bit is: a
    // supported byte of 0x13 means I2C set, I2C get and the message interface.
    bool i2cSet = (supported & 0x01u) != 0, i2cGet = (supported & 0x02u) != 0;
    bool i2cEnabled = (enabled & 0x01u) != 0;
    // These models may support I2C without the page saying so. The sense itself is tried, and
    // success turns on all three I2C flags; failure leaves them as the page had them. The probe
    // has its own result, so a failure ends here.
    if (!i2cGet && Schema::ArrayController::isSpecialOOBModel(controller.GetSharedThis())) {
        Core::OperationReturn probe;
        Reply reply;
        if (oobSense<SenseI2CInfo>(controller, probe, reply))
            i2cSet = i2cGet = i2cEnabled = true;
    }
    // The flags are published even when false, which overwrites the values of an earlier read.
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_I2C_SET_SUPPORTED, i2cSet);
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_I2C_GET_SUPPORTED, i2cGet);
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_GET_SUPPORTED,
                (supported & 0x04u) != 0);
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_SET_SUPPORTED,
                (supported & 0x08u) != 0);
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_I2C_ENABLED, i2cEnabled);
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_ENABLED, (enabled & 0x02u) != 0);
    publishFlag(controller, OobIds::ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED,
                (supported & 0x10u) != 0);
}

// Picks the senses to send by the flags that publishOOBSubcommandSupport left on the controller,
// then publishes each reply.
void ReadArrayControllerInfo::publishOOBInterfaceInfo(Schema::ArrayController &controller) {
    const bool i2cGet = controller.isAttributeTrue(OobIds::ATTR_NAME_CONTROLLER_I2C_GET_SUPPORTED);
    const bool i2cEnabled = controller.isAttributeTrue(OobIds::ATTR_NAME_CONTROLLER_I2C_ENABLED);
    const bool mctpGet =
        controller.isAttributeTrue(OobIds::ATTR_NAME_CONTROLLER_MCTP_GET_SUPPORTED);
    const bool mctpEnabled = controller.isAttributeTrue(OobIds::ATTR_NAME_CONTROLLER_MCTP_ENABLED);
    const bool messaging =
        controller.isAttributeTrue(OobIds::ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED);

    // One result for the three senses: after a failure nothing more is sent.
    Core::OperationReturn own;
    // One buffer serves all three senses in turn. Each reply is published before the next sense
    // can replace it.
    Reply reply;
    if (messaging && oobSense<SenseOOBMessageInterface>(controller, own, reply))
        publishMessageInterface(controller, reply);
    // The special models are asked for their I2C information even if the flags do not show it as
    // supported and enabled.
    if ((i2cGet && i2cEnabled) ||
        Schema::ArrayController::isSpecialOOBModel(controller.GetSharedThis())) {
        if (oobSense<SenseI2CInfo>(controller, own, reply))
            publishI2CInfo(controller, reply);
    }
    // MCTP needs both flags and has no exception for special models. The first four bytes of the
    // reply are the EID, bus, device and function.
    if (mctpGet && mctpEnabled && oobSense<SenseMCTPInfo>(controller, own, reply)) {
        publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_EID,
                                     oobByte(reply, 0));
        publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_BUS,
                                     oobByte(reply, 1));
        publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_DEVICE,
                                     oobByte(reply, 2));
        publishNumber<unsigned char>(controller, OobIds::ATTR_NAME_CONTROLLER_MCTP_FUNCTION,
                                     oobByte(reply, 3));
    }
}

// The flag decides whether publishRebootRequiredStatus looks at the reasons word of the identify
// reply at all, so it must be published first.
void ReadArrayControllerInfo::publishRebootReasonsSupport(Schema::ArrayController &controller,
                                                          const Reply &, const Reply &featurePages,
                                                          bool featurePagesAvailable) {
    Common::BoundedReader page;
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS,
                nonEmptyPage(featurePages, featurePagesAvailable, 0xE, 0x4, page) &&
                    bit8(page, 4, 1));
}

// Merges reasons from the identify reply, from attributes set earlier and from a new sense of the
// message interface. The outcome is a list of reasons and a separate cold reboot flag.
void ReadArrayControllerInfo::publishRebootRequiredStatus(Schema::ArrayController &controller,
                                                          const Reply &identify) {
    controller.removeAttribute(OobIds::ATTR_NAME_CONTROLLER_REBOOT_STATUS);
    controller.removeAttribute(OobIds::ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED);

    // Stays 0 on a controller that does not report reasons, so its identify bytes are not taken
    // for reasons.
    uint32_t reasons = 0;
    if (controller.isAttributeTrue(OobIds::ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS))
        readerOf(identify).littleEndian32(OOB_REBOOT_REASONS, reasons);
    // The top bit is not a reason itself but tells that the reboot must be a cold one: 0x80000011
    // means cold, firmware and message interface change.
    bool cold = (reasons & 0x80000000u) != 0;
    bool firmware = (reasons & 0x01u) != 0, cpld = (reasons & 0x02u) != 0;
    bool powerMode = (reasons & 0x04u) != 0, backplane = (reasons & 0x08u) != 0;
    bool oobChange = (reasons & 0x10u) != 0, unlockedDrive = (reasons & 0x20u) != 0;
    bool relaxedOrdering = (reasons & 0x40u) != 0;
    // These two have no bit in the word; only the power mode warning below can set them.
    bool powerSavings = false, performance = false;

    // A changed port mode asks for a reboot only where the connector mode cannot be changed at run
    // time. That flag comes from publishControllerParameterFeatureSupport, which therefore has to
    // run first.
    const bool portMode =
        portModeChanged(controller) &&
        controller.isAttributeFalse(OobIds::ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED);
    // Can only add the reason; a bit already set in the word is not cleared.
    if (controller.isAttributeTrue(
            OobIds::ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL))
        backplane = true;
    if (controller.isAttributeTrue(OobIds::ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED)) {
        // The local result keeps a failed sense from affecting the rest; oobChange then stays as
        // the reasons word gave it.
        Core::OperationReturn own;
        Reply reply;
        // Interface, configuration and slave address are compared in pairs, bytes 0-2 with 4-6. A
        // single difference means a setting is still waiting for a reboot.
        if (oobSense<SenseOOBMessageInterface>(controller, own, reply))
            for (size_t i = 0; i < 3; ++i)
                if (oobByte(reply, OOB_ACTIVE + i) != oobByte(reply, OOB_PENDING + i))
                    oobChange = true;
    }
    if (controller.hasAttribute(OobIds::ATTR_NAME_POWER_MODE_WARNING_REBOOT)) {
        const std::string warning =
            controller.getAttributeAsString(OobIds::ATTR_NAME_POWER_MODE_WARNING_REBOOT);
        // Tested apart from the chain below, because a warning may ask for a cold reboot and name
        // a power mode at once.
        if (warning.find("COLD_") != std::string::npos)
            cold = true;
        // A named mode replaces the general power mode reason, even one set by the reasons word,
        // so the same change is not listed twice.
        if (warning.find("PERFORMANCE") != std::string::npos) {
            powerMode = powerSavings = false;
            performance = true;
        } else if (warning.find("POWER_SAVINGS") != std::string::npos) {
            powerMode = performance = false;
            powerSavings = true;
        } else if (warning != "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED") {
            // Any other warning counts as the general reason. The not-required text changes
            // nothing, so a bit from the reasons word still stands.
            powerMode = true;
        }
    }

    // Pairs each condition with its text. The order here is the order of the published list.
    const struct {
        bool set;
        const char *item;
    } items[] = {
        {firmware, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_FW_UPDATE"},
        {cpld, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_CPLD_UPDATE"},
        {powerMode, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE"},
        {portMode, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_PORT_MODE_CHANGE"},
        {backplane, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_BACKPLANE_DISCOVERY_PROTOCOL"},
        {oobChange, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_OOB_MESSAGING_CHANGE"},
        {unlockedDrive, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_UNLOCKED_SED_WITH_RIS"},
        {powerSavings, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE_SAVINGS"},
        {performance, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE_PERFORMANCE"},
        {relaxedOrdering, "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_PCIE_RELAXED_ORDERING"},
    };
    Core::AttributeValueList list;
    for (const auto &item : items)
        if (item.set)
            list.push_back(Core::AttributeValue(item.item));
    // The list is never published empty. With a reasons word of 0x80000000 and nothing else set,
    // it holds the unknown reason and the cold flag is true; without the cold bit it holds the
    // not-required value.
    if (list.empty())
        list.push_back(
            Core::AttributeValue(cold ? "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_UNKNOWN"
                                      : "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_NOT_REQUIRED"));
    controller.addAttribute(Core::AttributePair(OobIds::ATTR_NAME_CONTROLLER_REBOOT_STATUS,
                                                Core::AttributeValue(list)));
    // Published on its own because the list does not say whether the reboot has to be a cold one.
    publishFlag(controller, OobIds::ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED, cold);
}

} // namespace Operations
