/*
 * Builds report nodes from three kinds of diagnostic composite and attaches them to the parent the
 * caller passes in. Each converter walks one level of the source itself and hands the members
 * below it to convertDiagnosticComposite, which carries on the conversion. The first two assemble
 * their own node completely and attach it last; inlineFirstInstance creates none and writes
 * straight into the parent.
 */
#include "diagnosticconversion.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "driveerrorlogring.h"
#include "stringutils.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Structures that read badly when converted generically: the drive error
// logs (a ring, reported oldest entry first), the port information (each
// instance gets its port index) and the enclosure data whose first instance
// is folded into the enclosing structure.
namespace OSTRAPLN_PRIVATE {

void CReportGenerator::convertDriveErrorLog(
    const Common::shared_ptr<Core::AttributeComposite> &node,
    const Common::shared_ptr<PropertyComposite> &parent) {
    Common::shared_ptr<PropertyComposite> log = convertComposite(node, false);
    Operations::DriveErrorLogRing ring;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it) {
        const Common::shared_ptr<Core::AttributeComposite> &child = *it;
        const Core::AttributeMap &attributes = compositeAttributes(*child);
        const std::string name = attributeText(attributes, diagnosticKeys().name);
        // Every child is shown to the ring before it is converted, so when the entries are reached
        // the ring knows just the members listed up to that point.
        ring.read(child->first == diagnosticKeys().member, name,
                  attributeText(attributes, diagnosticKeys().value));

        if (name == Operations::DriveErrorLogRing::ENTRIES_MEMBER) {
            Common::shared_ptr<PropertyComposite> entries = convertComposite(child, false);
            // The ring answers with positions, so the entries are copied into a vector that can be
            // indexed; each position must be below stored.size().
            std::vector<Common::shared_ptr<Core::AttributeComposite>> stored;
            for (Core::AttributeCompositeList::iterator entry = child->childrenBegin();
                 entry != child->childrenEnd(); ++entry)
                stored.push_back(*entry);
            for (std::size_t position : ring.order(stored.size()))
                convertDiagnosticComposite(stored[position], entries);
            log->AddChild(entries);
        } else if (child->first != diagnosticKeys().index &&
                   child->first != diagnosticKeys().bitPosition) {
            // Index and bit position children are left out of the report; other members keep their
            // source order.
            convertDiagnosticComposite(child, log);
        }
    }
    parent->AddChild(log);
}

void CReportGenerator::convertPortInfo(const Common::shared_ptr<Core::AttributeComposite> &node,
                                       const Common::shared_ptr<PropertyComposite> &parent) {
    Common::shared_ptr<PropertyComposite> header = createMemberStructureProperty(node);
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it) {
        const Common::shared_ptr<Core::AttributeComposite> &child = *it;
        const Core::AttributeMap &attributes = compositeAttributes(*child);
        // Offset and size each get a scratch string, so the second lookup cannot overwrite text
        // the first reference may still use.
        std::string offsetScratch;
        const std::string &offset =
            attributeText(attributes, diagnosticKeys().offset, offsetScratch);
        std::string sizeScratch;
        const std::string &size = attributeText(attributes, diagnosticKeys().size, sizeScratch);
        int32_t index = static_cast<int32_t>(Common::toInteger<unsigned int>(offset));
        const int32_t elementSize = static_cast<int32_t>(Common::toInteger<unsigned int>(size));
        // The offset divided by the element size gives the instance's position: offset 24 with
        // size 8 gives 3. With a size of zero the division is skipped and the offset itself is the
        // index.
        if (elementSize > 0)
            index /= elementSize;

        Common::shared_ptr<PropertyComposite> instance = convertComposite(child, false);
        char indexText[16];
        std::snprintf(indexText, sizeof indexText, "%d", static_cast<int>(index));
        // Added ahead of the instance's own members.
        instance->AddChild(makePseudoMember("Index", indexText));
        for (Core::AttributeCompositeList::iterator grandchild = child->childrenBegin();
             grandchild != child->childrenEnd(); ++grandchild)
            if ((*grandchild)->first != diagnosticKeys().index &&
                (*grandchild)->first != diagnosticKeys().bitPosition)
                convertDiagnosticComposite(*grandchild, instance);
        header->AddChild(instance);
    }
    parent->AddChild(header);
}

void CReportGenerator::inlineFirstInstance(const Common::shared_ptr<Core::AttributeComposite> &node,
                                           const Common::shared_ptr<PropertyComposite> &parent) {
    // The first child is dereferenced below, which an empty list would not allow.
    if (node->childrenBegin() == node->childrenEnd())
        return;
    const Common::shared_ptr<Core::AttributeComposite> &first = *node->childrenBegin();
    // Children of later instances are ignored, and index or bit position children are not filtered
    // here.
    for (Core::AttributeCompositeList::iterator it = first->childrenBegin();
         it != first->childrenEnd(); ++it)
        convertDiagnosticComposite(*it, parent);
}

} // namespace OSTRAPLN_PRIVATE
