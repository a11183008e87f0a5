#ifndef VARDEX_COMMON_TABLELOOKUP_H
#define VARDEX_COMMON_TABLELOOKUP_H

#include <cstring>
#include <string>
#include <type_traits>

// Lookup by name in fixed tables of records whose first member is the
// record's name as a C string (char * or const char *). Only that member and
// the record count given by the caller are used.

namespace Common {

// The name of a record: its first member. A standard-layout record shares its
// address with its first member.
template <typename Record> const char *tableRecordName(const Record &record) {
    static_assert(std::is_standard_layout<Record>::value,
                  "table records must be standard-layout with the name first");
    static_assert(sizeof(Record) >= sizeof(const char *), "table records begin with a name");
    return *reinterpret_cast<const char *const *>(&record);
}

// Sets index to 0, then tries the records in table order; the first whose
// name has the same length and bytes as name ends the search with its index
// stored and the result true. No match, or no records: false, index 0.
// A record without a name (null) matches nothing.
template <typename Record>
bool findTableEntry(const std::string &name, const Record *table, unsigned long count,
                    unsigned long &index) {
    index = 0;
    if (table == nullptr)
        return false;
    for (unsigned long i = 0; i < count; ++i) {
        const char *recordName = tableRecordName(table[i]);
        if (recordName == nullptr)
            continue;
        size_t length = std::strlen(recordName);
        if (length == name.size() && std::memcmp(recordName, name.data(), length) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

} // namespace Common

// Records of a name and one further member (the option tables).
template <typename Record>
bool findOptionEntry(const std::string &name, const Record *table, unsigned long count,
                     unsigned long &index) {
    return Common::findTableEntry(name, table, count, index);
}

// Records of four texts, the name first (the command table).
template <typename Record>
bool findCommandEntry(const std::string &name, const Record *table, unsigned long count,
                      unsigned long &index) {
    return Common::findTableEntry(name, table, count, index);
}

#endif
