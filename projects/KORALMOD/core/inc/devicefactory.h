#ifndef VARDEX_KORALMOD_DEVICEFACTORY_H
#define VARDEX_KORALMOD_DEVICEFACTORY_H

#include "device.h"
#include "sharedptr.h"

namespace Core {

// Hands out the process-wide root of the device tree. No state: callers make
// a temporary factory and ask it for the root.
//
// The root's class belongs to the storage device model, which sits above this
// library; it installs the constructor of its module root with setRootMaker
// before the first pRoot call.
class DeviceFactory {
public:
    // Makes a new root device that hands out its owning shared pointer
    // through GetSharedThis.
    typedef Device *(*RootMaker)();

    DeviceFactory() {}

    // On the first call that finds a maker, makes the root, keeps its owning
    // pointer and refreshes it once; afterwards the same root, unrefreshed.
    // Empty while no maker is installed. Creating the root is not locked: the
    // first call happens while one thread uses the library.
    virtual DevicePtr pRoot();
    virtual ~DeviceFactory();

    // Installed once at start-up.
    static void setRootMaker(RootMaker maker);
    // The root when pRoot has made it, else empty; never makes one. Used from
    // inside a re-enumeration, where making and refreshing a root would wait
    // for the re-enumeration mutex the thread already holds.
    static DevicePtr existingRoot();

private:
    DeviceFactory(const DeviceFactory &) = delete;
    DeviceFactory &operator=(const DeviceFactory &) = delete;
};

} // namespace Core

#endif
