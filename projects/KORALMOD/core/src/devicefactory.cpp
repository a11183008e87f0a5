#include "devicefactory.h"

namespace Core {

namespace {

// The process-wide root: null until the factory first makes it, released at
// process exit (which frees the tree when nobody else holds it).
DevicePtr &rootSlot() {
    static DevicePtr root;
    return root;
}

DeviceFactory::RootMaker &rootMaker() {
    static DeviceFactory::RootMaker maker = nullptr;
    return maker;
}

} // namespace

DeviceFactory::~DeviceFactory() {}

DevicePtr DeviceFactory::pRoot() {
    DevicePtr &root = rootSlot();
    if (root.isNull() && rootMaker() != nullptr) {
        Device *made = rootMaker()();
        if (made == nullptr)
            return DevicePtr();
        // The module root hands out its owning pointer itself; a root class
        // that does not is owned by a pointer of its own.
        DevicePtr owner = made->GetSharedThis();
        root = owner.isNull() ? DevicePtr(made) : owner;
        root->Refresh();
    }
    return root;
}

void DeviceFactory::setRootMaker(RootMaker maker) { rootMaker() = maker; }

DevicePtr DeviceFactory::existingRoot() { return rootSlot(); }

} // namespace Core
