#include "schemamodroot.h"

#include <array>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "capability.h"
#include "devicefactory.h"
#include "devicefinder.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "koralversion.h"
#include "list.h"
#include "outputstream.h"
#include "schemaarraycontroller.h"
#include "schemaserver.h"
#include "stringutils.h"
#include "timeseam.h"
#include "treedeltasource.h"

namespace Interface {
namespace StorageMod {
namespace ModRoot {
INTERFACE_IDENTIFIER(ATTR_VALUE_MASK_TYPE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_MASK_TYPE_DISABLED);
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

namespace Schema {

namespace {

// Roots made in this process; each constructor takes the next number.
unsigned int g_modRootInstances;

// major.minor.revision.build
std::string versionNumbers() {
    return std::to_string(KM::getVersionMajor()) + "." + std::to_string(KM::getVersionMinor()) +
           "." + std::to_string(KM::getVersionRevision()) + "." +
           std::to_string(KM::getVersionBuild());
}

struct Installer {
    Installer() { installStorageModel(); }
};
Installer g_installer;

// ---------------------------------------------------------------------------
// Labels

// Every occurrence of needle, left to right; the scan goes on after each
// replacement, so a replacement is never looked at again.
void replaceAll(std::string &text, const std::string &needle, const std::string &replacement) {
    if (needle.empty())
        return;
    std::string::size_type at = text.find(needle);
    while (at != std::string::npos) {
        text.replace(at, needle.size(), replacement);
        at = text.find(needle, at + replacement.size());
    }
}

// The C locale's printable class, which the program never leaves: 32 to 126.
bool labelPrintable(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte <= 126;
}
// A character of the text as title-casing reads it: "_" is a blank.
char labelBlanked(char c) { return c == '_' ? ' ' : c; }

// "_" becomes " ", the first character is upper-cased and every other one
// lower-cased unless it follows a blank. The text ends at the first
// unprintable character after the first.
std::string toTitleCase(const std::string &source) {
    std::string result;
    if (source.empty())
        return result;
    result.reserve(source.size());
    result += Common::asciiUpper(labelBlanked(source[0]));
    for (std::string::size_type i = 1; i < source.size(); ++i) {
        const char c = labelBlanked(source[i]);
        if (!labelPrintable(c))
            break;
        result += labelBlanked(source[i - 1]) == ' ' ? c : Common::asciiLower(c);
    }
    return result;
}

std::string withoutPrefix(const std::string &name, const char *prefix) {
    std::string text = name;
    replaceAll(text, prefix, "");
    return text;
}

std::string operationLabel(const std::string &name) {
    return toTitleCase(withoutPrefix(name, "OPERATION_"));
}

std::string associationLabel(const std::string &name) {
    return toTitleCase(withoutPrefix(name, "ASSOCIATION_"));
}

// The entities of the characters escaped for HTML.
struct LabelEntity {
    char character;
    const char *entity;
};
const LabelEntity LABEL_ENTITIES[] = {{'&', "&amp;"},  {'<', "&lt;"},    {'>', "&gt;"},
                                      {'"', "&quot;"}, {'\'', "&#x27;"}, {'/', "&#x2F;"},
                                      {'%', "&#x25;"}, {'|', "&#x7C;"}};

const char *labelEntity(char c) {
    for (const LabelEntity &row : LABEL_ENTITIES)
        if (row.character == c)
            return row.entity;
    return nullptr;
}

// The text up to its first byte that is not printable ASCII (as deviceText
// below), with each of those characters as its entity, in one pass: no
// entity holds a character escaped after it, so escaping them one after the
// other gives the same.
void appendEscapedLabel(std::string &escaped, const std::string &value) {
    // Per byte: 0 kept, 1 escaped, 2 the end of the shown text.
    static const std::array<unsigned char, 256> kinds = [] {
        std::array<unsigned char, 256> table{};
        for (unsigned int byte = 0; byte < table.size(); ++byte)
            table[byte] = Common::isUnprintableByte(char(byte)) ? 2 : 0;
        for (const LabelEntity &row : LABEL_ENTITIES)
            table[static_cast<unsigned char>(row.character)] = 1;
        return table;
    }();
    std::string::size_type kept = 0;
    for (std::string::size_type at = 0;; ++at) {
        const unsigned char kind =
            at < value.size() ? kinds[static_cast<unsigned char>(value[at])] : 2;
        if (kind == 0)
            continue;
        escaped.append(value, kept, at - kept);
        if (kind == 2)
            return;
        escaped += labelEntity(value[at]);
        kept = at + 1;
    }
}

// A device's text as the dump shows it: up to its first byte that is not
// printable ASCII, so that it cannot break a line of the dump or carry a
// control character.
std::string deviceText(const std::string &text) { return Common::printablePrefix(text); }

// What the labels of an attribute's values need from its name: the name
// label and the value prefix ("ATTR_VALUE_X_" for "ATTR_NAME_X").
struct NameLabels {
    std::string name;
    std::string valuePrefix;
};

NameLabels nameLabels(const std::string &name) {
    NameLabels labels;
    labels.name = toTitleCase(withoutPrefix(name, "ATTR_NAME_"));
    labels.valuePrefix = name + "_";
    replaceAll(labels.valuePrefix, "ATTR_NAME_", "ATTR_VALUE_");
    return labels;
}

// The label of one value text of the attribute: shown as deviceText and
// escaped for HTML; a value carrying the value prefix of its attribute loses
// it and is title-cased.
void appendValueLabel(std::string &label, const NameLabels &names, const std::string &value) {
    const std::string::size_type start = label.size();
    appendEscapedLabel(label, value);
    if (label.size() - start >= names.valuePrefix.size() &&
        label.find(names.valuePrefix, start) != std::string::npos) {
        std::string own = label.substr(start);
        replaceAll(own, names.valuePrefix, "");
        label.resize(start);
        label += toTitleCase(own);
    }
}

// ---------------------------------------------------------------------------
// Sections

// Where the sections are written: pieces are gathered in a block of its own
// that goes to the stream whenever it fills, so the whole text is never held
// at once. It also keeps the name labels of the attributes it has shown:
// attribute names repeat on every device.
class DumpOut {
public:
    explicit DumpOut(Common::OutputStream &stream) : m_stream(stream), m_block(), m_names() {
        m_block.reserve(BLOCK_SIZE);
    }
    ~DumpOut() { flush(); }

    DumpOut &append(const char *text, std::string::size_type length) {
        if (m_block.size() + length > BLOCK_SIZE)
            flush();
        if (length >= BLOCK_SIZE)
            m_stream.write(text, length);
        else
            m_block.append(text, length);
        return *this;
    }
    DumpOut &append(const char *text) { return append(text, std::strlen(text)); }
    DumpOut &append(const std::string &text) { return append(text.data(), text.size()); }
    DumpOut &append(std::string::size_type count, char c) {
        if (m_block.size() + count > BLOCK_SIZE)
            flush();
        if (count >= BLOCK_SIZE)
            return append(std::string(count, c));
        m_block.append(count, c);
        return *this;
    }
    DumpOut &operator+=(const char *text) { return append(text); }

    // Everything appended so far goes to the stream.
    void flush() {
        if (!m_block.empty())
            m_stream.write(m_block.data(), m_block.size());
        m_block.clear();
    }

    const NameLabels &labelsOf(const std::string &name) {
        std::unordered_map<std::string, NameLabels>::iterator found = m_names.find(name);
        if (found == m_names.end())
            found = m_names.emplace(name, nameLabels(name)).first;
        return found->second;
    }

private:
    DumpOut(const DumpOut &) = delete;
    DumpOut &operator=(const DumpOut &) = delete;

    enum { BLOCK_SIZE = 16384 };

    Common::OutputStream &m_stream;
    std::string m_block;
    std::unordered_map<std::string, NameLabels> m_names;
};

std::string typeOf(const Core::DevicePtr &device) {
    return device->getAttributeAsString(KM::Device::ATTR_NAME_TYPE);
}

void dumpOperations(DumpOut &out, const Core::DevicePtr &device, const std::string &prefix) {
    const std::string type = typeOf(device);

    // The names first: looking operations up must not disturb the walk.
    Common::list<std::string> names;
    bool anyOperation = false;
    for (Core::OperationList::iterator it = device->OperationsBegin();
         it != device->OperationsEnd(); ++it) {
        anyOperation = true;
        if (!it->isNull())
            names.push_back((*it)->name());
    }
    if (anyOperation) {
        out.append("\n\t").append(prefix).append(type).append(" Supported Operations\n\t");
        out.append(50, '-').append("\n");
        names.sort(names.begin(), names.end());
        for (Common::list<std::string>::iterator name = names.begin(); name != names.end();
             ++name) {
            out.append("\t\t").append(operationLabel(*name)).append("\n");
            Core::DeviceOperationPtr operation = device->GetOperation(*name);
            if (operation.isNull())
                continue;
            const std::string arguments =
                Core::Capability::toText(operation->pCapabilityImpl(device), 3);
            if (!arguments.empty())
                out.append("\t\t").append(63, '.').append("\n").append(arguments).append("\n");
        }
        out += "\n";
    }

    if (device->UnavailableOperationsBegin() != device->UnavailableOperationsEnd()) {
        out.append("\tUnsupported Operations\n\t").append(50, '-').append("\n");
        for (Core::UnavailableOperationList::iterator it = device->UnavailableOperationsBegin();
             it != device->UnavailableOperationsEnd(); ++it) {
            if (it->isNull())
                continue;
            const Core::AttributeSource &record = **it;
            const std::string label = operationLabel(
                record.getAttributeAsString(KM::OperationReturn::ATTR_NAME_OPERATION_NAME));
            const std::string reasonName =
                KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON;
            std::string reason;
            appendValueLabel(reason, out.labelsOf(reasonName),
                             record.getAttributeAsString(reasonName));
            out.append("\t\t").append(label).append(" :\t").append(reason).append("\n");
            const std::string commentName =
                KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT;
            if (record.hasAttribute(commentName)) {
                const std::string comment = deviceText(record.getAttributeAsString(commentName));
                if (!comment.empty())
                    out.append("\t\t\tComment: ").append(comment).append("\n");
            }
        }
        out += "\n\n";
    }
}

void dumpAttributes(DumpOut &out, const Core::DevicePtr &device) {
    std::string value;
    for (Core::AttributeSource::iterator it = device->attributesBegin();
         it != device->attributesEnd(); ++it) {
        const NameLabels &labels = out.labelsOf(it->first);
        const Core::AttributeValueList *elements = it->second.get<Core::AttributeValueList>();
        value.clear();
        if (elements != nullptr) {
            for (Core::AttributeValueList::const_iterator element = elements->begin();
                 element != elements->end(); ++element) {
                if (element != elements->begin())
                    value += ", ";
                appendValueLabel(value, labels, element->text());
            }
        } else {
            appendValueLabel(value, labels, it->second.text());
        }
        // A list's name label is the one made for its elements: none for an
        // empty list.
        out.append("\t");
        if (elements == nullptr || elements->begin() != elements->end())
            out.append(labels.name);
        out.append(" : ").append(value).append("\n");
    }
}

void dumpDevice(DumpOut &out, const Core::DevicePtr &device, const std::string &name,
                const std::string &slot, const std::string &kind) {
    if (device->attributesBegin() != device->attributesEnd()) {
        dumpAttributes(out, device);
        out += "\n";
        dumpOperations(out, device, name + " " + slot + " " + kind + " Device: ");
        out += "\n";
        if (device->AssociationsBegin() != device->AssociationsEnd()) {
            out.append("\tDevice Associations\n\t").append(38, '-').append("\n");
            for (Core::AssociationList::iterator it = device->AssociationsBegin();
                 it != device->AssociationsEnd(); ++it) {
                if (it->isNull())
                    continue;
                out.append("\t\t").append(associationLabel((*it)->name())).append("\n");
                for (Core::DeviceList::iterator member = (*it)->devicesBegin();
                     member != (*it)->devicesEnd(); ++member)
                    if (!member->isNull())
                        out.append("\t\t\t")
                            .append(deviceText(
                                (*member)->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID)))
                            .append("\n");
            }
            out += "\n";
        }
    }
    out += "\n";

    for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd();
         ++it) {
        if (it->isNull())
            continue;
        out.append(kind).append(": ").append(name).append(" Slot ").append(slot);
        out.append("\tDevice: ").append(typeOf(*it)).append(" \n").append(64, '=').append("\n\n");
        dumpDevice(out, *it, name, slot, "Controller");
    }
    out += "\n";
}

void dumpServers(DumpOut &out, Core::DeviceList &servers) {
    for (Core::DeviceList::iterator it = servers.begin(); it != servers.end(); ++it) {
        if (it->isNull())
            continue;
        const std::string product =
            deviceText((*it)->getAttributeAsString(SM::Server::ATTR_NAME_PRODUCT_NAME));
        out.append("Server:    ").append(product).append(" \n").append(64, '=').append("\n\n");
        out.append("Server Attributes\n").append(21, '-').append("\n");
        dumpDevice(out, *it, product, std::string(), "Server");
        out += "\n\n";
    }
}

void dumpControllers(DumpOut &out, Core::DeviceList &controllers) {
    for (Core::DeviceList::iterator it = controllers.begin(); it != controllers.end(); ++it) {
        if (it->isNull())
            continue;
        // Host bus adapters carry the same attribute texts as array controllers.
        const std::string name =
            deviceText((*it)->getAttributeAsString(SM::ArrayController::ATTR_NAME_MARKETING_NAME));
        const std::string slot =
            deviceText((*it)->getAttributeAsString(SM::ArrayController::ATTR_NAME_SLOT));
        const std::string title = "Controller:    " + name + "\tSlot:" + slot;
        out.append("\n").append(80, '=').append("\n").append(title).append("\n\n");
        out.append("Controller Attributes\n").append(47, '-').append("\n");
        dumpDevice(out, *it, name, slot, "Controller");
        dumpOperations(out, *it, title);
    }
}

// Every device of that type from the root down, in depth-first pre-order.
Core::DeviceList devicesOfType(const Core::DevicePtr &root, const char *type) {
    Core::DeviceFinder finder(root);
    finder.addCriterion(KM::Device::ATTR_NAME_TYPE, Core::AttributeValue(type));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    return found;
}

std::string &dumpText() {
    static std::string text;
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// ModRoot

ModRoot::ModRoot() : m_key(), m_self(this), m_selfCount(newSelfCount(this)) {
    const unsigned int instance = g_modRootInstances;
    g_modRootInstances = instance + 1;
    m_key = "MR:" + std::to_string(instance);

    addAttribute(Core::AttributePair(KM::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)));
    addAttribute(Core::AttributePair(KM::Device::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(m_key)));
    addAttribute(Core::AttributePair(
        KM::ModRoot::ATTR_NAME_KORALMOD_VERSION,
        Core::AttributeValue(versionNumbers() + " " + std::string(KM::getBuildDate()))));
}

ModRoot::ModRoot(const ModRoot &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, ModRoot>(
          other),
      DeviceOperationRegistry<ModRoot>(), m_key(other.m_key), m_self(this),
      m_selfCount(newSelfCount(this)) {}

// Destroyed through its last self pointer, the count is gone already (the
// releasing pointer frees it). Destroyed any other way, a count nobody uses
// is freed here, and one still in use is detached from this object so that
// the last of those pointers frees only the count.
ModRoot::~ModRoot() {
    if (m_selfCount == nullptr)
        return;
    if (m_selfCount->count == 0) {
        delete m_selfCount;
    } else {
        m_selfCount->object = nullptr;
        m_selfCount->deleter = nullptr;
    }
    m_selfCount = nullptr;
}

Common::SharedCount *ModRoot::newSelfCount(ModRoot *self) {
    Common::SharedCount *count = new Common::SharedCount;
    count->count = 0;
    count->object = self;
    count->deleter = &ModRoot::releaseSelf;
    return count;
}

void ModRoot::releaseSelf(void *object) {
    ModRoot *root = static_cast<ModRoot *>(object);
    root->m_selfCount = nullptr;
    delete root;
}

std::string ModRoot::BuildUniqueId() { return m_key; }

bool ModRoot::IsSameDevice(const Core::Device *other) {
    const ModRoot *root = dynamic_cast<const ModRoot *>(other);
    return root != nullptr && root->m_key == m_key;
}

Core::DevicePtr ModRoot::GetSharedThis() {
    Lock lock(*m_mutex);
    if (m_selfCount == nullptr)
        return Core::DevicePtr();
    return Core::DevicePtr(m_self, m_selfCount);
}

Core::DevicePtr ModRoot::Clone() { return (new ModRoot(*this))->GetSharedThis(); }

Core::OperationReturn ModRoot::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorModRoot>(visitor, *this);
}

bool ModRoot::DumpTree(Common::OutputStream &stream) {
    Core::DevicePtr root = GetSharedThis();
    if (!root.isNull()) {
        Core::Device::ReenumeratePredicate everything;
        root->Reenumerate(everything);
    }

    DumpOut out(stream);
    // The text of ctime(): the local time of the installed clock as asctime
    // writes it.
    std::tm local;
    char captured[64] = {0};
    if (!Common::localNow(local) || asctime_r(&local, captured) == nullptr)
        captured[0] = '\0';
    out.append("Date captured: ").append(captured).append("\n");
    out.append("KORALAPI Version: ").append(versionNumbers()).append("-");
    out.append(KM::getBuildId()).append(" ").append(KM::getBuildDate()).append("\n\n\n");

    if (!root.isNull()) {
        Core::DeviceList servers = devicesOfType(root, SM::Server::ATTR_VALUE_TYPE_SERVER);
        dumpServers(out, servers);
        Core::DeviceList arrayControllers =
            devicesOfType(root, SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        dumpControllers(out, arrayControllers);
        Core::DeviceList adapters = devicesOfType(root, SM::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
        dumpControllers(out, adapters);
    }
    out.flush();
    return stream.good();
}

std::string &ModRoot::DumpTree() {
    Common::OutputStreamToBuffer buffer;
    DumpTree(buffer);
    std::string &text = dumpText();
    text = std::move(buffer.getBuffer());
    return text;
}

// ---------------------------------------------------------------------------
// Installation into the core

Core::Device *makeModuleRoot() { return new ModRoot(); }

bool isModuleRoot(const Core::Device &device) {
    return dynamic_cast<const ModRoot *>(&device) != nullptr;
}

void installStorageModel() {
    Core::DeviceFactory::setRootMaker(&makeModuleRoot);
    EventSourceKORALModTreeDelta::setModuleRootTest(&isModuleRoot);
}

} // namespace Schema
