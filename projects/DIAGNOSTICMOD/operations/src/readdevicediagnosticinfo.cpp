#include "readdevicediagnosticinfo.h"

#include "devicefinder.h"
#include "diagnosticnodeshape.h"
#include "driveerrorlogring.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemalogicaldrive.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "schemastorageenclosure.h"
#include "schematapedrive.h"
#include "sharedfilters.h"
#include "structureproxy.h"
#include "typeproxy.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

namespace Tree = Interface::DiagnosticMod::AttributeComposite;
namespace DiagnosticController = Interface::StorageMod::ArrayController;

// Set by the first construction: the type proxies are registered once per
// process. A plain byte: operations are constructed on one thread.
bool g_diagnosticTypeProxiesRegistered = false;

// Nested structures go at most this deep; deeper nesting (a structure typed
// by itself) is not followed.
const unsigned int DIAGNOSTIC_MAX_NESTING = 8;

// The member whose value no node, report or log ever shows.
const char *const DIAGNOSTIC_SECRET_STRUCTURE = "CONTROLLER_PARAMETERS";
const char *const DIAGNOSTIC_SECRET_MEMBER = "sNESKOPassword";

// The rows of the member blacklist, each under its support attribute.
const char *const BLACKLISTED_STRUCTURE = "PHYSICAL_DRIVE_STATUS";
const char *const ENCRYPTION_MEMBERS[] = {"sEncryptionKeyName", "bEncryptionFlags",
                                          "wDriveEncryptionFlags"};
const char *const AUTHENTICATION_MEMBERS[] = {"bDriveAuthentication", "bZentaCarrierAuthentication",
                                              "bZentaCarrierApplicationVersion",
                                              "bZentaCarrierBootloaderVersion"};

// Whether the text of the node's ATTR_NAME_NAME is name; a node without a
// map or without the attribute has the empty text. A text value is compared
// where it is held, no copy made, its length first.
bool isDiagnosticNodeNamed(const Core::AttributeComposite &node, std::string_view name) {
    static const Core::AttributeKey nameKey(Tree::ATTR_NAME_NAME);
    const Core::AttributeMap *map = node.second.get<Core::AttributeMap>();
    if (map == nullptr)
        return name.empty();
    const Core::AttributeMap::const_iterator entry = map->find(nameKey);
    if (entry == map->end())
        return name.empty();
    if (const std::string *text = entry->second.get<std::string>())
        return std::string_view(*text) == name;
    return entry->second.text() == name;
}

// Compared by length first: nearly every type differs from both in length.
bool isReservedType(std::string_view type) {
    return type == std::string_view("RESERVED") || type == std::string_view("RESERVED []");
}

// The dump's member nodes: DiagnosticShapes::member(), or ATTR_NAME_MEMBER_STRUCTURE
// with the same keys and slots but VALUE.
const Operations::DiagnosticNodeShape &dumpMemberShape(bool isStructure) {
    typedef Operations::DiagnosticNodeShape Shape;
    static const Shape structure(Tree::ATTR_NAME_MEMBER_STRUCTURE,
                                 {{Tree::ATTR_NAME_TYPE, Shape::TEXT},
                                  {Tree::ATTR_NAME_SIZE, Shape::NUMBER},
                                  {Tree::ATTR_NAME_OFFSET, Shape::NUMBER},
                                  {Tree::ATTR_NAME_NAME, Shape::TEXT}});
    return isStructure ? structure : Operations::DiagnosticShapes::member();
}

// ATTR_NAME_MEMBER_STRUCTURE_INSTANCE {OFFSET}.
const Operations::DiagnosticNodeShape &dumpInstanceShape() {
    typedef Operations::DiagnosticNodeShape Shape;
    static const Shape instance(Tree::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE,
                                {{Tree::ATTR_NAME_OFFSET, Shape::NUMBER}});
    return instance;
}

// Which of count entries a drive error log's reader shows, from the
// members dumped into its structure node before them: the logged ones (every
// flag false when none is).
std::vector<bool> loggedDriveErrorLogEntries(const Core::AttributeComposite &log,
                                             std::size_t count) {
    static const Core::AttributeKey nameKey(Tree::ATTR_NAME_NAME);
    static const Core::AttributeKey valueKey(Tree::ATTR_NAME_VALUE);
    static const Core::AttributeKey memberKind(Tree::ATTR_NAME_MEMBER);
    Operations::DriveErrorLogRing ring;
    for (Core::AttributeCompositeList::const_iterator child = log.childrenBegin();
         child != log.childrenEnd(); ++child) {
        const Core::AttributeMap *map = (*child)->second.get<Core::AttributeMap>();
        if (map == nullptr)
            continue;
        const Core::AttributeMap::const_iterator name = map->find(nameKey);
        const Core::AttributeMap::const_iterator value = map->find(valueKey);
        ring.read((*child)->first == memberKind,
                  name == map->end() ? std::string() : name->second.text(),
                  value == map->end() ? std::string() : value->second.text());
    }
    std::vector<bool> shown(count, false);
    for (std::size_t position : ring.order(count))
        shown[position] = true;
    return shown;
}

} // namespace

namespace Operations {

ReadDeviceDiagnosticInfo::ReadDeviceDiagnosticInfo()
    : Core::DeviceOperation(0), m_blackList(), m_blackListBuilt(false), m_blackListDevice(nullptr),
      m_loggedEntriesOnly(false) {
    if (g_diagnosticTypeProxiesRegistered)
        return;
    g_diagnosticTypeProxiesRegistered = true;
    registerCatalogueTypeProxies();
}

ReadDeviceDiagnosticInfo::~ReadDeviceDiagnosticInfo() { resetMemberBlacklist(); }

std::string ReadDeviceDiagnosticInfo::name() {
    return Interface::DiagnosticMod::ArrayController::OPERATION_READ_DEVICE_DIAGNOSTIC_INFO;
}

int ReadDeviceDiagnosticInfo::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadDeviceDiagnosticInfo::pFilterImpl() const {
    // The array controller at or above the device gates the activation test,
    // which then finds the owning controller by itself: a device below a
    // failed controller only, or below no controller, is always offered.
    class ReadDeviceDiagnosticInfoFilter : public Core::Filter {
    public:
        ~ReadDeviceDiagnosticInfoFilter() override {}
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            Core::DeviceFinder finder(device);
            finder.addCriterion(
                Interface::KORALMod::Device::ATTR_NAME_TYPE,
                Core::AttributeValue(DiagnosticController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
            if (finder.findFirst(Core::DeviceFinder::DIRECTION_UP).isNull())
                return verdict;
            FilterOFAStatus activation(0);
            Core::FilterReturn ofa = activation.apply(device);
            verdict.clearAttributes();
            ofa.publishAttributes(verdict);
            verdict.available = ofa.available;
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadDeviceDiagnosticInfoFilter());
}

Core::AttributeMap ReadDeviceDiagnosticInfo::makeUniqueIdAssociation(Core::Device &device) {
    Core::AttributeMap association;
    association[Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID] = Core::AttributeValue(
        device.getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID));
    return association;
}

Core::AttributeCompositePtr
ReadDeviceDiagnosticInfo::publishDiagnosticNode(Core::Device &device, const char *deviceType,
                                                Core::OperationReturn &result) {
    resetMemberBlacklist();
    const Core::OperationContextPtr context = getContext();
    m_loggedEntriesOnly =
        !context.isNull() &&
        context->hasAttribute(
            Interface::DiagnosticMod::ArrayController::ATTR_NAME_LOGGED_ENTRIES_ONLY);
    result = Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    Core::AttributeMap map;
    map[Tree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string(deviceType));
    map[Tree::ATTR_NAME_ASSOCIATION] = Core::AttributeValue(makeUniqueIdAssociation(device));
    Core::AttributeCompositePtr node(
        new Core::AttributeComposite(Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(map)));
    publishAttribute(
        result, Core::AttributePair(Tree::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(node)),
        false);
    return node;
}

// --- the visits --------------------------------------------------------------------

// An array holds no structure of its own: its node is all there is.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::Array &device) {
    Core::OperationReturn result;
    publishDiagnosticNode(device, Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY, result);
    return result;
}

// --- the structure dump ------------------------------------------------------------

void ReadDeviceDiagnosticInfo::decodeStructure(const char *structureName, const unsigned char *data,
                                               uint64_t available,
                                               Core::AttributeCompositePtr parent,
                                               Common::shared_ptr<Core::Device> device) {
    if (parent.isNull())
        return;
    decodeStructureAt(structureName, data, data == nullptr ? 0 : available, parent, device, 0);
}

void ReadDeviceDiagnosticInfo::decodeStructureAt(const char *structureName,
                                                 const unsigned char *data, uint64_t available,
                                                 const Core::AttributeCompositePtr &parent,
                                                 const Common::shared_ptr<Core::Device> &device,
                                                 unsigned int depth) {
    StructureProxy proxy(structureName, data, available);
    Core::editableAttributeMap(*parent)[Tree::ATTR_NAME_SIZE] =
        Core::AttributeValue(uint64_t(proxy.size()));

    // Only these structures have members left out by name.
    const bool mayBlacklist =
        !device.isNull() && std::strcmp(structureName, BLACKLISTED_STRUCTURE) == 0;
    const bool holdsSecret = std::strcmp(structureName, DIAGNOSTIC_SECRET_STRUCTURE) == 0;

    // Each member node is made from its shape and its values written in place.
    const std::vector<StructureProxy::Member> &members = proxy.memberRecords();
    // Each value is written here, then taken over by its node.
    std::string valueText;
    for (const StructureProxy::Member &entry : members) {
        const MemberInstance &record = *entry.record;
        const uint64_t size = record.size, offset = record.offset;
        if (offset > available || size > available - offset)
            continue;
        if (mayBlacklist && buildMemberBlacklist(structureName, record.name, device))
            continue;
        if (holdsSecret && std::strcmp(record.name, DIAGNOSTIC_SECRET_MEMBER) == 0)
            continue;
        bool isStructure = false;
        const std::string_view memberType = StructureProxy::memberType(entry, isStructure);
        if (!isStructure && isReservedType(memberType))
            continue;

        // Slot by slot: MEMBER_TYPE, MEMBER_SIZE, MEMBER_OFFSET, MEMBER_NAME, MEMBER_VALUE.
        const std::string_view memberName(record.name, entry.nameLength);
        if (!isStructure) {
            proxy.getMemberValue(entry, valueText);
            DiagnosticNodeShape::Node member(
                DiagnosticShapes::member(), parent,
                {memberType, size, offset, memberName, std::move(valueText)});
            continue;
        }
        DiagnosticNodeShape::Node member(dumpMemberShape(true), parent,
                                         {memberType, size, offset, memberName});
        const std::string element = structureElementType(std::string(memberType));
        const uint64_t elementSize = StructureProxy(element.c_str(), nullptr).size();
        if (elementSize == 0 || depth + 1 >= DIAGNOSTIC_MAX_NESTING)
            continue;
        const uint64_t count = size / elementSize;
        // The entries of a drive error log that its reader does not show stay
        // empty.
        std::vector<bool> shown;
        if (m_loggedEntriesOnly && depth == 0 &&
            memberName == std::string_view(DriveErrorLogRing::ENTRIES_MEMBER))
            shown = loggedDriveErrorLogEntries(*parent, size_t(count));
        for (uint64_t i = 0; i < count; ++i) {
            DiagnosticNodeShape::Node instance(dumpInstanceShape(), member.node());
            instance.number(0) = i * elementSize;
            if (!shown.empty() && !shown[size_t(i)])
                continue;
            const uint64_t at = offset + i * elementSize;
            decodeStructureAt(element.c_str(), data + at, available - at, instance.node(), device,
                              depth + 1);
        }
    }
}

void ReadDeviceDiagnosticInfo::decodeLocalNvram(const char *layout, const unsigned char *data,
                                                uint64_t available,
                                                Core::AttributeCompositePtr parent) {
    if (data == nullptr)
        available = 0;
    decodeStructure(layout, data, available, parent, Common::shared_ptr<Core::Device>());
    if (layout == nullptr || (std::strcmp(layout, "FARNOSK_LOCAL_NVRAM") != 0 &&
                              std::strcmp(layout, "GRELLOW_LOCAL_NVRAM") != 0))
        return;
    addRawMember(parent, available, Core::AttributeValue(uint8_t(0)), "bNVRAMRawHexDump", data,
                 size_t(available));
}

Core::AttributeCompositePtr ReadDeviceDiagnosticInfo::findMember(Core::AttributeCompositePtr parent,
                                                                 const char *name) {
    if (!parent.isNull() && name != nullptr) {
        const std::string_view wanted(name);
        const Core::AttributeCompositeList::iterator end = parent->childrenEnd();
        for (Core::AttributeCompositeList::iterator child = parent->childrenBegin(); child != end;
             ++child) {
            if (isDiagnosticNodeNamed(**child, wanted))
                return *child;
        }
    }
    return Core::AttributeCompositePtr(new Core::AttributeComposite());
}

void ReadDeviceDiagnosticInfo::resetMemberBlacklist() {
    for (Common::vector<tBlackListType *>::iterator it = m_blackList.begin();
         it != m_blackList.end(); ++it)
        delete *it;
    m_blackList.clear();
    m_blackListBuilt = false;
    m_blackListDevice = nullptr;
}

bool ReadDeviceDiagnosticInfo::buildMemberBlacklist(
    const char *structureName, const char *memberName,
    const Common::shared_ptr<Core::Device> &device) {
    if (device.isNull() || structureName == nullptr || memberName == nullptr)
        return false;
    if (!m_blackListBuilt || m_blackListDevice != device.get()) {
        resetMemberBlacklist();
        m_blackListBuilt = true;
        m_blackListDevice = device.get();
        Common::shared_ptr<Core::Device> controller = findOwningArrayController(device);
        if (!controller.isNull()) {
            if (!controller->isAttributeTrue(DiagnosticController::ATTR_NAME_ENCRYPTION_SUPPORTED))
                for (const char *member : ENCRYPTION_MEMBERS)
                    m_blackList.push_back(new tBlackListType{BLACKLISTED_STRUCTURE, member});
            if (!controller->isAttributeTrue(
                    DiagnosticController::ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT))
                for (const char *member : AUTHENTICATION_MEMBERS)
                    m_blackList.push_back(new tBlackListType{BLACKLISTED_STRUCTURE, member});
        }
    }
    // Every row is of BLACKLISTED_STRUCTURE, so only its members walk the
    // list (a walk that costs as much as the rows' count squared). The names
    // hold no NUL: they are compared to their end, the member first, which
    // tells most rows apart at its first characters.
    if (std::strcmp(structureName, BLACKLISTED_STRUCTURE) != 0)
        return false;
    const unsigned long rows = m_blackList.size();
    for (unsigned long i = 0; i < rows; ++i) {
        const tBlackListType *entry = m_blackList[i];
        if (std::strcmp(entry->memberName.c_str(), memberName) == 0 &&
            std::strcmp(entry->structureName.c_str(), structureName) == 0)
            return true;
    }
    return false;
}

// --- the extended drive map filter -------------------------------------------------

FilterExtendedDrivemapController::~FilterExtendedDrivemapController() {}

Core::FilterReturn
FilterExtendedDrivemapController::apply(Common::shared_ptr<Core::Device> device) {
    Core::FilterReturn verdict;
    Core::DeviceFinder finder(device);
    finder.addCriterion(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(DiagnosticController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Common::shared_ptr<Core::Device> found = finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    const Schema::ArrayController *controller =
        dynamic_cast<const Schema::ArrayController *>(found.get());
    if (controller == nullptr || !controller->isExtendedDriveMapSupported())
        publishUnavailableReason(verdict,
                                 Interface::StorageMod::UnavailableOperationReason::
                                     ATTR_VALUE_UNAVAILABLE_REASON_EXTENDED_DRIVEMAP_NOT_SUPPORTED);
    return verdict;
}

} // namespace Operations
