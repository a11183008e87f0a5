#include "koralinit.h"

#include "eventsource.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "treedeltasource.h"

namespace Interface {
namespace KORALMod {

namespace {
bool initialized = false;
}

void initialize(const bool &enableDebugXMLFile, const bool &enableProfiling) {
    if (initialized)
        return;
    initialized = true;
    m_enableDebugXMLFile = enableDebugXMLFile;
    m_enableProfiling = enableProfiling;
    Common::shared_ptr<EventSourceCreatorBase> creator(
        new EventSourceCreator<EventSourceKORALModTreeDelta>());
    registerEventSourceCreator(EventSourceTreeDelta::EVENT_SOURCE_KORALMOD_TREE_DELTA, creator);
}

} // namespace KORALMod
} // namespace Interface
