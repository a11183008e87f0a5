// The feature-page lookup on an arbitrary sense feature pages reply (the
// input's bytes as the controller gave them): the entry of every page
// header the walk meets, each found entry a view inside both its own page
// length and the reply's valid bytes; then the readers that take their
// pages through it, the device-diagnostic page decoders and the
// controller's capability flags.
#include "fuzztexts.h"

#include "attributecomposite.h"
#include "boundedreader.h"
#include "copyptr.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"
#include "schemasensefeature.h"
#include "structureproxy.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The reply's header and an entry's header (both little-endian).
const size_t FEATURE_FUZZ_HEADER = 4;
const size_t FEATURE_FUZZ_TOTAL_LENGTH = 2;
const size_t FEATURE_FUZZ_PAGE_LENGTH = 2;
// Page headers looked up per input at most.
const unsigned FEATURE_FUZZ_LOOKUPS = 64;

size_t featureFuzzLe16(const uint8_t *at) { return size_t(at[0]) | size_t(at[1]) << 8; }

void featureFuzzFail(const std::string &what) { FuzzTexts::fail("feature pages", what); }

// The entry of (page, subPage) in the reply, as the lookup's contract says.
void featureFuzzLookUp(const uint8_t *data, size_t size, uint8_t page, uint8_t subPage) {
    Common::BoundedReader entry;
    const bool found = findFeaturePageEntry(data, size, page, subPage, entry);
    const unsigned char *pointer = findFeaturePage(data, size, page, subPage);
    if (!found) {
        if (entry.size() != 0 || pointer != nullptr)
            featureFuzzFail("no entry, yet a view or a pointer");
        return;
    }
    if (pointer != entry.data())
        featureFuzzFail("the pointer is not the view's start");
    const size_t total = featureFuzzLe16(data + FEATURE_FUZZ_TOTAL_LENGTH);
    const uint8_t *valid = data + (total < size ? total : size);
    const uint8_t *start = entry.data();
    if (start < data + FEATURE_FUZZ_HEADER || start > valid || entry.size() > size_t(valid - start))
        featureFuzzFail("a view outside the valid bytes");
    if (entry.size() < FEATURE_FUZZ_HEADER || start[0] != page || start[1] != subPage)
        featureFuzzFail("a view that does not begin with the page's header");
    if (entry.size() > FEATURE_FUZZ_HEADER + featureFuzzLe16(start + FEATURE_FUZZ_PAGE_LENGTH))
        featureFuzzFail("a view past the page's own length");
}

// Every page header that the reply's bytes hold from the first entry on,
// each taken as its own length says, looked up by its codes.
void featureFuzzLookUpEachHeader(const uint8_t *data, size_t size) {
    size_t offset = FEATURE_FUZZ_HEADER;
    for (unsigned count = 0; count < FEATURE_FUZZ_LOOKUPS && offset + FEATURE_FUZZ_HEADER <= size;
         ++count) {
        featureFuzzLookUp(data, size, data[offset], data[offset + 1]);
        offset += FEATURE_FUZZ_HEADER + featureFuzzLe16(data + offset + FEATURE_FUZZ_PAGE_LENGTH);
    }
}

// The page decoders keep no state: one operation serves every input.
Operations::ReadDeviceDiagnosticInfo *s_featureFuzzDecoders = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    registerControllerStructures(false);
    s_featureFuzzDecoders = new Operations::ReadDeviceDiagnosticInfo;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    featureFuzzLookUpEachHeader(data, size);

    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    s_featureFuzzDecoders->decodeSenseFeaturePages(data, size, parent);

    // The capability flags from the pages, with an identify reply of zeros.
    Schema::ArrayController controller("", 32, 128, "fuzz");
    const Common::copy_ptr<unsigned char> identify(nullptr, 1024, Common::CopyByteBlock());
    const Common::copy_ptr<unsigned char> pages(data, size, Common::CopyByteBlock());
    setFeatureFlags(controller, identify, pages, true);
    return 0;
}
