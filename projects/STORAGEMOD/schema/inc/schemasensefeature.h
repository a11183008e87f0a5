#ifndef VARDEX_STORAGEMOD_SCHEMASENSEFEATURE_H
#define VARDEX_STORAGEMOD_SCHEMASENSEFEATURE_H

// The feature-page reply of a controller and the capability flags read from
// it.
//
// The reply (ControllerStructures::SenseFeature, little-endian) starts with
// a 4-byte header whose u16 at byte 2 counts the valid bytes, header
// included; then come page entries back to back, each a 4-byte header
// (page code, subpage code, u16 page length) and that many data bytes.
// findFeaturePage is the one way into it. It returns the first entry with
// the codes asked for, also one whose page length claims more than the
// valid bytes hold; findFeaturePageEntry's view of it ends at the page
// length or at the valid bytes, whichever comes first, and a caller reads
// the page through that view only: fields beyond the page length are not
// the page's, and bytes beyond the valid length are not the reply's.
//
//   GetSenseFeaturePages pages;
//   ... pages.execute(controller) ...
//   const unsigned char *raid = findFeaturePage(pages.buffer(), pages.bufferSize(), 0x2, 0x1);

#include "boundedreader.h"
#include "copyptr.h"
#include "schemaarraycontroller.h"

#include <cstddef>
#include <cstdint>

// The first entry of the reply (size bytes) with both codes, as a pointer to
// its page header; null when there is none, when the reply is null or too
// short to hold one entry, and when the walk meets an entry that does not
// match and runs past the valid bytes (the walk ends there).
const unsigned char *findFeaturePage(const unsigned char *reply, size_t size, uint8_t page,
                                     uint8_t subPage);
const unsigned char *findFeaturePage(const Common::copy_ptr<unsigned char> &reply, uint8_t page,
                                     uint8_t subPage);
// The same entry as a view of its header and page data, cut to the valid
// bytes when its page length claims more; false (and an empty view) when
// there is none.
bool findFeaturePageEntry(const unsigned char *reply, size_t size, uint8_t page, uint8_t subPage,
                          Common::BoundedReader &entry);

// The identify reply carries the current controller mode: bit 20 of the
// yet-more controller flags is set, the fixed structure length is above the
// mode's offset and the reply itself holds the mode byte.
// The identify reply's fixed part, as the firmware says it filled it, reaches
// past offset: the extended fields are marked valid (bit 20 of
// dwYetMoreControllerFlags) and dwFixedStructureLength is above offset.
bool identifyCoversOffset(const unsigned char *identify, size_t size, uint32_t offset);
bool identifyHasControllerMode(const unsigned char *identify, size_t size);
bool identifyHasControllerMode(const Common::copy_ptr<unsigned char> &identify);

// Sets the controller's capability flags: from the RAID page (0x2, 0x1) of
// the feature-page reply when pagesSupported, else from the identify reply;
// then the RAID mode from the identify reply. A flag whose source field the
// data does not cover (no RAID page, a page too short, a short identify
// reply) keeps its value. Declared with Schema::ArrayController:
//   void setFeatureFlags(Schema::ArrayController &controller,
//                        const unsigned char *identify, size_t identifySize,
//                        const unsigned char *featurePages, size_t featurePagesSize,
//                        bool pagesSupported);
void setFeatureFlags(Schema::ArrayController &controller,
                     const Common::copy_ptr<unsigned char> &identify,
                     const Common::copy_ptr<unsigned char> &featurePages, bool pagesSupported);

#endif
