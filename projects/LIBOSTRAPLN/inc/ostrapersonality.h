#ifndef VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H
#define VARDEX_LIBOSTRAPLN_OSTRAPERSONALITY_H

#include "device.h"
#include "sharedptr.h"

#include <string>

// The shared front-end services of device names: the owning-controller
// lookups, and the display-name builders (the report's name of a
// controller, an array, a logical drive, a physical or tape drive, an
// enclosure processor, a storage enclosure and a storage volume). Each
// reads only attributes and parent links, keeps no state and changes
// nothing; texts are compared exactly, and an absent attribute falls back to
// a fixed text. Every builder names no device with the empty text.
namespace OSTRAPERSONALITY {

// The device itself when it carries the controller name, else its nearest
// ancestor that does, else the topmost device of its tree. The device must
// not be null.
Common::shared_ptr<Core::Device> findControllerAncestor(Common::shared_ptr<Core::Device> device);
// True when the owning controller's vendor id, trimmed, is "Norvik" or
// "Varnis" exactly (case-sensitive); false for a null device.
bool isOwnVendorController(Common::shared_ptr<Core::Device> device);

// True unless a port at or below the device is not in HBA port mode (also
// true when there is no port).
bool allPortsInHBAMode(Common::shared_ptr<Core::Device> device);
// "HBA Mode", "RAID Mode", "Unsupported Mode" or empty: the mode of a
// controller that can switch between RAID and HBA operation, empty for one
// that supports mixed operation.
std::string getControllerModeText(Common::shared_ptr<Core::Device> device);

// An array controller or a failed array controller: marketing name or kind
// label, " (mode)", the slot (" in Embedded Slot" for slot "0") and, when
// all five parts are known, the cabinet location. A host bus adapter: its
// marketing name, "Host Bus Adapter", or the NVMe adapter name.
std::string getControllerDisplayName(Common::shared_ptr<Core::Device> device);
// Interface text, kind (" Array ", or a cache brand for a cache array) and
// label.
std::string getArrayDisplayName(Common::shared_ptr<Core::Device> device);
// "Logical Drive " and the drive number plus one; a cache logical drive adds
// the brand and its primary logical drive.
std::string getLogicalDriveDisplayName(Common::shared_ptr<Core::Device> device);
// A physical drive or a tape drive of an array controller: its description
// in parentheses (physical drives only) and port:box:bay.
std::string getPhysicalDriveDisplayName(Common::shared_ptr<Core::Device> device);
// The marketing name, else "SEP" or "Enclosure SEP" with "(vendor product)".
std::string getSEPDisplayName(Common::shared_ptr<Core::Device> device);
// Marketing name, product id or "Internal Drive Cage", with port and box.
std::string getStorageEnclosureDisplayName(Common::shared_ptr<Core::Device> device);
// The volume's unique identifier, a blank and its access name.
std::string getStorageVolumeDisplayName(Common::shared_ptr<Core::Device> device);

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
