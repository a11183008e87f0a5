#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "storageplaceholders.h"

#include <gtest/gtest.h>

// Inside the bench's namespace: the unity build puts other tests beside
// these.
namespace ControllerInfoTest {

namespace {

namespace LeastForms = Operations::ControllerInfoLeastForms;
typedef LeastForms::Reply Reply;

// Each shape called with replies full of set bits and a failed result.
struct Call {
    Schema::ArrayController &controller;
    const Bytes &reply;
    Core::OperationReturn &result;

    void operator()(void (*routine)(VARDEX_LEAST_FORM_ARGUMENTS_FEATURE_PAGES)) {
        routine(controller, reply, reply, true);
    }
    void operator()(void (*routine)(VARDEX_LEAST_FORM_ARGUMENTS_IDENTIFY)) {
        routine(controller, reply);
    }
    void operator()(bool (*routine)(VARDEX_LEAST_FORM_ARGUMENTS_STOP)) {
        EXPECT_FALSE(routine(controller, reply));
    }
    void operator()(void (*routine)(VARDEX_LEAST_FORM_ARGUMENTS_CONTROLLER)) {
        routine(controller);
    }
    void operator()(void (*routine)(VARDEX_LEAST_FORM_ARGUMENTS_CACHE)) {
        routine(controller, reply, reply, reply, reply, true);
    }
    void operator()(void (*routine)(VARDEX_LEAST_FORM_ARGUMENTS_OFA_STATUS)) {
        routine(controller, result);
    }
};

} // namespace

// Every routine of the list publishes nothing, sends nothing, leaves the
// result it is given as it is, and the stop never stops.
TEST_F(ControllerInfoBench, LeastFormsPublishAndSendNothing) {
    const Bytes reply(2048, 0xFF);
    const std::map<std::string, std::string> before = attributesOf(*device);
    Core::OperationReturn failed(
        Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    Call call{*device, reply, failed};
#define VARDEX_CALL_LEAST_FORM(routine, shape)                                                     \
    {                                                                                              \
        SCOPED_TRACE(#routine);                                                                    \
        call(&LeastForms::routine);                                                                \
        EXPECT_EQ(before, attributesOf(*device));                                                  \
        EXPECT_TRUE(ctrl->bmicCommands().empty());                                                 \
        EXPECT_FALSE(failed.isSuccess());                                                          \
    }
    VARDEX_CONTROLLER_INFO_LEAST_FORMS(VARDEX_CALL_LEAST_FORM)
#undef VARDEX_CALL_LEAST_FORM
}

} // namespace ControllerInfoTest
