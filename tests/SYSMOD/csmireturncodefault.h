#ifndef VARDEX_TESTS_SYSMOD_CSMIRETURNCODEFAULT_H
#define VARDEX_TESTS_SYSMOD_CSMIRETURNCODEFAULT_H

// One CSMI request failing: the ioctl fails with EIO, or the driver answers
// as usual but with a failing return code in the header. The request is the
// one after skip others of the control code (for SMP pass-through, of the
// SMP function) from now on.
#include "csmistructures.h"
#include "sim/simkernel.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace CsmiFaultTest {

enum Failure { IOCTL_FAILS, RETURN_CODE_FAILS };

// smpFunction: -1 for any request of the code.
inline void failRequest(Sim::SimKernel &kernel, Failure failure, uint32_t code, int smpFunction,
                        unsigned skip) {
    using namespace Interface::SysMod;
    std::shared_ptr<unsigned> left = std::make_shared<unsigned>(skip + 1);
    kernel.setSendObserver([&kernel, failure, code, smpFunction, left](const Sim::SimCall &call) {
        if (*left == 0 || call.request != code || call.arg == nullptr)
            return;
        if (smpFunction >= 0) {
            CSMI_SAS_SMP_PASSTHRU_BUFFER smp;
            std::memcpy(&smp, call.arg, sizeof(smp));
            if (smp.Parameters.Request.bFunction != smpFunction)
                return;
        }
        if (--*left > 0)
            return;
        kernel.setFault(0, [failure](Sim::SimCall &answered, int result) {
            if (failure == IOCTL_FAILS) {
                answered.error = EIO;
                return -1;
            }
            IOCTL_HEADER header;
            std::memcpy(&header, answered.arg, sizeof(header));
            header.ReturnCode = 1; // failed
            std::memcpy(answered.arg, &header, sizeof(header));
            return result;
        });
    });
}

} // namespace CsmiFaultTest

#endif
