#ifndef VARDEX_KORALMOD_INTERFACEIDENTIFIER_H
#define VARDEX_KORALMOD_INTERFACEIDENTIFIER_H

// Attribute, value, operation, association and event identifiers are global
// pointers to constant text whose text is the identifier's own name, grouped in
// Interface::<Module>::<Class> namespaces. Identity is the text: compare the
// texts, never the addresses of these variables.
//
// Each module declares its identifiers in one header per module namespace
// (interfacekoralmod.h, interfacestoragemod.h, ...) as
//     extern const char *ATTR_NAME_STATUS;
// and defines them in a matching source with INTERFACE_IDENTIFIER, so that the
// text can never drift from the name:
//     INTERFACE_IDENTIFIER(ATTR_NAME_STATUS);
#define INTERFACE_IDENTIFIER(name) const char *name = #name

#endif
