// The identify members of the third group: the even-more and the extra
// controller flags, each shown only when the reply's fixed part reaches
// past it.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "identifycontrolleridentifiers.h"
#include "logicaldrivediagnostic.h"
#include "readarraycontrollerinfo.h"

#include <iterator>

namespace {

namespace EvenMoreDiag = Interface::DiagnosticMod::ArrayController;
using LogicalDriveDiagnostic::annotateFlagBits;
using LogicalDriveDiagnostic::FlagBit;
using LogicalDriveDiagnostic::replyDword;

// The members, by their reply offsets.
enum : size_t {
    // Each offset is the start of a four-byte word, so the two cover bytes 268 to 271 and 286 to
    // 289. As 286 is not a multiple of four, casting a pointer to uint32_t would be no portable
    // substitute for replyDword.
    EVEN_MORE_CONTROLLER_FLAGS = 268,
    EXTRA_CONTROLLER_FLAGS = 286,
};

} // namespace

namespace Operations {

// Reads the word once and then annotates it from one of two tables, never from both; bit 31 makes
// the choice.
void ReadDeviceDiagnosticInfo::annotateEvenMoreControllerFlags(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure) {
    // The test has to stay ahead of the read: a reply too short for this member adds nothing to
    // the structure.
    if (!identifyControllerCoversOffset268(data, size))
        return;
    const uint32_t flags =
        replyDword(Common::BoundedReader(data, size), EVEN_MORE_CONTROLLER_FLAGS);
    // Bit 31 (the feature pages supported) is told alone when set: bits 16
    // to 30 are examined only without it.
    const FlagBit senseFeatures[] = {
        {31, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SENSE_FEATURES_COMMAND_SUPPORTED, nullptr,
         nullptr, nullptr}};
    // With flags of 0x80010000, bits 31 and 16 are both set, yet only the sense features value is
    // passed on; rapid parity initialization is not mentioned. The constant is unsigned because 1
    // << 31 would shift into the sign bit of a 32-bit int.
    if ((flags & (1u << 31)) != 0) {
        annotateFlagBits(structure, "dwEvenMoreControllerFlags", flags,
                         EvenMoreDiag::ATTR_NAME_CONTROLLER_FLAG, senseFeatures,
                         std::size(senseFeatures));
        // Without this return the same member would be annotated a second time from the table
        // below.
        return;
    }
    // Reached only with bit 31 clear. The positions have gaps: 19 to 21, 24 and 25 have no row,
    // and neither do bits 0 to 15. For example, 0x20400000 has bits 29 and 22 set, which are rapid
    // rebuild and RSYNC rollback.
    const FlagBit others[] = {
        {16, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_RAPID_PARITY_INITIALIZATION_SUPPORTED,
         nullptr, nullptr, nullptr},
        {17, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_IO_BYPASS_FUNCTION_SUPPORTED, nullptr,
         nullptr, nullptr},
        {18, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ROAMING_SPARES_SUPPORTED, nullptr, nullptr,
         nullptr},
        {22, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_RSYNC_ROLLBACK_SUPPORTED, nullptr, nullptr,
         nullptr},
        {23,
         EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ENHANCED_RAPID_PARITY_INITIALIZATION_SUPPORTED,
         nullptr, nullptr, nullptr},
        {26, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_READ_CACHE_ALLOCATED_BUT_NOT_MAPPED, nullptr,
         nullptr, nullptr},
        {27, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_HAS_DEGRADED_CACHE_AT_FAILSAFE_SPEED, nullptr,
         nullptr, nullptr},
        {28, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_IN_ZMR_DUE_TO_BAD_CACHE, nullptr, nullptr,
         nullptr},
        {29, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_RAPID_REBUILD_SUPPORTED, nullptr, nullptr,
         nullptr},
        {30, EvenMoreDiag::ATTR_VALUE_CONTROLLER_FLAG_FLS_ELEVATOR_SUPPORTED, nullptr, nullptr,
         nullptr},
    };
    annotateFlagBits(structure, "dwEvenMoreControllerFlags", flags,
                     EvenMoreDiag::ATTR_NAME_CONTROLLER_FLAG, others, std::size(others));
}

// Makes its own coverage test, since this word lies 18 bytes beyond the even-more flags and a
// reply may hold that one without reaching this one.
void ReadDeviceDiagnosticInfo::annotateExtraControllerFlags(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure) {
    if (!identifyControllerCoversOffset286(data, size))
        return;
    // No bit hides another here, unlike bit 31 of the even-more flags: 0x00001802 selects all
    // logical drives encrypted, sanitize and mixed mode through bits 1, 11 and 12. Bits 0 and 1
    // are separate rows, and nothing in this method makes them exclude each other.
    const FlagBit extra[] = {
        {0, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_SOME_LDRIVES_PLAINTEXT_SOME_ENCRYPTED,
         nullptr, nullptr, nullptr},
        {1, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_ALL_LDRIVES_ENCRYPTED, nullptr, nullptr,
         nullptr},
        {2, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_OPO_SUPPORTED, nullptr, nullptr,
         nullptr},
        {3, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_CLEAR_CONFIG_SUPPORTED, nullptr,
         nullptr, nullptr},
        {4, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_DISABLE_RIGHT_PHYS_SUPPORTED, nullptr,
         nullptr, nullptr},
        {11, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_SANITIZE_SUPPORTED, nullptr, nullptr,
         nullptr},
        {12, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_MIXED_MODE_SUPPORTED, nullptr, nullptr,
         nullptr},
        {15, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_LONG_CONNECTOR_NAMES_SUPPORTED,
         nullptr, nullptr, nullptr},
        {24, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_MIN_STRIP_SIZE_SUPPORTED, nullptr,
         nullptr, nullptr},
        {25, EvenMoreDiag::ATTR_VALUE_EXTRA_CONTROLLER_FLAGS_LONG_BOX_CONNECTOR_NAME_SUPPORTED,
         nullptr, nullptr, nullptr},
    };
    // The count comes from the array itself, so a row can be added or removed without touching
    // this call.
    annotateFlagBits(structure, "dwExtraControllerFlags",
                     replyDword(Common::BoundedReader(data, size), EXTRA_CONTROLLER_FLAGS),
                     EvenMoreDiag::ATTR_NAME_EXTRA_CONTROLLER_FLAGS, extra, std::size(extra));
}

} // namespace Operations
