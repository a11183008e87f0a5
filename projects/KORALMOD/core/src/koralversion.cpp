#include "koralversion.h"

namespace Interface {
namespace KORALMod {

unsigned int getVersionMajor() { return 5; }
unsigned int getVersionMinor() { return 10; }
unsigned int getVersionRevision() { return 44; }
unsigned int getVersionPatch() { return 44; }
unsigned int getVersionBuild() { return 0; }
const char *getBuildDate() { return "2021-01-20"; }
const char *getBuildId() { return "32361881"; }

bool m_enableDebugXMLFile = false;
bool m_enableProfiling = false;

bool isDebugXMLFileEnabled() { return m_enableDebugXMLFile; }
bool isProfilingEnabled() { return m_enableProfiling; }

} // namespace KORALMod
} // namespace Interface
