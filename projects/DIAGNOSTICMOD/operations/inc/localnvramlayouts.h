#ifndef VARDEX_DIAGNOSTICMOD_LOCALNVRAMLAYOUTS_H
#define VARDEX_DIAGNOSTICMOD_LOCALNVRAMLAYOUTS_H

// The layout in which the array-controller diagnostic read dumps a
// controller's local NVRAM (0x43): chosen by the controller's board and
// firmware family.
//
//   switch (localNvramLayoutFor(family, boardId)) { ... }

#include <cstdint>
#include <string>

namespace Operations {

enum LocalNvramLayout {
    LOCAL_NVRAM_NONE,    // not read (the VTX_BRISKEL family)
    LOCAL_NVRAM_FARNOSK, // 1024 bytes
    LOCAL_NVRAM_GRELLOW, // 8192 bytes
    LOCAL_NVRAM_JOSKAR,  // 4096 bytes
};

// NONE for the VTX_BRISKEL family; FARNOSK for a board of the FARNOSK list
// (isFarnoskLocalNvramBoard, cachelogcmds.h; empty when built in), whatever
// its family; GRELLOW for the GRELLOW, KARBISTO and PASKIVO families; JOSKAR
// for every other family, the empty text included.
LocalNvramLayout localNvramLayoutFor(const std::string &family, uint32_t boardId);

} // namespace Operations

#endif
