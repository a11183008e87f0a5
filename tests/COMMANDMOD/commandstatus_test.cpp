/*
 * Pins down how the statuses of a command are turned into one text by two editable, ordered
 * tables. A delivered command is looked up by command status, SCSI status and sense values; an
 * undelivered one by its low-level status alone. When no status row fits, hasStatusText() is false
 * but getStatusText() still returns the default failure text, while an unknown low-level status
 * counts as a communication error with a text. The tests feed chosen values in through a small
 * subclass, then add, replace and remove rows and watch which text comes out.
 */
#include "commandstatus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A status part whose fields a test sets directly.
class Probe : public SCSIStatus {
public:
    // Members of a base class cannot be named in the initialiser list of a derived one, so they
    // are assigned in the body. The sense values default to 0, which is an ordinary value in the
    // lookup and not a wildcard.
    Probe(bool delivered, uint32_t lowLevel, uint16_t command, uint8_t scsi = 0, uint8_t key = 0,
          uint8_t asc = 0, uint8_t ascq = 0) {
        m_delivered = delivered;
        m_lowLevelStatus = lowLevel;
        m_commandStatus = command;
        m_scsiStatus = scsi;
        m_senseKey = key;
        m_asc = asc;
        m_ascq = ascq;
    }
    void setSenseKeySpecific(uint8_t a, uint8_t b, uint8_t c) {
        m_senseKeySpecific[0] = a;
        m_senseKeySpecific[1] = b;
        m_senseKeySpecific[2] = c;
    }
};

const std::string SUCCESS = "ATTR_VALUE_STATUS_SUCCESS";
const std::string FAILURE = "ATTR_VALUE_STATUS_FAILURE";
const std::string COMMUNICATION = "ATTR_VALUE_STATUS_COMMUNICATION_ERROR";

// The tables are process-wide: every test leaves them as it found them.
class CommandStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The accessors return references to the live tables, so the assignment copies the rows
        // here, and assigning through the same call in TearDown puts them back.
        savedRows = SCSIStatus::statusMappings();
        savedLowLevelRows = SCSIStatus::lowLevelStatusMappings();
        savedFailure = SCSIStatus::DEFAULT_FAILURE;
    }
    void TearDown() override {
        SCSIStatus::statusMappings() = savedRows;
        SCSIStatus::lowLevelStatusMappings() = savedLowLevelRows;
        SCSIStatus::DEFAULT_FAILURE = savedFailure;
    }

    // Takes the base class, so the text is asked for in the way a caller does who does not know
    // that the status is a SCSI one.
    static std::string text(const CommandStatus &status) { return status.getStatusText(); }

    Common::list<StatusMapping> savedRows;
    Common::list<LowLevelStatusMapping> savedLowLevelRows;
    const char *savedFailure = nullptr;
};

// Numbers are printed in decimal: an ASC of 0x24 shows up as 36 and a one-byte wildcard 0xFF as
// 255.
std::string keyOf(const StatusMapping &row) {
    return std::to_string(row.commandStatus) + "/" + std::to_string(row.scsiStatus) + "/" +
           std::to_string(row.senseKey) + "/" + std::to_string(row.asc) + "/" +
           std::to_string(row.ascq) + "=" + row.text;
}

// Each row ends in a space, the last one too, so a search for two rows in sequence also proves
// that they are neighbours.
std::string rowsOf(const Common::list<StatusMapping> &rows) {
    std::string out;
    for (Common::list<StatusMapping>::const_iterator it = rows.begin(); it != rows.end(); ++it)
        out += keyOf(*it) + " ";
    return out;
}

} // namespace

TEST_F(CommandStatusTest, InitialRowsInOrder) {
    // The order is part of the check, since the first matching row wins. The success row for
    // command status 0 has no wildcards, while those for 2, 3 and 4 accept any SCSI status and
    // sense.
    EXPECT_EQ("0/0/0/0/0=" + SUCCESS + " 2/255/255/255/255=" + SUCCESS +
                  " 3/255/255/255/255=" + SUCCESS + " 4/255/255/255/255=" + FAILURE + " ",
              rowsOf(SCSIStatus::statusMappings()));
    std::string lowLevel;
    const Common::list<LowLevelStatusMapping> &rows = SCSIStatus::lowLevelStatusMappings();
    for (Common::list<LowLevelStatusMapping>::const_iterator it = rows.begin(); it != rows.end();
         ++it)
        lowLevel += std::to_string(it->lowLevelStatus) + "=" + it->text + " ";
    EXPECT_EQ("0=" + SUCCESS + " 16=" + COMMUNICATION + " 11=" + COMMUNICATION + " ", lowLevel);
}

TEST_F(CommandStatusTest, TextsWithTheInitialRows) {
    struct Row {
        const char *name;
        Probe status;
        bool hasText;
        std::string text;
    };
    // A check condition with command status 0 finds no row, because the all-zero row demands SCSI
    // status 0, whereas an underrun or overrun with the same sense succeeds through its wildcards.
    // Low-level 5 has no row of its own and still has a text. An undelivered status with low-level
    // 0 matches the success row for 0.
    const Row rows[] = {
        {"all zero", Probe(true, 0, 0), true, SUCCESS},
        {"underrun with check condition", Probe(true, 0, 2, 2, 5), true, SUCCESS},
        {"overrun with sense", Probe(true, 0, 3, 2, 3, 0x11, 0), true, SUCCESS},
        {"invalid command", Probe(true, 0, 4), true, FAILURE},
        {"target status, nothing matches", Probe(true, 0, 1, 2, 3), false, FAILURE},
        {"check condition with command status 0", Probe(true, 0, 0, 2, 5, 0x24), false, FAILURE},
        {"busy", Probe(false, 16, 0), true, COMMUNICATION},
        {"try again", Probe(false, 11, 0), true, COMMUNICATION},
        {"i/o error, by the fallback", Probe(false, 5, 0), true, COMMUNICATION},
        {"never executed", Probe(false, 0, 0), true, SUCCESS},
    };
    for (const Row &row : rows) {
        const CommandStatus &status = row.status;
        EXPECT_EQ(row.hasText, status.hasStatusText()) << row.name;
        EXPECT_EQ(row.text, text(status)) << row.name;
    }
}

TEST_F(CommandStatusTest, FieldsThroughTheInterface) {
    Probe status(true, 7, 0x1234, 2, 0x0B, 0x47, 0x03);
    status.setSenseKeySpecific(0x80, 0x12, 0x34);
    const CommandStatus &common = status;
    EXPECT_EQ(7u, common.getLowLevelStatus());
    EXPECT_EQ(0x1234u, common.getCommandStatus());
    EXPECT_EQ(2u, common.getDeviceStatus());
    EXPECT_EQ(2u, status.getScsiStatus());
    EXPECT_EQ(0x0Bu, status.getSenseKey());
    EXPECT_EQ(0x47u, status.getASC());
    EXPECT_EQ(0x03u, status.getASCQ());
    // The first of the three bytes, 0x80, is left out and the other two are joined with the high
    // byte first, giving 0x1234.
    EXPECT_EQ(0x1234u, status.getSenseKeySpecific());

    SCSIStatus fresh;
    EXPECT_FALSE(fresh.isDelivered());
    EXPECT_EQ(0u, fresh.getLowLevelStatus());
    EXPECT_EQ(0u, fresh.getCommandStatus());
    EXPECT_EQ(0u, fresh.getSenseKeySpecific());
    // A fresh status is undelivered with low-level status 0, so its text comes from the low-level
    // table.
    EXPECT_EQ(SUCCESS, text(fresh));
}

TEST_F(CommandStatusTest, WildcardsAndFirstMatchWins) {
    static const char *const GENERAL = "GENERAL";
    static const char *const SPECIFIC = "SPECIFIC";
    static const char *const NARROW = "NARROW";
    // An earlier, more general row shadows a later, more specific one.
    SCSIStatus::addStatusMapping(1, 2, 5, 0xFF, 0xFF, GENERAL);
    SCSIStatus::addStatusMapping(1, 2, 5, 0x24, 0x00, SPECIFIC);
    // 0x00FF is command status 255, not a wildcard; 0xFFFF is.
    SCSIStatus::addStatusMapping(0x00FF, 2, 6, 0xFF, 0xFF, NARROW);

    struct Row {
        Probe status;
        bool hasText;
        std::string text;
    };
    // Sense key 5 is caught by the general row whatever the ASC, while sense key 4 has no row.
    // Sense key 6 matches only together with command status 255 at this point, so the fourth entry
    // with command status 1 finds nothing.
    const Row rows[] = {
        {Probe(true, 0, 1, 2, 5, 0x24, 0x00), true, GENERAL},
        {Probe(true, 0, 1, 2, 5, 0x20, 0x01), true, GENERAL},
        {Probe(true, 0, 1, 2, 4, 0x24, 0x00), false, FAILURE},
        {Probe(true, 0, 1, 2, 6), false, FAILURE},
        {Probe(true, 0, 255, 2, 6, 1, 2), true, NARROW},
        {Probe(true, 0, 2, 2, 5, 0x24, 0), true, SUCCESS}, // the underrun row comes first
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        EXPECT_EQ(rows[i].hasText, rows[i].status.hasStatusText()) << "row " << i;
        EXPECT_EQ(rows[i].text, text(rows[i].status)) << "row " << i;
    }

    // The command status is 16 bits wide, so its wildcard is 0xFFFF. The same sense values that
    // found nothing with command status 1 now match.
    SCSIStatus::addStatusMapping(0xFFFF, 2, 6, 0xFF, 0xFF, NARROW);
    Probe anyCommand(true, 0, 1, 2, 6);
    EXPECT_TRUE(anyCommand.hasStatusText());
    EXPECT_EQ(NARROW, text(anyCommand));

    // Removing the general row uncovers the specific one.
    SCSIStatus::removeStatusMapping(1, 2, 5, 0xFF, 0xFF);
    EXPECT_EQ(SPECIFIC, text(rows[0].status));
    // ASC 0x20 was covered only by the removed general row; the remaining one asks for 0x24.
    EXPECT_FALSE(rows[1].status.hasStatusText());
}

TEST_F(CommandStatusTest, AddReplacesAndMovesToTheEnd) {
    static const char *const FIRST = "FIRST";
    static const char *const SECOND = "SECOND";
    SCSIStatus::addStatusMapping(1, 2, 5, 0x24, 0xFF, FIRST);
    SCSIStatus::addStatusMapping(9, 0, 0, 0, 0, FIRST);
    // All five values equal those of the first addition, so the old row goes and the new one is
    // appended behind the row for 9. Four initial rows and two added ones make six.
    SCSIStatus::addStatusMapping(1, 2, 5, 0x24, 0xFF, SECOND);
    std::string rows = rowsOf(SCSIStatus::statusMappings());
    EXPECT_EQ(std::string::npos, rows.find("1/2/5/36/255=FIRST")) << rows;
    EXPECT_NE(std::string::npos, rows.find("9/0/0/0/0=FIRST 1/2/5/36/255=SECOND ")) << rows;
    EXPECT_EQ(6u, SCSIStatus::statusMappings().size());

    // Re-adding an initial key moves it behind the added rows.
    SCSIStatus::addStatusMapping(0, 0, 0, 0, 0, FIRST);
    Probe good(true, 0, 0);
    EXPECT_EQ(FIRST, text(good));
    std::string all = rowsOf(SCSIStatus::statusMappings());
    // The last occurrence starts exactly one row length before the end of the string, which means
    // that the row is the final one.
    EXPECT_EQ(all.size() - std::string("0/0/0/0/0=FIRST ").size(), all.rfind("0/0/0/0/0=FIRST "))
        << all;
    EXPECT_EQ(std::string::npos, all.find("0/0/0/0/0=" + SUCCESS)) << all;
}

TEST_F(CommandStatusTest, RemovalComparesWildcardsAsValues) {
    std::string before = rowsOf(SCSIStatus::statusMappings());
    SCSIStatus::removeStatusMapping(7, 0, 0, 0, 0);       // not there
    SCSIStatus::removeStatusMapping(2, 0xFF, 0xFF, 0, 0); // wildcards are not patterns here
    EXPECT_EQ(before, rowsOf(SCSIStatus::statusMappings()));

    // Without the underrun row an underrun falls through to the defaults.
    SCSIStatus::removeStatusMapping(2, 0xFF, 0xFF, 0xFF, 0xFF);
    // Three of the four initial rows are left: the first removal found no such key, and the second
    // named ASC and ASCQ as 0 where the row has 255.
    EXPECT_EQ(3u, SCSIStatus::statusMappings().size());
    Probe underrun(true, 0, 2, 2, 5);
    EXPECT_FALSE(underrun.hasStatusText());
    EXPECT_EQ(FAILURE, text(underrun));
}

TEST_F(CommandStatusTest, LowLevelRows) {
    static const char *const BUSY = "BUSY";
    SCSIStatus::addLowLevelStatusMapping(16, BUSY);
    SCSIStatus::addLowLevelStatusMapping(5, BUSY);
    EXPECT_EQ(BUSY, text(Probe(false, 16, 0)));
    EXPECT_EQ(BUSY, text(Probe(false, 5, 0)));
    // Status 16 already had a row and is replaced, and 5 is new, so three rows become four.
    EXPECT_EQ(4u, SCSIStatus::lowLevelStatusMappings().size());
    SCSIStatus::removeLowLevelStatusMapping(5);
    SCSIStatus::removeLowLevelStatusMapping(99);
    // With its row gone, 5 goes back to the fallback text. Removing 99, which was never there,
    // changes nothing.
    EXPECT_EQ(COMMUNICATION, text(Probe(false, 5, 0)));
    EXPECT_EQ(3u, SCSIStatus::lowLevelStatusMappings().size());
    // A delivered command never consults the low-level table.
    EXPECT_EQ(SUCCESS, text(Probe(true, 16, 0)));
}

TEST_F(CommandStatusTest, DefaultTextsAreReadAtEachCall) {
    SCSIStatus::statusMappings(); // the initial rows exist before the change
    static const char *const CHANGED = "CHANGED";
    SCSIStatus::DEFAULT_FAILURE = CHANGED;
    // No row matches this status, so the text is taken from DEFAULT_FAILURE now, whereas the row
    // for 4 keeps the text it received when the table was filled.
    EXPECT_EQ(CHANGED, text(Probe(true, 0, 1, 2, 3))); // the fallback
    EXPECT_EQ(FAILURE, text(Probe(true, 0, 4)));       // the stored row
    SCSIStatus::addStatusMapping(5, 0xFF, 0xFF, 0xFF, 0xFF, SCSIStatus::DEFAULT_FAILURE);
    SCSIStatus::DEFAULT_FAILURE = savedFailure;
    EXPECT_EQ(CHANGED, text(Probe(true, 0, 5))); // the value at the time of the addition
}
