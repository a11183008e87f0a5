#ifndef VARDEX_KORALMOD_DEBUGXML_H
#define VARDEX_KORALMOD_DEBUGXML_H

#include <string>

#include "capability.h"
#include "operationreturn.h"
#include "outputstream.h"
#include "sharedptr.h"
#include "visitordevice.h"

namespace Core {
class AttributeSource;
class Device;
} // namespace Core

// Writes a device subtree, depth first, as XML for diagnosing the device
// model itself: per device an element named by its type text holding its
// attributes, its available operations (with their argument descriptions),
// its unavailable-operation records, its associations and its children.
// One line per element, no indentation, no declaration.
//
// Values (attribute texts, operation and association names, unique ids) are
// escaped, so texts holding markup characters still give well-formed XML.
// Element and attribute names are the identifier texts and are written as
// they are.
//
// Handles every device class alike, without the visitor dispatch. Takes no
// lock of its own; the device calls it makes lock each device.
class VisitorDebugXML : public Core::VisitorDevice {
public:
    explicit VisitorDebugXML(const Common::shared_ptr<Common::OutputStream> &stream);
    ~VisitorDebugXML() override;

    // Writes the device's element with everything below it. Always a success,
    // also when the stream swallows what is written.
    Core::OperationReturn visit(Core::Device &device) override;
    // One node of an argument description with its subtree.
    void writeCapability(const Common::shared_ptr<Core::Capability> &capability);

    // The text with &, <, >, " and ' written as entities, tab, line feed and
    // carriage return as character references, and whatever XML cannot hold
    // (other control characters, bytes that are not UTF-8) as U+FFFD.
    static std::string escape(const std::string &text);

private:
    VisitorDebugXML(const VisitorDebugXML &);
    VisitorDebugXML &operator=(const VisitorDebugXML &);

    void write(const std::string &text);
    // Every attribute of the store as ` name="value"`, in name order.
    void writeAttributes(const Core::AttributeSource &attributes);

    Common::shared_ptr<Common::OutputStream> m_stream;
};

#endif
