#ifndef VARDEX_FLASHMOD_WRITETOGGLEACTIVEROMIMAGE_H
#define VARDEX_FLASHMOD_WRITETOGGLEACTIVEROMIMAGE_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Asks an array controller to make its other ROM image the active one:
// controller command 0xFC without data. No arguments. A failed command
// leaves its status attributes in the result.
//
// Available unless the controller's status is not OK or it is locked for a
// missing encryption boot password, while online firmware activation is
// active or pending initiation, or when the controller reports its recovery
// ROM as unsupported (a controller that does not report it passes).
class WriteToggleActiveRomImage : public Schema::VisitorArrayController,
                                  public Core::DeviceOperation {
public:
    WriteToggleActiveRomImage();
    ~WriteToggleActiveRomImage() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
