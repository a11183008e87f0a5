#ifndef VARDEX_KORALMOD_FILTER_H
#define VARDEX_KORALMOD_FILTER_H

#include "attributesource.h"
#include "list.h"
#include "sharedptr.h"

namespace Core {

class Device;

// The verdict of an availability filter: available when made. A filter that
// refuses its operation sets available to false and publishes
// ATTR_NAME_UNAVAILABLE_REASON and, optionally,
// ATTR_NAME_UNAVAILABLE_REASON_COMMENT (Interface::KORALMod::
// UnavailableOperationReason) with addAttribute. Copying copies the flag and
// the attributes; the device keeps only the attributes of a refusal.
class FilterReturn : public AttributePublisher, public AttributeSource {
public:
    FilterReturn() : available(true) {}
    ~FilterReturn() override {}

    // Read and written directly by filters and by the re-enumeration.
    bool available;
};

// Says whether an operation is available on a device now. Operations make a
// new filter on every pFilterImpl call; a filter is used once.
//
// A filter may hold child filters, which a composing filter fills and applies
// as it sees fit; the list is empty unless filled, and the filter's
// destruction releases its references to them.
class Filter {
public:
    typedef Common::list<Common::shared_ptr<Filter>> FilterList;

    Filter() : m_children() {}
    virtual ~Filter() {}
    virtual FilterReturn apply(Common::shared_ptr<Device> device) = 0;

protected:
    FilterList m_children;
};

// The default filter: every device, even none, is available; no attributes.
class NullFilter : public Filter {
public:
    ~NullFilter() override {}
    FilterReturn apply(Common::shared_ptr<Device> device) override;
};

} // namespace Core

#endif
