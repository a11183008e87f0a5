// The online firmware activation decoders: the initiate status and the
// validate answer, both reads of opcode 0xD4.
#include "controllerfeatureidentifiers.h"
#include "executecommand.h"
#include "readdevicediagnosticinfo.h"
#include "subcodedcmds.h"

#include <cstddef>
#include <cstdint>

namespace {

namespace OfaValues = Interface::DiagnosticMod::ArrayController;

// The subcode is fixed in the type, so the two queries differ only in their trait and subcode and
// can share ofaQuery.
typedef SenseOFAClass<SenseControllerCommand<SenseOFAInitiateStatusTrait>,
                      SenseOFAInitiateStatusTrait, OFA_SUBCODE_INITIATE_STATUS>
    OfaInitiateStatusQuery;
typedef SenseOFAClass<SenseControllerCommand<SenseOFAValidateTrait>, SenseOFAValidateTrait,
                      OFA_SUBCODE_VALIDATE>
    OfaValidateQuery;

// The failure reasons, flag b at bit b % 8 of reply byte 1 + b / 8.
const char *const *const OFA_FAILURE_REASONS[] = {
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_NOT_ENABLED,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_UNSUPPORTED_PHYSICAL_CONFIG,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_UNSUPPORTED_LOGICAL_CONFIG,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_UNSUPPORTED_FEATURE,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_PROHIBITED_CONTROLLER_STATE,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_UNINTERRUPTIBLE_PROCESS,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_INCOMPATIBLE_HEADER_VERSION,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_COMPONENT_REQUIRES_REBOOT,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_INCOMPATIBLE,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_UNDEFINED,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_ALREADY_RUNNING,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_FAILED_INIT,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_NOT_CAPABLE,
    &OfaValues::ATTR_VALUE_OFA_VALIDATE_FAILURE_REASON_INVALID_HEADER,
};
// Byte 0 holds no reason flags. The 14 reasons fill byte 1 and bits 0 to 5 of byte 2.
const size_t OFA_FAILURE_REASON_OFFSET = 1;

// Sends the query through the controller's transport and dumps its reply
// under structureName, or appends its command-error record; the structure
// node, or an empty handle after a failure or without a transport.
template <class Query>
Core::AttributeCompositePtr
ofaQuery(Operations::ReadDeviceDiagnosticInfo &operation, Query &query, Core::Device &controller,
         const Core::AttributeCompositePtr &parent, const char *structureName) {
    // A controller that is no BMICDevice gives null here, and the call ends without leaving even
    // an error record in the tree.
    BMICDevice *transport = dynamic_cast<BMICDevice *>(&controller);
    if (transport == nullptr || parent.isNull())
        return Core::AttributeCompositePtr();
    Core::OperationReturn result;
    executeCommandAndPublishStatus(query, *transport, result);
    // The outcome is read from the result object that the publishing call filled in, so this test
    // has to follow it.
    if (!result.isSuccess()) {
        Operations::ReadDeviceDiagnosticInfo::publishCommandError(query, structureName, parent,
                                                                  nullptr);
        return Core::AttributeCompositePtr();
    }
    // The structure node is made only after success, so a failed query leaves its error record and
    // no empty structure beside it.
    Core::AttributeCompositePtr structure =
        Operations::ReadDeviceDiagnosticInfo::appendStructureNode(parent, structureName, nullptr);
    // This has to run before the handle is returned: decodeOFAResponseData looks up a member by
    // name in the decoded structure.
    operation.decodeStructure(structureName, query.buffer(), query.bufferSize(), structure,
                              controller.GetSharedThis());
    return structure;
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::decodeOFAInitiateStatusData(Core::Device &controller,
                                                           Core::AttributeCompositePtr parent) {
    OfaInitiateStatusQuery query;
    // The returned handle is dropped because this reply gets no further meanings after the plain
    // structure decoding.
    ofaQuery(*this, query, controller, parent, "OFA_INITIATE_STATUS_DATA");
}

void ReadDeviceDiagnosticInfo::decodeOFAResponseData(Core::Device &controller,
                                                     Core::AttributeCompositePtr parent) {
    OfaValidateQuery query;
    Core::AttributeCompositePtr structure =
        ofaQuery(*this, query, controller, parent, "OFA_RESPONSE_DATA");
    // An empty handle covers a missing transport, an empty parent and a failed command alike; an
    // error record, if due, is already in place.
    if (structure.isNull())
        return;
    // The reason nodes of both flag bytes hang under this one member, so it is looked up once.
    Core::AttributeCompositePtr reasons = findMember(structure, "bFailureReason");
    // The count follows the table, and a row's position is its flag number: a new reason goes at
    // the end, since inserting a row would shift the meaning of those after it.
    const size_t flags = sizeof(OFA_FAILURE_REASONS) / sizeof(OFA_FAILURE_REASONS[0]);
    for (size_t flag = 0; flag < flags; ++flag) {
        // Flag 10, for example, is read from byte 1 + 10 / 8 = 2 with mask 1 << 2 = 0x04. A flag
        // whose byte lies past the end of the reply counts as clear.
        const size_t at = OFA_FAILURE_REASON_OFFSET + flag / 8;
        if (at < query.bufferSize() && (query.buffer()[at] & (1u << (flag % 8))) != 0)
            appendBitNode(reasons, Core::AttributeValue(uint8_t(flag)),
                          OfaValues::ATTR_NAME_OFA_VALIDATE_FAILURE_REASON,
                          *OFA_FAILURE_REASONS[flag]);
    }
}

} // namespace Operations
