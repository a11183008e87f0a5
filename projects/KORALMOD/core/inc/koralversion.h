#ifndef VARDEX_KORALMOD_KORALVERSION_H
#define VARDEX_KORALMOD_KORALVERSION_H

// Identity of the device-model library and its two diagnostic switches.
namespace Interface {
namespace KORALMod {

// Version texts are "%u.%u.%u.%u" of major, minor, revision and build. The
// command layer's identity text uses the patch number in the third place
// instead; revision and patch are separate entry points on purpose.
unsigned int getVersionMajor();
unsigned int getVersionMinor();
unsigned int getVersionRevision();
unsigned int getVersionPatch();
unsigned int getVersionBuild();
const char *getBuildDate();
const char *getBuildId();

// Process-wide switches, false at start. Only the library initialisation
// writes them, once, before any other thread uses the library; readers take
// no lock.
extern bool m_enableDebugXMLFile;
extern bool m_enableProfiling;

bool isDebugXMLFileEnabled();
bool isProfilingEnabled();

} // namespace KORALMod
} // namespace Interface

#endif
