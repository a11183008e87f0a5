#ifndef VARDEX_KORALMOD_DEVICECOMPOSITE_H
#define VARDEX_KORALMOD_DEVICECOMPOSITE_H

#include "device.h"

#include <string>
#include <unordered_map>

namespace Core {

// The device that holds children. The parent owns its children through the
// shared pointers of m_children; a child points back only through its plain
// parent link.
//
// Beside the list, the first entry of every child object and the first child
// of every twin key (Device::TwinKey) are kept, so that finding a child's
// entry or a fresh device's twin does not walk the list. Should an object or
// a key come twice (nothing here does that), the lookups walk the list as
// the plain answers do. Every entry put in or taken out also keeps Device's
// change stamps and change order, so entries are changed only through the
// primitives below, never through a position.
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
    DevicePtr TwinOf(Device &fresh) override;
    DevicePtr SharedChild(const Device *child) override;

protected:
    // Every entry goes into m_children through here: before position (the
    // end appends). Returns the new entry.
    DeviceList::iterator insertChild(DeviceList::iterator position, const DevicePtr &child);

    DeviceList m_children;

private:
    DeviceComposite &operator=(const DeviceComposite &) = delete;

    // The first entry holding each child object, and of each twin key;
    // unused once an object or a key came twice.
    std::unordered_map<const Device *, DeviceList::iterator> m_entries;
    std::unordered_map<std::string, DeviceList::iterator> m_twinKeys;
    bool m_walkChildren;
};

} // namespace Core

#endif
