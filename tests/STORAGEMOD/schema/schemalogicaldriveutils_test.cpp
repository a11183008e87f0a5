/*
 * Checks helpers of the logical drive class and the arithmetic and byte-order functions used with
 * them. Table rows hold a starting state and an expected result; the loops set up the input, call
 * the helper and compare the outcome, mostly as whole string vectors, so a wrong order or an extra
 * entry fails as well as a wrong text. The two readers in the first unnamed namespace make such
 * vectors from attributes and device lists. The split-mirror test publishes two matching halves
 * first and then lays the row's changes over them; that order matters, because a change replaces
 * or removes a published value.
 */
#include "schemalogicaldrive.h"

#include "attributevalue.h"
#include "lcngordr.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace SchemaTest;
namespace LD = Interface::StorageMod::LogicalDrive;

namespace {

// The texts of a list-valued attribute, or one "<not a list>" entry.
std::vector<std::string> stateTexts(const Core::Device &drive) {
    // The value is held in a local so that the list pointer taken from it doesn't depend on a
    // temporary that is gone by the time the loop runs.
    Core::AttributeValue value = drive.getAttribute(LD::ATTR_NAME_STATE);
    const Core::AttributeValueList *list = value.get<Core::AttributeValueList>();
    // A null pointer means the attribute holds no list. The marker entry keeps that apart from an
    // empty list, which would come back as an empty vector.
    if (list == nullptr)
        return {"<not a list>"};
    std::vector<std::string> texts;
    for (Core::AttributeValueList::const_iterator it = list->begin(); it != list->end(); ++it)
        texts.push_back(it->text());
    return texts;
}

// The drive numbers of devices, "-" for a device that is no logical drive.
std::vector<std::string> driveNumbersOf(const Core::DeviceList &devices) {
    std::vector<std::string> numbers;
    // One entry is pushed per device, so the result keeps both the length and the order of the
    // list, and an unexpected device shows up at its own position.
    for (Core::DeviceList::const_iterator it = devices.begin(); it != devices.end(); ++it)
        numbers.push_back((*it)->hasAttribute(LD::ATTR_NAME_DRIVE_NUMBER)
                              ? (*it)->getAttributeAsString(LD::ATTR_NAME_DRIVE_NUMBER)
                              : "-");
    return numbers;
}

} // namespace

// Each row prepares a drive, calls addState once per added text and compares the complete list.
// With X and Y stored and C added, the result must be X, Y, C. A plain text "old" has to vanish
// rather than become the first entry of the new list.
TEST(LogicalDriveUtilsTest, AddStateAppendsToTheStateList) {
    struct Row {
        const char *name;
        // What the drive holds before: nothing, a text or a list of texts.
        enum { NONE, TEXT, LIST } before;
        // Added one by one from left to right, each with a call of its own.
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"no state", Row::NONE, {"A"}, {"A"}},
        {"a plain text is replaced", Row::TEXT, {"A"}, {"A"}},
        {"an old list is kept in order", Row::LIST, {"C"}, {"X", "Y", "C"}},
        {"call order, repeats kept", Row::NONE, {"A", "B", "A"}, {"A", "B", "A"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new drive per row keeps states added by one row out of the next. NONE matches neither
        // branch below, so addState then meets a drive without the attribute and has to create the
        // list.
        Schema::LogicalDrive drive(1, "");
        if (row.before == Row::TEXT)
            setText(drive, LD::ATTR_NAME_STATE, "old");
        if (row.before == Row::LIST) {
            // The old list is built by hand and not through addState, so this row's starting state
            // doesn't depend on the function being tested.
            Core::AttributeValueList old;
            old.push_back(Core::AttributeValue("X"));
            old.push_back(Core::AttributeValue("Y"));
            drive.addAttribute(Core::AttributePair(LD::ATTR_NAME_STATE, Core::AttributeValue(old)));
        }
        // Adding A, B, A must give three entries: a repeated text is appended again, not merged
        // with the first.
        for (const std::string &value : row.added)
            Schema::LogicalDrive::addState(drive, value);
        EXPECT_EQ(row.expected, stateTexts(drive));
    }

    // The value the information read appends is its own name.
    Schema::LogicalDrive drive(1, "");
    // Passing the constant but expecting a literal pins the published text, so a changed constant
    // fails here even though the code would still compile.
    Schema::LogicalDrive::addState(drive, LD::ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP);
    EXPECT_EQ(std::vector<std::string>{"ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP"},
              stateTexts(drive));
    EXPECT_STREQ("ATTR_NAME_STATE", LD::ATTR_NAME_STATE);
}

// Searches one shared tree from different starting points. The expected numbers follow the order
// of the children at each level, so the attach calls below must keep their order; moving one
// changes the results of the controller and root rows.
TEST(LogicalDriveUtilsTest, FindLogicalDrivesInTreeOrder) {
    // controller
    //   array A1: drives 3, 0 (in that child order)
    //   a physical drive stand-in
    //   array A2: drive 7
    //   array A3: no drives
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr controller = attach(root, new BmicOwner(ARRAY_CONTROLLER, "AC:1"));
    Core::DevicePtr first =
        attach(controller, new Part(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A1"));
    // Drive 3 is attached before drive 0 so that child order and numeric order differ. A search
    // that sorted its result would give 0, 3 and fail.
    Core::DevicePtr three = attach(first, new Schema::LogicalDrive(3, ""));
    attach(first, new Schema::LogicalDrive(0, ""));
    // This child sits between two arrays and must be passed over without ending the search. If it
    // were returned, the controller and root rows would have an extra entry, and if the search
    // stopped here, drive 7 would be missing.
    attach(controller, new Part(Storage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "P"));
    Core::DevicePtr second =
        attach(controller, new Part(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A2"));
    attach(second, new Schema::LogicalDrive(7, ""));
    // Kept in a variable because it is also a starting point: an array without children must give
    // an empty list.
    Core::DevicePtr empty =
        attach(controller, new Part(Storage::Array::ATTR_VALUE_TYPE_ARRAY, "A3"));

    struct Row {
        const char *name;
        // May lie above the drives, hold them directly or be a drive itself; in the last case the
        // drive is its own only result.
        Core::DevicePtr start;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"an array: its drives in child order", first, {"3", "0"}},
        {"the controller: array by array", controller, {"3", "0", "7"}},
        {"the root", root, {"3", "0", "7"}},
        {"a logical drive: itself", three, {"3"}},
        {"an array without drives", empty, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Comparing numbers is enough to identify the devices, since 3, 0 and 7 each occur once in
        // the tree.
        EXPECT_EQ(row.expected, driveNumbersOf(Schema::LogicalDrive::findLogicalDrives(row.start)));
    }
}

// Covers operand order, zero operands, results that just fit and results beyond 64 bits. A zero
// counts as 1, so the result is never 0 in these rows, even for two zeros.
TEST(LogicalDriveUtilsTest, LeastCommonMultiple) {
    const uint64_t MAX = UINT64_MAX;
    // The highest single bit. Paired with 2 the answer is 2^63 itself, but multiplying first would
    // give 2^64 and lose the result, so the common divisor has to be taken out before the
    // multiplication.
    const uint64_t TOP_BIT = uint64_t(1) << 63;
    // Two primes just below 2^32: their product fits 64 bits.
    const uint64_t P = 4294967291ull, Q = 4294967279ull;
    struct Row {
        const char *name;
        uint64_t a, b, expected;
    };
    // For 4 and 6 the common divisor is 2, so 4 / 2 * 6 = 12. For 2^63 and 3 there is no common
    // factor and the product passes 64 bits, so the largest value is returned. The two largest
    // values are neighbours and so share no factor either, which makes their product overflow as
    // well.
    const std::vector<Row> rows = {
        {"4 and 6", 4, 6, 12},
        {"6 and 4", 6, 4, 12},
        {"0 counts as 1", 0, 6, 6},
        {"0 counts as 1, second", 6, 0, 6},
        {"0 and 0", 0, 0, 1},
        {"equal", 5, 5, 5},
        {"one divides the other", 512, 128, 512},
        {"1 and the largest value", 1, MAX, MAX},
        {"large coprimes that fit", P, Q, P * Q},
        {"2^63 and 2", TOP_BIT, 2, TOP_BIT},
        // Too large for 64 bits: saturated.
        {"2^63 and 3", TOP_BIT, 3, MAX},
        {"the two largest values", MAX, MAX - 1, MAX},
        {"large coprimes that overflow", P * Q, 3, MAX},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The largest value is ambiguous as a result: it is the exact answer for 1 and MAX, but
        // also the mark of an overflow.
        EXPECT_EQ(row.expected, leastCommonMultiple(row.a, row.b));
    }
}

// Checks the conversion in three ways: against its counterpart, by a round trip and by looking at
// the bytes in memory. The last one is what ties the result to a fixed order, since the first two
// would also hold if neither function did anything.
TEST(LogicalDriveUtilsTest, ToLittleEndian64) {
    // The third value has eight different bytes, so any misplaced byte is noticed. The last has
    // only its two outermost bits set and so differs at both ends when reversed. Zero and the
    // largest value look the same in either order and only show that no bits are lost.
    const uint64_t values[] = {0, 1, 0x0102030405060708ull, UINT64_MAX, 0x8000000000000001ull};
    for (uint64_t value : values) {
        SCOPED_TRACE(value);
        uint64_t converted = Common::toLittleEndian64(value);
        // Both directions either swap the bytes or leave them alone, depending on the host, so
        // they must give the same number for the same input.
        EXPECT_EQ(Common::fromLittleEndian64(value), converted);
        EXPECT_EQ(value, Common::fromLittleEndian64(converted));
        // Whatever the host, the bytes in memory are least significant first.
        unsigned char bytes[8];
        // Copies the number's storage as it would land in a command buffer, which a shift of the
        // number itself couldn't show.
        std::memcpy(bytes, &converted, sizeof(bytes));
        // Byte i must equal the value shifted right by 8 * i. For 0x0102030405060708 that makes
        // byte 0 equal to 0x08 and byte 7 equal to 0x01.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<unsigned char>(value >> (8 * i)), bytes[i]) << "byte " << i;
    }
}

namespace {

// One attribute change: a null value removes the attribute.
struct Change {
    const char *name;
    // An empty string isn't null: it stores an empty text. The rows with a missing signature need
    // this difference, as they set an absent attribute on one drive against an empty one on the
    // other.
    const char *value;
};

// Works through the changes in order, so when a name occurs twice the later entry wins.
// encryptedWith depends on this.
void applyChanges(Core::Device &device, const std::vector<Change> &changes) {
    for (const Change &change : changes) {
        if (change.value == nullptr)
            device.removeAttribute(change.name);
        else
            setText(device, change.name, change.value);
    }
}

// These names are spelled out as text, so a renamed attribute or value in the tested code makes
// rows that depend on it fail.
const char *const NWAY = "ATTR_NAME_NWAY_MIRRORING_ENABLED";
const char *const NWAY_ON = "ATTR_VALUE_NWAY_MIRRORING_ENABLED_TRUE";
const char *const ENCRYPTING = "ATTR_NAME_ENCRYPTION_ENABLED";
const char *const ENCRYPTING_ON = "ATTR_VALUE_ENCRYPTION_ENABLED_TRUE";
const char *const RAID = "ATTR_NAME_RAID";
const char *const DATA_OFFSET = "ATTR_NAME_DATA_OFFSET";
// A value of the drive's own encryption attribute, not of the controller switch named by
// ENCRYPTING above.
const char *const ENCRYPTION_OFF = "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_OFF";

// The halves of a split RAID 0 drive as discovery and reads leave them.
void publishHalf(Core::Device &drive, const char *signature, const char *other) {
    // Apart from the signatures both halves get the same values, so two calls with swapped
    // signature arguments give a pair that passes. A row then needs to name only what departs from
    // that pair.
    applyChanges(drive, {{LD::ATTR_NAME_SIGNATURE, signature},
                         {LD::ATTR_NAME_SIGNATURE_OTHER, other},
                         {RAID, "ATTR_VALUE_RAID_0"},
                         {LD::ATTR_NAME_TOTAL_BLOCKS, "1000"},
                         {LD::ATTR_NAME_STRIPE_SIZE, "128"},
                         {LD::ATTR_NAME_SECTORS, "32"},
                         {LD::ATTR_NAME_ARRAY_ACCELERATOR, "ENABLED"},
                         {DATA_OFFSET, "0"}});
}

// The encryption states of an encrypted half.
const std::vector<Change> ENCRYPTED = {
    {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION, "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON"},
    {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT, "F"},
    {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT, "F"},
    {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_RUNNING, "F"},
    {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_WAITING, "F"},
    {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING, "F"},
};

// Appends the extra changes after a copy of the common ones, so they take effect last. An extra
// rekey running of "T" replaces the common "F", and an extra null removes the attribute. The
// shared list itself stays as it is.
std::vector<Change> encryptedWith(std::vector<Change> extra) {
    std::vector<Change> changes = ENCRYPTED;
    changes.insert(changes.end(), extra.begin(), extra.end());
    return changes;
}

} // namespace

TEST(LogicalDriveUtilsTest, SplitMirrorPartner) {
    struct Row {
        const char *name;
        // Empty means that neither n-way mirroring nor encryption is switched on. The same two
        // drives can therefore give different answers: a differing encryption state is ignored
        // without the switch and refuses the pair with it.
        std::vector<Change> controller;
        // Applied to drive 1 after publishHalf. A missing signature here is matched with an empty
        // one on the candidate, to show that absent and empty don't count as crossed.
        std::vector<Change> self;
        // Missing values are not treated alike. Two absent block counts still pass, two absent
        // stripe sizes don't. With both drives encrypted, an encode running state absent on both
        // refuses the pair, while absent volatile keys are accepted as long as they are absent on
        // both.
        std::vector<Change> candidate;
        // The other drive is number 1 throughout, so a 1 here means the same drive number and must
        // be refused although everything else fits.
        unsigned short candidateNumber;
        bool expected;
    };
    // The size rule in numbers: with n-way on, a RAID 1 or RAID 10 drive facing a RAID 0 drive
    // counts half its blocks. 2001 / 2 is 1000 in whole numbers and so equals the 1000 of the RAID
    // 0 half. Two RAID 0 drives are compared unhalved, so 1000 and 1001 don't match. The rows with
    // 8589934592 blocks, which is 2^33, fail if a count is cut to 32 bits, since it would then
    // read as 0.
    const std::vector<Row> rows = {
        {"two crossed RAID 0 halves", {}, {}, {}, 2, true},
        // Different drives.
        {"same drive number", {}, {}, {}, 1, false},
        // Crossed signatures.
        {"candidate signature differs", {}, {}, {{LD::ATTR_NAME_SIGNATURE, "S9"}}, 2, false},
        {"candidate other signature differs",
         {},
         {},
         {{LD::ATTR_NAME_SIGNATURE_OTHER, "S9"}},
         2,
         false},
        {"self without other signature",
         {},
         {{LD::ATTR_NAME_SIGNATURE_OTHER, nullptr}},
         {{LD::ATTR_NAME_SIGNATURE, ""}},
         2,
         false},
        {"self without signature",
         {},
         {{LD::ATTR_NAME_SIGNATURE, nullptr}},
         {{LD::ATTR_NAME_SIGNATURE_OTHER, ""}},
         2,
         false},
        // RAID rule.
        {"RAID 0 with RAID 1 without n-way",
         {},
         {},
         {{RAID, "ATTR_VALUE_RAID_1"}, {LD::ATTR_NAME_TOTAL_BLOCKS, "2000"}},
         2,
         false},
        {"RAID 0 with RAID 1 of 2001 blocks, n-way",
         {{NWAY, NWAY_ON}},
         {},
         {{RAID, "ATTR_VALUE_RAID_1"}, {LD::ATTR_NAME_TOTAL_BLOCKS, "2001"}},
         2,
         true},
        {"RAID 10 with RAID 0, n-way",
         {{NWAY, NWAY_ON}},
         {{RAID, "ATTR_VALUE_RAID_10"}, {LD::ATTR_NAME_TOTAL_BLOCKS, "2000"}},
         {},
         2,
         true},
        {"n-way switch not true",
         {{NWAY, "ATTR_VALUE_NWAY_MIRRORING_ENABLED_FALSE"}},
         {},
         {{RAID, "ATTR_VALUE_RAID_1"}, {LD::ATTR_NAME_TOTAL_BLOCKS, "2000"}},
         2,
         false},
        {"RAID 1 with RAID 1, n-way",
         {{NWAY, NWAY_ON}},
         {{RAID, "ATTR_VALUE_RAID_1"}},
         {{RAID, "ATTR_VALUE_RAID_1"}},
         2,
         false},
        {"RAID 5 pair", {}, {{RAID, "ATTR_VALUE_RAID_5"}}, {{RAID, "ATTR_VALUE_RAID_5"}}, 2, false},
        {"no RAID level", {}, {{RAID, nullptr}}, {{RAID, nullptr}}, 2, false},
        // Equal size.
        {"RAID 0 pair, n-way: no halving", {{NWAY, NWAY_ON}}, {}, {}, 2, true},
        {"1000 and 1001 blocks", {}, {}, {{LD::ATTR_NAME_TOTAL_BLOCKS, "1001"}}, 2, false},
        {"both without block counts",
         {},
         {{LD::ATTR_NAME_TOTAL_BLOCKS, nullptr}},
         {{LD::ATTR_NAME_TOTAL_BLOCKS, nullptr}},
         2,
         true},
        {"counts beyond 32 bits",
         {},
         {{LD::ATTR_NAME_TOTAL_BLOCKS, "8589934592"}},
         {{LD::ATTR_NAME_TOTAL_BLOCKS, "8589934592"}},
         2,
         true},
        {"counts that differ only above 32 bits",
         {},
         {{LD::ATTR_NAME_TOTAL_BLOCKS, "8589934592"}},
         {{LD::ATTR_NAME_TOTAL_BLOCKS, "0"}},
         2,
         false},
        // Equal layout.
        {"both without stripe size",
         {},
         {{LD::ATTR_NAME_STRIPE_SIZE, nullptr}},
         {{LD::ATTR_NAME_STRIPE_SIZE, nullptr}},
         2,
         false},
        {"sectors differ", {}, {}, {{LD::ATTR_NAME_SECTORS, "63"}}, 2, false},
        {"candidate without accelerator",
         {},
         {},
         {{LD::ATTR_NAME_ARRAY_ACCELERATOR, nullptr}},
         2,
         false},
        {"data offsets differ", {}, {}, {{DATA_OFFSET, "1"}}, 2, false},
        // Encryption.
        {"encryption off on the controller: states ignored",
         {},
         encryptedWith({}),
         {{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION, ENCRYPTION_OFF}},
         2,
         true},
        {"encrypting, both without encryption state",
         {{ENCRYPTING, ENCRYPTING_ON}},
         {},
         {},
         2,
         false},
        {"encrypting, states differ",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({}),
         {{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION, ENCRYPTION_OFF}},
         2,
         false},
        {"encrypting, both off: key states not read",
         {{ENCRYPTING, ENCRYPTING_ON}},
         {{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION, ENCRYPTION_OFF},
          {LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT, "T"}},
         {{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION, ENCRYPTION_OFF}},
         2,
         true},
        {"encrypting, both on with equal states",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({}),
         encryptedWith({}),
         2,
         true},
        {"encrypting, rekey running differs",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({}),
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_RUNNING, "T"}}),
         2,
         false},
        {"encrypting, encode running missing on both",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING, nullptr}}),
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING, nullptr}}),
         2,
         false},
        {"encrypting, volatile keys on one drive only",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE, "T"}}),
         encryptedWith({}),
         2,
         false},
        {"encrypting, volatile keys on the candidate only",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({}),
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE, "T"}}),
         2,
         false},
        {"encrypting, volatile keys equal on both",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE, "T"}}),
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE, "T"}}),
         2,
         true},
        {"encrypting, volatile keys differ",
         {{ENCRYPTING, ENCRYPTING_ON}},
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE, "T"}}),
         encryptedWith({{LD::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE, "F"}}),
         2,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Core::DevicePtr controller(new Part(ARRAY_CONTROLLER, "AC"));
        applyChanges(*controller, row.controller);
        Schema::LogicalDrive self(1, "");
        publishHalf(self, "S1", "S2");
        applyChanges(self, row.self);
        Schema::LogicalDrive candidate(row.candidateNumber, "");
        // The signatures are passed the other way round than for self: each half's own signature
        // is the other one's counterpart.
        publishHalf(candidate, "S2", "S1");
        applyChanges(candidate, row.candidate);

        // Taken after the row's changes and before the call, so that a later difference can only
        // come from the call itself.
        std::vector<std::string> selfBefore = attributeList(self);
        std::vector<std::string> candidateBefore = attributeList(candidate);
        EXPECT_EQ(row.expected,
                  Schema::LogicalDrive::isSplitMirrorPartner(self, controller, candidate));
        // A pure test: nothing changes.
        EXPECT_EQ(selfBefore, attributeList(self));
        EXPECT_EQ(candidateBefore, attributeList(candidate));
    }

    // Without a controller no switch is on: the RAID 0 pair still passes,
    // a RAID 0 and RAID 1 pair does not.
    Schema::LogicalDrive self(1, "");
    publishHalf(self, "S1", "S2");
    Schema::LogicalDrive candidate(2, "");
    publishHalf(candidate, "S2", "S1");
    // A null controller must be accepted as input and must not refuse the pair by itself.
    EXPECT_TRUE(Schema::LogicalDrive::isSplitMirrorPartner(self, Core::DevicePtr(), candidate));
    // Only the RAID level changes. Both block counts stay at 1000, so a plain size comparison
    // would still match and the refusal comes from the RAID rule.
    setText(candidate, RAID, "ATTR_VALUE_RAID_1");
    EXPECT_FALSE(Schema::LogicalDrive::isSplitMirrorPartner(self, Core::DevicePtr(), candidate));
}
