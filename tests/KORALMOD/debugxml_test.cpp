// Debug XML of the device tree: the whole text of a small tree, escaping, and
// the result of a walk.

#include <gtest/gtest.h>

#include <string>

#include "capability.h"
#include "debugxml.h"
#include "deviceassociation.h"
#include "interfacekoralmod.h"
#include "outputstream.h"
#include "standins.h"

namespace {

namespace CapabilityNames = Interface::KORALMod::Capability;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
using Core::AttributePair;
using Core::AttributeValue;

const char *const XML_TYPE = Interface::KORALMod::Device::ATTR_NAME_TYPE;
const char *const UNIQUE_ID = Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID;

// A device whose unique id is fixed, so that the text does not depend on how
// many devices the process made before.
class XmlDevice
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, XmlDevice> {
public:
    XmlDevice(const std::string &id, const std::string &type) : m_id(id) {
        // An empty type leaves the attribute out altogether, which makes the element name empty in
        // the expected text: "<>" and "</>".
        if (!type.empty())
            addAttribute(AttributePair(XML_TYPE, AttributeValue(type)));
        addAttribute(AttributePair(UNIQUE_ID, AttributeValue(id)));
    }
    std::string BuildUniqueId() override { return m_id; }
    // Devices are told apart by their own id, so siblings are never merged.
    bool IsSameDevice(const Core::Device *other) override {
        // The cast gives null for another kind of device and for a null pointer, so both count as
        // different.
        const XmlDevice *same = dynamic_cast<const XmlDevice *>(other);
        return same != nullptr && same->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(
            Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }
    // Adds an entry without a name or reason, to show that the writer copes with one: it comes out
    // as a bare UnavailableOperation element.
    void listEmptyUnavailable() {
        m_unavailableOperations.push_back(
            Common::shared_ptr<Core::AttributeSource>(new Core::AttributeSource));
    }

private:
    std::string m_id;
};

// An operation that accepts one argument with two values.
class OperationWithArguments : public Standin::ProbeOperation {
public:
    OperationWithArguments() : Standin::ProbeOperation("OPERATION_WITH_ARGUMENTS") {}
    // Builds a new tree on each call and ignores the device, so the written arguments depend on
    // nothing but this code.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device>) override {
        Common::shared_ptr<Core::Capability> root(new Core::Capability);
        Common::shared_ptr<Core::Capability> mode(
            new CapabilityClass(AttributeValue("ATTR_NAME_MODE"),
                                AttributeValue(CapabilityNames::ATTR_VALUE_INSTANCE_TYPE_STRING),
                                AttributeValue(CapabilityNames::ATTR_VALUE_CARDINALITY_SINGLE),
                                AttributeValue(CapabilityNames::ATTR_VALUE_ACTION_ABSOLUTE),
                                AttributeValue(CapabilityNames::ATTR_VALUE_INSTANCE_RANGE_CLOSED)));
        // The value needs escaping inside an attribute. The two flags are the default and the
        // current mark: this instance has the first, the next one the second, and a mark that is
        // not set is not written.
        mode->addCapability(Common::shared_ptr<Core::Capability>(
            new CapabilityInstance(AttributeValue("A<B"), true, false)));
        mode->addCapability(Common::shared_ptr<Core::Capability>(
            new CapabilityInstance(AttributeValue("C"), false, true)));
        root->addCapability(mode);
        return root;
    }
};

// The shared pointer owns the buffer and the raw pointer only reads it. The text is copied into
// the returned string before the stream is destroyed at the end of the function.
std::string walk(Core::Device &device, Core::OperationReturn *result = nullptr) {
    Common::OutputStreamToBuffer *buffer = new Common::OutputStreamToBuffer;
    Common::shared_ptr<Common::OutputStream> stream(buffer);
    VisitorDebugXML visitor(stream);
    Core::OperationReturn returned = visitor.visit(device);
    // Callers interested only in the text leave the pointer null.
    if (result != nullptr)
        *result = returned;
    return buffer->getBuffer();
}

TEST(VisitorDebugXML, WritesTheWholeTreeWithEscapedTexts) {
    Common::shared_ptr<XmlDevice> top(new XmlDevice("TOP", "ATTR_VALUE_TYPE_MOD_ROOT"));
    Common::shared_ptr<XmlDevice> drive(new XmlDevice("D1", "DRIVE"));
    // Has no type but does have a child, so the empty element name must appear in both its opening
    // and its closing tag.
    Common::shared_ptr<XmlDevice> untyped(new XmlDevice("D2", ""));
    // The quote in the id must be escaped in two places: in the device's own attribute and in the
    // association that refers to it.
    Common::shared_ptr<XmlDevice> inner(new XmlDevice("D2\"3", "PHY"));
    top->AddDevice(drive);
    top->AddDevice(untyped);
    untyped->AddDevice(inner);

    // Added after the type and the id, yet written first, since attributes come out in order of
    // name. Tab and newline become numeric references, while the byte 0x01 is replaced by U+FFFD.
    top->addAttribute(
        AttributePair("ATTR_NAME_NOTE", AttributeValue("Tom & \"Jerry\" <x> 'y'\tz\n\x01")));
    top->listOperation(Core::DeviceOperationPtr(new OperationWithArguments));
    top->listOperation(Core::DeviceOperationPtr(new Standin::ProbeOperation("OPERATION_PLAIN")));
    top->listUnavailable("OPERATION_REFUSED", Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    // The first entry is still the refused operation here. This must stay ahead of the call that
    // adds the empty entry and after the one that lists the refusal.
    top->UnavailableOperationsBegin()->get()->addAttribute(AttributePair(
        Reason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT, AttributeValue("delay <= 1 minute")));
    top->listEmptyUnavailable();
    // The members lie at different depths, one a child and one a grandchild of top. The
    // association lists both by unique id alone and does not repeat their contents.
    Common::shared_ptr<Core::DeviceAssociation> association(
        new Core::DeviceAssociation("ASSOCIATION_A&B"));
    association->AddDevice(drive);
    association->AddDevice(inner);
    ASSERT_TRUE(top->AddAssociation(association));

    // The order within a device is attributes, operations, unavailable operations, associations
    // and then child devices. White space counts as well: an unavailable operation with attributes
    // has two spaces after its element name, an empty one has a single space before the slash.
    const std::string expected =
        "<ATTR_VALUE_TYPE_MOD_ROOT>\n"
        "<Attribute ATTR_NAME_NOTE=\"Tom &amp; &quot;Jerry&quot; &lt;x&gt; "
        "&apos;y&apos;&#9;z&#10;&#xFFFD;\" />\n"
        "<Attribute ATTR_NAME_TYPE=\"ATTR_VALUE_TYPE_MOD_ROOT\" />\n"
        "<Attribute ATTR_NAME_UNIQUE_ID=\"TOP\" />\n"
        "<Operation Name=\"OPERATION_WITH_ARGUMENTS\"><ATTR_NAME_CAPABILITY>\n"
        "<ATTR_NAME_CAPABILITY_CLASS ATTR_NAME_ACTION=\"ATTR_VALUE_ACTION_ABSOLUTE\" "
        "ATTR_NAME_ATTRIBUTE_NAME=\"ATTR_NAME_MODE\" "
        "ATTR_NAME_CARDINALITY=\"ATTR_VALUE_CARDINALITY_SINGLE\" "
        "ATTR_NAME_INSTANCE_RANGE=\"ATTR_VALUE_INSTANCE_RANGE_CLOSED\" "
        "ATTR_NAME_INSTANCE_TYPE=\"ATTR_VALUE_INSTANCE_TYPE_STRING\">\n"
        "<ATTR_NAME_CAPABILITY_INSTANCE ATTR_NAME_DEFAULT_VALUE=\"ATTR_VALUE_DEFAULT_VALUE_TRUE\" "
        "ATTR_NAME_MODE=\"A&lt;B\">\n"
        "</ATTR_NAME_CAPABILITY_INSTANCE>\n"
        "<ATTR_NAME_CAPABILITY_INSTANCE ATTR_NAME_CURRENT_VALUE=\"ATTR_VALUE_CURRENT_VALUE_TRUE\" "
        "ATTR_NAME_MODE=\"C\">\n"
        "</ATTR_NAME_CAPABILITY_INSTANCE>\n"
        "</ATTR_NAME_CAPABILITY_CLASS>\n"
        "</ATTR_NAME_CAPABILITY>\n"
        "</Operation>\n"
        "<Operation Name=\"OPERATION_PLAIN\"></Operation>\n"
        "<UnavailableOperation  ATTR_NAME_OPERATION_NAME=\"OPERATION_REFUSED\" "
        "ATTR_NAME_UNAVAILABLE_REASON=\"ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE\" "
        "ATTR_NAME_UNAVAILABLE_REASON_COMMENT=\"delay &lt;= 1 minute\"/>\n"
        "<UnavailableOperation />\n"
        "<Association name=\"ASSOCIATION_A&amp;B\"><device ATTR_NAME_UNIQUE_ID=\"D1\" />\n"
        "<device ATTR_NAME_UNIQUE_ID=\"D2&quot;3\" />\n"
        "</Association>\n"
        "<DRIVE>\n"
        "<Attribute ATTR_NAME_TYPE=\"DRIVE\" />\n"
        "<Attribute ATTR_NAME_UNIQUE_ID=\"D1\" />\n"
        "</DRIVE>\n"
        "<>\n"
        "<Attribute ATTR_NAME_UNIQUE_ID=\"D2\" />\n"
        "<PHY>\n"
        "<Attribute ATTR_NAME_TYPE=\"PHY\" />\n"
        "<Attribute ATTR_NAME_UNIQUE_ID=\"D2&quot;3\" />\n"
        "</PHY>\n"
        "</>\n"
        "</ATTR_VALUE_TYPE_MOD_ROOT>\n";
    // Starts as a failure, so the success checked below can only come from the walk.
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(expected, walk(*top, &result));
    EXPECT_TRUE(result.isSuccess());
}

TEST(VisitorDebugXML, EscapesMarkupControlCharactersAndBrokenUtf8) {
    // The texts are std::string because one row contains a zero byte. That row passes its length
    // of 5, as a plain literal would end after the "a".
    struct Row {
        const char *what;
        std::string text;
        std::string expected;
    } rows[] = {
        {"empty", "", ""},
        {"plain", "ATTR_VALUE_STATUS_SUCCESS", "ATTR_VALUE_STATUS_SUCCESS"},
        {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"entity text is escaped again", "&amp;", "&amp;amp;"},
        {"white space kept as references", "\t\n\r ", "&#9;&#10;&#13; "},
        {"other control characters", std::string("a\0b\x1f\x7f", 5), "a&#xFFFD;b&#xFFFD;\x7f"},
        {"valid UTF-8", "\xc2\xb5 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\xc2\xb5 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"stray byte", "\xb5m", "&#xFFFD;m"},
        {"cut short", "a\xe2\x82", "a&#xFFFD;&#xFFFD;"},
        {"overlong", "\xc0\xaf", "&#xFFFD;&#xFFFD;"},
        {"surrogate", "\xed\xa0\x80", "&#xFFFD;&#xFFFD;&#xFFFD;"},
        {"non-character", "\xef\xbf\xbe", "&#xFFFD;&#xFFFD;&#xFFFD;"},
    };
    // Bytes that form no valid character are replaced one at a time: the two bytes of a cut-short
    // sequence give two replacements, the three of a surrogate give three. The byte 0x7f is not
    // replaced, unlike the control characters below the space.
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, VisitorDebugXML::escape(row.text)) << row.what;
}

TEST(VisitorDebugXML, AnOperationWithoutArgumentsIsOneLineAndAWalkAlwaysSucceeds) {
    XmlDevice device("ONLY", "DRIVE");
    device.listOperation(Core::DeviceOperationPtr(new Standin::ProbeOperation("OPERATION_X")));
    // Without arguments there is no capability element and no line break between the opening and
    // closing tags of the operation.
    EXPECT_EQ("<DRIVE>\n"
              "<Attribute ATTR_NAME_TYPE=\"DRIVE\" />\n"
              "<Attribute ATTR_NAME_UNIQUE_ID=\"ONLY\" />\n"
              "<Operation Name=\"OPERATION_X\"></Operation>\n"
              "</DRIVE>\n",
              walk(device));

    // A stream that takes nothing, or none at all.
    VisitorDebugXML nowhere((Common::shared_ptr<Common::OutputStream>()));
    // The visitor must accept a null stream and still complete the walk.
    EXPECT_TRUE(nowhere.visit(device).isSuccess());
    Common::shared_ptr<Common::OutputStream> closed(new Common::OutputStreamToFile("", false));
    VisitorDebugXML toClosedFile(closed);
    // Success says only that the walk was completed. A caller cannot tell from it whether the XML
    // was written anywhere.
    EXPECT_TRUE(toClosedFile.visit(device).isSuccess());
}

} // namespace
