#ifndef VARDEX_DIAGNOSTICMOD_READLINKERRORS_H
#define VARDEX_DIAGNOSTICMOD_READLINKERRORS_H

#include "attributecomposite.h"
#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Operations {

// Reads the SAS link error counters of every PHY of the controller
// ("OPERATION_READ_LINK_ERRORS"; registered, enabled by no front end): the
// PHYs in use are the set bits of the sixteen port PHY maps of the
// subsystem parameters (0x66), and PHY k, from 0 on, is asked with a CSMI
// get-link-errors request (control code 22) carried by the BMIC write-read
// 0x68. The result holds "ATTR_NAME_PHY_COUNT" (an unsigned char, at most
// 255) and the four counters of each PHY that answered under the names
// "INVALID_DWORD_COUNT_PHY_<k>" and the like; a PHY that did not answer makes
// the status a failure and the loop goes on. The PHY identifier of the
// request is one byte, so at most 256 PHYs are asked.
class ReadLinkErrors : public Schema::VisitorArrayController,
                       public Core::DeviceOperation,
                       public Core::AttributeCompositePublisher,
                       public Core::CapabilityPublisher {
public:
    ReadLinkErrors();
    ~ReadLinkErrors() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // The number of set bits of a PHY map.
    static unsigned countPhys(uint64_t phyMap);
};

} // namespace Operations

#endif
