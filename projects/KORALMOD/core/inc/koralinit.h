#ifndef VARDEX_KORALMOD_KORALINIT_H
#define VARDEX_KORALMOD_KORALINIT_H

namespace Interface {
namespace KORALMod {

// Starts the device-model library, once per process: sets the debug-XML and
// profiling switches and registers the tree-delta event source under
// "EVENT_SOURCE_KORALMOD_TREE_DELTA". Later calls change nothing, the switches
// included. Runs before other threads use the library (the guard takes no
// lock).
void initialize(const bool &enableDebugXMLFile, const bool &enableProfiling);

} // namespace KORALMod
} // namespace Interface

#endif
