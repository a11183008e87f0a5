#ifndef VARDEX_STORAGEMOD_WRITECACHESETTINGS_H
#define VARDEX_STORAGEMOD_WRITECACHESETTINGS_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ModRoot {
// The whole command cache on or off (required), and the state of the cache
// entries made from then on (required when the cache goes on).
extern const char *ATTR_NAME_COMMAND_CACHE;
extern const char *ATTR_VALUE_COMMAND_CACHE_ENABLED;
extern const char *ATTR_VALUE_COMMAND_CACHE_DISABLED;
extern const char *ATTR_NAME_DEVICE_CACHE_DEFAULT;
extern const char *ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED;
extern const char *ATTR_VALUE_DEVICE_CACHE_DEFAULT_DISABLED;
} // namespace ModRoot
namespace ArrayController {
// The same operation name as the module root's.
extern const char *OPERATION_WRITE_CACHE_SETTINGS;
// The controller's own cache entry on or off (required), and whether its
// stored replies are dropped while it stays on.
extern const char *ATTR_NAME_DEVICE_CACHE;
extern const char *ATTR_VALUE_DEVICE_CACHE_ENABLED;
extern const char *ATTR_VALUE_DEVICE_CACHE_DISABLED;
extern const char *ATTR_NAME_CLEAR_DEVICE_CACHE;
extern const char *ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE;
extern const char *ATTR_VALUE_CLEAR_DEVICE_CACHE_FALSE;
} // namespace ArrayController
namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_CACHE_DISABLED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_DEVICE_NOT_YET_CACHED;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The switches of the command cache (commandcache.h). Sends no command.
//
// On the module root: ATTR_NAME_COMMAND_CACHE is required, and with the
// ENABLED value also ATTR_NAME_DEVICE_CACHE_DEFAULT; a missing one gives
// ATTR_VALUE_STATUS_ARGUMENT_MISSING naming it and changes nothing. Else the
// cache goes on exactly for ENABLED (a change of state drops every adapter's
// entry, and going off clears the default), then a given default is stored.
// On an array controller: ATTR_NAME_DEVICE_CACHE is required; its adapter's
// entry goes on exactly for ENABLED, and while on, ATTR_NAME_CLEAR_DEVICE_CACHE
// TRUE drops its stored replies. On any other device: nothing, success.
// A value that is not the ENABLED or TRUE text counts as off.
//
// Available on the module root; on an array controller only while it
// performs no firmware activation (pending included), the command cache is on
// and its adapter has a cache entry; elsewhere not applicable.
class WriteCacheSettings : public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteCacheSettings();
    ~WriteCacheSettings() override;

    Core::OperationReturn visit(Core::Device &device) override;
    // The accepted values with the present settings marked current: for the
    // module root the cache switch with the default nested below its ENABLED
    // value; for a controller its entry's switch, with the clear request
    // nested below ENABLED only while the entry holds replies.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
