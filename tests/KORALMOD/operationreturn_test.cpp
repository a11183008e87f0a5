/*
 * Checks the result object of an operation, whose success is not a separate flag but is read from
 * its status attribute. The tests build results, change, copy, move and compare them, then look at
 * isSuccess() and at the attributes that remain. Counting the attributes catches leftovers or
 * losses that looking up single names would miss. The last test stores a whole list of results as
 * one attribute value and reads it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "interfacekoralmod.h"
#include "operationreturn.h"

using Core::AttributePair;
using Core::AttributeValue;
using Core::OperationReturn;
namespace Result = Interface::KORALMod::OperationReturn;

namespace {

// Counts by walking the public range, so it also works on a result that has no attributes and
// gives 0.
unsigned long countAttributes(const OperationReturn &r) {
    unsigned long n = 0;
    for (Core::AttributeSource::const_iterator it = r.attributesBegin(); it != r.attributesEnd();
         ++it)
        ++n;
    return n;
}

} // namespace

TEST(OperationReturn, DefaultIsASuccessWithOnlyTheStatus) {
    OperationReturn r;
    EXPECT_TRUE(r.isSuccess());
    EXPECT_EQ(1u, countAttributes(r));
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", r.getAttributeAsString("ATTR_NAME_STATUS"));
    // The status is held as a std::string, not as a pointer to the constant's characters.
    EXPECT_TRUE(r.getAttribute("ATTR_NAME_STATUS").type() == typeid(std::string));
    // The cast calls toString() through the Convertible base. The text is empty even though the
    // result has a status attribute.
    EXPECT_EQ("", static_cast<const Common::Convertible &>(r).toString());
}

TEST(OperationReturn, OnlyTheExactSuccessTextIsASuccess) {
    const struct {
        const char *status;
        // The rows include near misses, one character too many, one too few and the wrong case, so
        // a prefix or case-blind comparison would fail.
        bool success;
    } rows[] = {
        {"ATTR_VALUE_STATUS_SUCCESS", true},
        {"ATTR_VALUE_STATUS_FAILURE", false},
        {"ATTR_VALUE_STATUS_SUCCESSX", false},
        {"ATTR_VALUE_STATUS_SUCCES", false},
        {"attr_value_status_success", false},
        {"", false},
        {"ATTR_VALUE_STATUS_ARGUMENT_MISSING", false},
        {"ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE", false},
        {"ATTR_VALUE_STATUS_OPERATION_RETURN_LIST", false},
    };
    for (const auto &r : rows) {
        OperationReturn result{std::string(r.status)};
        EXPECT_EQ(r.success, result.isSuccess()) << r.status;
        EXPECT_EQ(1u, countAttributes(result)) << r.status;
        EXPECT_EQ(r.status, result.getAttributeAsString(Result::ATTR_NAME_STATUS)) << r.status;
    }
}

TEST(OperationReturn, StatusChangesAndRemoval) {
    OperationReturn r;
    // Adding an attribute under a name already present replaces its value, so the default success
    // turns into a failure.
    r.addAttribute(
        AttributePair(Result::ATTR_NAME_STATUS, AttributeValue(Result::ATTR_VALUE_STATUS_FAILURE)));
    EXPECT_FALSE(r.isSuccess());
    // A status held as a pointer to the text counts by its text.
    AttributeValue pointer;
    pointer = Result::ATTR_VALUE_STATUS_SUCCESS;
    r.addAttribute(AttributePair(Result::ATTR_NAME_STATUS, pointer));
    EXPECT_TRUE(r.isSuccess());
    r.removeAttribute(Result::ATTR_NAME_STATUS);
    // Without a status the result counts as not successful, although a default-constructed one is
    // a success.
    EXPECT_FALSE(r.isSuccess());
}

TEST(OperationReturn, AssignmentReplacesEverything) {
    OperationReturn target;
    target.addAttribute(AttributePair("X", AttributeValue("1")));
    OperationReturn failure{std::string(Result::ATTR_VALUE_STATUS_FAILURE)};
    // Plain copy assignment must drop X and not merge: the target had a status and X, and ends
    // with the one attribute of failure.
    target = failure;
    EXPECT_FALSE(target.isSuccess());
    EXPECT_FALSE(target.hasAttribute("X"));
    EXPECT_EQ(1u, countAttributes(target));

    OperationReturn detailed{std::string(Result::ATTR_VALUE_STATUS_FAILURE)};
    detailed.addAttribute(AttributePair(Result::ATTR_NAME_SCSI_STATUS, AttributeValue("2")));
    const OperationReturn &alias = detailed;
    // This is a self-assignment. An assignment that cleared the target before reading the source
    // would leave 0 attributes instead of 2.
    detailed = alias;
    EXPECT_EQ(2u, countAttributes(detailed));
    EXPECT_EQ("2", detailed.getAttributeAsString(Result::ATTR_NAME_SCSI_STATUS));

    // Copies are independent.
    OperationReturn copy(detailed);
    copy.removeAttribute(Result::ATTR_NAME_SCSI_STATUS);
    EXPECT_TRUE(detailed.hasAttribute(Result::ATTR_NAME_SCSI_STATUS));
}

// A result moved into a list or over another keeps every attribute; the
// moved-from result is left without any, so not a success.
TEST(OperationReturn, MovedResultsKeepTheirAttributes) {
    OperationReturn failure{std::string(Result::ATTR_VALUE_STATUS_FAILURE)};
    failure.addAttribute(AttributePair(Result::ATTR_NAME_SCSI_STATUS, AttributeValue("2")));
    Core::OperationReturnList list;
    list.push_back(std::move(failure));
    EXPECT_FALSE(list.begin()->isSuccess());
    EXPECT_EQ("2", list.begin()->getAttributeAsString(Result::ATTR_NAME_SCSI_STATUS));
    // Reading the moved-from object is intended: the class promises that it is empty, which the
    // language does not guarantee for moves in general.
    EXPECT_EQ(0u, countAttributes(failure));
    EXPECT_FALSE(failure.isSuccess());

    OperationReturn target;
    target.addAttribute(AttributePair("X", AttributeValue("1")));
    // The right side is a temporary, so this takes the move path; X must vanish here as it does
    // with a copy.
    target = OperationReturn(std::string(Result::ATTR_VALUE_STATUS_FAILURE));
    EXPECT_FALSE(target.isSuccess());
    EXPECT_FALSE(target.hasAttribute("X"));
    EXPECT_EQ(1u, countAttributes(target));
    OperationReturn &alias = target;
    // Moving a result onto itself must keep its attribute, unlike a move to another object, which
    // empties the source.
    target = std::move(alias);
    EXPECT_EQ(1u, countAttributes(target));
}

// Equality ignores all other attributes and even the exact status: a failure equals a "not
// supported" result. It cannot be used to check that two results have the same content.
TEST(OperationReturn, EqualityIsBySuccessState) {
    OperationReturn a, b;
    a.addAttribute(AttributePair("ATTR_NAME_UNIQUE_ID", AttributeValue("MR:0")));
    b.addAttribute(AttributePair("ATTR_NAME_OPERATION_NAME", AttributeValue("OPERATION_X")));
    OperationReturn failed{std::string("ATTR_VALUE_STATUS_FAILURE")};
    OperationReturn other{std::string("ATTR_VALUE_STATUS_NOT_SUPPORTED")};
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == failed);
    EXPECT_TRUE(a != failed);
    EXPECT_TRUE(failed == other);
}

TEST(OperationReturn, ResultListsTravelAsOneValue) {
    Core::OperationReturnList subResults;
    subResults.push_back(OperationReturn());
    subResults.push_back(OperationReturn(std::string(Result::ATTR_VALUE_STATUS_FAILURE)));
    // Success, failure, success: the mixed order makes a lost or reordered entry visible in "SFS"
    // below.
    subResults.push_back(OperationReturn());

    OperationReturn r;
    r.addAttribute(
        AttributePair(Result::ATTR_NAME_OPERATION_RETURN_LIST, AttributeValue(subResults)));
    r.addAttribute(AttributePair(Result::ATTR_NAME_STATUS,
                                 AttributeValue(Result::ATTR_VALUE_STATUS_OPERATION_RETURN_LIST)));
    // The outer result is not a success by its own status; the states of the results in the list
    // are not consulted for this.
    EXPECT_FALSE(r.isSuccess());

    AttributeValue held = r.getAttribute(Result::ATTR_NAME_OPERATION_RETURN_LIST);
    // Two spaces are what three empty texts give with one space between neighbours, as a result's
    // own text is empty.
    EXPECT_EQ("  ", held.text());
    const Core::OperationReturnList *read = held.get<Core::OperationReturnList>();
    // Stops the test here on null, because the loop below reads through the pointer.
    ASSERT_NE(nullptr, read);
    std::string states;
    for (Core::OperationReturnList::const_iterator it = read->begin(); it != read->end(); ++it)
        states += it->isSuccess() ? 'S' : 'F';
    EXPECT_EQ("SFS", states);
}
