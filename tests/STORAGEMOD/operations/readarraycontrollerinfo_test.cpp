/*
 * Checks how raw controller replies become published attributes, from single guard functions up to
 * a whole read. Most tests are tables: each row builds identify, feature-page or parameter bytes,
 * hands them to one publishing routine and compares the resulting attributes, with "(absent)"
 * standing for an attribute that is not there. Routines that need no reply of their own run on an
 * offline controller, while those that send commands run against the simulated controller ctrl,
 * whose command log is checked too. Order matters because several routines read attributes that
 * others publish, such as software RAID, VOD and minimum-strip support. The global capability
 * switches are shared by the whole process, so a test that changes one sets it back.
 */
#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "controlleridentification.h"
#include "controllerinforeads.h"
#include "discoverarraycontroller.h"
#include "globalcapabilitymask.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemalogicaldrive.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

// Inside the bench's namespace: the unity build puts other tests beside
// these.
namespace ControllerInfoTest {
namespace Ids = Interface::StorageMod::ArrayController;

namespace {

// The controller name for tests that are not about the name. The name can change an answer: the
// last check of IdentifyPathFixedAnswers uses a different one that makes VOD supported whatever
// the reply says.
const char *const KARBISTO = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1";

// Expected texts come from the attribute's own name, so a table row needs the name only:
// ATTR_NAME_VOD_SUPPORTED gives ATTR_VALUE_VOD_SUPPORTED_TRUE here and the _FALSE form below.
std::string trueOf(const char *name) { return flagValue(name, true); }
std::string falseOf(const char *name) { return flagValue(name, false); }

// A text field written over the reply, NUL-padded to width.
void putText(Bytes &reply, size_t offset, const std::string &text, size_t width) {
    // A text as long as its field leaves no NUL. "8.00" at offset 5 with width 4 runs straight
    // into the next revision at offset 9, so a reader has to stop at the width or it would return
    // "8.008.32".
    Sim::Bmic::putText(reply, offset, text, width);
}

} // namespace

// --- guards --------------------------------------------------------------------

// Bit 20 of dwYetMoreControllerFlags against fixed lengths around the
// guarded offsets: a length equal to an offset does not cover it.
TEST(ControllerInfoGuards, FlagTimesFixedLength) {
    struct Row {
        bool flag;
        // The fixed length the reply reports about itself, not the size of the buffer, which stays
        // larger in these rows.
        uint32_t length;
        // The mode byte sits at offset 292, so hasMode first holds at length 293, just as offset
        // 286 is first covered at length 287.
        bool covers268, covers286, hasMode;
    };
    // The second half repeats the same lengths with the flag clear. All of them expect false, even
    // 293, because without bit 20 the reported length does not count.
    const Row rows[] = {
        {true, 268, false, false, false},  {true, 286, true, false, false},
        {true, 287, true, true, false},    {true, 292, true, true, false},
        {true, 293, true, true, true},     {false, 268, false, false, false},
        {false, 286, false, false, false}, {false, 287, false, false, false},
        {false, 292, false, false, false}, {false, 293, false, false, false},
    };
    for (const Row &row : rows) {
        Bytes identify = identifyReply(row.length, row.flag);
        // Feature-page support needs bit 31 of the word at 268 as well as the guard. With the bit
        // set in each row, the last check of the loop depends on the guard alone.
        setBit(identify, 268, 31);
        // The label is printed only on a failure and names the flag and length, since the rows
        // have no label of their own.
        const std::string label = std::string(row.flag ? "bit 20 set" : "bit 20 clear") +
                                  ", length " + std::to_string(row.length);
        EXPECT_EQ(row.covers268,
                  identifyControllerCoversOffset268(identify.data(), identify.size()))
            << label;
        EXPECT_EQ(row.covers286,
                  identifyControllerCoversOffset286(identify.data(), identify.size()))
            << label;
        EXPECT_EQ(row.hasMode, identifyHasControllerMode(identify.data(), identify.size()))
            << label;
        EXPECT_EQ(row.covers268, supportsSenseFeaturePages(identify.data(), identify.size()))
            << label;
    }
    // A reply that ends before the flag words fails every guard.
    Bytes shortReply = identifyReply(1000);
    // The reply still reports a length of 1000, but its buffer now ends before offset 268. The
    // guards must therefore test the real size too, or they would read behind the vector.
    shortReply.resize(200);
    EXPECT_FALSE(identifyControllerCoversOffset268(shortReply.data(), shortReply.size()));
    EXPECT_FALSE(identifyControllerCoversOffset286(shortReply.data(), shortReply.size()));
    // A null pointer with size 0 must be turned down before anything is read through it.
    EXPECT_FALSE(supportsSenseFeaturePages(nullptr, 0));
    // Bit 31 clear: no feature pages, whatever the length.
    const Bytes noPages = identifyReply(1000);
    EXPECT_FALSE(supportsSenseFeaturePages(noPages.data(), noPages.size()));
}

// --- firmware versions ---------------------------------------------------------

TEST(ControllerInfoFirmwareVersion, EdgeTexts) {
    // One set of identify fields with the two texts they should lead to. The running and the
    // pending version come from different fields and follow different rules when nothing usable is
    // found.
    struct Row {
        const char *label;
        // Running revision, written at offset 5 in four characters.
        const char *ram;
        // Revision at offset 9, the pending version unless the longer field at 455 takes over.
        const char *rom;
        // Fixed length written at offset 240. The pending field at 455 counts from 456 upwards.
        uint32_t fixedLength;
        const char *pendingField;
        // Bit 29 of the word at 286. When set, the running version is taken from the tag at offset
        // 325 instead of the revision at offset 5.
        bool tagFlag;
        const char *tag;
        const char *version; // expected; null: the earlier "0.01" stays
        const char *pending; // expected; null: absent
    };
    // With length 456 the field at 455 wins even when it is blank: the pending version is then
    // removed, not taken from the revision 8.32. With length 455 the same field is ignored and
    // 8.32 is used. An empty tag keeps the earlier running version instead of falling back to
    // 8.00.
    const Row rows[] = {
        {"revisions", "8.00", "8.32", 400, "", false, "", "8.00", "8.32"},
        {"pending field past 455", "8.00", "8.32", 456, "  8.50  ", false, "", "8.00", "8.50"},
        {"length exactly 455", "8.00", "8.32", 455, "8.50", false, "", "8.00", "8.32"},
        {"tag holds the version", "8.00", "8.32", 400, "", true, " 5.10 build 7 ", "5.10 build 7",
         "8.32"},
        {"tag empty keeps the earlier", "8.00", "8.32", 400, "", true, "", nullptr, "8.32"},
        {"pending of blanks", "8.00", "    ", 400, "", false, "", "8.00", nullptr},
        {"blank pending field", "8.00", "8.32", 456, "   ", false, "", "8.00", nullptr},
        {"zero reply", "", "", 0, "", false, "", nullptr, nullptr},
    };
    for (const Row &row : rows) {
        // Starts from zeros and not from identifyReply, so bit 20 of the guard flags is never set
        // here. The rows therefore also show that the pending field depends on the fixed length
        // without that flag.
        Bytes identify(1024, 0);
        putText(identify, 5, row.ram, 4);
        putText(identify, 9, row.rom, 4);
        Sim::Bmic::putLe(identify, 240, row.fixedLength, 4);
        putText(identify, 455, row.pendingField, 32);
        if (row.tagFlag)
            setBit(identify, 286, 29);
        // The tag is written whether or not its flag is set; the flag decides if it is used.
        putText(identify, 325, row.tag, 32);

        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        // Both attributes get an earlier value so that "kept" and "removed" can be told apart.
        // With nothing usable in the reply, the running version must still read 0.01, while the
        // pending 0.02 must be gone.
        SchemaTest::setText(*controller, Ids::ATTR_NAME_FIRMWARE_VERSION, "0.01");
        SchemaTest::setText(*controller, Ids::ATTR_NAME_FIRMWARE_VERSION_PENDING, "0.02");
        Info::publishFirmwareVersion(*controller, KARBISTO, identify);
        EXPECT_EQ(row.version != nullptr ? row.version : "0.01",
                  valueOf(*controller, Ids::ATTR_NAME_FIRMWARE_VERSION))
            << row.label;
        EXPECT_EQ(row.pending != nullptr ? row.pending : "(absent)",
                  valueOf(*controller, Ids::ATTR_NAME_FIRMWARE_VERSION_PENDING))
            << row.label;
    }
    // A revision ends at its first NUL.
    Bytes identify(1024, 0);
    // Copied as raw bytes, since a text made from a C string would end at the NUL and the two
    // nines behind it would never reach the reply. A result of "799" or "7" plus rubbish would
    // show that the NUL was skipped.
    const char cut[4] = {'7', '\0', '9', '9'};
    std::memcpy(&identify[5], cut, 4);
    Common::shared_ptr<Schema::ArrayController> controller = offlineController();
    Info::publishFirmwareVersion(*controller, KARBISTO, identify);
    EXPECT_EQ("7", valueOf(*controller, Ids::ATTR_NAME_FIRMWARE_VERSION));
}

// The modular family's form of the running version.
TEST(ControllerInfoFirmwareVersion, ModularFamilyText) {
    // Blanks are cut off first, and only a text of four characters is split two and two, with a
    // leading zero dropped: "0150" becomes 1.50 and "1150" becomes 11.50. Other lengths come back
    // untouched, blanks included, as " 150 " shows with its three digits.
    const struct {
        const char *active;
        const char *text;
    } rows[] = {
        {"0150", "1.50"},   {"1150", "11.50"},  {" 150 ", " 150 "},
        {" 0150 ", "1.50"}, {"11500", "11500"}, {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.text, ControllerInfoReads::modularVersionText(row.active)) << row.active;
}

// --- controller modes ----------------------------------------------------------

class ControllerInfoModes : public ControllerInfoBench {};

// Traces the support bits, the current mode byte and the two flag bytes through to the published
// mode attributes, and checks whether the parameters command was needed for them.
TEST_F(ControllerInfoModes, NvramFlagCases) {
    // Support bits of a row, combined with |. The loop turns H into bit 25 of the word at 184, Z
    // into bit 5 of the word at 286 and M into bit 12 of that same word.
    enum { H = 1, Z = 2, M = 4 };
    struct Row {
        const char *label;
        int support;
        // Byte 292 of the identify reply. 0 is ZentaArray, 1 is HBA, or mixed when the M bit is
        // set, and 2 is a mode that is not known.
        uint8_t currentMode;
        // Two copies of the mode flags: powerUp goes to identify byte 237 and nvram to byte 123 of
        // the parameters reply. A difference between them is what HBA_MODE_CHANGED reports.
        uint8_t powerUp, nvram;
        // Whether opcode 0x64 is expected for this row. An unknown mode or a controller without H,
        // Z and M ends before that command.
        bool parametersSent;
        const char *mode, *changed, *enabled, *mixedEnabled, *pending;
    };
    // The text valueOf gives for an attribute that is not there.
    const char *A = "(absent)";
    // Bit 3 (0x08) asks for HBA and bit 2 (0x04) for mixed. With Z, 0x08 leads to a pending HBA
    // mode, 0x00 to ZentaArray, and 0x0C with both bits to UNKNOWN. With H alone, 0x04 is enough
    // for HBA_MODE_ENABLED_TRUE, and the mixed and pending attributes stay absent. Comparing 0x09
    // with 0x08 gives CHANGED_TRUE although only bit 0 differs.
    const Row rows[] = {
        {"Z, HBA bit", Z, 0, 0x08, 0x08, true, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY",
         "ATTR_VALUE_HBA_MODE_CHANGED_FALSE", "ATTR_VALUE_HBA_MODE_ENABLED_TRUE",
         "ATTR_VALUE_HBA_MIXED_MODE_ENABLED_FALSE", "ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA"},
        {"Z, both bits", Z, 0, 0x0C, 0x0C, true, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY",
         "ATTR_VALUE_HBA_MODE_CHANGED_FALSE", "ATTR_VALUE_HBA_MODE_ENABLED_TRUE",
         "ATTR_VALUE_HBA_MIXED_MODE_ENABLED_TRUE", "ATTR_VALUE_PENDING_CONTROLLER_MODE_UNKNOWN"},
        {"Z, no bit", Z, 1, 0x00, 0x00, true, "ATTR_VALUE_CONTROLLER_MODE_HBA",
         "ATTR_VALUE_HBA_MODE_CHANGED_FALSE", "ATTR_VALUE_HBA_MODE_ENABLED_FALSE",
         "ATTR_VALUE_HBA_MIXED_MODE_ENABLED_FALSE",
         "ATTR_VALUE_PENDING_CONTROLLER_MODE_ZENTAARRAY"},
        {"H, mixed bit", H, 0, 0x04, 0x04, true, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY",
         "ATTR_VALUE_HBA_MODE_CHANGED_FALSE", "ATTR_VALUE_HBA_MODE_ENABLED_TRUE", A, A},
        {"H, any differing bit", H, 0, 0x09, 0x08, true, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY",
         "ATTR_VALUE_HBA_MODE_CHANGED_TRUE", "ATTR_VALUE_HBA_MODE_ENABLED_TRUE", A, A},
        {"mixed-capable", H | Z | M, 1, 0x00, 0x08, true, "ATTR_VALUE_CONTROLLER_MODE_MIXED", A, A,
         A, A},
        {"unknown mode", H, 2, 0x00, 0x08, false, "ATTR_VALUE_CONTROLLER_MODE_UNKNOWN", A, A, A, A},
        {"nothing supported", 0, 0, 0x00, 0x08, false, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY", A,
         A, A, A},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // Built with the bench's key and address so that the parameters command reaches the
        // simulated controller. A new one for each row keeps attributes of the previous row out of
        // the absent checks.
        Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController(
            PhysicalDriveTest::CONTROLLER_KEY, PhysicalDriveTest::controllerAddress());
        Bytes identify = identifyReply(1000);
        // The three support bits are set one by one on a reply that reports length 1000, long
        // enough for the word at 286 and the mode byte at 292 to count.
        if (row.support & H)
            setBit(identify, 184, 25);
        if (row.support & Z)
            setBit(identify, 286, 5);
        if (row.support & M)
            setBit(identify, 286, 12);
        identify[292] = row.currentMode;
        identify[237] = row.powerUp;
        Bytes parameters(512, 0);
        parameters[123] = row.nvram;
        ctrl->setBmicReply(0x64, parameters);
        // The command log runs on through all rows, so the count before the call is subtracted to
        // see what this row sent.
        const size_t before = ctrl->bmicCommandsFor(0x64).size();

        // No feature pages are available here, so everything but the bypass threshold has to come
        // from the identify and parameters replies.
        Info::publishControllerModes(*controller, identify, Bytes(512, 0), false);
        EXPECT_EQ(row.parametersSent ? 1u : 0u, ctrl->bmicCommandsFor(0x64).size() - before);
        // Both support flags are published for each row, even for the unknown mode and for a
        // controller that supports neither.
        EXPECT_EQ(row.support & H ? "ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE"
                                  : "ATTR_VALUE_HBA_MODE_SUPPORTED_FALSE",
                  valueOf(*controller, Ids::ATTR_NAME_HBA_MODE_SUPPORTED));
        EXPECT_EQ(row.support & Z ? "ATTR_VALUE_ZENTA_HBA_MODE_SUPPORTED_TRUE"
                                  : "ATTR_VALUE_ZENTA_HBA_MODE_SUPPORTED_FALSE",
                  valueOf(*controller, Ids::ATTR_NAME_ZENTA_HBA_MODE_SUPPORTED));
        EXPECT_EQ(row.mode, valueOf(*controller, Ids::ATTR_NAME_CONTROLLER_MODE));
        EXPECT_EQ(row.changed, valueOf(*controller, Ids::ATTR_NAME_HBA_MODE_CHANGED));
        EXPECT_EQ(row.enabled, valueOf(*controller, Ids::ATTR_NAME_HBA_MODE_ENABLED));
        EXPECT_EQ(row.mixedEnabled, valueOf(*controller, Ids::ATTR_NAME_HBA_MIXED_MODE_ENABLED));
        EXPECT_EQ(row.pending, valueOf(*controller, Ids::ATTR_NAME_PENDING_CONTROLLER_MODE));
        // Without feature pages the threshold is never supported.
        EXPECT_EQ(
            row.parametersSent ? "ATTR_VALUE_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED_FALSE"
                               : A,
            valueOf(*controller, Ids::ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED));
    }
}

// The bypass threshold from page 1/1 bit 3 and the parameters' limit (65
// for 0); a failed parameters read publishes nothing past the support.
TEST_F(ControllerInfoModes, BypassThresholdAndFailedParameters) {
    struct Row {
        const char *label;
        // Data of feature page 1/1. Only bit 3 of its first byte matters here, and an empty list
        // stands for a page too short to hold that byte.
        Bytes page11;
        // Little-endian limit at offset 224 of the parameters reply.
        uint32_t limit;
        // Makes the parameters command fail although a good reply is in place.
        bool fails;
        const char *supported, *size;
    };
    // A limit of 4096 is published as it is and a limit of 0 as 65. 0x04 has bit 2 set but not bit
    // 3, so the threshold is unsupported and the size stays absent even though the parameters hold
    // 4096. The failing row has the support bit set and still expects neither attribute.
    const Row rows[] = {
        {"limit",
         {0x08},
         4096,
         false,
         "ATTR_VALUE_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED_TRUE",
         "4096"},
        {"limit 0",
         {0x08},
         0,
         false,
         "ATTR_VALUE_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED_TRUE",
         "65"},
        {"bit clear",
         {0x04},
         4096,
         false,
         "ATTR_VALUE_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED_FALSE",
         "(absent)"},
        {"empty page",
         {},
         4096,
         false,
         "ATTR_VALUE_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED_FALSE",
         "(absent)"},
        {"parameters fail", {0x08}, 4096, true, "(absent)", "(absent)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Common::shared_ptr<Schema::ArrayController> controller = SchemaTest::newArrayController(
            PhysicalDriveTest::CONTROLLER_KEY, PhysicalDriveTest::controllerAddress());
        Bytes identify = identifyReply(1000);
        // HBA support makes the routine publish HBA_MODE_CHANGED after a good parameters read.
        // That gives the loop a second sign, apart from the threshold, of whether the reply was
        // used.
        setBit(identify, 184, 25);
        Bytes parameters(512, 0);
        Sim::Bmic::putLe(parameters, 224, row.limit, 4);
        ctrl->setBmicReply(0x64, parameters);
        // A queued answer is used for one command and then the standing reply set above applies
        // again, so the failure does not reach the next row.
        if (row.fails)
            ctrl->queueBmicAnswer(0x64, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        Info::publishControllerModes(*controller, identify, pagesOf({{0x1, 0x1, row.page11}}),
                                     true);
        EXPECT_EQ(
            row.supported,
            valueOf(*controller, Ids::ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED));
        EXPECT_EQ(row.size,
                  valueOf(*controller, Ids::ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SIZE));
        // Both flag bytes are zero and therefore equal, which gives FALSE. After a failed read
        // there is nothing to compare and the attribute must be absent.
        EXPECT_EQ(row.fails ? "(absent)" : "ATTR_VALUE_HBA_MODE_CHANGED_FALSE",
                  valueOf(*controller, Ids::ATTR_NAME_HBA_MODE_CHANGED));
    }
}

// --- minimum strips and the MNP delay -----------------------------------------

TEST(ControllerInfoStrips, MinimumStripsOnlyWhenSupported) {
    Bytes identify = identifyReply(1000);
    // Two little-endian 16-bit values: the mirror minimum of 32 at offset 385 and the parity
    // minimum of 64 at offset 387.
    Sim::Bmic::putLe(identify, 385, 32, 2);
    Sim::Bmic::putLe(identify, 387, 64, 2);
    Common::shared_ptr<Schema::ArrayController> controller = offlineController();
    // An earlier value shows that the routine leaves the attributes alone without support, neither
    // overwriting nor removing them.
    SchemaTest::setText(*controller, Ids::ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE, "earlier");
    Info::publishMinimumStripSizes(*controller, identify);
    EXPECT_EQ("earlier", valueOf(*controller, Ids::ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE));
    EXPECT_FALSE(controller->hasAttribute(Ids::ATTR_NAME_MIN_PARITY_STRIP_SIZE));

    // Support is read from the controller's attribute and not from the identify reply. In a read
    // it comes from publishRaidFeatureSupport, so that routine has to run before this one for the
    // minimums to appear.
    SchemaTest::setText(*controller, Ids::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED,
                        trueOf(Ids::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED));
    Info::publishMinimumStripSizes(*controller, identify);
    // Numbers, not texts: the capability reads them with that type.
    const Core::AttributeValue mirror =
        controller->getAttribute(Ids::ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE);
    const Core::AttributeValue parity =
        controller->getAttribute(Ids::ATTR_NAME_MIN_PARITY_STRIP_SIZE);
    // A pointer comes back null when the value is held as another type. The test has to stop in
    // that case, because the next lines read through both pointers.
    ASSERT_NE(nullptr, mirror.get<unsigned short>());
    ASSERT_NE(nullptr, parity.get<unsigned short>());
    EXPECT_EQ(32, *mirror.get<unsigned short>());
    EXPECT_EQ(64, *parity.get<unsigned short>());
}

// Shows when the delay in the MNP reply is used, when the fixed 60 replaces it and when the
// attribute is removed.
TEST(ControllerInfoStrips, MnpDelay) {
    struct Row {
        const char *label;
        // Either flag is enough for a delay to be published. Both are set as attributes below, as
        // the routine reads them from the controller.
        bool softwareRaid, vod;
        // Drive count in identify byte 0. The value 255 means that the 16-bit count at offset 154
        // is to be used instead.
        uint8_t configured;
        uint16_t extended;
        const char *delay;
    };
    // With 2 drives the delay of 30 is used. A count of 255 alone does not prove that there are
    // drives: with 0 in the extended field the result is 60, with 40 there it is 30 again. With
    // neither software RAID nor VOD the attribute goes, whatever the drive count.
    const Row rows[] = {
        {"software RAID with drives", true, false, 2, 0, "30"},
        {"VOD with drives", false, true, 2, 0, "30"},
        {"extended count of 0", true, false, 255, 0, "60"},
        {"extended count", true, false, 255, 40, "30"},
        {"no drives", false, true, 0, 0, "60"},
        {"neither", false, false, 2, 0, "(absent)"},
    };
    Bytes mnp(16, 0);
    // The reply's own delay of 30, little-endian at offset 4. It differs from 60 and 99, so each
    // possible source of the result can be told from the others.
    Sim::Bmic::putLe(mnp, 4, 30, 2);
    for (const Row &row : rows) {
        Bytes identify = identifyReply(1000);
        identify[0] = row.configured;
        Sim::Bmic::putLe(identify, 154, row.extended, 2);
        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        // An earlier value that no row expects to see again, so the last row proves that the
        // attribute is removed.
        SchemaTest::setText(*controller, Ids::ATTR_NAME_MNP_DELAY, "99");
        SchemaTest::setText(*controller, Ids::ATTR_NAME_IS_SOFTWARE_RAID,
                            flagValue(Ids::ATTR_NAME_IS_SOFTWARE_RAID, row.softwareRaid));
        SchemaTest::setText(*controller, Ids::ATTR_NAME_VOD_SUPPORTED,
                            flagValue(Ids::ATTR_NAME_VOD_SUPPORTED, row.vod));
        Info::publishSoftwareRaidInfo(*controller, identify, mnp);
        EXPECT_EQ(row.delay, valueOf(*controller, Ids::ATTR_NAME_MNP_DELAY)) << row.label;
    }
}

// --- RAID level and stripe size capability ------------------------------------

namespace {

// "16 32 64* / 8 16 32*": the walked sizes of a level's blocks class, the
// default starred, then the KiB class the same way; "(no level)" when the
// level is not offered.
std::string sizesOf(const Common::shared_ptr<Core::Capability> &root, const std::string &level) {
    namespace Ld = Interface::StorageMod::LogicalDrive;
    // Each lookup that can fail returns its own text, so a wrong expectation shows at which stage
    // the tree ended: the RAID class, the level or one of the two size classes.
    const Common::shared_ptr<Core::Capability> raid = root->findClass(Ld::ATTR_NAME_RAID, false);
    if (raid.isNull())
        return "(no RAID class)";
    // The levels are instances of one class and are told apart by their RAID attribute, so the
    // wanted one is found by walking them.
    Common::shared_ptr<Core::Capability> instance;
    for (auto it = raid->capabilitiesBegin(); it != raid->capabilitiesEnd(); ++it)
        if ((*it)->getAttributeAsString(Ld::ATTR_NAME_RAID) == level)
            instance = *it;
    if (instance.isNull())
        return "(no level)";
    // Index 0 collects the sizes in blocks and index 1 those in KiB. The two describe the same
    // stripes, 16 blocks being 8 KiB, so the halves should run in step.
    std::string parts[2];
    const char *names[2] = {Ld::ATTR_NAME_STRIPE_SIZE, Ld::ATTR_NAME_STRIPE_SIZE_KB};
    for (int i = 0; i < 2; ++i) {
        const Common::shared_ptr<Core::Capability> sizes = instance->findClass(names[i], false);
        if (sizes.isNull())
            return "(no class " + std::string(names[i]) + ")";
        // The default belongs to the size class and need not be among the sizes walked. If it is
        // above the largest one offered, no size gets a star.
        const std::string defaultText = sizes->getDefaultValue(names[i]);
        for (auto it = sizes->capabilitiesBegin(); it != sizes->capabilitiesEnd(); ++it) {
            const std::string value = (*it)->getAttributeAsString(names[i]);
            parts[i] += (parts[i].empty() ? "" : " ") + value + (value == defaultText ? "*" : "");
        }
    }
    // Blanks are added only next to a half that has content. Two empty halves give a bare "/",
    // which the tests use for a level that is offered but has no valid size.
    return parts[0] + (parts[0].empty() ? "/" : " /") + (parts[1].empty() ? "" : " ") + parts[1];
}

void setU16(Core::Device &device, const char *name, uint16_t value) {
    // The cast fixes the stored type as unsigned short. That is the type in which the strip test
    // reads these sizes back, and a text or a wider number would not match it.
    device.addAttribute(Core::AttributePair(name, Core::AttributeValue((unsigned short)value)));
}

// Only what the capability reads: the type, the name, the family (none when
// empty) and the three reported maxima, on a controller in RAID mode with
// parity RAID and RAID 5 (the identify path of a zero reply).
void presetForCapability(Schema::ArrayController &device, const char *name, const char *family,
                         uint16_t r, uint16_t q, uint16_t p) {
    // The device is shared by all rows of a test. Without clearing it, a minimum strip size or a
    // family of an earlier row would still apply to the next one.
    device.clearAttributes();
    SchemaTest::setText(device, Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Ids::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
    SchemaTest::setText(device, Ids::ATTR_NAME_CONTROLLER_NAME, name);
    // An empty family leaves the attribute out altogether, which is a case of its own in the
    // defaults table.
    if (*family != '\0')
        SchemaTest::setText(device, Ids::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
    // R, Q and P are the reported maxima for RAID 0/1, RAID 4/5 and RAID 6, in that order.
    setU16(device, Ids::ATTR_NAME_RAID_01_STRIPE_SIZE, r);
    setU16(device, Ids::ATTR_NAME_RAID_45_STRIPE_SIZE, q);
    setU16(device, Ids::ATTR_NAME_RAID_6_STRIPE_SIZE, p);
    const Bytes identify(1024, 0);
    // No feature pages are passed, so the flags come from the identify bytes. A zero byte 184
    // leaves parity RAID supported, and a zero reply reports no mode, which leaves the device in
    // RAID mode.
    setFeatureFlags(device, identify.data(), identify.size(), nullptr, 0, false);
}

} // namespace

// Compares the full list of sizes, and so covers where the walk starts, where it ends and which
// entry is the default.
TEST_F(ControllerInfoModes, StripeSizesByRowAndReportedMaximum) {
    namespace Ld = Interface::StorageMod::LogicalDrive;
    struct Row {
        const char *label;
        const char *name;
        const char *family;
        // Reported maxima in blocks. An R of 0 means that nothing was reported and switches all
        // levels to the built-in maximum, whatever Q and P hold.
        uint16_t r, q, p;
        // Minimum strips in blocks. -1 leaves the support flag out, while -2 sets the flag but
        // leaves the parity minimum missing.
        int minMirror, minParity; // -1: no minimum-strip support; -2: absent
        const char *level;
        const char *sizes;
    };
    // The families differ in how far they follow a reported maximum: this one offers RAID 0 up to
    // 2048 blocks when 4096 is reported, QUORIN stops at 512.
    const char *WIDE = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO";
    const char *OTHER = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN";
    const char *QUORIN = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN";
    const char *NARROW_NAME = "ATTR_VALUE_CONTROLLER_NAME_DRUVANIS";
    // Sizes double from 16, or from the minimum, up to the maximum. R 128 gives 16 32 64 128,
    // without a star because the default is 256. A mirror minimum of 32 drops the 16, while a
    // minimum of 1024 over a maximum of 512 leaves nothing. Q 4096 has no effect when R is 0, so
    // RAID 5 ends at 512. Q 0 next to a set R is taken literally and leaves RAID 5 without sizes.
    const Row rows[] = {
        {"other row, R 0, RAID 0", "x", OTHER, 0, 0, 0, -1, -1, Ld::ATTR_VALUE_RAID_0,
         "16 32 64 128 256* 512 / 8 16 32 64 128* 256"},
        {"other row, R 0, RAID 5", "x", OTHER, 0, 0, 0, -1, -1, Ld::ATTR_VALUE_RAID_5,
         "16 32* 64 128 / 8 16* 32 64"},
        {"wide row, R 4096", "x", WIDE, 4096, 2048, 2048, -1, -1, Ld::ATTR_VALUE_RAID_0,
         "16 32 64 128 256 512* 1024 2048 / 8 16 32 64 128 256* 512 1024"},
        {"wide row, R 0, RAID 5", "x", WIDE, 0, 4096, 4096, -1, -1, Ld::ATTR_VALUE_RAID_5,
         "16 32 64 128 256 512* / 8 16 32 64 128 256*"},
        {"QUORIN row, R 1024", "x", QUORIN, 1024, 64, 64, -1, -1, Ld::ATTR_VALUE_RAID_1,
         "16 32 64 128 256 512* / 8 16 32 64 128 256*"},
        {"R set, Q 0", "x", WIDE, 1024, 0, 64, -1, -1, Ld::ATTR_VALUE_RAID_5, "/"},
        {"default not walked", NARROW_NAME, OTHER, 128, 64, 64, -1, -1, Ld::ATTR_VALUE_RAID_0,
         "16 32 64 128 / 8 16 32 64"},
        {"mirror minimum 32", "x", WIDE, 512, 64, 64, 32, -2, Ld::ATTR_VALUE_RAID_10,
         "32 64 128 256 512* / 16 32 64 128 256*"},
        {"parity minimum absent", "x", WIDE, 512, 64, 64, 32, -2, Ld::ATTR_VALUE_RAID_5,
         "16 32 64 / 8 16 32"},
        {"minimum 0 counts as absent", "x", WIDE, 512, 64, 64, 0, 0, Ld::ATTR_VALUE_RAID_0,
         "16 32 64 128 256 512* / 8 16 32 64 128 256*"},
        {"minimum above maximum", "x", WIDE, 512, 64, 64, 1024, -2, Ld::ATTR_VALUE_RAID_1, "/"},
        {"no RAID 6 without QZV", "x", WIDE, 512, 64, 64, -1, -1, Ld::ATTR_VALUE_RAID_6,
         "(no level)"},
        {"no ADM level", "x", WIDE, 512, 64, 64, -1, -1, Ld::ATTR_VALUE_RAID_1ADM, "(no level)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        presetForCapability(*device, row.name, row.family, row.r, row.q, row.p);
        // Rows with -1 skip this block, and presetForCapability has already cleared what an
        // earlier row set here.
        if (row.minMirror != -1) {
            SchemaTest::setText(*device, Ids::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED,
                                trueOf(Ids::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED));
            setU16(*device, Ids::ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE, uint16_t(row.minMirror));
            // A value of -2 must not reach the cast, where it would turn into 65534 and no longer
            // mean a missing minimum.
            if (row.minParity >= 0)
                setU16(*device, Ids::ATTR_NAME_MIN_PARITY_STRIP_SIZE, uint16_t(row.minParity));
        }
        // A precondition: without parity RAID the RAID 5 rows would fail for lack of the level and
        // say nothing about the sizes.
        ASSERT_TRUE(device->isParityRaidSupported());
        EXPECT_EQ(row.sizes, sizesOf(operation.pCapabilityImpl(device), row.level));
    }
}

// "maximum:default" of a level's block sizes, from sizesOf.
std::string limitsOf(const Common::shared_ptr<Core::Capability> &root, const std::string &level) {
    // Splitting at blanks works because sizesOf puts exactly those between its sizes. Reading ends
    // at "/", so the KiB half is left out.
    std::istringstream words(sizesOf(root, level));
    std::string word, last, marked = "none";
    while (words >> word && word != "/") {
        // The star is cut off before the word is kept as the last one, so a default that is also
        // the maximum reads the same in both places: "16 32 64*" gives 64:64, while "16 32* 64"
        // gives 64:32.
        if (word.back() == '*')
            marked = word = word.substr(0, word.size() - 1);
        last = word;
    }
    // An empty list gives ":none". The error texts of sizesOf give something like "level):none",
    // which matches no expected value, so they still make a test fail.
    return last + ":" + marked;
}

// Every row of the defaults, by name or family (a name row first, then the
// families, the second name row last), with no reported maximum (R 0) and
// with 4096 reported for all three.
TEST_F(ControllerInfoModes, StripeDefaultsOfEveryRow) {
    namespace Ld = Interface::StorageMod::LogicalDrive;
    struct Row {
        const char *name;
        const char *family;
        // Each column is maximum:default in blocks, as limitsOf builds it. The first two are for
        // nothing reported, the last two for 4096 reported.
        const char *raid0, *raid5, *raid0Reported, *raid5Reported;
    };
    // The first row has DRUVANIS with the KARBISTO family and gets 256 for RAID 0, not that
    // family's 512, so this name goes before the family. HALVERA is the other way round: with
    // GRELLOW the family's 512 applies, and its own 256 shows only with the UNKNOWN family. A
    // report of 4096 moves maxima but not defaults.
    const Row rows[] = {
        {"ATTR_VALUE_CONTROLLER_NAME_DRUVANIS", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO",
         "512:256", "512:128", "512:256", "2048:128"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN", "512:512", "512:128", "512:512",
         "2048:128"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK", "512:512", "512:128", "512:512",
         "2048:128"},
        {"ATTR_VALUE_CONTROLLER_NAME_HALVERA", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW",
         "512:512", "512:512", "512:512", "2048:512"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", "512:512", "512:512", "2048:512",
         "2048:512"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH", "512:512", "512:512", "2048:512",
         "2048:512"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1", "512:512", "512:512", "2048:512",
         "2048:512"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL", "512:256", "512:128", "512:256",
         "2048:128"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX", "512:256", "512:128", "512:256",
         "2048:128"},
        {"ATTR_VALUE_CONTROLLER_NAME_HALVERA", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN",
         "512:256", "512:128", "512:256", "2048:128"},
        {"x", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SAS", "512:256", "128:32", "512:256",
         "2048:32"},
        {"x", "", "512:256", "128:32", "512:256", "2048:32"},
    };
    for (const Row &row : rows) {
        // Each row runs twice on the same device. A default that changed between the two runs
        // would show up in the part behind the colon.
        for (bool reported : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + " " + row.family +
                         (reported ? ", 4096 reported" : ", nothing reported"));
            const uint16_t size = reported ? 4096 : 0;
            presetForCapability(*device, row.name, row.family, size, size, size);
            // One capability tree serves both levels, since it holds all levels offered for the
            // device.
            const Common::shared_ptr<Core::Capability> root = operation.pCapabilityImpl(device);
            EXPECT_EQ(reported ? row.raid0Reported : row.raid0,
                      limitsOf(root, Ld::ATTR_VALUE_RAID_0));
            EXPECT_EQ(reported ? row.raid5Reported : row.raid5,
                      limitsOf(root, Ld::ATTR_VALUE_RAID_5));
        }
    }
}

TEST_F(ControllerInfoModes, CapabilityNeedsRaidModeAndParitySupport) {
    namespace Ld = Interface::StorageMod::LogicalDrive;
    // RAID 6 also needs QZV support. Setting it here makes the missing parity support the only
    // reason left for RAID 6 not to be offered.
    SchemaTest::setText(*device, Ids::ATTR_NAME_IS_QZV_SUPPORTED,
                        trueOf(Ids::ATTR_NAME_IS_QZV_SUPPORTED));
    Bytes identify(1024, 0);
    identify[184] = 0x01; // no parity RAID
    setFeatureFlags(*device, identify.data(), identify.size(), nullptr, 0, false);
    const Common::shared_ptr<Core::Capability> noParity = operation.pCapabilityImpl(device);
    // Levels without parity must survive, so it is enough that RAID 0 is there. Its sizes are
    // checked in other tests.
    EXPECT_NE("(no level)", sizesOf(noParity, Ld::ATTR_VALUE_RAID_0));
    EXPECT_EQ("(no level)", sizesOf(noParity, Ld::ATTR_VALUE_RAID_5));
    EXPECT_EQ("(no level)", sizesOf(noParity, Ld::ATTR_VALUE_RAID_6));

    // The zero buffer used above reports length 0, which does not cover the mode byte at 292. A
    // reply with length 1000 is needed for the HBA mode to be noticed.
    identify = identifyReply(1000);
    identify[292] = 1; // HBA mode
    setFeatureFlags(*device, identify.data(), identify.size(), nullptr, 0, false);
    // Confirms that the flags really moved the device out of RAID mode, so that the empty
    // capability below has the reason this test is about.
    ASSERT_FALSE(device->isRaidMode());
    EXPECT_EQ(0, operation.pCapabilityImpl(device)->capabilityCount());
    // A device that is no array controller has nothing to offer either.
    Common::shared_ptr<Core::Device> other(new Schema::LogicalDrive(1, "address-1"));
    // The capability routine has to accept a device of another type and return an empty root for
    // it, not a null one, because its count is read at once.
    EXPECT_EQ(0, operation.pCapabilityImpl(other)->capabilityCount());
}

// --- feature-page routines: page and identify paths ----------------------------

namespace {

// All routines under test share one signature, taking the controller, the identify reply, the
// pages and whether pages are available. That lets a table row name its routine and afterRoutine
// call it.
typedef FeaturePageRoutine Routine;
const Routine ERASE = &Info::publishEraseAndRebuildSupport;
const Routine IO_PATH = &Info::publishIOBypassSupport;
const Routine MISC = &Info::publishMiscFeatureSupport;
const Routine SMR = &Info::publishSmrVirtualizationSupport;
const Routine PARAMETERS = &Info::publishControllerParameterFeatureSupport;
const Routine SPLIT_CACHE = &Info::publishSplitCacheSupport;
const Routine SSD_CACHING = &Info::publishSsdCachingSupport;
const Routine SOFTWARE_RAID = &Info::publishSoftwareRaidFlag;
const Routine RAID = &Info::publishRaidFeatureSupport;
const Routine PORTS = &Info::publishPortFeatureSupport;
const Routine POWER = &Info::publishPowerModes;
const Routine DRIVES = &Info::publishDriveFeatureSupport;
const Routine REQUERY = &Info::publishRequerySupport;
const Routine NVME = &Info::publishNVMeSupport;
const Routine BACKPLANE = &Info::publishBPDiscoveryProtocolSupport;
const Routine MANUFACTURING = &Info::publishManufacturingDataFormat;
// The backup power support, called after the cache status with the pages.
void backupPower(Schema::ArrayController &controller, const Info::Reply &, const Info::Reply &pages,
                 bool available) {
    // Fits this routine into the common signature by dropping the identify reply, which it does
    // not take.
    Info::publishBackupPowerStatus(controller, pages, available);
}
const Routine BACKUP_POWER = &backupPower;

// The attribute a routine published on a controller in RAID mode.
std::string afterRoutine(Routine routine, const Bytes &identify, const Bytes &pages, bool available,
                         const char *attribute, bool raidMode = true) {
    // A new controller for each call, so the value returned can only come from this one routine or
    // from its absence, never from an earlier row.
    Common::shared_ptr<Schema::ArrayController> controller = offlineController(raidMode);
    // The name is set before the call because a routine may look at it, as
    // publishMiscFeatureSupport does for its VOD answer.
    SchemaTest::setText(*controller, "ATTR_NAME_CONTROLLER_NAME", KARBISTO);
    routine(*controller, identify, pages, available);
    return valueOf(*controller, attribute);
}

} // namespace

// Each flag from its page member: set, clear, one past the page's own length
// (absent, so never TRUE) and on the reply's last byte.
TEST(ControllerInfoFeatureFlags, PagePath) {
    struct Row {
        Routine routine;
        uint8_t page, subPage;
        size_t index; // data byte: entry offset 4 + index
        unsigned bit;
        const char *attribute;
    };
    // Some rows share a bit on purpose. Page 4/1 byte 0 bit 1 feeds both the rapid parity and the
    // enhanced RPI flag, and either of two lock flags comes from page 4/2 byte 2 bit 0. In the
    // other direction, any one of three bits in page 9/1 is enough for power mode support.
    const Row rows[] = {
        {ERASE, 0x4, 0x1, 0, 1, "ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 1, "ATTR_NAME_ENHANCED_RPI_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 2, "ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 3, "ATTR_NAME_MODIFY_REBUILD_MODE_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 4, "ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 5, "ATTR_NAME_RAPID_REBUILD_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 6, "ATTR_NAME_IS_ROLLBACK_SUPPORTED"},
        {ERASE, 0x4, 0x1, 0, 7, "ATTR_NAME_DRIVE_ERASE_SUPPORTED"},
        {ERASE, 0x4, 0x1, 1, 1, "ATTR_NAME_BMIC_SENSOR_SUPPORTED"},
        {ERASE, 0x4, 0x2, 0, 0, "ATTR_NAME_DRIVE_ERASE_ON_RAID"},
        {ERASE, 0x4, 0x2, 0, 1, "ATTR_NAME_DRIVE_ERASE_ON_HBA"},
        {ERASE, 0x4, 0x2, 0, 2, "ATTR_NAME_DRIVE_ERASE_ON_MIXED"},
        {ERASE, 0x4, 0x2, 1, 0, "ATTR_NAME_SANITIZE_ON_RAID"},
        {ERASE, 0x4, 0x2, 1, 1, "ATTR_NAME_SANITIZE_ON_HBA"},
        {ERASE, 0x4, 0x2, 1, 2, "ATTR_NAME_SANITIZE_ON_MIXED"},
        {ERASE, 0x4, 0x2, 2, 0, "ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED"},
        {ERASE, 0x4, 0x2, 2, 0, "ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED"},
        {IO_PATH, 0x8, 0x1, 0, 0, "ATTR_NAME_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED"},
        {IO_PATH, 0x8, 0x1, 0, 1, "ATTR_NAME_IO_BYPASS_SUPPORTED"},
        {IO_PATH, 0x8, 0x1, 0, 3, "ATTR_NAME_IO_ACCEL_ADVANCED_WRITES_SUPPORTED"},
        {MISC, 0xC, 0x1, 0, 0, "ATTR_NAME_DIAGNOSTIC_MODE_ENABLED"},
        {MISC, 0xC, 0x1, 0, 4,
         "ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL"},
        {MISC, 0xC, 0x1, 1, 0, "ATTR_NAME_VOD_SUPPORTED"},
        {MISC, 0xC, 0x1, 1, 1, "ATTR_NAME_ACE_SUPPORTED"},
        {MISC, 0xC, 0x1, 1, 3, "ATTR_NAME_MOVE_LUN_SUPPORTED"},
        {MISC, 0xC, 0x1, 1, 4, "ATTR_NAME_LUN_PROFILING_SUPPORTED"},
        {MISC, 0xC, 0x1, 1, 5, "ATTR_NAME_SIGNED_FIRMWARE_REQUIRED"},
        {MISC, 0xC, 0x1, 1, 6, "ATTR_NAME_DCACHE_ERROR_HANDLING_SUPPORTED"},
        {MISC, 0xC, 0x1, 1, 7, "ATTR_NAME_ICACHE_ERROR_HANDLING_SUPPORTED"},
        {MISC, 0xC, 0x1, 3, 1, "ATTR_NAME_FAMILY_ID_SUPPORTED"},
        {MISC, 0xC, 0x1, 3, 2, "ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED"},
        {MISC, 0xC, 0x1, 3, 7, "ATTR_NAME_DEBUG_TOKEN_SUPPORTED"},
        {SMR, 0xB, 0x1, 0, 0, "ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED"},
        {PARAMETERS, 0xE, 0x5, 0, 0, "ATTR_NAME_CONNECTOR_MODE_RUNTIME_CHANGE_SUPPORTED"},
        {PARAMETERS, 0xE, 0x5, 0, 1, "ATTR_NAME_NOTIFY_DRIVER_ON_EVENT_SUPPORTED"},
        {PARAMETERS, 0xE, 0x5, 0, 2, "ATTR_NAME_PCIE_RELAXED_ORDERING_SUPPORTED"},
        {PARAMETERS, 0xE, 0x5, 0, 3, "ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED"},
        {SPLIT_CACHE, 0x1, 0x1, 0, 0, "ATTR_NAME_SPLITCACHE_READ_ALLOCATION_ERROR"},
        {SPLIT_CACHE, 0x1, 0x1, 0, 1, "ATTR_NAME_HAS_SPLITCACHE"},
        {BACKUP_POWER, 0x1, 0x1, 0, 4, "ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED"},
        {SSD_CACHING, 0x1, 0x2, 0, 5, "ATTR_NAME_SSD_CACHING_SUPPORTED"},
        {SOFTWARE_RAID, 0xA, 0x1, 0, 0, "ATTR_NAME_IS_SOFTWARE_RAID"},
        {RAID, 0x2, 0x1, 1, 5, "ATTR_NAME_4K_RAID_SUPPORTED"},
        {RAID, 0x2, 0x1, 1, 6, "ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED"},
        {RAID, 0x2, 0x1, 4, 4, "ATTR_NAME_IS_QZV_SUPPORTED"},
        {RAID, 0x2, 0x1, 4, 7, "ATTR_NAME_RAID_50_ENABLED"},
        {RAID, 0x2, 0x1, 5, 0, "ATTR_NAME_RAID_60_ENABLED"},
        {RAID, 0x2, 0x1, 5, 2, "ATTR_NAME_NWAY_MIRRORING_ENABLED"},
        {PORTS, 0x5, 0x1, 0, 0, "ATTR_NAME_DUAL_DOMAIN_ENABLED"},
        {PORTS, 0x5, 0x1, 0, 3, "ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED"},
        {PORTS, 0x5, 0x1, 1, 0, "ATTR_NAME_LONG_BOX_CONNECTOR_NAME_SUPPORTED"},
        {PORTS, 0x5, 0x1, 1, 1, "ATTR_NAME_CONTROLLER_PORT_RATE_LIMIT_SUPPORTED"},
        {POWER, 0x9, 0x1, 0, 0, "ATTR_NAME_POWER_MODE_SUPPORTED"},
        {POWER, 0x9, 0x1, 0, 1, "ATTR_NAME_POWER_MODE_SUPPORTED"},
        {POWER, 0x9, 0x1, 0, 2, "ATTR_NAME_POWER_MODE_SUPPORTED"},
        {DRIVES, 0x6, 0x1, 0, 1, "ATTR_NAME_GASGAUGE_SUPPORTED"},
        {DRIVES, 0x6, 0x1, 0, 3, "ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED"},
        {DRIVES, 0x6, 0x1, 1, 0, "ATTR_NAME_HBA_MODE_LED_SUPPORT"},
        {DRIVES, 0x6, 0x1, 1, 2, "ATTR_NAME_BIT14_MISCFLAGS_ID_PHYS_DRIVE_SUPPORT"},
        {DRIVES, 0x6, 0x1, 1, 3, "ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT"},
        {DRIVES, 0x6, 0x1, 1, 4, "ATTR_NAME_SED_INFO_SUPPORTED"},
        {DRIVES, 0x6, 0x1, 1, 6, "ATTR_NAME_DRIVE_LONG_PRODUCT_ID_SUPPORT"},
        {DRIVES, 0x6, 0x1, 1, 7, "ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED"},
        {DRIVES, 0x6, 0x1, 2, 0, "ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT"},
        {REQUERY, 0xE, 0x2, 1, 0, "ATTR_NAME_REQUERY_COMMAND_SUPPORTED"},
        {NVME, 0xD, 0x1, 0, 1, "ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION"},
        // Any protocol allowed on any connector.
        {BACKPLANE, 0xE, 0x7, 0, 0, "ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG"},
        {BACKPLANE, 0xE, 0x7, 15, 2, "ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG"},
    };
    // An all-zero identify reply, so a TRUE can only have come from the page.
    const Bytes identify(1024, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.attribute);
        // The page ends exactly with the byte under test. For index 4 and bit 7 that is five bytes
        // with 0x80 in the last one.
        Bytes data(row.index + 1, 0);
        data[row.index] = uint8_t(1u << row.bit);
        const Bytes set = pagesOf({{row.page, row.subPage, data}});
        const Bytes clear = pagesOf({{row.page, row.subPage, Bytes(data.size(), 0)}});
        // The same page without its last byte, which for index 0 leaves it empty.
        Bytes past = pagesOf({{row.page, row.subPage, Bytes(data.begin(), data.end() - 1)}});
        EXPECT_EQ(trueOf(row.attribute),
                  afterRoutine(row.routine, identify, set, true, row.attribute));
        EXPECT_EQ(falseOf(row.attribute),
                  afterRoutine(row.routine, identify, clear, true, row.attribute));
        // One past wPageLength: the member is absent, even with the bit in
        // the buffer right behind the page.
        const std::string shortValue =
            afterRoutine(row.routine, identify, past, true, row.attribute);
        // Only TRUE is ruled out here, because a routine may answer FALSE or leave the attribute
        // out. Whichever it is, the next check demands the same answer once the bit is planted
        // behind the page.
        EXPECT_NE(trueOf(row.attribute), shortValue);
        // Four bytes of reply header and four of page header come before the data, so index 5 is
        // buffer byte 13. The page's length is unchanged and the byte still does not belong to it.
        past[4 + 4 + row.index] = data[row.index];
        EXPECT_EQ(shortValue, afterRoutine(row.routine, identify, past, true, row.attribute));
        // The opposite boundary: the byte is the last one of the whole buffer, so a bounds check
        // that is one too strict would lose it.
        EXPECT_EQ(trueOf(row.attribute),
                  afterRoutine(row.routine, identify, pageAtTheEnd(row.page, row.subPage, data),
                               true, row.attribute))
            << "page ending the buffer";
    }
}

// Each flag from the identify reply when the controller has no feature
// pages: set, clear, and a guard that does not hold.
TEST(ControllerInfoFeatureFlags, IdentifyPath) {
    // Offset and bit locate the flag in the identify reply. A guard of 0 marks fields early in the
    // reply that are read whatever length is reported.
    struct Row {
        Routine routine;
        size_t offset;
        unsigned bit;
        uint32_t guard; // the covered offset, 0: none
        const char *attribute;
    };
    const Row rows[] = {
        {ERASE, 286, 11, 286, "ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED"},
        {ERASE, 286, 17, 286, "ATTR_NAME_BMIC_SENSOR_SUPPORTED"},
        {ERASE, 286, 10, 286, "ATTR_NAME_MODIFY_REBUILD_MODE_SUPPORTED"},
        {ERASE, 268, 16, 268, "ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED"},
        {ERASE, 268, 22, 268, "ATTR_NAME_IS_ROLLBACK_SUPPORTED"},
        {ERASE, 268, 23, 268, "ATTR_NAME_ENHANCED_RPI_SUPPORTED"},
        {ERASE, 268, 29, 268, "ATTR_NAME_RAPID_REBUILD_SUPPORTED"},
        {ERASE, 118, 0, 0, "ATTR_NAME_DRIVE_ERASE_SUPPORTED"},
        {IO_PATH, 268, 30, 268, "ATTR_NAME_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED"},
        {IO_PATH, 268, 17, 268, "ATTR_NAME_IO_BYPASS_SUPPORTED"},
        {MISC, 118, 2, 0, "ATTR_NAME_VOD_SUPPORTED"},
        {MISC, 118, 4, 0, "ATTR_NAME_ACE_SUPPORTED"},
        {MISC, 122, 2, 0, "ATTR_NAME_MOVE_LUN_SUPPORTED"},
        {MISC, 122, 4, 0, "ATTR_NAME_LUN_PROFILING_SUPPORTED"},
        {MISC, 268, 4, 268, "ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL"},
        {MISC, 41, 1, 0, "ATTR_NAME_DIAGNOSTIC_MODE_ENABLED"},
        {MISC, 286, 20, 286, "ATTR_NAME_DCACHE_ERROR_HANDLING_SUPPORTED"},
        {MISC, 286, 21, 286, "ATTR_NAME_ICACHE_ERROR_HANDLING_SUPPORTED"},
    };
    // The page buffer is zero and marked unavailable, so the routines have to take the identify
    // path.
    const Bytes pages(512, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.attribute);
        Bytes identify = identifyReply(1000);
        // Copied before the bit is set, so the two replies differ in that one bit.
        const Bytes clear = identify;
        setBit(identify, row.offset, row.bit);
        EXPECT_EQ(trueOf(row.attribute),
                  afterRoutine(row.routine, identify, pages, false, row.attribute));
        EXPECT_EQ(falseOf(row.attribute),
                  afterRoutine(row.routine, clear, pages, false, row.attribute));
        if (row.guard != 0) {
            // A reported length equal to the offset does not cover it. The bit is set and lies in
            // the buffer, yet the flag must come out FALSE.
            Bytes uncovered = identifyReply(row.guard);
            setBit(uncovered, row.offset, row.bit);
            EXPECT_EQ(falseOf(row.attribute),
                      afterRoutine(row.routine, uncovered, pages, false, row.attribute))
                << "length " << row.guard;
        }
    }
}

// Covers what the identify path answers without a matching bit: a fixed TRUE or FALSE, or no
// attribute at all, plus the one flag whose bit has the reverse meaning.
TEST(ControllerInfoFeatureFlags, IdentifyPathFixedAnswers) {
    const Bytes pages(512, 0);
    Bytes identify = identifyReply(1000);
    // Byte 186 and bytes 240 to 243 keep the guard flag and the reported length of 1000, so the
    // guarded words still count. With ones nearly everywhere else, a routine that looked at some
    // identify bit for a fixed FALSE would be caught giving TRUE.
    for (size_t i = 0; i < 1024; ++i)
        if (i != 186 && (i < 240 || i > 243))
            identify[i] = 0xFF; // every other flag set; bit 6 of 286 among them
    // A set bit 6 says logical drive erase is not supported; without the 286
    // guard it stays false rather than following the clear bit.
    EXPECT_EQ(
        "ATTR_VALUE_LOGICAL_DRIVE_ERASE_SUPPORTED_FALSE",
        afterRoutine(ERASE, identify, pages, false, "ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED"));
    // Bit 6 is clear and the word is covered, so erase is supported. The next check has the same
    // clear bit but length 286, where the word does not count and the answer turns to FALSE.
    EXPECT_EQ("ATTR_VALUE_LOGICAL_DRIVE_ERASE_SUPPORTED_TRUE",
              afterRoutine(ERASE, identifyReply(1000), pages, false,
                           "ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED"));
    EXPECT_EQ("ATTR_VALUE_LOGICAL_DRIVE_ERASE_SUPPORTED_FALSE",
              afterRoutine(ERASE, identifyReply(286), pages, false,
                           "ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED"));
    struct Fixed {
        Routine routine;
        const char *attribute;
        const char *value;
    };
    // Of the three erase modes only RAID is TRUE without pages. The sanitize counterparts, the
    // lock flags and the signed firmware flag have no identify fallback and stay absent, which a
    // caller can tell from a FALSE.
    const Fixed fixed[] = {
        {ERASE, "ATTR_NAME_DRIVE_ERASE_ON_RAID", "ATTR_VALUE_DRIVE_ERASE_ON_RAID_TRUE"},
        {ERASE, "ATTR_NAME_DRIVE_ERASE_ON_HBA", "ATTR_VALUE_DRIVE_ERASE_ON_HBA_FALSE"},
        {ERASE, "ATTR_NAME_DRIVE_ERASE_ON_MIXED", "ATTR_VALUE_DRIVE_ERASE_ON_MIXED_FALSE"},
        {ERASE, "ATTR_NAME_SANITIZE_ON_RAID", "(absent)"},
        {ERASE, "ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED", "(absent)"},
        {IO_PATH, "ATTR_NAME_IO_ACCEL_ADVANCED_WRITES_SUPPORTED",
         "ATTR_VALUE_IO_ACCEL_ADVANCED_WRITES_SUPPORTED_FALSE"},
        {MISC, "ATTR_NAME_FAMILY_ID_SUPPORTED", "ATTR_VALUE_FAMILY_ID_SUPPORTED_FALSE"},
        {MISC, "ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED",
         "ATTR_VALUE_MISSING_DRIVE_COUNT_SUPPORTED_FALSE"},
        {MISC, "ATTR_NAME_DEBUG_TOKEN_SUPPORTED", "ATTR_VALUE_DEBUG_TOKEN_SUPPORTED_FALSE"},
        {MISC, "ATTR_NAME_SIGNED_FIRMWARE_REQUIRED", "(absent)"},
        {SMR, "ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED",
         "ATTR_VALUE_SMR_VIRTUALIZATION_SUPPORTED_FALSE"},
        {PARAMETERS, "ATTR_NAME_PCIE_RELAXED_ORDERING_SUPPORTED",
         "ATTR_VALUE_PCIE_RELAXED_ORDERING_SUPPORTED_FALSE"},
        {SPLIT_CACHE, "ATTR_NAME_HAS_SPLITCACHE", "ATTR_VALUE_HAS_SPLITCACHE_FALSE"},
        {BACKUP_POWER, "ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED",
         "ATTR_VALUE_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED_FALSE"},
        {SSD_CACHING, "ATTR_NAME_SSD_CACHING_SUPPORTED", "ATTR_VALUE_SSD_CACHING_SUPPORTED_FALSE"},
        // The cache steps then ask for a cache board.
        {SOFTWARE_RAID, "ATTR_NAME_IS_SOFTWARE_RAID", "(absent)"},
        {RAID, "ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED", "ATTR_VALUE_MIN_STRIP_SIZE_SUPPORTED_FALSE"},
        {PORTS, "ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED",
         "ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_FALSE"},
        {POWER, "ATTR_NAME_POWER_MODE_SUPPORTED", "ATTR_VALUE_POWER_MODE_SUPPORTED_FALSE"},
        {POWER, "ATTR_NAME_POWER_MODE_WARNING_REBOOT", "(absent)"},
        {DRIVES, "ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED",
         "ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_FALSE"},
        {REQUERY, "ATTR_NAME_REQUERY_COMMAND_SUPPORTED",
         "ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_FALSE"},
        {NVME, "ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION",
         "ATTR_VALUE_CONTROLLER_SUPPORTS_NVME_CONFIGURATION_FALSE"},
        {BACKPLANE, "ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG",
         "ATTR_VALUE_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG_FALSE"},
        {BACKPLANE, "ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL",
         "ATTR_VALUE_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL_FALSE"},
        {MANUFACTURING, "ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT",
         "ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT"},
    };
    for (const Fixed &row : fixed)
        EXPECT_EQ(row.value, afterRoutine(row.routine, identify, pages, false, row.attribute))
            << row.attribute;

    // The one model that always reports VOD.
    Common::shared_ptr<Schema::ArrayController> controller = offlineController();
    // The reply has the VOD bit clear, and with the KARBISTO name the same reply gives FALSE in
    // IdentifyPath. The name is therefore the sole cause of the TRUE below.
    SchemaTest::setText(*controller, "ATTR_NAME_CONTROLLER_NAME",
                        "ATTR_VALUE_CONTROLLER_NAME_ORVELIN");
    Info::publishMiscFeatureSupport(*controller, identifyReply(1000), pages, false);
    EXPECT_EQ("ATTR_VALUE_VOD_SUPPORTED_TRUE", valueOf(*controller, "ATTR_NAME_VOD_SUPPORTED"));
}

// The switches: IO bypass on the identify path follows the ZentaPath switch
// (the page path does not), sanitize support follows the sanitize switch.
TEST(ControllerInfoFeatureFlags, Switches) {
    using Interface::StorageMod::GlobalCapabilityMaskClass;
    // Both features are reported as supported in the identify reply and in the pages, so a FALSE
    // in this test can only come from a switch.
    Bytes identify = identifyReply(1000);
    setBit(identify, 268, 17);
    setBit(identify, 286, 11);
    // 0x02 is the bypass bit of page 8/1 and 0x04 the sanitize bit of page 4/1. Page 4/2 is there
    // but empty.
    const Bytes pages = pagesOf({{0x8, 0x1, {0x02}}, {0x4, 0x1, {0x04}}, {0x4, 0x2, {}}});
    const char *BYPASS = "ATTR_NAME_IO_BYPASS_SUPPORTED";
    const char *SANITIZE = "ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED";
    EXPECT_EQ(trueOf(BYPASS), afterRoutine(IO_PATH, identify, pages, false, BYPASS));
    // The switch is a static shared with all other tests in the process. The two results are
    // stored and the switch is turned on again before they are compared.
    GlobalCapabilityMaskClass::m_ZentaPathSupport = false;
    const std::string identifyOff = afterRoutine(IO_PATH, identify, pages, false, BYPASS);
    const std::string pageOff = afterRoutine(IO_PATH, identify, pages, true, BYPASS);
    GlobalCapabilityMaskClass::m_ZentaPathSupport = true;
    EXPECT_EQ(falseOf(BYPASS), identifyOff);
    EXPECT_EQ(trueOf(BYPASS), pageOff);

    EXPECT_EQ(trueOf(SANITIZE), afterRoutine(ERASE, identify, pages, true, SANITIZE));
    EXPECT_EQ(trueOf(SANITIZE), afterRoutine(ERASE, identify, pages, false, SANITIZE));
    // Unlike the bypass switch, this one must win on both paths, so both are expected to be FALSE.
    GlobalCapabilityMaskClass::m_SanitizeSupport = false;
    const std::string pageSanitize = afterRoutine(ERASE, identify, pages, true, SANITIZE);
    const std::string identifySanitize = afterRoutine(ERASE, identify, pages, false, SANITIZE);
    GlobalCapabilityMaskClass::m_SanitizeSupport = true;
    EXPECT_EQ(falseOf(SANITIZE), pageSanitize);
    EXPECT_EQ(falseOf(SANITIZE), identifySanitize);
}

// Outside RAID mode the RAID-only flags stay unpublished; pages available
// but unread (a zero buffer) give FALSE without a look at the identify words.
TEST(ControllerInfoFeatureFlags, ModesAndUnreadPages) {
    struct Row {
        Routine routine;
        const char *attribute;
        // True for flags that are published in RAID mode only. Outside it they must be absent,
        // while the rest are still published as FALSE.
        bool raidOnly;
    };
    const Row rows[] = {
        {ERASE, "ATTR_NAME_BMIC_SENSOR_SUPPORTED", false},
        {ERASE, "ATTR_NAME_RAPID_REBUILD_SUPPORTED", true},
        {ERASE, "ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED", true},
        {IO_PATH, "ATTR_NAME_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED", true},
        {IO_PATH, "ATTR_NAME_IO_BYPASS_SUPPORTED", true},
        {MISC, "ATTR_NAME_VOD_SUPPORTED", true},
        {MISC, "ATTR_NAME_DIAGNOSTIC_MODE_ENABLED", false},
        {MISC, "ATTR_NAME_SIGNED_FIRMWARE_REQUIRED", false},
        {SMR, "ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED", false},
        {PARAMETERS, "ATTR_NAME_NOTIFY_DRIVER_ON_EVENT_SUPPORTED", false},
    };
    Bytes identify = identifyReply(1000);
    // Bytes 184 to 243 are left alone, as the guard flag and the reported length lie there. The
    // ones elsewhere would turn up as TRUE if a routine fell back to the identify words just
    // because the page was not found.
    for (size_t i = 0; i < 1024; ++i)
        if (i < 184 || i > 243)
            identify[i] = 0xFF;
    const Bytes zero(512, 0);
    for (const Row &row : rows) {
        EXPECT_EQ(falseOf(row.attribute),
                  afterRoutine(row.routine, identify, zero, true, row.attribute))
            << row.attribute;
        // The last argument builds the controller outside RAID mode; the replies are the same as
        // in the check before.
        EXPECT_EQ(row.raidOnly ? "(absent)" : falseOf(row.attribute),
                  afterRoutine(row.routine, identify, zero, true, row.attribute, false))
            << row.attribute << " outside RAID mode";
    }
    // Nothing of page 4/2 without it.
    EXPECT_EQ("(absent)",
              afterRoutine(ERASE, identify, zero, true, "ATTR_NAME_DRIVE_ERASE_ON_RAID"));
}

// The support, enabled, soft reset and version answers come from one page and depend on each
// other, so they are checked together.
TEST(ControllerInfoFeatureFlags, OnlineFirmwareActivation) {
    struct Row {
        const char *label;
        bool available;
        // Data of page E/6. Byte 1 holds the flags and byte 2 the version.
        Bytes page;
        const char *supported, *enabled, *softReset, *version;
    };
    const char *A = "(absent)";
    // A page without its version byte denies support altogether, although its flag byte 0x07 has
    // the support bit set, and the other attributes are then absent. With flags 0x01 only support
    // is TRUE. The version is published as decimal text, so 0x0A reads "10".
    const Row rows[] = {
        {"no pages",
         false,
         {0x00, 0x07, 0x0A},
         "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_FALSE",
         A,
         A,
         A},
        {"version missing",
         true,
         {0x00, 0x07},
         "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_FALSE",
         A,
         A,
         A},
        {"supported only",
         true,
         {0x00, 0x01, 0x0A},
         "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE",
         "ATTR_VALUE_CONTROLLER_OFA_ENABLED_FALSE",
         "ATTR_VALUE_CONTROLLER_OFA_SOFT_RESET_SUPPORTED_FALSE",
         "10"},
        {"all",
         true,
         {0x00, 0x07, 0x02},
         "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE",
         "ATTR_VALUE_CONTROLLER_OFA_ENABLED_TRUE",
         "ATTR_VALUE_CONTROLLER_OFA_SOFT_RESET_SUPPORTED_TRUE",
         "2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        // Left-over values of an earlier activation. The two delay times have to be removed in all
        // rows, even in those without support.
        for (const char *stale : {"ATTR_NAME_OFA_DELAY_TIME_SET",
                                  "ATTR_NAME_OFA_DELAY_TIME_REMAINING", "ATTR_NAME_OFA_STATUS"})
            SchemaTest::setText(*controller, stale, "stale");
        Info::publishOFASupport(*controller, identifyReply(1000), pagesOf({{0xE, 0x6, row.page}}),
                                row.available);
        EXPECT_EQ(row.supported, valueOf(*controller, "ATTR_NAME_CONTROLLER_OFA_SUPPORTED"));
        EXPECT_EQ(row.enabled, valueOf(*controller, "ATTR_NAME_CONTROLLER_OFA_ENABLED"));
        EXPECT_EQ(row.softReset,
                  valueOf(*controller, "ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED"));
        EXPECT_EQ(row.version, valueOf(*controller, "ATTR_NAME_CONTROLLER_OFA_VERSION"));
        for (const char *stale :
             {"ATTR_NAME_OFA_DELAY_TIME_SET", "ATTR_NAME_OFA_DELAY_TIME_REMAINING"})
            EXPECT_FALSE(controller->hasAttribute(stale)) << stale;
        // The status read that follows: disabled gives NOT_ENABLED without a
        // command; the sense of an enabled one cannot reach this offline
        // controller, so no status remains.
        const bool disabled = std::string(row.enabled) == "ATTR_VALUE_CONTROLLER_OFA_ENABLED_FALSE";
        EXPECT_EQ(disabled ? "ATTR_VALUE_OFA_STATUS_NOT_ENABLED" : A,
                  valueOf(*controller, "ATTR_NAME_OFA_STATUS"));
    }
}

// SSD caching needs page 1/2 bit 5 and the ZentaCache switch; only then are
// its details published (the cache line sizes only from a page long enough
// to hold them), and a read that denies support removes them.
TEST(ControllerInfoFeatureFlags, SsdCachingDetailsFollowSupport) {
    using Interface::StorageMod::GlobalCapabilityMaskClass;
    struct Row {
        const char *label;
        // In flags, 0x20 is support and 0x80 the configurable cache line. In lineSizes, 0x06
        // covers the 128 and 256 KiB lines and 0x01 neither of them.
        uint8_t flags, lineSizes;
        size_t length; // data bytes of page 1/2
        bool zentaCache;
        const char *supported, *configurable, *lines128, *lines256;
    };
    const char *A = "(absent)";
    // A page of 20 data bytes just holds byte 19 with the line sizes. With 19 bytes caching is
    // still supported, but both sizes are FALSE although 0x06 stands right behind the page. 0x80
    // without 0x20 denies support and takes all three details away, and so does the switch with
    // 0xA0.
    const Row rows[] = {
        {"supported with all details", 0xA0, 0x06, 20, true,
         "ATTR_VALUE_SSD_CACHING_SUPPORTED_TRUE",
         "ATTR_VALUE_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED_TRUE",
         "ATTR_VALUE_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED_TRUE",
         "ATTR_VALUE_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED_TRUE"},
        {"supported, 64 KiB lines only", 0x20, 0x01, 20, true,
         "ATTR_VALUE_SSD_CACHING_SUPPORTED_TRUE",
         "ATTR_VALUE_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED_FALSE",
         "ATTR_VALUE_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED_FALSE",
         "ATTR_VALUE_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED_FALSE"},
        {"line sizes past the page", 0x20, 0x06, 19, true, "ATTR_VALUE_SSD_CACHING_SUPPORTED_TRUE",
         "ATTR_VALUE_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED_FALSE",
         "ATTR_VALUE_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED_FALSE",
         "ATTR_VALUE_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED_FALSE"},
        {"not supported", 0x80, 0x06, 20, true, "ATTR_VALUE_SSD_CACHING_SUPPORTED_FALSE", A, A, A},
        {"switch off", 0xA0, 0x06, 20, false, "ATTR_VALUE_SSD_CACHING_SUPPORTED_FALSE", A, A, A},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Bytes data(row.length, 0);
        data[0] = row.flags;
        if (row.length > 19)
            data[19] = row.lineSizes;
        Bytes pages = pagesOf({{0x1, 0x2, data}});
        // 4 bytes of reply header, 4 of page header and 19 of data make this buffer byte 27, the
        // first one that is not part of the page.
        if (row.length <= 19)
            pages[4 + 4 + 19] = row.lineSizes; // right behind the page
        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        // Earlier details on the controller, so that the unsupported rows show them being removed
        // and not merely left unset.
        for (const char *stale : {"ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED",
                                  "ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED",
                                  "ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED"})
            SchemaTest::setText(*controller, stale, "stale");
        // Set for this one call and turned on again before the checks, as the switch also applies
        // to the other tests of the process.
        GlobalCapabilityMaskClass::m_ZentaCacheSupport = row.zentaCache;
        Info::publishSsdCachingSupport(*controller, identifyReply(1000), pages, true);
        GlobalCapabilityMaskClass::m_ZentaCacheSupport = true;
        EXPECT_EQ(row.supported, valueOf(*controller, "ATTR_NAME_SSD_CACHING_SUPPORTED"));
        EXPECT_EQ(row.configurable,
                  valueOf(*controller, "ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED"));
        EXPECT_EQ(row.lines128,
                  valueOf(*controller, "ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED"));
        EXPECT_EQ(row.lines256,
                  valueOf(*controller, "ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED"));
    }
}

// The reboot the backplane discovery protocol waits for is the identify
// reply's reboot reason bit 3, and counts only when the controller says it
// fills its reboot reasons.
TEST(ControllerInfoFeatureFlags, BackplaneRebootReason) {
    struct Row {
        const char *label;
        const char *reasonsSupport; // nullptr: absent
        uint32_t reasons;
        bool required;
    };
    // Bit 3 is 0x8. The value 0x80000077 has other bits set around it, but its last digit 7 leaves
    // bit 3 clear, so no reboot is required. The last two rows have the right bit and still get
    // FALSE, since the reasons are not known to be filled.
    const Row rows[] = {
        {"reason set", "ATTR_VALUE_CONTROLLER_SUPPORTS_REBOOT_REASONS_TRUE", 0x8, true},
        {"other reasons", "ATTR_VALUE_CONTROLLER_SUPPORTS_REBOOT_REASONS_TRUE", 0x80000077, false},
        {"reasons not filled", "ATTR_VALUE_CONTROLLER_SUPPORTS_REBOOT_REASONS_FALSE", 0x8, false},
        {"support unknown", nullptr, 0x8, false},
    };
    const char *REBOOT = "ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Bytes identify = identifyReply(1000);
        // The reasons are a little-endian 32-bit word at offset 527.
        Sim::Bmic::putLe(identify, 527, row.reasons, 4);
        Common::shared_ptr<Schema::ArrayController> controller = offlineController();
        // A null leaves the attribute off the controller, which must count the same as a stored
        // FALSE. Its publisher has to run before this routine for a reason to be believed.
        if (row.reasonsSupport != nullptr)
            SchemaTest::setText(*controller, "ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS",
                                row.reasonsSupport);
        // The reply holds no pages at all, which shows that the reboot answer does not depend on
        // the protocol page.
        Info::publishBPDiscoveryProtocolSupport(*controller, identify, pagesOf({}), true);
        EXPECT_EQ(flagValue(REBOOT, row.required), valueOf(*controller, REBOOT));
    }
}

// OEM1 only for OEM id 1 within page E/8; DEFAULT for every other case.
TEST(ControllerInfoFeatureFlags, ManufacturingDataFormat) {
    struct Row {
        const char *label;
        bool available;
        // A list, so that a row can offer a different page from the one the routine looks for.
        std::vector<Sim::Bmic::FeaturePage> pages;
        const char *format;
    };
    const char *OEM1 = "ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1";
    const char *DEFAULT = "ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT";
    // The "no page" row has the matching byte 0x01 but in page E/7, so both page numbers have to
    // match. The last row has the right page but marks pages as unavailable, and then its content
    // must not be used.
    const Row rows[] = {
        {"OEM id 1", true, {{0xE, 0x8, {0x01}}}, OEM1},
        {"OEM id 0", true, {{0xE, 0x8, {0x00}}}, DEFAULT},
        {"an unknown OEM id", true, {{0xE, 0x8, {0x02}}}, DEFAULT},
        {"no page", true, {{0xE, 0x7, {0x01}}}, DEFAULT},
        {"no pages", false, {{0xE, 0x8, {0x01}}}, DEFAULT},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.format,
                  afterRoutine(MANUFACTURING, identifyReply(1000), pagesOf(row.pages),
                               row.available, "ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT"))
            << row.label;
    // OEM id 1 one past an empty page.
    Bytes past = pagesOf({{0xE, 0x8, {}}});
    // Byte 8 is the first data position, after 4 bytes of reply header and 4 of page header. The
    // page is empty, so the id does not belong to it.
    past[8] = 0x01;
    EXPECT_EQ(DEFAULT, afterRoutine(MANUFACTURING, identifyReply(1000), past, true,
                                    "ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT"));
}

// The power-mode query of a controller that supports power modes: the
// reboot warning, the most specific reason first and cold from bit 6, and
// the three flag warnings; a failed query leaves every warning absent, and
// without support nothing is sent.
TEST_F(ControllerInfoBench, PowerModeWarnings) {
    struct Row {
        const char *label;
        uint8_t modes; // page 9/1 bPowerModeSupportBitmap
        // The warning word, little-endian at offset 8 of the reply to opcode 0xEE.
        uint32_t warnings;
        bool fails;
        const char *reboot, *temperature, *changedMode, *changedDrive;
    };
    const char *A = "(absent)";
    const char *T = "TRUE", *F = "FALSE";
    // Bit 0 asks for a reboot without a reason, bit 4 for power savings and bit 5 for performance.
    // 0x31 has all three and gives PERFORMANCE; 0x60 adds the cold bit 6 to bit 5. Bit 6 alone,
    // 0x40, asks for nothing. 0xFFFFFF8E has bits 0, 4, 5 and 6 clear, so no reboot is needed
    // while the three flag warnings are on. 0xF8 has none of the low three mode bits, so power
    // modes are unsupported.
    const Row rows[] = {
        {"nothing asked", 0x07, 0x0, false, "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED", F,
         F, F},
        {"a reboot", 0x01, 0x1, false, "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON", F,
         F, F},
        {"a cold boot", 0x02, 0x41, false,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON", F, F, F},
        {"power savings over no reason", 0x04, 0x11, false,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS", F, F, F},
        {"performance over power savings", 0x04, 0x31, false,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE", F, F, F},
        {"cold performance", 0x04, 0x60, false,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE", F, F, F},
        {"cold power savings", 0x04, 0x50, false,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS", F, F, F},
        {"a cold bit alone", 0x04, 0x40, false, "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED",
         F, F, F},
        {"the flag warnings", 0x04, 0xFFFFFF8E, false,
         "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED", T, T, T},
        {"failed query", 0x04, 0x31, true, A, A, A, A},
        {"no power mode", 0xF8, 0x31, false, A, A, A, A},
    };
    const char *FLAGS[] = {"ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE",
                           "ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE",
                           "ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE"};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // Taken before the call, because the log still holds the queries of earlier rows.
        const size_t before = ctrl->bmicCommandsFor(0xEE).size();
        Bytes mode(17, 0);
        Sim::Bmic::putLe(mode, 8, row.warnings, 4);
        // This reply is tied to parameter 1, the value the query is expected to carry.
        ctrl->setBmicReply(0xEE, 1, 0, mode);
        if (row.fails)
            ctrl->queueBmicAnswer(0xEE, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        // All rows use the bench's one device. The stale texts prove that a failed query, or a
        // controller without support, removes the warnings and does not just skip them.
        SchemaTest::setText(*device, "ATTR_NAME_POWER_MODE_WARNING_REBOOT", "stale");
        for (const char *flag : FLAGS)
            SchemaTest::setText(*device, flag, "stale");
        Info::publishPowerModes(*device, identifyReply(1000), pagesOf({{0x9, 0x1, {row.modes}}}),
                                true);
        // The low three bits are the power modes, and any one of them is enough for support and
        // for one query.
        const bool supported = (row.modes & 0x07) != 0;
        EXPECT_EQ(flagValue("ATTR_NAME_POWER_MODE_SUPPORTED", supported),
                  valueOf(*device, "ATTR_NAME_POWER_MODE_SUPPORTED"));
        EXPECT_EQ(row.reboot, valueOf(*device, "ATTR_NAME_POWER_MODE_WARNING_REBOOT"));
        const char *const expected[] = {row.temperature, row.changedMode, row.changedDrive};
        // Whether a warning is expected to be absent is decided by comparing pointers with A, so a
        // table row has to use the variable A and not a literal of its own.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(expected[i] == A ? std::string(A)
                                       : flagValue(FLAGS[i], expected[i] == std::string(T)),
                      valueOf(*device, FLAGS[i]))
                << FLAGS[i];
        const std::vector<Sim::SimBmicCommand> queries = ctrl->bmicCommandsFor(0xEE);
        // Stops the test on a wrong count, since the checks below read the last query and there
        // might be none.
        ASSERT_EQ(before + (supported ? 1u : 0u), queries.size());
        if (supported) {
            EXPECT_EQ(1u, queries.back().parameter); // the current power mode
            EXPECT_FALSE(queries.back().write);
        }
    }
}

// --- the main step -------------------------------------------------------------

namespace {

// What the whole read asks of the simulated controller: versions, ids,
// ZentaArray mode with HBA and ZentaHBA support, one logical drive, three
// drives present, stripe maxima, feature pages and the replies of the
// commands past the identify.
class ControllerInfoRead : public ControllerInfoBench {
protected:
    void SetUp() override {
        // The base fixture comes first; the replies below are then set on its simulated
        // controller.
        ControllerInfoBench::SetUp();
        identify = identifyReply(1000);
        putText(identify, 5, "7.42", 4);
        putText(identify, 9, "7.40", 4);
        // Byte 0 is the configured drive count. It is behind the logical drive count of 1, and
        // without it the MNP delay would be 60 and not 30.
        identify[0] = 1;
        // Three bits set for three drives present, hence the physical drive count of 3.
        identify[54] = 0x07;
        setBit(identify, 184, 25);
        Sim::Bmic::putLe(identify, 196, 1024, 4);
        putText(identify, 200, "ZENTA", 8);
        putText(identify, 208, "ZNT-E110", 16);
        // The stripe maxima for RAID 0/1, RAID 4/5 and RAID 6. They are all different, so a mix-up
        // between the fields would show.
        Sim::Bmic::putLe(identify, 228, 1024, 2);
        Sim::Bmic::putLe(identify, 230, 2048, 2);
        Sim::Bmic::putLe(identify, 232, 512, 2);
        // Without this bit the controller would not be asked for its feature pages and opcode 0x61
        // would not appear in the log.
        setBit(identify, 268, 31);
        // ZentaHBA support is what makes the routine publish a pending controller mode.
        setBit(identify, 286, 5);
        // The reported length of 1000 covers this field, so it must win over the revision 7.40 at
        // offset 9.
        putText(identify, 455, "7.52-1", 32);
        ctrl->setBmicReply(0x11, identify);
        // Page C/1 byte 1 bit 0 is VOD support, which the MNP delay of 30 relies on. Pages A/1 and
        // 2/1 are left out on purpose, so software RAID comes out FALSE and no minimum strips are
        // published.
        ctrl->setBmicReply(0x61, pagesOf({{0x1, 0x1, {0x04}}, {0xC, 0x1, {0x00, 0x01}}}));
        Bytes parameters(512, 0);
        parameters[280] = 0x09; // SAS HDD: configured enabled, unconfigured disabled
        ctrl->setBmicReply(0x64, parameters);
        Bytes cache(512, 0);
        cache[210] = 1;
        ctrl->setBmicReply(0xC1, cache);
        Bytes mnp(16, 0);
        // The delay in the MNP reply, the source of the 30 expected in the top-down test.
        Sim::Bmic::putLe(mnp, 4, 30, 2);
        ctrl->setBmicReply(0x72, mnp);
        ctrl->setBmicReply(0x59, Bytes(512, 0));
        ctrl->setBmicReply(0x66, Bytes(2048, 0));
        // The model's I2C information (out-of-band sub-command 0x10000).
        ctrl->setBmicReply(0x80, 0x10000, 0, Bytes(256, 0));
    }

    // Counts from the start of the test, so after a second read() the result covers both.
    size_t sent(uint8_t opcode) const { return ctrl->bmicCommandsFor(opcode).size(); }

    // Kept as a member so that a test can change single bytes and hand the reply to the controller
    // again. Changing it alone has no effect on the next read.
    Bytes identify;
};

} // namespace

TEST_F(ControllerInfoRead, TopDownPublishesAndOnlyReads) {
    const Core::OperationReturn result = read();
    EXPECT_TRUE(result.isSuccess());
    // The final texts after a whole read, covering values that depend on several steps. The
    // pending mode is ZENTAARRAY because the flag byte in the parameters reply is zero, and the
    // MNP delay needs the VOD page, the drive count and its own reply together.
    const struct {
        const char *name;
        const char *value;
    } expected[] = {
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
        {"ATTR_NAME_FIRMWARE_VERSION", "7.42"},
        {"ATTR_NAME_FIRMWARE_VERSION_PENDING", "7.52-1"},
        {"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO"},
        {"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY"},
        {"ATTR_NAME_HBA_MODE_SUPPORTED", "ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE"},
        {"ATTR_NAME_PENDING_CONTROLLER_MODE", "ATTR_VALUE_PENDING_CONTROLLER_MODE_ZENTAARRAY"},
        {"ATTR_NAME_LOGICAL_DRIVE_COUNT", "1"},
        {"ATTR_NAME_PHYSICAL_DRIVE_COUNT", "3"},
        {"ATTR_NAME_RAID_01_STRIPE_SIZE", "1024"},
        {"ATTR_NAME_RAID_45_STRIPE_SIZE", "2048"},
        {"ATTR_NAME_RAID_6_STRIPE_SIZE", "512"},
        {"ATTR_NAME_CONTROLLER_VENDOR_ID", "ZENTA"},
        {"ATTR_NAME_CONTROLLER_PRODUCT_ID", "ZNT-E110"},
        {"ATTR_NAME_CACHE_OPERATIONS_SUPPORTED", "ATTR_VALUE_CACHE_OPERATIONS_SUPPORTED_TRUE"},
        {"ATTR_NAME_VOD_SUPPORTED", "ATTR_VALUE_VOD_SUPPORTED_TRUE"},
        {"ATTR_NAME_MNP_DELAY", "30"},
        {"ATTR_NAME_DWC_POLICY_SAS_HDD_CONFIGURED", "ATTR_VALUE_DWC_POLICY_DWC_ENABLE"},
        {"ATTR_NAME_DWC_POLICY_SAS_HDD_UNCONFIGURED", "ATTR_VALUE_DWC_POLICY_DWC_DISABLE"},
        {"ATTR_NAME_DWC_POLICY_SAS_HDD_HBA", "ATTR_VALUE_DWC_POLICY_DWC_DEFAULT"},
        {"ATTR_NAME_MARKETING_NAME", "Zenta Karbisto E110"},
        // Pages without page A/1 and 2/1.
        {"ATTR_NAME_IS_SOFTWARE_RAID", "ATTR_VALUE_IS_SOFTWARE_RAID_FALSE"},
        {"ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE", "(absent)"},
    };
    for (const auto &row : expected)
        EXPECT_EQ(row.value, valueOf(*device, row.name)) << row.name;
    // Identify first, then the pages; every command a sense.
    const std::vector<int> order = opcodes();
    // The two entries are read by index below, so a shorter log has to end the test here.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(0x11, order[0]);
    EXPECT_EQ(0x61, order[1]);
    // A read must change nothing on the controller, so the whole log is checked and not only the
    // opcodes named here.
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
        EXPECT_FALSE(command.write) << "opcode " << int(command.opcode);
    for (uint8_t opcode : {0x11, 0x61, 0xC1, 0x72, 0x59})
        EXPECT_EQ(1u, sent(opcode)) << "opcode " << int(opcode);
    EXPECT_EQ(2u, sent(0x64)); // the modes and the controller parameters
}

// A failed identify publishes no version and keeps the earlier counts; a
// failed feature-page read leaves every page absent; neither is the
// result's.
TEST_F(ControllerInfoRead, OptionalCommandsKeepTheirFailures) {
    // Earlier values differ from those in the fixture's reply, 7.42 and 1, so it shows whether
    // they were kept or replaced.
    SchemaTest::setText(*device, "ATTR_NAME_FIRMWARE_VERSION", "6.00");
    SchemaTest::setText(*device, "ATTR_NAME_LOGICAL_DRIVE_COUNT", "4");
    // Fails the identify command once. The second read in this test gets the standing reply again.
    ctrl->queueBmicAnswer(0x11, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ("6.00", valueOf(*device, "ATTR_NAME_FIRMWARE_VERSION"));
    EXPECT_EQ("4", valueOf(*device, "ATTR_NAME_LOGICAL_DRIVE_COUNT"));
    EXPECT_EQ(0u, sent(0x61)); // a zero reply offers no pages
    EXPECT_EQ("ATTR_VALUE_STATUS_OK", valueOf(*device, "ATTR_NAME_STATUS"));

    // Now the identify reply is good and the page read fails, which separates the two cases.
    ctrl->queueBmicAnswer(0x61, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ("7.42", valueOf(*device, "ATTR_NAME_FIRMWARE_VERSION"));
    EXPECT_EQ("ATTR_VALUE_VOD_SUPPORTED_FALSE", valueOf(*device, "ATTR_NAME_VOD_SUPPORTED"));
    // FALSE, not absent, shows that the page path was taken with an empty buffer. The identify
    // path would have left this attribute out, so a failed page read does not make the controller
    // look like one without pages.
    EXPECT_EQ("ATTR_VALUE_SIGNED_FIRMWARE_REQUIRED_FALSE",
              valueOf(*device, "ATTR_NAME_SIGNED_FIRMWARE_REQUIRED"));
    EXPECT_EQ("ATTR_VALUE_CACHE_OPERATIONS_SUPPORTED_FALSE",
              valueOf(*device, "ATTR_NAME_CACHE_OPERATIONS_SUPPORTED"));
}

// A failed cache status is the result's, and what follows it is not sent.
TEST_F(ControllerInfoRead, CacheStatusFailureIsTheResults) {
    // Unlike the identify and page commands, this one decides whether the read succeeds.
    ctrl->queueBmicAnswer(0xC1, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
    EXPECT_FALSE(read().isSuccess());
    EXPECT_EQ(1u, sent(0x64)); // the modes' own read only
    EXPECT_EQ(0u, sent(0x72));
    EXPECT_EQ(0u, sent(0x59));
    // The name is published even though the read ended with an error, so it does not depend on the
    // steps that were skipped.
    EXPECT_EQ("Zenta Karbisto E110", valueOf(*device, "ATTR_NAME_MARKETING_NAME"));
}

// A mode the library does not know marks the controller not OK and stops
// early; the marketing name is still published.
TEST_F(ControllerInfoRead, UnknownModeStopsEarly) {
    // Any number outside the known modes will do. The reply has to be set again, because the
    // simulated controller still answers with the one from SetUp.
    identify[292] = 7;
    ctrl->setBmicReply(0x11, identify);
    // The read itself counts as successful; the problem is reported through the status and state
    // attributes instead.
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ("ATTR_VALUE_STATUS_NOT_OK", valueOf(*device, "ATTR_NAME_STATUS"));
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE",
              valueOf(*device, "ATTR_NAME_CONTROLLER_STATE"));
    // Nothing of the counts is published, and the two checks below show that the mode and cache
    // commands were not sent either.
    EXPECT_EQ("(absent)", valueOf(*device, "ATTR_NAME_LOGICAL_DRIVE_COUNT"));
    EXPECT_EQ(0u, sent(0x64));
    EXPECT_EQ(0u, sent(0xC1));
    EXPECT_EQ("Zenta Karbisto E110", valueOf(*device, "ATTR_NAME_MARKETING_NAME"));
    // The next read with a known mode is OK again.
    identify[292] = 0;
    // Uses the same device, so the NOT_OK status from the first read has to be replaced and does
    // not stick.
    ctrl->setBmicReply(0x11, identify);
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ("ATTR_VALUE_STATUS_OK", valueOf(*device, "ATTR_NAME_STATUS"));
}

// Family UNKNOWN: only the versions, the status, the adapter type, the
// family and the marketing name are published; nothing past the pages is sent.
TEST_F(ControllerInfoRead, FamilyUnknownOnlyVersionsAndName) {
    // A name that is not in the list of known controllers leads to the UNKNOWN family.
    SchemaTest::setText(*device, "ATTR_NAME_CONTROLLER_NAME",
                        "ATTR_VALUE_CONTROLLER_NAME_UNLISTED");
    // The device already has attributes from the bench. This snapshot allows the test to look only
    // at what the read adds.
    const std::map<std::string, std::string> before = attributesOf(*device);
    EXPECT_TRUE(read().isSuccess());
    std::map<std::string, std::string> added = attributesOf(*device);
    // Removal goes by name, so an attribute that was there before is left out of the comparison
    // whatever its value is now.
    for (const auto &kept : before)
        added.erase(kept.first);
    const std::map<std::string, std::string> expected = {
        {"ATTR_NAME_FIRMWARE_VERSION", "7.42"},
        {"ATTR_NAME_FIRMWARE_VERSION_PENDING", "7.52-1"},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
        {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY"},
        {"ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_UNKNOWN"},
        {"ATTR_NAME_MARKETING_NAME", "Zenta Array"},
        // A one-item list has the empty text.
        {"ATTR_NAME_CONTROLLER_REBOOT_STATUS", ""},
        {"ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED",
         "ATTR_VALUE_CONTROLLER_COLD_REBOOT_REQUIRED_FALSE"},
    };
    // The maps must match exactly, so one additional attribute is as much a failure as a missing
    // one.
    EXPECT_EQ(expected, added);
    // The order counts as well: identify first, then the pages, and nothing after them.
    EXPECT_EQ((std::vector<int>{0x11, 0x61}), opcodes());
}

// The bottom-up pass publishes the versions and the reboot status again and
// nothing else.
TEST_F(ControllerInfoRead, BottomUpPassOnlyVersions) {
    const std::map<std::string, std::string> before = attributesOf(*device);
    // The mode in the operation context is the only difference from the top-down read; the replies
    // are those of the fixture.
    EXPECT_TRUE(read(Core::OperationContext::MODE_BOTTOM_UP).isSuccess());
    std::map<std::string, std::string> added = attributesOf(*device);
    for (const auto &kept : before)
        added.erase(kept.first);
    // Status, family and marketing name are missing from this list, unlike in the test above,
    // because the bottom-up pass ends before they are set.
    const std::map<std::string, std::string> expected = {
        {"ATTR_NAME_FIRMWARE_VERSION", "7.42"},
        {"ATTR_NAME_FIRMWARE_VERSION_PENDING", "7.52-1"},
        {"ATTR_NAME_CONTROLLER_REBOOT_STATUS", ""},
        {"ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED",
         "ATTR_VALUE_CONTROLLER_COLD_REBOOT_REQUIRED_FALSE"},
    };
    EXPECT_EQ(expected, added);
    // The pages are read in this pass too, although neither the family nor any page flag is
    // published from it.
    EXPECT_EQ((std::vector<int>{0x11, 0x61}), opcodes());
}

} // namespace ControllerInfoTest
