#ifndef VARDEX_DIAGNOSTICMOD_READSEPINFO_H
#define VARDEX_DIAGNOSTICMOD_READSEPINFO_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Interface {
namespace DiagnosticMod {
namespace SEP {
// Published on the enclosure processor: "Rev " and the letter of the
// expander chip's revision.
extern const char *ATTR_NAME_ASIC_REVISION;
// The IO module's and backplane 1's identity and last log, texts.
extern const char *ATTR_NAME_IO_MODULE_BOARD_SERIAL_NUMBER;
extern const char *ATTR_NAME_IO_MODULE_SERIAL_NUMBER;
extern const char *ATTR_NAME_IO_MODULE_PART_NUMBER;
extern const char *ATTR_NAME_IO_MODULE_SPARE_PART_NUMBER;
extern const char *ATTR_NAME_IO_MODULE_SYSTEM_SKU;
extern const char *ATTR_NAME_IO_MODULE_LOG_SERVICE_INFORMATION;
extern const char *ATTR_NAME_IO_MODULE_LOG_POST_INFORMATION;
extern const char *ATTR_NAME_IO_MODULE_LOG_RUNTIME_INFORMATION;
extern const char *ATTR_NAME_IO_MODULE_LOG_DIAGNOSTIC_FAILURE_CODE;
extern const char *ATTR_NAME_IO_MODULE_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION;
extern const char *ATTR_NAME_BACKPLANE_1_BOARD_SERIAL_NUMBER;
extern const char *ATTR_NAME_BACKPLANE_1_SERIAL_NUMBER;
extern const char *ATTR_NAME_BACKPLANE_1_PART_NUMBER;
extern const char *ATTR_NAME_BACKPLANE_1_SPARE_PART_NUMBER;
extern const char *ATTR_NAME_BACKPLANE_1_SYSTEM_SKU;
extern const char *ATTR_NAME_BACKPLANE_1_LOG_SERVICE_INFORMATION;
extern const char *ATTR_NAME_BACKPLANE_1_LOG_POST_INFORMATION;
extern const char *ATTR_NAME_BACKPLANE_1_LOG_RUNTIME_INFORMATION;
extern const char *ATTR_NAME_BACKPLANE_1_LOG_DIAGNOSTIC_FAILURE_CODE;
extern const char *ATTR_NAME_BACKPLANE_1_LOG_DIAGNOSTIC_FAILURE_DESCRIPTION;
// The expander revision reply named a descriptor other than 0x11.
extern const char *ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DESCRIPTOR_ID;
} // namespace SEP
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// The enclosure models whose processor information is read, by the
// processor's normalised product id (16 characters, blank-padded, compared
// whole): the one whose expander chip revision is read, those whose IO
// module and backplane 1 are read, and the one whose backplane 1 alone is
// read. The ids are the maker's data: nine models are built in.
struct SepInfoModels {
    std::string expanderRevisionModel;
    std::vector<std::string> ioModuleModels;
    std::string backplaneOnlyModel;

    bool operator==(const SepInfoModels &other) const {
        return expanderRevisionModel == other.expanderRevisionModel &&
               ioModuleModels == other.ioModuleModels &&
               backplaneOnlyModel == other.backplaneOnlyModel;
    }
};

// The models shipped with the program: one expander-revision model, seven
// IO-module models and one backplane-only model.
const SepInfoModels &builtInSepInfoModels();
// The process-wide table, the built-in models at start. Test code may
// replace them; never while a processor is read.
SepInfoModels &sepInfoModels();

enum SepInfoRole {
    SEP_INFO_NONE,
    SEP_INFO_EXPANDER_REVISION,
    SEP_INFO_IO_MODULE,
    SEP_INFO_BACKPLANE_ONLY,
};

// The role the table gives the product id; an empty id has none.
SepInfoRole sepInfoRoleFor(const std::string &productId);

// Reads an enclosure processor's information ("OPERATION_READ_SEP_INFO")
// and publishes it on the processor itself: for the expander-revision model
// ATTR_NAME_ASIC_REVISION from READ BUFFER 0xD0 (a reply whose descriptor is
// not 0x11 fails with ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DESCRIPTOR_ID);
// for the IO-module models the IO module's image (buffer 0x20) and then
// backplane 1's (0x01), for the backplane-only model backplane 1's. An
// image is 256 bytes of tagged items, walked from 0 and, when it names one
// below 256, from its second-area offset; every read stays inside the image.
// A failed image read publishes nothing and leaves its command status in the
// result; the other image is still read. Write kind: no pass runs it.
// Available on the processors of the table's models.
class ReadSEPInfo : public Schema::VisitorSEP, public Core::DeviceOperation {
public:
    enum : uint32_t { IMAGE_SIZE = 256 };

    ReadSEPInfo();
    ~ReadSEPInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::SEP &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The attribute names one sub-component's fields are published under,
    // in the order board serial number, serial number, part number, spare
    // part number, system SKU, then the log's service, POST and run-time
    // information, failure code and failure description.
    struct SubComponentNames {
        const char *names[10];
    };
    static const SubComponentNames IO_MODULE_NAMES;
    static const SubComponentNames BACKPLANE_1_NAMES;

    // Walks the image's items from start and publishes their fields on the
    // device under the names; answers the second-area offset the walk found,
    // else the image's length.
    static uint32_t parseSubComponentImage(const uint8_t *image, uint32_t length, uint32_t start,
                                           Core::Device &device, const SubComponentNames &names);

private:
    static void readSubComponent(Schema::SEP &device, uint8_t identifier,
                                 const SubComponentNames &names, Core::OperationReturn &result);
};

} // namespace Operations

#endif
