// The shared availability filters on small device chains: online firmware
// activation, controller status and encryption lock-out, with array and
// failed array controllers, adapters and trees without any controller.

#include "sharedfilters.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include "KORALMOD/standins.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace Result = Interface::KORALMod::OperationReturn;
namespace Ctl = Interface::StorageMod::ArrayController;
namespace Reason = Interface::StorageMod::UnavailableOperationReason;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

const char *const FILTER_AC = Ctl::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const char *const FILTER_HBA = Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
const char *const FILTER_FAC =
    Interface::StorageMod::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
const char *const FILTER_ARRAY = "ATTR_VALUE_TYPE_ARRAY";
const char *const FILTER_ENCL = "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE";
const char *const SEP = "ATTR_VALUE_TYPE_SEP";
const char *const PD = "ATTR_VALUE_TYPE_PHYSICAL_DRIVE";

const char *const OFA_ACTIVE = "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE";
const char *const NOT_OK = "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK";
const char *const LOCKED = "ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED";
const char *const OFA_ACTIVE_COMMENT = "The controller is performing Online Firmware Activation "
                                       "or delay <= 1 minute, config changes are disabled.";
const char *const NOT_OK_COMMENT = "Controller attr ATTR_NAME_STATUS is not OK";
const char *const LOCKED_COMMENT = "The controller is locked due to a missing Encryption boot "
                                   "password - (pBootPasswordStatus->wStatus & BIT1)";

// A device that is only its type and the attributes a test gives it.
class FilterTypedDevice
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, FilterTypedDevice> {
public:
    FilterTypedDevice(const std::string &key, const char *type) : m_key(key) {
        addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                         Core::AttributeValue(type)));
    }
    FilterTypedDevice(const FilterTypedDevice &other) = default;

    std::string BuildUniqueId() override { return nestedId("/", m_key); }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }

private:
    std::string m_key;
};

// root -> types[0] -> types[1] -> ...; the device at index `deleted` (if not
// -1) is marked deleted.
struct Chain {
    explicit Chain(const std::vector<const char *> &types, int deleted = -1) {
        root = (new Standin::Root)->GetSharedThis();
        Core::DevicePtr parent = root;
        for (size_t i = 0; i < types.size(); ++i) {
            Common::shared_ptr<FilterTypedDevice> device(
                new FilterTypedDevice(std::to_string(i), types[i]));
            parent->AddDevice(device); // adding clears the deleted mark
            if (static_cast<int>(i) == deleted)
                device->markDeleted(true);
            devices.push_back(device);
            parent = device;
        }
    }
    // Sets an attribute of the device at index; a null text leaves it absent.
    void set(size_t index, const char *name, const char *text) {
        if (text != nullptr)
            devices[index]->addAttribute(Core::AttributePair(name, Core::AttributeValue(text)));
    }

    Core::DevicePtr root;
    std::vector<Core::DevicePtr> devices;
};

// "" when available without attributes; the reason when unavailable with that
// reason and its comment, both held as std::string; otherwise a description of
// what is wrong.
std::string verdictOf(const Core::FilterReturn &verdict) {
    const Core::AttributeValue reason =
        verdict.getAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON);
    const Core::AttributeValue comment =
        verdict.getAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT);
    unsigned count = 0;
    for (Core::AttributeSource::const_iterator it = verdict.attributesBegin();
         it != verdict.attributesEnd(); ++it)
        ++count;
    if (verdict.available)
        return count == 0 ? "" : "available with attributes";
    if (count != 2 || reason.type() != typeid(std::string) || comment.type() != typeid(std::string))
        return "unavailable with a malformed reason";
    const std::string text = reason.text();
    const char *expected = text == OFA_ACTIVE ? OFA_ACTIVE_COMMENT
                           : text == NOT_OK   ? NOT_OK_COMMENT
                           : text == LOCKED   ? LOCKED_COMMENT
                                              : "";
    if (comment.text() != expected)
        return text + " with comment \"" + comment.text() + "\"";
    return text;
}

// Every attribute of every device of the chain, as "name=text".
std::vector<std::string> snapshot(const Chain &chain) {
    std::vector<std::string> all;
    for (const Core::DevicePtr &device : chain.devices)
        for (Core::AttributeSource::const_iterator it = device->attributesBegin();
             it != device->attributesEnd(); ++it)
            all.push_back(it->first + "=" + it->second.text());
    return all;
}

std::string applied(Core::Filter &filter, const Core::DevicePtr &device) {
    return verdictOf(filter.apply(device));
}

} // namespace

TEST(SharedFilters, OnlineFirmwareActivationStateAndFlag) {
    const char *const INACTIVE = "";
    const struct {
        const char *state; // null: attribute absent
        bool active;
        const char *flag0;
        const char *flag1;
    } rows[] = {
        {nullptr, false, INACTIVE, INACTIVE},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING", false, INACTIVE, INACTIVE},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED", false, INACTIVE, INACTIVE},
        {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED", false, INACTIVE, INACTIVE},
        {"ATTR_VALUE_OFA_STATUS_NOT_ENABLED", false, INACTIVE, INACTIVE},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING", false, INACTIVE, INACTIVE},
        {"ATTR_VALUE_OFA_STATUS_INITIATE_PENDING", true, INACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_METADATA_PREP", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_PAUSING_BKGND", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_HOST_CALMING", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_FLUSHING", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_FINAL_CHECK", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_RESETTING", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_UNKNOWN", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_NOT_YET_NAMED", true, OFA_ACTIVE, OFA_ACTIVE},
        {"ATTR_VALUE_OFA_STATUS_not_running", true, OFA_ACTIVE, OFA_ACTIVE},
    };
    // The controller's own state decides, for the controller and for the
    // devices below it, whether it is an array or a failed array controller.
    for (const char *type : {FILTER_AC, FILTER_FAC}) {
        for (const auto &r : rows) {
            Chain chain({type, FILTER_ARRAY, PD});
            chain.set(0, Ctl::ATTR_NAME_OFA_STATUS, r.state);
            const std::string row = std::string(type) + " " + (r.state ? r.state : "absent");
            EXPECT_EQ(r.active, isOFAActive(chain.devices[0])) << row;
            for (const Core::DevicePtr &device : chain.devices) {
                FilterOFAStatus pendingAllowed(0);
                FilterOFAStatus pendingBlocked(1);
                EXPECT_EQ(r.flag0, applied(pendingAllowed, device)) << row << " flag 0";
                EXPECT_EQ(r.flag1, applied(pendingBlocked, device)) << row << " flag 1";
            }
        }
    }
    EXPECT_FALSE(isOFAActive(Core::DevicePtr()));
}

TEST(SharedFilters, ControllerStatusAndEncryptionLockout) {
    const char *const OK = Ctl::ATTR_VALUE_STATUS_OK;
    const char *const TRUE_ = Ctl::ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE;
    const char *const FALSE_ = Ctl::ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE;
    const struct {
        const char *row;
        const char *status; // null: absent
        const char *locked; // null: absent
        const char *noLockoutCheck;
        const char *full;
    } rows[] = {
        {"status absent", nullptr, nullptr, NOT_OK, NOT_OK},
        {"status absent and locked", nullptr, TRUE_, NOT_OK, NOT_OK},
        {"status OK", OK, nullptr, "", ""},
        {"status OK, not locked", OK, FALSE_, "", ""},
        {"status OK, locked", OK, TRUE_, "", LOCKED},
        {"status not OK", "ATTR_VALUE_STATUS_FAILED", nullptr, NOT_OK, NOT_OK},
        {"status not OK and locked", "ATTR_VALUE_STATUS_FAILED", TRUE_, NOT_OK, NOT_OK},
        {"status empty", "", FALSE_, NOT_OK, NOT_OK},
        {"status lower case", "attr_value_status_ok", nullptr, NOT_OK, NOT_OK},
        {"lock text other than TRUE", OK, "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_UNKNOWN", "",
         ""},
    };
    // The controller itself, a physical drive below its array and an enclosure
    // processor below its enclosure all take the controller's verdict.
    for (const char *type : {FILTER_AC, FILTER_FAC}) {
        for (const auto &r : rows) {
            Chain drives({type, FILTER_ARRAY, PD});
            drives.set(0, Ctl::ATTR_NAME_STATUS, r.status);
            drives.set(0, Ctl::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED, r.locked);
            Chain enclosures({type, FILTER_ENCL, SEP});
            enclosures.set(0, Ctl::ATTR_NAME_STATUS, r.status);
            enclosures.set(0, Ctl::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED, r.locked);
            for (const Core::DevicePtr &device :
                 {drives.devices[0], drives.devices[2], enclosures.devices[2]}) {
                const std::string row = std::string(type) + " " + r.row + " on " +
                                        device->getAttributeAsString("ATTR_NAME_TYPE");
                FilterControllerStatusNoEncryptionLockoutCheck noLockoutCheck;
                FilterControllerStatus full;
                EXPECT_EQ(r.noLockoutCheck, applied(noLockoutCheck, device)) << row;
                EXPECT_EQ(r.full, applied(full, device)) << row;
            }
        }
    }
}

TEST(SharedFilters, DevicesWithoutAnOwningArrayController) {
    // Only array and failed array controllers own a device for these filters;
    // an adapter's attributes are never read. Without an owner the activation
    // filter leaves the device available and the status filters, having no
    // status to read, refuse it as not OK.
    const struct {
        const char *row;
        std::vector<const char *> chain;
        int deleted;
        int device; // -1: a null device, -2: the root
    } rows[] = {
        {"drive below enclosure below adapter", {FILTER_HBA, FILTER_ENCL, PD}, -1, 2},
        {"adapter itself", {FILTER_HBA}, -1, 0},
        {"drive directly below the root", {PD}, -1, 0},
        {"the root", {}, -1, -2},
        {"deleted array hides the controller", {FILTER_AC, FILTER_ARRAY, PD}, 1, 2},
        {"null device", {}, -1, -1},
    };
    for (const auto &r : rows) {
        Chain chain(r.chain, r.deleted);
        // Every controller-like device carries states that would refuse.
        for (size_t i = 0; i < chain.devices.size(); ++i) {
            chain.set(i, Ctl::ATTR_NAME_OFA_STATUS, "ATTR_VALUE_OFA_STATUS_FLUSHING");
            chain.set(i, Ctl::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED");
            chain.set(i, Ctl::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED,
                      Ctl::ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE);
        }
        Core::DevicePtr device = r.device == -1   ? Core::DevicePtr()
                                 : r.device == -2 ? chain.root
                                                  : chain.devices[r.device];
        FilterOFAStatus pendingAllowed(0);
        FilterOFAStatus pendingBlocked(1);
        FilterControllerStatusNoEncryptionLockoutCheck noLockoutCheck;
        FilterControllerStatus full;
        EXPECT_EQ("", applied(pendingAllowed, device)) << r.row;
        EXPECT_EQ("", applied(pendingBlocked, device)) << r.row;
        EXPECT_EQ(NOT_OK, applied(noLockoutCheck, device)) << r.row;
        EXPECT_EQ(NOT_OK, applied(full, device)) << r.row;
    }
}

TEST(SharedFilters, FiltersThroughTheBasePointer) {
    Chain chain({FILTER_AC, FILTER_ARRAY, PD});
    chain.set(0, Ctl::ATTR_NAME_OFA_STATUS, "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING");
    chain.set(0, Ctl::ATTR_NAME_STATUS, Ctl::ATTR_VALUE_STATUS_OK);
    chain.set(0, Ctl::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED,
              Ctl::ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE);
    const struct {
        const char *row;
        Common::shared_ptr<Core::Filter> filter;
        const char *verdict;
    } rows[] = {
        {"activation, pending allowed", Common::shared_ptr<Core::Filter>(new FilterOFAStatus(0)),
         ""},
        {"activation, pending blocked", Common::shared_ptr<Core::Filter>(new FilterOFAStatus(1)),
         OFA_ACTIVE},
        {"status only",
         Common::shared_ptr<Core::Filter>(new FilterControllerStatusNoEncryptionLockoutCheck), ""},
        {"status and lock-out", Common::shared_ptr<Core::Filter>(new FilterControllerStatus),
         LOCKED},
    };
    const std::vector<std::string> before = snapshot(chain);
    for (const auto &r : rows)
        EXPECT_EQ(r.verdict, verdictOf(r.filter->apply(chain.devices[2]))) << r.row;
    // Nothing in the tree changed.
    EXPECT_EQ(before, snapshot(chain));
}

TEST(SharedFilters, PublishUnavailableReasonSetsFlagAndReplacesReason) {
    const struct {
        const char *row;
        const char *earlier; // null: no earlier reason
        const char *reason;
        std::string text;
        bool holdsText;
    } rows[] = {
        {"reason", nullptr, NOT_OK, NOT_OK, true},
        {"replaces an earlier reason", OFA_ACTIVE, LOCKED, LOCKED, true},
        {"empty reason", nullptr, "", "", true},
        {"null reason", nullptr, nullptr, "", false},
        {"null reason replaces an earlier one", NOT_OK, nullptr, "", false},
    };
    for (const auto &r : rows) {
        Core::FilterReturn verdict;
        verdict.addAttribute(Core::AttributePair(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                                                 Core::AttributeValue("kept")));
        if (r.earlier != nullptr)
            verdict.addAttribute(Core::AttributePair(Unavailable::ATTR_NAME_UNAVAILABLE_REASON,
                                                     Core::AttributeValue(r.earlier)));
        publishUnavailableReason(verdict, r.reason);
        EXPECT_FALSE(verdict.available) << r.row;
        ASSERT_TRUE(verdict.hasAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON)) << r.row;
        const Core::AttributeValue value =
            verdict.getAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON);
        EXPECT_EQ(r.text, value.text()) << r.row;
        EXPECT_EQ(r.holdsText, value.type() == typeid(std::string)) << r.row;
        EXPECT_EQ(!r.holdsText, value.empty()) << r.row;
        EXPECT_EQ("kept",
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT))
            << r.row;
    }
}

namespace {

// A filter that keeps child filters and applies them in order.
class ComposedFilter : public Core::Filter {
public:
    void addChild(const Common::shared_ptr<Core::Filter> &child) { m_children.push_back(child); }
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        for (FilterList::iterator it = m_children.begin(); it != m_children.end(); ++it) {
            Core::FilterReturn step = (*it)->apply(device);
            step.publishAttributes(verdict);
            verdict.available = step.available;
            if (!verdict.available)
                break;
        }
        return verdict;
    }
    unsigned long children() const { return m_children.size(); }
};

} // namespace

TEST(SharedFilters, ChildFiltersAreHeldAndReleased) {
    Chain chain({FILTER_AC, PD});
    chain.set(0, Ctl::ATTR_NAME_OFA_STATUS, "ATTR_VALUE_OFA_STATUS_RESETTING");
    chain.set(0, Ctl::ATTR_NAME_STATUS, Ctl::ATTR_VALUE_STATUS_OK);
    Common::shared_ptr<Core::Filter> status(new FilterControllerStatus);
    Common::shared_ptr<Core::Filter> activation(new FilterOFAStatus(0));
    {
        ComposedFilter composed;
        EXPECT_EQ(0ul, composed.children());
        composed.addChild(status);
        composed.addChild(activation);
        EXPECT_EQ(2ull, status.useCount());
        EXPECT_EQ(OFA_ACTIVE, verdictOf(composed.apply(chain.devices[1])));
    }
    EXPECT_EQ(1ull, status.useCount());
    EXPECT_EQ(1ull, activation.useCount());
}
