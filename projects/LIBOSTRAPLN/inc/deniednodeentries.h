#ifndef VARDEX_LIBOSTRAPLN_DENIEDNODEENTRIES_H
#define VARDEX_LIBOSTRAPLN_DENIEDNODEENTRIES_H

#include "device.h"
#include "propertytree.h"
#include "sharedptr.h"

#include <cstddef>
#include <string>
#include <vector>

// The device nodes the system refused during a run (Interface::SysMod::
// deniedNodeRecords), as entries of the report's errors: a report that may
// lack what lies behind a node says so where the reader looks for what needs
// action.
namespace OSTRAPLN_PRIVATE {

// The marketing name of the node at the report's top that holds the entries
// of the refused nodes that belong to no reported controller or adapter.
extern const char *const DENIED_NODES_HOLDER_NAME; // "Operating System"

// The entry's message for a node the system refused, with the errno's text:
// DENIED_NODE_MESSAGE_START, the path, the text and "; the report may lack
// what lies behind it." (may: a namespace's block node refused, the drive is
// still read whole through its controller's node).
extern const char *const DENIED_NODE_MESSAGE_START; // "The system refused access to "
std::string deniedNodeMessage(const std::string &path, const std::string &errorText);

// The refused nodes of one report and where their entries went. Each node
// belongs to the PCI function the record gives it, the one its sysfs entry lay
// below when it was refused.
class DeniedNodeEntries {
public:
    // Forgets every placement: a new report places every refusal again.
    void reset();
    // The messages of the refusals not placed yet whose node lies below the
    // PCI function of the device (a top-level controller or adapter, by its
    // PCI location attributes); from now on they count as placed.
    std::vector<std::string> takeFor(const Core::Device &device);
    // The messages of the refusals not placed yet, which count as placed now.
    std::vector<std::string> takeRest();

private:
    struct Refusal {
        std::string pciFunction;
        std::string message;
        bool placed;
    };
    // Adds the nodes refused since the last look.
    void update();

    std::vector<Refusal> m_refusals;
};

// Appends an entry of the device's (its unique id, its display name) for
// each message under the error section, but a message the section holds
// already (a failed controller's own, from its status).
class CReportGenerator;
void addDeniedNodeEntries(CReportGenerator &generator,
                          const Common::shared_ptr<Core::Device> &device,
                          const Common::shared_ptr<PropertyComposite> &errors,
                          const std::vector<std::string> &messages);

// The node at the report's top for the messages, with an error section of
// their entries; null without messages.
Common::shared_ptr<PropertyComposite> deniedNodesHolder(const std::vector<std::string> &messages);

// Where that node stands among the root's children: after the header
// properties, before the first controller.
std::size_t deniedNodesHolderPosition(PropertyComposite &root);

// The SSD wear-gauge report, which shows no device's errors, names the
// refused nodes beside its summary: the note is an "Errors" node of one
// warning entry per message, which the report puts after its controllers
// (where its data file's lists have ended); null without messages.
Common::shared_ptr<PropertyComposite> deniedNodesNote(const std::vector<std::string> &messages);

// The messages of the notes among the root's children, in their order.
std::vector<std::string> deniedNodesNoted(PropertyComposite &root);

} // namespace OSTRAPLN_PRIVATE

#endif
