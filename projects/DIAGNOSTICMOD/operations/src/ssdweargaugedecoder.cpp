/*
 * Builds the wear gauge structure of a solid state drive from attributes the drive object already
 * holds; no command is sent here. Tables pair each member name with the attribute it is taken
 * from, and one helper turns a row into a text member or skips it when the drive lacks the
 * attribute. The decoder walks the tables in a fixed order, stopping early if wear data is not
 * supported and passing over the estimates once the wear-out trip has fired.
 */
#include "readdevicediagnosticinfo.h"

#include "readextendedinfo.h"
#include "ssdwearoutestimate.h"

#include <cstring>
#include <string>

namespace {

namespace WearDrive = Interface::StorageMod::PhysicalDrive;
namespace WearNvme = Interface::StorageMod::NonZentaArrayPhysicalDrive;

// Attributes no identifier of the storage model names for every drive
// class, so their texts are spelt here.
const char *const WEAR_STATUS = "ATTR_NAME_STATUS";
const char *const WEAR_POWER_CYCLES = "ATTR_NAME_EXINFO_POWER_CYCLES";

// One member of the structure and the attribute that feeds it.
struct WearGaugeRow {
    const char *memberName;
    // The address of the identifier, not its text, which is why the texts spelt above are named
    // pointers too.
    const char *const *attribute;
    bool identifier; // a value identifier, shown less its stem
};

// After "Supported", while the drive has wear data.
const WearGaugeRow WEAR_COUNTER_ROWS[] = {
    {"LogFull", &WearDrive::ATTR_NAME_EXINFO_LOG_FULL, true},
    {"Utilization", &WearDrive::ATTR_NAME_EXINFO_SSD_UTILIZATION, false},
    {"PowerOnHours", &WearDrive::ATTR_NAME_EXINFO_POWER_ON_HOURS, false},
    {"PowerCycles", &WEAR_POWER_CYCLES, false},
    {"HasSmartTripSSDWearout", &WearDrive::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, true},
};
// Left out once the wear-out trip has fired.
const WearGaugeRow WEAR_ESTIMATE_ROWS[] = {
    {"RemainingDaysUntilWearout", &WearDrive::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT,
     false},
    {"Has56DayWarning", &WearDrive::ATTR_NAME_EXINFO_HAS_56DAY_WARNING, true},
    {"HasUtilizationWarning", &WearDrive::ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, true},
};
// Added whether or not the wear-out trip has fired, as long as wear data is supported.
const WearGaugeRow WEAR_WARNING_ROWS[] = {
    {"HasAvailableSpareSpaceBelowThresholdWarning",
     &WearNvme::ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD, true},
    {"HasTemperatureExceededCriticalThresholdWarning",
     &WearNvme::ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD, true},
    {"HasDeviceReliabilityWarning", &WearNvme::ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED, true},
    {"HasMediaInReadOnlyModeWarning", &WearNvme::ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE, true},
    {"HasVolatileMemoryBackupDeviceFailedWarning",
     &WearNvme::ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED, true},
};

// The state word of a value identifier: the text after its stem,
// "ATTR_VALUE_" + the attribute name less "ATTR_NAME_" + "_". A text that
// does not begin with the stem is shown whole.
std::string wearStateWord(const char *attribute, const std::string &value) {
    // For "ATTR_NAME_STATUS" the stem becomes "ATTR_VALUE_STATUS_", so the value
    // "ATTR_VALUE_STATUS_OK" is shown as "OK".
    const char *const namePrefix = "ATTR_NAME_";
    std::string stem = "ATTR_VALUE_";
    if (std::strncmp(attribute, namePrefix, std::strlen(namePrefix)) == 0)
        stem += attribute + std::strlen(namePrefix);
    else
        stem += attribute;
    stem += "_";
    // The size must be strictly greater, so a value equal to the bare stem is returned whole and
    // not as an empty text.
    if (value.size() > stem.size() && value.compare(0, stem.size(), stem) == 0)
        return value.substr(stem.size());
    return value;
}

// A missing attribute leaves its member out altogether, so a reader of the structure can't take an
// absent value for an empty or zero one.
void addWearMember(const Core::AttributeCompositePtr &structure, Core::Device &drive,
                   const WearGaugeRow &row) {
    const char *attribute = *row.attribute;
    if (!drive.hasAttribute(attribute))
        return;
    const std::string value = drive.getAttributeAsString(attribute);
    Operations::ReadDeviceDiagnosticInfo::addTextMember(
        structure, row.memberName, row.identifier ? wearStateWord(attribute, value) : value);
}

// The row count is deduced from the array, so a table can grow without a count to keep in step.
template <size_t N>
void addWearMembers(const Core::AttributeCompositePtr &structure, Core::Device &drive,
                    const WearGaugeRow (&rows)[N]) {
    for (const WearGaugeRow &row : rows)
        addWearMember(structure, drive, row);
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeSsdWearGauge(Core::Device &drive,
                                                  Core::AttributeCompositePtr node) {
    Core::AttributeCompositePtr structure =
        appendStructureNode(node, "ZENTA_SSD_WEAR_GAUGE", nullptr);
    // Status comes before the support check, so a drive without wear data still shows it.
    const WearGaugeRow status = {"Status", &WEAR_STATUS, true};
    addWearMember(structure, drive, status);

    const char *supported = WearDrive::ATTR_NAME_EXINFO_SUPPORTED;
    // A drive that lacks the attribute is reported as not supported, in the same word a stripped
    // value would give.
    if (!drive.hasAttribute(supported)) {
        addTextMember(structure, "Supported", "FALSE");
        return;
    }
    const std::string supportedText =
        wearStateWord(supported, drive.getAttributeAsString(supported));
    addTextMember(structure, "Supported", supportedText);
    // The comparison is with the stripped word, so it depends on the value carrying the stem of
    // this very attribute. Any other text ends the structure after "Supported".
    if (supportedText != "TRUE")
        return;

    addWearMembers(structure, drive, WEAR_COUNTER_ROWS);
    // Only an explicit true value suppresses the estimates. A drive without the trip attribute
    // still gets them.
    if (!drive.hasAttributeValue(WearDrive::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT,
                                 WearDrive::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE))
        addWearMembers(structure, drive, WEAR_ESTIMATE_ROWS);
    addWearMembers(structure, drive, WEAR_WARNING_ROWS);
}

} // namespace Operations
