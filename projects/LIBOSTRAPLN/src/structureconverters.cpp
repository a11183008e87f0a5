#include "diagnosticconversion.h"
#include "reportgenerator.h"
#include "reportpresentation.h"

#include "stringutils.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Structures that read badly when converted generically: the drive error
// logs (a ring, reported oldest entry first), the port information (each
// instance gets its port index) and the enclosure data whose first instance
// is folded into the enclosing structure.
namespace OSTRAPLN_PRIVATE {

namespace {

// The characters after the value's two-character "0x" prefix, at most
// count of them; empty for a text too short to have any.
std::string structureCounterDigits(const std::string &value, std::size_t count) {
    return value.size() > 2 ? value.substr(2, count) : std::string();
}

// The positions of entryCount entries in logging order. A ring that has
// wrapped starts at its oldest entry (errors logged modulo the ring size)
// and lists every entry once; otherwise only the first errorsLogged
// entries hold anything. A ring size of 0 cannot place the oldest entry:
// the entries are then taken in stored order, as an unwrapped ring's are.
std::vector<std::size_t> structureRingOrder(uint32_t errorsLogged, uint32_t ringSize,
                                            std::size_t entryCount) {
    std::vector<std::size_t> order;
    if (errorsLogged > ringSize && ringSize > 0) {
        const std::size_t start = errorsLogged % ringSize;
        for (std::size_t i = start; i < entryCount; ++i)
            order.push_back(i);
        for (std::size_t i = 0; i < start && i < entryCount; ++i)
            order.push_back(i);
    } else {
        for (std::size_t i = 0; i < errorsLogged && i < entryCount; ++i)
            order.push_back(i);
    }
    return order;
}

} // namespace

void CReportGenerator::convertDriveErrorLog(
    const Common::shared_ptr<Core::AttributeComposite> &node,
    const Common::shared_ptr<PropertyComposite> &parent) {
    Common::shared_ptr<PropertyComposite> log = convertComposite(node, false);
    uint32_t errorsLogged = 0;
    uint32_t ringSize = 0;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it) {
        const Common::shared_ptr<Core::AttributeComposite> &child = *it;
        const Core::AttributeMap &attributes = compositeAttributes(*child);
        const std::string name = attributeText(attributes, diagnosticKeys().name);
        const std::string value = attributeText(attributes, diagnosticKeys().value);
        unsigned int number = 0;
        if (child->first == diagnosticKeys().member && name == "dwErrorsLogged") {
            number = errorsLogged;
            Common::hexStringToUInt32(structureCounterDigits(value, 8), &number);
            errorsLogged = number;
        } else if (name == "wEntryCount") {
            number = ringSize;
            Common::hexStringToUInt32("0000" + structureCounterDigits(value, 4), &number);
            ringSize = number;
        }

        if (name == "PhysicalDriveErrorLogEntries") {
            Common::shared_ptr<PropertyComposite> entries = convertComposite(child, false);
            std::vector<Common::shared_ptr<Core::AttributeComposite>> stored;
            for (Core::AttributeCompositeList::iterator entry = child->childrenBegin();
                 entry != child->childrenEnd(); ++entry)
                stored.push_back(*entry);
            for (std::size_t position : structureRingOrder(errorsLogged, ringSize, stored.size()))
                convertDiagnosticComposite(stored[position], entries);
            log->AddChild(entries);
        } else if (child->first != diagnosticKeys().index &&
                   child->first != diagnosticKeys().bitPosition) {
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
        std::string offsetScratch;
        const std::string &offset =
            attributeText(attributes, diagnosticKeys().offset, offsetScratch);
        std::string sizeScratch;
        const std::string &size = attributeText(attributes, diagnosticKeys().size, sizeScratch);
        int32_t index = static_cast<int32_t>(Common::toInteger<unsigned int>(offset));
        const int32_t elementSize = static_cast<int32_t>(Common::toInteger<unsigned int>(size));
        if (elementSize > 0)
            index /= elementSize;

        Common::shared_ptr<PropertyComposite> instance = convertComposite(child, false);
        char indexText[16];
        std::snprintf(indexText, sizeof indexText, "%d", static_cast<int>(index));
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
    if (node->childrenBegin() == node->childrenEnd())
        return;
    const Common::shared_ptr<Core::AttributeComposite> &first = *node->childrenBegin();
    for (Core::AttributeCompositeList::iterator it = first->childrenBegin();
         it != first->childrenEnd(); ++it)
        convertDiagnosticComposite(*it, parent);
}

} // namespace OSTRAPLN_PRIVATE
