#include "placeholderoperations.h"

#include "readarraycontrollerinfo.h"

namespace Operations {

namespace {

template <typename Op> Common::shared_ptr<Core::DeviceOperation> createPlaceholder() {
    return Common::shared_ptr<Core::DeviceOperation>(
        static_cast<Core::DeviceOperation *>(new Op()));
}

#define VARDEX_PLACEHOLDER_ROW(cls, operationName, kind, passFlags)                                \
    {#cls, #operationName, Core::DeviceOperation::TYPE_##kind, passFlags, &createPlaceholder<cls>},
const PlaceholderRow ROWS[] = {VARDEX_PLACEHOLDER_OPERATIONS(
    VARDEX_PLACEHOLDER_ROW) VARDEX_PLACEHOLDER_OPERATIONS_DECLARED_APART(VARDEX_PLACEHOLDER_ROW)};
#undef VARDEX_PLACEHOLDER_ROW

} // namespace

const PlaceholderRow *placeholderRows() { return ROWS; }

size_t placeholderRowCount() { return sizeof(ROWS) / sizeof(ROWS[0]); }

} // namespace Operations
