/*
 * Defines members of the report generator that ignore their arguments and give fixed results.
 * Those that return a property or a device return a null pointer, the tests answer false, and the
 * void ones leave the property tree they are given as it was. They share no state and do not call
 * one another, so their order of calls is free.
 */
#include "reportgenerator.h"

// The conversions of attribute composites and diagnostic data listed in
// ostraplnplaceholders.h: nothing is found and nothing is converted.
namespace OSTRAPLN_PRIVATE {

typedef Common::shared_ptr<Core::AttributeComposite> ConversionPlaceholderNode;
typedef Common::shared_ptr<PropertyComposite> ConversionPlaceholderProperty;

// The pair is a real object, not a null one: an empty name with a value made from an empty string.
// A caller tells "not found" by the empty name.
Common::pair<std::string, Core::AttributeValue>
CReportGenerator::findCompositeAttribute(ConversionPlaceholderNode, const std::string &) {
    return Common::pair<std::string, Core::AttributeValue>(std::string(),
                                                           Core::AttributeValue(std::string()));
}

// Null whatever the flag is, so a caller must test the result before adding it to a tree or
// dereferencing it.
ConversionPlaceholderProperty CReportGenerator::convertComposite(ConversionPlaceholderNode, bool) {
    return ConversionPlaceholderProperty();
}

void CReportGenerator::convertDiagnosticComposite(ConversionPlaceholderNode,
                                                  ConversionPlaceholderProperty) {}

ConversionPlaceholderProperty
CReportGenerator::convertCompositeTree(ConversionPlaceholderNode, ConversionPlaceholderProperty) {
    return ConversionPlaceholderProperty();
}

bool CReportGenerator::hasBitPositions(ConversionPlaceholderNode) { return false; }

bool CReportGenerator::hasIndexedBitPositions(ConversionPlaceholderNode) { return false; }

bool CReportGenerator::isErrorStructure(ConversionPlaceholderNode) { return false; }

void CReportGenerator::convertHexDumpMember(ConversionPlaceholderNode,
                                            ConversionPlaceholderProperty) {}

ConversionPlaceholderProperty
CReportGenerator::createMemberStructureProperty(ConversionPlaceholderNode) {
    return ConversionPlaceholderProperty();
}

// The map is taken by value and the composite by reference; neither is read, and the composite
// gains no child or attribute.
void CReportGenerator::addInstanceProperties(Common::map<std::string, Core::AttributeValue>,
                                             PropertyComposite &, bool) {}

void CReportGenerator::convertBitFieldMember(ConversionPlaceholderNode,
                                             ConversionPlaceholderProperty) {}

void CReportGenerator::convertIndexedMember(ConversionPlaceholderNode,
                                            ConversionPlaceholderProperty) {}

// Null stands for no device, so the result needs a test before use.
Common::shared_ptr<Core::Device> CReportGenerator::findIndexedDevice(ConversionPlaceholderNode) {
    return Common::shared_ptr<Core::Device>();
}

void CReportGenerator::convertDriveErrorLog(ConversionPlaceholderNode,
                                            ConversionPlaceholderProperty) {}

void CReportGenerator::convertPortInfo(ConversionPlaceholderNode, ConversionPlaceholderProperty) {}

void CReportGenerator::inlineFirstInstance(ConversionPlaceholderNode,
                                           ConversionPlaceholderProperty) {}

} // namespace OSTRAPLN_PRIVATE
