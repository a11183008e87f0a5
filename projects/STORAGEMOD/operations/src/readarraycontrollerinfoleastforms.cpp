// The least forms of the controller information read's routines whose work
// is not written yet (VARDEX_CONTROLLER_INFO_LEAST_FORMS): nothing is
// published, nothing is sent, and the stop never stops.
#include "readarraycontrollerinfo.h"

namespace Operations {
namespace ControllerInfoLeastForms {

#define VARDEX_LEAST_FORM_ANSWER_FEATURE_PAGES
#define VARDEX_LEAST_FORM_ANSWER_IDENTIFY
#define VARDEX_LEAST_FORM_ANSWER_STOP false
#define VARDEX_LEAST_FORM_ANSWER_CONTROLLER
#define VARDEX_LEAST_FORM_ANSWER_CACHE
#define VARDEX_LEAST_FORM_ANSWER_OFA_STATUS
#define VARDEX_DEFINE_LEAST_FORM(routine, shape)                                                   \
    VARDEX_LEAST_FORM_RESULT_##shape routine(VARDEX_LEAST_FORM_ARGUMENTS_##shape) {                \
        return VARDEX_LEAST_FORM_ANSWER_##shape;                                                   \
    }
VARDEX_CONTROLLER_INFO_LEAST_FORMS(VARDEX_DEFINE_LEAST_FORM)
#undef VARDEX_DEFINE_LEAST_FORM
#undef VARDEX_LEAST_FORM_ANSWER_FEATURE_PAGES
#undef VARDEX_LEAST_FORM_ANSWER_IDENTIFY
#undef VARDEX_LEAST_FORM_ANSWER_STOP
#undef VARDEX_LEAST_FORM_ANSWER_CONTROLLER
#undef VARDEX_LEAST_FORM_ANSWER_CACHE
#undef VARDEX_LEAST_FORM_ANSWER_OFA_STATUS

} // namespace ControllerInfoLeastForms
} // namespace Operations
