#ifndef VARDEX_KORALMOD_DEVICECOMPOSITE_H
#define VARDEX_KORALMOD_DEVICECOMPOSITE_H

#include "device.h"

namespace Core {

// The device that holds children. The parent owns its children through the
// shared pointers of m_children; a child points back only through its plain
// parent link.
class DeviceComposite : public Device {
public:
    DeviceComposite();
    // The copy has no children (deep copies: Device::CloneTree).
    DeviceComposite(const DeviceComposite &other);
    // Drops the associations of the whole subtree, clears the children's
    // parent links (a child kept alive elsewhere must not reach a dead
    // parent) and releases the children.
    ~DeviceComposite() override;

    // The children-list primitives run under their caller's lock.
    DeviceList::iterator ChildrenBegin() override;
    DeviceList::iterator ChildrenEnd() override;
    // Appends at the end; true.
    bool AppendChild(DevicePtr child) override;
    // Unlinks the entry holding this very object and returns the position
    // after it; the end position when it is not a child.
    DeviceList::iterator EraseChild(DevicePtr child) override;

protected:
    DeviceList m_children;

private:
    DeviceComposite &operator=(const DeviceComposite &) = delete;
};

} // namespace Core

#endif
