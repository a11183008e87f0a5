#ifndef VARDEX_STORAGEMOD_MARKETINGBLOCKS_H
#define VARDEX_STORAGEMOD_MARKETINGBLOCKS_H

#include "device.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
extern const char *ATTR_NAME_TOTAL_BLOCKS;
extern const char *ATTR_NAME_BLOCK_SIZE;
extern const char *ATTR_NAME_MARKETING_BLOCKS;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The nominal block count of a drive: the blocks it would have if its
// labelled capacity (powers of 1000, cut to one decimal) were read in powers
// of 1024, as decimal text. Well-known totals come from a fixed table (the
// whole ATTR_NAME_TOTAL_BLOCKS text is the key); any other total is computed
// with the drive's ATTR_NAME_BLOCK_SIZE (512 without one) and rounded down
// to a multiple of ten, plus ten. "" when the drive has no total. A block
// size that reads as 0 counts as 512. Reads the drive's attributes only.
std::string getMarketingBlocks(const Core::Device &drive);

} // namespace Operations

#endif
