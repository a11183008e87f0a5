#ifndef VARDEX_ZSDIAGCLI_COMMANDLINE_H
#define VARDEX_ZSDIAGCLI_COMMANDLINE_H

#include "list.h"
#include "map.h"
#include "set.h"

#include <cstddef>
#include <string>

// The command-line grammar: the command and option tables, the option
// targets the parser fills, and the parser. Every command and option is
// typed as a hyphen and its name; a value option takes the next argument.
// Names compare as exact, case-sensitive byte strings.
namespace ZSDIAGCLI_PRIVATE {

// One command: its name, the options it requires, those it admits beside
// them (names joined by "|") and the commands it combines with.
struct CommandEntry {
    const char *name;
    const char *requiredOptions;
    const char *allowedOptions;
    const char *combinableCommands;
};

struct BooleanOptionEntry {
    const char *name;
    bool *flag;
};

struct ValueOptionEntry {
    const char *name;
    std::string *target;
};

enum { COMMAND_COUNT = 7, BOOLEAN_OPTION_COUNT = 2, VALUE_OPTION_COUNT = 2 };

// kvr, ssd, val, eventlog, ctrlinfo, logs and the empty-named default
// command, which an option-only command line means (the diagnostic report).
extern const CommandEntry commandTable[COMMAND_COUNT];
// "v" sets bVerbose, "txt" sets bDumpTextReport.
extern const BooleanOptionEntry booleanOptionTable[BOOLEAN_OPTION_COUNT];
// "f" stores into reportFileName, "slot" into slotNumber.
extern const ValueOptionEntry valueOptionTable[VALUE_OPTION_COUNT];

// The option targets: false and empty at start, set only by the parser
// (the main flow may rewrite reportFileName); a parse does not reset them.
extern bool bVerbose;
extern bool bDumpTextReport;
extern std::string reportFileName;
extern std::string slotNumber;

// Parser state, emptied at the start of every parse.
extern Common::list<std::string> commandsGiven;
extern Common::map<std::string, unsigned int> commandRowByName;
extern Common::set<std::string> optionsGiven;

// Walks the arguments after the program name against the tables; true when
// the command line is well formed. Prints nothing.
bool parseCommandLine(const Common::list<std::string> &arguments, const CommandEntry *commands,
                      std::size_t commandCount, const BooleanOptionEntry *booleanOptions,
                      std::size_t booleanOptionCount, const ValueOptionEntry *valueOptions,
                      std::size_t valueOptionCount);

// After a successful parse: the commands given, in order, into commands;
// the options given into options.
void collectCommands(Common::list<std::string> &commands, Common::set<std::string> &options);

// Records a command given and adds its row's required options to both sets
// and its allowed options to the allowed set.
void registerCommand(const std::string &name, unsigned int row, const CommandEntry *commands,
                     Common::set<std::string> &required, Common::set<std::string> &allowed);

// The first entry of the table named name: its index into index and true;
// false when none is (index is then 0).
template <typename Entry>
bool findEntry(const std::string &name, const Entry *table, std::size_t count, std::size_t &index) {
    index = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (name == table[i].name) {
            index = i;
            return true;
        }
    }
    return false;
}

// The pieces of text between the separators, empty pieces included; a text
// without the separator is its only piece.
Common::list<std::string> splitString(const std::string &text, const std::string &separator);

} // namespace ZSDIAGCLI_PRIVATE

#endif
