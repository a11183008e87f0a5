/*
 * Turns the argument list into state that the rest of the tool reads from variables of the
 * namespace. parseCommandLine matches each argument against the tables, stores option values
 * through the pointers held there, and has registerCommand merge the option lists of the commands
 * found. The options given are compared with those merged lists only after the last argument, so
 * options may stand before or after their command. collectCommands then copies out what the latest
 * parse recorded.
 */
#include "commandline.h"

namespace ZSDIAGCLI_PRIVATE {

// The row with the empty name serves both a lone hyphen and a command line that has options but no
// command. -kvr and -ssd require no option here; chooseActions is what asks them for -f or -txt.
const CommandEntry commandTable[COMMAND_COUNT] = {
    {"kvr", "", "v|f|txt|slot", ""},
    {"ssd", "", "v|f|txt|slot", ""},
    {"val", "f", "v", ""},
    {"eventlog", "", "v|slot", ""},
    {"ctrlinfo", "", "v|slot", ""},
    {"logs", "f", "v|slot", ""},
    {"", "f", "v", ""},
};

bool bVerbose = false;
bool bDumpTextReport = false;
std::string reportFileName;
std::string slotNumber;

const BooleanOptionEntry booleanOptionTable[BOOLEAN_OPTION_COUNT] = {
    {"v", &bVerbose},
    {"txt", &bDumpTextReport},
};

const ValueOptionEntry valueOptionTable[VALUE_OPTION_COUNT] = {
    {"f", &reportFileName},
    {"slot", &slotNumber},
};

Common::list<std::string> commandsGiven;
Common::map<std::string, unsigned int> commandRowByName;
Common::set<std::string> optionsGiven;

namespace {

// Adds each "|"-separated name of an option list to the set; an empty list
// adds nothing.
void addOptions(const char *options, Common::set<std::string> &into) {
    const std::string text(options);
    // splitString gives one empty piece for an empty text. Inserted into the required set, that
    // piece would make -kvr fail, as no option has an empty name.
    if (text.empty())
        return;
    const Common::list<std::string> names = splitString(text, "|");
    for (Common::list<std::string>::const_iterator it = names.begin(); it != names.end(); ++it)
        into.insert(*it);
}

// Every member of the subset is in the set.
bool containsAll(const Common::set<std::string> &set, const Common::set<std::string> &subset) {
    for (Common::set<std::string>::const_iterator it = subset.begin(); it != subset.end(); ++it)
        if (set.find(*it) == set.end())
            return false;
    return true;
}

} // namespace

void registerCommand(const std::string &name, unsigned int row, const CommandEntry *commands,
                     Common::set<std::string> &required, Common::set<std::string> &allowed) {
    // Required options go into the allowed set too: -val lists "f" only as required, and the final
    // check would otherwise refuse it.
    commandsGiven.push_back(name);
    commandRowByName[name] = row;
    addOptions(commands[row].requiredOptions, required);
    addOptions(commands[row].requiredOptions, allowed);
    addOptions(commands[row].allowedOptions, allowed);
}

bool parseCommandLine(const Common::list<std::string> &arguments, const CommandEntry *commands,
                      std::size_t commandCount, const BooleanOptionEntry *booleanOptions,
                      std::size_t booleanOptionCount, const ValueOptionEntry *valueOptions,
                      std::size_t valueOptionCount) {
    // Only the records of the previous parse are cleared. The option variables keep their values,
    // so the caller resets them first.
    commandsGiven.clear();
    commandRowByName.clear();
    optionsGiven.clear();
    Common::set<std::string> required;
    Common::set<std::string> allowed;

    bool expectingValue = false;
    std::size_t valueOption = 0;
    for (Common::list<std::string>::const_iterator it = arguments.begin(); it != arguments.end();
         ++it) {
        const std::string &argument = *it;
        std::size_t index = 0;
        // The value is stored before it is checked, so a failed parse can leave it behind: "-f -v"
        // fails with "-v" in reportFileName. "-f -x" is accepted, as no table has "x".
        if (expectingValue) {
            *valueOptions[valueOption].target = argument;
            if (!argument.empty() && argument[0] == '-') {
                // A hyphen followed by a command or option name (a lone
                // hyphen included) means the value is missing.
                const std::string name = argument.substr(1);
                if (findEntry(name, commands, commandCount, index) ||
                    findEntry(name, booleanOptions, booleanOptionCount, index) ||
                    findEntry(name, valueOptions, valueOptionCount, index))
                    return false;
            }
            optionsGiven.insert(valueOptions[valueOption].name);
            expectingValue = false;
            continue;
        }

        if (argument.empty() || argument[0] != '-')
            return false;
        const std::string name = argument.substr(1);
        if (findEntry(name, commands, commandCount, index)) {
            if (commandRowByName.find(name) != commandRowByName.end())
                return false;
            for (Common::list<std::string>::const_iterator given = commandsGiven.begin();
                 given != commandsGiven.end(); ++given) {
                // An empty list refuses any named second command, but a lone hyphen passes, since
                // an empty name is found in every string. So "-val -f a -" parses, while "- -val
                // -f a" does not.
                const std::string combinable(commands[commandRowByName[*given]].combinableCommands);
                if (combinable.find(name) == std::string::npos)
                    return false;
            }
            registerCommand(name, static_cast<unsigned int>(index), commands, required, allowed);
        } else if (findEntry(name, booleanOptions, booleanOptionCount, index)) {
            *booleanOptions[index].flag = true;
            optionsGiven.insert(name);
        } else if (findEntry(name, valueOptions, valueOptionCount, index)) {
            expectingValue = true;
            valueOption = index;
        } else {
            return false;
        }
    }
    if (expectingValue)
        return false;

    // "-f a" alone gets the default row, while "-v" alone gets it and then fails for want of "f".
    // With no arguments nothing is registered and the parse succeeds.
    std::size_t defaultRow = 0;
    if (commandsGiven.empty() && optionsGiven.size() != 0 &&
        findEntry(std::string(), commands, commandCount, defaultRow))
        registerCommand(std::string(), static_cast<unsigned int>(defaultRow), commands, required,
                        allowed);

    if (required.size() != 0 && !containsAll(optionsGiven, required))
        return false;
    // "-ctrlinfo -f a" fails here, as that row allows only "v" and "slot".
    if (optionsGiven.size() != 0 && !containsAll(allowed, optionsGiven))
        return false;
    return true;
}

void collectCommands(Common::list<std::string> &commands, Common::set<std::string> &options) {
    for (Common::list<std::string>::const_iterator it = commandsGiven.begin();
         it != commandsGiven.end(); ++it)
        commands.push_back(*it);
    for (Common::set<std::string>::const_iterator it = optionsGiven.begin();
         it != optionsGiven.end(); ++it)
        options.insert(*it);
}

Common::list<std::string> splitString(const std::string &text, const std::string &separator) {
    Common::list<std::string> pieces;
    std::string::size_type start = 0;
    std::string::size_type found;
    // An empty separator would be found at start each time without moving it on, so the loop would
    // never end.
    while (!separator.empty() && (found = text.find(separator, start)) != std::string::npos) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace ZSDIAGCLI_PRIVATE
