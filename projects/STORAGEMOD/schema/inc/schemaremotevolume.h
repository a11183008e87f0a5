#ifndef VARDEX_STORAGEMOD_SCHEMAREMOTEVOLUME_H
#define VARDEX_STORAGEMOD_SCHEMAREMOTEVOLUME_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"

namespace Interface {
namespace StorageMod {
namespace RemoteVolume {
extern const char *ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER;
extern const char *ATTR_NAME_VOLUME_NUMBER;
extern const char *ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX;
extern const char *OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER;
extern const char *ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER;
} // namespace RemoteVolume
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A volume of an external controller presented to a local array controller,
// attached below the local controller. Its identity is its unique identifier
// and volume number attributes, which discovery adds before the volume is
// handed to the tree.
//
// Unique id: "RV:" followed by the identifier and ",V:" + the number (each
// part only when its attribute is present), below an owning controller
// preceded by that controller's id and "," (so the same external volume seen
// by two local controllers gives two ids). A volume with neither attribute
// cannot be told from another: it takes an instance number instead,
// ",RVN:" + number, equals only itself and its clones, and is replaced on
// every discovery.
class RemoteVolume
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      RemoteVolume>,
      public DeviceOperationRegistry<RemoteVolume> {
public:
    RemoteVolume();
    RemoteVolume(const RemoteVolume &other);
    ~RemoteVolume() override;

    // Equal presence and texts of the identifier and number attributes.
    bool IsSameDevice(const Core::Device *other) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    RemoteVolume &operator=(const RemoteVolume &) = delete;

    bool hasIdentity() const;

    // Told apart by this when neither identity attribute is present.
    unsigned long long m_instance;
};

} // namespace Schema

#endif
