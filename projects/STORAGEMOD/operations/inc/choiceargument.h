#ifndef VARDEX_STORAGEMOD_CHOICEARGUMENT_H
#define VARDEX_STORAGEMOD_CHOICEARGUMENT_H

#include "capability.h"
#include "sharedptr.h"

namespace Operations {

// The description of a write argument that takes one text out of a closed
// list: a class node of instance type STRING, cardinality SINGLE, action
// ABSOLUTE and range CLOSED, without values yet.
Common::shared_ptr<Core::Capability> newChoiceArgument(const char *argumentName);

// Appends one accepted value to such a class, marked default and current as
// told (an unmarked value carries neither mark).
void addChoice(Core::Capability &argument, const char *value, bool isDefault, bool isCurrent);

} // namespace Operations

#endif
