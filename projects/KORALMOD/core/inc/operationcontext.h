#ifndef VARDEX_KORALMOD_OPERATIONCONTEXT_H
#define VARDEX_KORALMOD_OPERATIONCONTEXT_H

#include <string>

#include "map.h"
#include "sharedptr.h"

namespace Core {

// What a re-enumeration tells the operations it runs: the pass (mode) and a
// few named texts. One pass context lives for one re-enumeration.
//
// An operation holds no context at all until a re-enumeration first gives it
// one, and between runs it holds the default context, whose mode is
// MODE_ON_DEMAND. So an operation performed on demand (PerformOperation
// outside a re-enumeration) sees either no context or one that is not
// re-enumerating, never a pass context. Callers of
// DeviceOperation::getContext therefore test the pointer for null first.
//
// Nothing here locks; the attribute map writes even on lookups.
class OperationContext {
public:
    enum Mode {
        MODE_ON_DEMAND = 0, // not inside a pass
        MODE_TOP_DOWN = 1,  // top-down and association passes
        MODE_BOTTOM_UP = 2  // from the bottom-up pass on
    };

    // Key of the unique id of the device at which the re-enumeration started.
    static const std::string ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID;

    explicit OperationContext(int mode);
    virtual ~OperationContext();

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    // Mode 1 or 2.
    bool isReenumerating() const { return m_mode == MODE_TOP_DOWN || m_mode == MODE_BOTTOM_UP; }
    // Mode 2: tells the bottom-up run of a read operation from its top-down run.
    bool isBottomUp() const { return m_mode == MODE_BOTTOM_UP; }

    // Stores the text under the name, replacing an earlier one.
    void setAttribute(const std::string &name, const std::string &value);
    bool hasAttribute(const std::string &name);
    // The stored text; "" when the name is absent.
    std::string getAttribute(const std::string &name);

    // The process-wide context that operations hold between runs: mode
    // MODE_ON_DEMAND, no attributes. Made on first use, released at exit.
    static const Common::shared_ptr<OperationContext> &defaultContext();

private:
    int m_mode;
    Common::map<std::string, std::string> m_attributes;
};

typedef Common::shared_ptr<OperationContext> OperationContextPtr;

} // namespace Core

#endif
