#ifndef VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H
#define VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H

#include "device.h"
#include "sharedptr.h"

#include <string>

// The shared front-end services of device names: the owning-controller
// lookups, and the display-name builders (the report's name of a
// controller, an array, a logical drive, a physical or tape drive, an
// enclosure processor and a storage enclosure). Each reads only attributes
// and parent links, keeps no state and changes nothing. The builders are
// rows of the placeholder list in ostraplnplaceholders.h: until they are
// written each answers the device's type identifier (empty for no device).
namespace OSTRAPERSONALITY {

// The device itself when it carries the controller name, else its nearest
// ancestor that does, else the topmost device of its tree. The device must
// not be null.
Common::shared_ptr<Core::Device> findControllerAncestor(Common::shared_ptr<Core::Device> device);
// True when the owning controller's vendor id, trimmed, is "Norvik" or
// "Varnis" exactly (case-sensitive); false for a null device.
bool isOwnVendorController(Common::shared_ptr<Core::Device> device);

// An array controller or a failed array controller.
std::string getControllerDisplayName(Common::shared_ptr<Core::Device> device);
std::string getArrayDisplayName(Common::shared_ptr<Core::Device> device);
std::string getLogicalDriveDisplayName(Common::shared_ptr<Core::Device> device);
// A physical drive or a tape drive of an array controller.
std::string getPhysicalDriveDisplayName(Common::shared_ptr<Core::Device> device);
std::string getSEPDisplayName(Common::shared_ptr<Core::Device> device);
std::string getStorageEnclosureDisplayName(Common::shared_ptr<Core::Device> device);

// --- language settings ------------------------------------------------------
//
// A language choice in three forms: a two-letter code ("en"), an index (1)
// and the key of the language's display text ("STR_LANGUAGE_ENGLISH"). The
// rows: 0 sy (the system's own language), 1 en, 2 de, 3 es, 4 fr, 5 it, 6 ja,
// 7 zh, 8 pt, 9 ru. Comparisons are exact and case-sensitive. No state is
// kept; any thread may call.

// The index of the code; 0 for "sy" and for an unknown code.
int getLanguageIndex(std::string code);
// The code of the index; "en" for any index outside 0 to 9.
std::string getLanguageCode(int index);
// The key of the code; empty for an unknown code.
std::string getLanguageStringId(std::string code);
// The code of the key; empty for an unknown key.
std::string getLanguageCodeFromStringId(std::string stringId);
// The first two characters of LANG when they are a code other than "sy",
// else "en" (also for an unset or empty LANG).
std::string getSystemLanguage();

// The process's language settings: made before main, destroyed at exit,
// otherwise neither read nor changed by this tool.
struct LanguageSettingsRecord {
    bool flag = false;
    std::string firstText;
    std::string secondText;
    std::string thirdText;
};
extern LanguageSettingsRecord LangSettings;

} // namespace OSTRAPERSONALITY

#endif
