/*
 * Turns the SSD caching attributes of an array controller into cache capacity and cache line
 * limits. initCachingInfo finds the controller above a device and fills one static table with a
 * record per algorithm type, the two memory totals and the list of supported algorithms. The
 * capacity and line queries then read that table. maximumCacheCapacity loads it on first use,
 * while maximumCacheCapacityForLineSize and availableCacheLines do not, so before a load they
 * return 0.
 */
#include "schemaarray.h"

#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "stringtouchar.h"
#include "stringutils.h"

#include <cstring>
#include <string>

namespace {

// The SSD caching attributes are those that the controller information read
// publishes on the array controller.
namespace ControllerIds = Interface::StorageMod::ArrayController;

// Per algorithm n, "ATTR_NAME_SSD_CACHING_ALGO<n>_" followed by these.
const char *const ALGORITHM_TYPE = "TYPE";
const char *const ALGORITHM_FIXED_HEADER_SIZE = "FIXED_HEADER_SIZE";
const char *const ALGORITHM_BYTES_PER_CACHE_LINE = "BYTES_PER_CACHE_LINE";
const char *const ALGORITHM_DATAVOLS_PER_CACHEVOL = "DATAVOLS_PER_CACHEVOL";
const char *const ALGORITHM_MAXCACHEVOL_BITS = "MAXCACHEVOL_BITS";
const char *const ALGORITHM_MAXDATAVOL_BITS = "MAXDATAVOL_BITS";

enum { ALGORITHM_COUNT = 4 };

// Algorithm 2 with ALGORITHM_TYPE gives "ATTR_NAME_SSD_CACHING_ALGO2_TYPE".
std::string algorithmAttribute(int algorithm, const char *field) {
    return "ATTR_NAME_SSD_CACHING_ALGO" + std::to_string(algorithm) + "_" + field;
}

// Cache line sizes in 512-byte blocks.
enum : uint64_t {
    // 64 KB is 65536 bytes, and 65536 / 512 = 128 blocks; the other two follow the same way.
    LINE_FACTOR_64KB = 128,
    LINE_FACTOR_128KB = 256,
    LINE_FACTOR_256KB = 512,
};

// The capacity in blocks of a cache line factor and an address width in bits.
uint64_t capacityFor(uint64_t lineFactor, uint8_t bits) {
    // A width of 0 means no limit was loaded; without this test the shift would give 1 and report
    // a capacity of one line.
    if (bits == 0)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, so this width gets a fixed line count. With
    // 128-block lines the product is 2^63 - 128, which still fits.
    if (bits == 64)
        return lineFactor * ((uint64_t(1) << 56) - 1);
    // For example, 128-block lines and 32 bits give 128 * 2^32 = 2^39 blocks. The modulo keeps the
    // shift count below 64.
    return lineFactor * (uint64_t(1) << (bits % 64));
}

} // namespace

namespace Schema {

// Stops the build when a new field or padding changes the record size.
static_assert(sizeof(Array::CachingInfo) == 6, "one caching record is 6 bytes");

Common::list<int32_t> Array::m_supportedAlgorithms;
// Stays 0 until initCachingInfo has found a controller; maximumCacheCapacity tests it to decide
// whether to load.
uint8_t Array::m_cachingDataInit = 0;
Array::CachingInfo Array::m_cachingInfo[Array::CACHING_INFO_RECORDS] = {};
uint32_t Array::m_cachingMemoryAvailable = 0;
uint32_t Array::m_cachingMemoryUsed = 0;

// Maps an algorithm type to its record in m_cachingInfo: 1 to 0, 3 to 2, 4 to 3. Type 2 and every
// unknown type share record 1, so the result stays within 0 to 3.
int Array::cachingInfoIndex(int algorithmType) {
    switch (algorithmType) {
    case 1:
        return 0;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 1;
    }
}

// Takes a record index, not an algorithm type; callers holding a type convert it with
// cachingInfoIndex first. An index out of range yields a default record.
Array::CachingInfo Array::getCachingInfo(int record) {
    if (record < 0 || record >= CACHING_INFO_RECORDS)
        return CachingInfo();
    return m_cachingInfo[record];
}

// Leaves exactly one entry in the list: 2 when the controller reports version "2", otherwise 1,
// also for a null controller. Clearing first keeps repeated calls from piling up entries.
void Array::initSupportedAlgorithms(Common::shared_ptr<Core::Device> controller) {
    m_supportedAlgorithms.clear();
    const bool version2 =
        !controller.isNull() &&
        controller->hasAttributeValue(ControllerIds::ATTR_NAME_SSD_CACHING_VERSION, "2");
    m_supportedAlgorithms.push_back(version2 ? 2 : 1);
}

void Array::initCachingInfo(Common::shared_ptr<Core::Device> device) {
    // With no controller found, the earlier data and the init flag stay as they were, so a later
    // call can still load.
    Core::DevicePtr controller = findOwningArrayController(device);
    if (controller.isNull())
        return;

    m_cachingDataInit = 1;
    // Records of types that the controller does not publish must read as zero, not keep values
    // from an earlier load.
    std::memset(m_cachingInfo, 0, sizeof(m_cachingInfo));
    for (int algorithm = 0; algorithm < ALGORITHM_COUNT; ++algorithm) {
        const std::string typeName = algorithmAttribute(algorithm, ALGORITHM_TYPE);
        if (!controller->hasAttribute(typeName))
            continue;
        const unsigned char type = stringToUChar(controller->getAttributeAsString(typeName));
        if (type == 0)
            continue;
        // The record follows from the published type, not from the loop index: algorithm 0 with
        // type 3 fills record 2. If two algorithms map to one record, the later one wins.
        CachingInfo &info = m_cachingInfo[cachingInfoIndex(type)];
        info.fixedHeaderSize = Common::toInteger<unsigned short>(controller->getAttributeAsString(
            algorithmAttribute(algorithm, ALGORITHM_FIXED_HEADER_SIZE)));
        info.bytesPerCacheLine = stringToUChar(controller->getAttributeAsString(
            algorithmAttribute(algorithm, ALGORITHM_BYTES_PER_CACHE_LINE)));
        info.dataVolsPerCacheVol = stringToUChar(controller->getAttributeAsString(
            algorithmAttribute(algorithm, ALGORITHM_DATAVOLS_PER_CACHEVOL)));
        info.cacheVolLimitBits = stringToUChar(controller->getAttributeAsString(
            algorithmAttribute(algorithm, ALGORITHM_MAXCACHEVOL_BITS)));
        info.dataVolLimitBits = stringToUChar(controller->getAttributeAsString(
            algorithmAttribute(algorithm, ALGORITHM_MAXDATAVOL_BITS)));
    }
    m_cachingMemoryAvailable = Common::toInteger<unsigned int>(
        controller->getAttributeAsString(ControllerIds::ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE));
    m_cachingMemoryUsed = Common::toInteger<unsigned int>(
        controller->getAttributeAsString(ControllerIds::ATTR_NAME_SSD_CACHING_MEMORY_USED));

    // Passes the controller found above, not the device given, because the version attribute is
    // read from the controller.
    initSupportedAlgorithms(controller);
}

// Returns the limit in 512-byte blocks, using the largest cache line size the controller supports
// and the data volume address width of the algorithm.
uint64_t Array::maximumCacheCapacity(Common::shared_ptr<Core::Device> controller,
                                     int algorithmType) {
    if (controller.isNull())
        return 0;
    if (m_cachingDataInit == 0)
        initCachingInfo(controller);

    uint64_t lineFactor = LINE_FACTOR_64KB;
    // 256 KB is tested before 128 KB so that a controller supporting both gets the larger factor;
    // 64 KB is the fallback.
    if (controller->isAttributeTrue(
            ControllerIds::ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED))
        lineFactor = LINE_FACTOR_256KB;
    else if (controller->isAttributeTrue(
                 ControllerIds::ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED))
        lineFactor = LINE_FACTOR_128KB;

    return capacityFor(lineFactor, m_cachingInfo[cachingInfoIndex(algorithmType)].dataVolLimitBits);
}

// A line size other than 64, 128 or 256 leaves the factor at 0, which makes the result 0 whatever
// the address width.
uint64_t Array::maximumCacheCapacityForLineSize(int algorithmType, uint64_t lineSizeKB) {
    uint64_t lineFactor = 0;
    if (lineSizeKB == 64)
        lineFactor = LINE_FACTOR_64KB;
    else if (lineSizeKB == 128)
        lineFactor = LINE_FACTOR_128KB;
    else if (lineSizeKB == 256)
        lineFactor = LINE_FACTOR_256KB;
    return capacityFor(lineFactor, m_cachingInfo[cachingInfoIndex(algorithmType)].dataVolLimitBits);
}

uint64_t Array::availableCacheLines(int algorithmType) {
    const CachingInfo &info = m_cachingInfo[cachingInfoIndex(algorithmType)];
    // Guards the division by zero and the unsigned subtraction, which would wrap to a huge count
    // if the header were larger than the memory.
    if (info.bytesPerCacheLine == 0 || info.fixedHeaderSize >= m_cachingMemoryAvailable)
        return 0;
    // With 1000 bytes available, a header of 100 and 8 bytes per line, 900 / 8 gives 112 whole
    // lines.
    return (m_cachingMemoryAvailable - info.fixedHeaderSize) / info.bytesPerCacheLine;
}

} // namespace Schema
