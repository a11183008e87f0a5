#ifndef VARDEX_STORAGEMOD_ASSOCIATIONRULES_H
#define VARDEX_STORAGEMOD_ASSOCIATIONRULES_H

#include "associationoperation.h"
#include "operationreturn.h"

#include <string>

// An association rule that sends controller commands to decide a match. A
// failed command makes its candidate not match, and the first failure is
// kept, so that the association's visit reports it instead of dropping it.
class CommandPredicate : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    CommandPredicate(const std::string &associationName, int direction)
        : AssociationPredicate(associationName, direction) {}

    // Success, or the status of the first command that failed.
    const Core::OperationReturn &result() const { return m_result; }

protected:
    // True when the command's result is a success; otherwise keeps it when
    // it is the first failure.
    bool succeeded(const Core::OperationReturn &command) {
        if (command.isSuccess())
            return true;
        if (m_result.isSuccess())
            m_result = command;
        return false;
    }

private:
    Core::OperationReturn m_result;
};

// Two identifier texts that name the same thing: equal and not empty. An
// empty identifier names nothing and matches nothing.
inline bool sameIdentifier(const std::string &one, const std::string &other) {
    return !one.empty() && one == other;
}

#endif
