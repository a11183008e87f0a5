#ifndef VARDEX_TESTS_STORAGEMOD_SCHEMATESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_SCHEMATESTSUPPORT_H

// The bench of the storage device class tests: stand-in owners of a chosen
// type and id (with or without a concrete BMIC transport of their own), a
// stand-in part between an owner and the device under test, roots and
// trees, an operation that visits any choice of the storage classes and
// records what it saw, addresses, drive maps and arrays, held buffers, code
// tables and small readers of devices and results. The simulated controller,
// its fixture and the command-block helpers come from
// COMMANDMOD/bmictestsupport.h.
//
//   using namespace SchemaTest;
//   Rooted<Owner> controller = ownerInTree("AC:1");
//   Common::shared_ptr<Schema::SEP> sep =
//       attach(*controller, new Schema::SEP(storageAddress("/sys/a", "3", "CISS:1"), 0, ""));
//   EXPECT_EQ("AC:1,S:3", sep->UniqueId());
//   Probe<Schema::SEP> probe;
//   sep->Perform(&probe);
//   EXPECT_EQ(std::vector<std::string>{"SEP"}, probe.visited);

#include "COMMANDMOD/bmictestsupport.h"
#include "KORALMOD/standins.h"

#include "attributesource.h"
#include "cloneableinherit.h"
#include "copyptr.h"
#include "deviceaddress.h"
#include "deviceoperation.h"
#include "deviceoperationregistry.h"
#include "drivemap.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "transport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace SchemaTest {

namespace Storage = Interface::StorageMod;
namespace DeviceIds = Interface::KORALMod::Device;
namespace Result = Interface::KORALMod::OperationReturn;
using BmicTest::addressOn;
using BmicTest::CISS_NODE;
using BmicTest::CONTROLLER_LUN;
using BmicTest::controllerAddress;
using BmicTest::unreachable;
using Interface::SysMod::DeviceAddress;
using Sim::Bytes;

// The owner types a device's id nests in.
const char *const ARRAY_CONTROLLER = Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const char *const HBA = Storage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
const char *const FAILED_CONTROLLER =
    Storage::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;

// --- attributes -------------------------------------------------------------------------

inline Core::AttributePair text(const std::string &name, const std::string &value) {
    return Core::AttributePair(name, Core::AttributeValue(value));
}

inline void setText(Core::AttributeSource &source, const std::string &name,
                    const std::string &value) {
    source.addAttribute(text(name, value));
}

inline void setTexts(Core::AttributeSource &source,
                     const std::map<std::string, std::string> &texts) {
    for (const auto &each : texts)
        setText(source, each.first, each.second);
}

// Name and text of every attribute.
inline std::map<std::string, std::string> attributesOf(const Core::AttributeSource &source) {
    std::map<std::string, std::string> all;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        all[it->first] = it->second.text();
    return all;
}

// One attribute as attributeList shows it.
inline std::string line(const std::string &name, const std::string &value) {
    return name + "=" + value;
}

// "name=text" of every attribute, in name order.
inline std::vector<std::string> attributeList(const Core::AttributeSource &source) {
    std::vector<std::string> out;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        out.push_back(line(it->first, it->second.text()));
    return out;
}

// The result of a visit that did not reach a device, as attributesOf shows it.
inline std::map<std::string, std::string> notReachable() {
    return {{Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE}};
}

// --- children ---------------------------------------------------------------------------

inline std::vector<Core::Device *> childrenOf(Core::Device &device) {
    std::vector<Core::Device *> children;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        children.push_back(it->get());
    return children;
}

inline std::vector<Core::Device *> childrenOf(const Core::DevicePtr &device) {
    return childrenOf(*device);
}

inline std::vector<std::string> childIds(Core::Device &device) {
    std::vector<std::string> ids;
    for (Core::Device *child : childrenOf(device))
        ids.push_back(child->UniqueId());
    return ids;
}

// --- stand-in devices -------------------------------------------------------------------

class Owner;
class Part;

class VisitorOwner {
public:
    virtual ~VisitorOwner() {}
    virtual Core::OperationReturn visit(Owner &device) = 0;
};

class VisitorPart {
public:
    virtual ~VisitorPart() {}
    virtual Core::OperationReturn visit(Part &device) = 0;
};

// A device of a chosen type, none when empty (an array controller, a host
// bus adapter, a failed controller, a logical drive...), whose unique id is a
// text the test sets and may change. It has an operation list and a visitor
// interface of its own, as a device class of the model has.
class Owner : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Owner>,
              public DeviceOperationRegistry<Owner> {
public:
    Owner(const std::string &type, const std::string &id) : m_id(id) {
        if (!type.empty())
            setText(*this, DeviceIds::ATTR_NAME_TYPE, type);
    }
    Owner(const Owner &other) = default;

    void setId(const std::string &id) { m_id = id; }
    std::string BuildUniqueId() override { return m_id; }
    bool IsSameDevice(const Core::Device *other) override {
        const Owner *owner = dynamic_cast<const Owner *>(other);
        return owner != nullptr && owner->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return Schema::performVisit<VisitorOwner>(visitor, *this);
    }

private:
    std::string m_id;
};

// An owner with a concrete BMIC transport of its address (by default the
// controller on the simulated node): the controller the commands of the
// devices below it go to.
class BmicOwner : public Owner, public ConcreteBMICDevice {
public:
    BmicOwner(const std::string &type, const std::string &id,
              const std::string &address = controllerAddress(), uint16_t maxLogical = 32,
              uint16_t maxPhysical = 128)
        : Owner(type, id), ConcreteBMICDevice(address, maxLogical, maxPhysical) {}
    BmicOwner(const BmicOwner &other) = default;

    Core::DevicePtr Clone() override { return Core::DevicePtr(new BmicOwner(*this)); }
};

// A device between an owner and the device under test (an array, a drive
// cage, an expander...): a chosen type (none when empty), the id of its
// parent then ",P:" and its key, and the controller commands forwarded to the
// controller above. An operation list and a visitor interface of its own.
class Part : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Part>,
             public DeviceOperationRegistry<Part>,
             public BMICForwardDevice {
public:
    Part(const std::string &type, const std::string &key) : m_key(key) {
        if (!type.empty())
            setText(*this, DeviceIds::ATTR_NAME_TYPE, type);
    }
    Part(const Part &other) = default;

    const std::string &key() const { return m_key; }
    std::string BuildUniqueId() override { return nestedId(",P:", m_key); }
    bool IsSameDevice(const Core::Device *other) override {
        const Part *part = dynamic_cast<const Part *>(other);
        return part != nullptr && part->m_key == m_key;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return Schema::performVisit<VisitorPart>(visitor, *this);
    }

private:
    std::string m_key;
};

// --- roots and trees --------------------------------------------------------------------

// A stand-in root of its own, owned by the returned pointer.
inline Core::DevicePtr makeRoot() { return (new Standin::Root)->GetSharedThis(); }

// device hung below parent with AddDevice; the pointer is the caller's to keep.
template <class T> Common::shared_ptr<T> attach(Core::Device &parent, T *device) {
    Common::shared_ptr<T> held(device);
    parent.AddDevice(held);
    return held;
}

template <class T> Common::shared_ptr<T> attach(const Core::DevicePtr &parent, T *device) {
    return attach(*parent, device);
}

// A device below a root of its own: the core hands a device its parent only
// when the parent itself hangs in a tree.
template <class O> struct Rooted {
    Core::DevicePtr root;
    Common::shared_ptr<O> owner;

    O *operator->() const { return owner.get(); }
    O &operator*() const { return *owner; }
    O *get() const { return owner.get(); }
    operator Core::DevicePtr() const { return owner; }
};

template <class O> Rooted<O> rooted(O *device) {
    Rooted<O> tree;
    tree.root = makeRoot();
    tree.owner = attach(tree.root, device);
    return tree;
}

inline Rooted<Owner> ownerInTree(const std::string &id,
                                 const std::string &type = ARRAY_CONTROLLER) {
    return rooted(new Owner(type, id));
}

inline Rooted<BmicOwner> bmicOwnerInTree(const std::string &id,
                                         const std::string &type = ARRAY_CONTROLLER,
                                         const std::string &address = controllerAddress()) {
    return rooted(new BmicOwner(type, id, address));
}

// A row of an id table: the device under test, numbered, hangs below parent
// and is to have the id expected.
struct NestingCase {
    const char *name;
    Core::Device *parent;
    uint16_t number;
    std::string expected;
};

// root -> a BMIC owner (an array controller "AC:1" unless told) -> a part of
// the given type: where the drives under test hang.
struct ControllerTree {
    explicit ControllerTree(const std::string &partType, const std::string &partKey = "1",
                            const std::string &ownerId = "AC:1", uint16_t maxLogical = 32,
                            uint16_t maxPhysical = 128)
        : root(makeRoot()),
          controller(attach(root, new BmicOwner(ARRAY_CONTROLLER, ownerId, controllerAddress(),
                                                maxLogical, maxPhysical))),
          part(attach(controller, new Part(partType, partKey))) {}

    Core::DevicePtr root;
    Common::shared_ptr<BmicOwner> controller;
    Common::shared_ptr<Part> part;
};

// --- the probe operation ----------------------------------------------------------------

// The visitor interface and the name of each device class.
template <class X> struct VisitorOf;

#define SCHEMA_TEST_VISITOR(X, VISITOR, NAME)                                                      \
    template <> struct VisitorOf<X> {                                                              \
        typedef VISITOR Type;                                                                      \
        static const char *name() { return NAME; }                                                 \
    }
#define SCHEMA_TEST_CLASS(X) SCHEMA_TEST_VISITOR(Schema::X, Schema::Visitor##X, #X)
SCHEMA_TEST_CLASS(ModRoot);
SCHEMA_TEST_CLASS(Server);
SCHEMA_TEST_CLASS(Slot);
SCHEMA_TEST_CLASS(ArrayController);
SCHEMA_TEST_CLASS(FailedArrayController);
SCHEMA_TEST_CLASS(HostBusAdapter);
SCHEMA_TEST_CLASS(Port);
SCHEMA_TEST_CLASS(LogicalDrive);
SCHEMA_TEST_CLASS(Tasks);
SCHEMA_TEST_CLASS(PhysicalDrive);
SCHEMA_TEST_CLASS(NonZentaArrayPhysicalDrive);
SCHEMA_TEST_CLASS(TapeDrive);
SCHEMA_TEST_CLASS(Phy);
SCHEMA_TEST_CLASS(StorageEnclosure);
SCHEMA_TEST_CLASS(SEP);
SCHEMA_TEST_CLASS(Expander);
SCHEMA_TEST_CLASS(DriveCage);
SCHEMA_TEST_CLASS(Array);
SCHEMA_TEST_CLASS(ParityGroup);
SCHEMA_TEST_CLASS(MirrorGroup);
SCHEMA_TEST_CLASS(StorageVolume);
SCHEMA_TEST_CLASS(DiskExtent);
SCHEMA_TEST_CLASS(ExternalArrayController);
SCHEMA_TEST_CLASS(RemoteVolume);
SCHEMA_TEST_CLASS(Sensor);
SCHEMA_TEST_VISITOR(Owner, VisitorOwner, "Owner");
SCHEMA_TEST_VISITOR(Part, VisitorPart, "Part");
#undef SCHEMA_TEST_CLASS
#undef SCHEMA_TEST_VISITOR

// What a probe saw, and how it answers.
class ProbeRecord {
public:
    // The class of each visited device and the device itself, in visiting order.
    std::vector<std::string> visited;
    std::vector<const void *> objects;
    // The answer of every visit, unless its class has one of its own.
    Core::OperationReturn reply;
    std::map<std::string, Core::OperationReturn> replies;
    // When set, every answer names the visited class in this attribute.
    const char *classAttribute = nullptr;

    size_t visits(const std::string &className) const {
        size_t count = 0;
        for (const std::string &each : visited)
            if (each == className)
                ++count;
        return count;
    }
    void clear() {
        visited.clear();
        objects.clear();
    }

    Core::OperationReturn note(const char *className, const void *object) {
        visited.push_back(className);
        objects.push_back(object);
        std::map<std::string, Core::OperationReturn>::const_iterator own = replies.find(className);
        Core::OperationReturn answer = own != replies.end() ? own->second : reply;
        if (classAttribute != nullptr)
            setText(answer, classAttribute, className);
        return answer;
    }
};

template <class X> class ProbeVisit : public VisitorOf<X>::Type {
public:
    explicit ProbeVisit(ProbeRecord &record) : m_record(record) {}
    Core::OperationReturn visit(X &device) override {
        return m_record.note(VisitorOf<X>::name(), &device);
    }

private:
    ProbeRecord &m_record;
};

// A read operation that implements the visitor interfaces of the classes X
// (none: an operation no storage class serves) and records every visit.
template <class... X>
class Probe : public Core::DeviceOperation, public ProbeRecord, public ProbeVisit<X>... {
public:
    using Core::DeviceOperation::visit;
    using ProbeVisit<X>::visit...;

    explicit Probe(const std::string &name = "OPERATION_SCHEMA_PROBE")
        : Core::DeviceOperation(0), ProbeVisit<X>(static_cast<ProbeRecord &>(*this))...,
          m_name(name) {}
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    std::string name() override { return m_name; }
    int type() override { return TYPE_READ; }

private:
    std::string m_name;
};

// Visits every class of the model.
typedef Probe<
    Schema::ModRoot, Schema::Server, Schema::Slot, Schema::ArrayController,
    Schema::FailedArrayController, Schema::HostBusAdapter, Schema::Port, Schema::LogicalDrive,
    Schema::Tasks, Schema::PhysicalDrive, Schema::NonZentaArrayPhysicalDrive, Schema::TapeDrive,
    Schema::Phy, Schema::StorageEnclosure, Schema::SEP, Schema::Expander, Schema::DriveCage,
    Schema::Array, Schema::ParityGroup, Schema::MirrorGroup, Schema::StorageVolume,
    Schema::DiskExtent, Schema::ExternalArrayController, Schema::RemoteVolume, Schema::Sensor>
    EveryClassProbe;

// The operations in a device's list, in list order.
inline std::vector<Core::DeviceOperation *> operationsOf(Core::OperationRegistry &registry) {
    std::vector<Core::DeviceOperation *> listed;
    for (Core::OperationList::iterator it = registry.begin(); it != registry.end(); ++it)
        listed.push_back(it->get());
    return listed;
}

// --- addresses --------------------------------------------------------------------------

// A device address with the fields the storage classes read: adapter
// identity (3), device number (19) and protocol address (21); model (25)
// for a field the classes do not compare.
inline std::string storageAddress(const std::string &adapter, const std::string &deviceNumber,
                                  const std::string &protocolAddress,
                                  const std::string &model = "M") {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = adapter;
    fields[DeviceAddress::deviceNumber] = deviceNumber;
    fields[DeviceAddress::protocolAddress] = protocolAddress;
    fields[DeviceAddress::model] = model;
    return DeviceAddress::join(fields);
}

inline std::string withField(const std::string &address, int field, const std::string &value) {
    DeviceAddress::Fields fields = DeviceAddress::split(address);
    fields[field] = value;
    return DeviceAddress::join(fields);
}

// An address compared with base, and whether the two name the same device
// for a class that compares only the adapter (3) and the protocol address (21).
struct AddressCase {
    const char *name;
    std::string other;
    bool same;
};

inline std::vector<AddressCase> addressCases(const std::string &base,
                                             const std::string &otherProtocolAddress) {
    return {{"same address", base, true},
            {"differs outside fields 3 and 21",
             withField(withField(withField(base, 0, "x"), 19, "9"), 25, "N"), true},
            {"other protocol address", withField(base, 21, otherProtocolAddress), false},
            {"other adapter", withField(base, 3, "/sys/b"), false}};
}

// The address of a device of the simulated controller's node, by its LUN.
inline std::string lunAddress(const std::string &lun, const std::string &kind = std::string()) {
    return addressOn(CISS_NODE, 0, lun, kind);
}

// --- bytes ------------------------------------------------------------------------------

// A copy of the bytes in a held buffer, as the commands hand replies over.
inline Common::copy_ptr<unsigned char> heldBytes(const Bytes &bytes) {
    return Common::copy_ptr<unsigned char>(bytes.data(), bytes.size(), Common::CopyByteBlock());
}

inline Bytes bytesOf(const Common::copy_ptr<unsigned char> &buffer) {
    return buffer.get() == nullptr ? Bytes() : Bytes(buffer.get(), buffer.get() + buffer.size());
}

// zlib's CRC-32 from 0 over the bytes, in decimal.
inline std::string crcDecimal(const std::string &bytes) {
    return std::to_string(static_cast<unsigned long>(
        ::crc32(0L, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size()))));
}

// --- code tables ------------------------------------------------------------------------

struct CodeRow {
    unsigned code;
    const char *expected; // after the family's prefix
};

// Each row's code translated against prefix + the row's text; a failure
// names the code.
template <class Rows, class Translate>
void expectCodes(const Rows &rows, Translate translate, const std::string &prefix = "") {
    for (const CodeRow &row : rows)
        EXPECT_EQ(prefix + row.expected, std::string(translate(row.code)))
            << prefix << " code " << row.code;
}

// --- drive maps and arrays --------------------------------------------------------------

inline PhysicalDriveMap physicalMap(std::initializer_list<unsigned> drives,
                                    unsigned long long length = 16) {
    PhysicalDriveMap map(length);
    for (unsigned n : drives)
        map.set(n);
    return map;
}

inline LogicalDriveMap logicalMap(std::initializer_list<unsigned> drives,
                                  unsigned long long length = 4) {
    LogicalDriveMap map(length);
    for (unsigned n : drives)
        map.set(n);
    return map;
}

inline Bytes bytesOf(const DriveMap &map) { return Bytes(map.bytes(), map.bytes() + map.length()); }

// Everything an array is built from; empty maps unless set.
struct ArrayFields {
    uint16_t number = 0;
    LogicalDriveMap logical = logicalMap({});
    PhysicalDriveMap data = physicalMap({});
    PhysicalDriveMap transient = physicalMap({});
    PhysicalDriveMap spare = physicalMap({});
    PhysicalDriveMap activeSpare = physicalMap({});
    PhysicalDriveMap failed = physicalMap({});
    Common::list<Schema::LogicalDriveEntry> entries;
    uint32_t spareMode = 0;
    bool ioBypass = false;
};

inline Common::shared_ptr<Schema::Array> makeArray(const ArrayFields &fields) {
    return Common::shared_ptr<Schema::Array>(new Schema::Array(
        fields.number, fields.logical, fields.data, fields.transient, fields.spare,
        fields.activeSpare, fields.failed, fields.entries, fields.spareMode, fields.ioBypass));
}

inline Common::shared_ptr<Schema::Array> makeArray(uint16_t number, const LogicalDriveMap &logical,
                                                   const PhysicalDriveMap &data) {
    ArrayFields fields;
    fields.number = number;
    fields.logical = logical;
    fields.data = data;
    return makeArray(fields);
}

// --- array controllers ------------------------------------------------------------------

inline Common::shared_ptr<Schema::ArrayController>
newArrayController(const std::string &key = "1", const std::string &address = "address-1",
                   uint16_t maxLogical = 32, uint16_t maxPhysical = 128) {
    return Common::shared_ptr<Schema::ArrayController>(
        new Schema::ArrayController(address, maxLogical, maxPhysical, key));
}

// A row of a test of one controller attribute: its text (null: absent) and
// the answer expected.
struct TextRow {
    const char *text;
    bool expected;
};

// For each row a new controller, the attribute name set to the row's text
// (or absent), against the predicate; a failure names the text.
template <class Rows, class Predicate>
void expectByAttribute(const char *name, const Rows &rows, Predicate predicate) {
    for (const TextRow &row : rows) {
        Common::shared_ptr<Schema::ArrayController> controller = newArrayController();
        if (row.text != nullptr)
            setText(*controller, name, row.text);
        EXPECT_EQ(row.expected, predicate(controller))
            << (row.text != nullptr ? row.text : "(absent)");
    }
}

// An identify controller reply of size bytes, zero but for the bytes given.
inline Bytes identifyData(const std::map<size_t, uint8_t> &bytes, size_t size = 1024) {
    Bytes out(size, 0);
    for (const auto &byte : bytes)
        if (byte.first < size)
            out[byte.first] = byte.second;
    return out;
}

// The identify data and the feature pages handed to the flag parser (an
// empty buffer as none).
inline void applyFeatureData(Schema::ArrayController &controller, const Bytes &identify,
                             const Bytes &pages = Bytes(), bool pagesSupported = false) {
    setFeatureFlags(controller, identify.empty() ? nullptr : identify.data(), identify.size(),
                    pages.empty() ? nullptr : pages.data(), pages.size(), pagesSupported);
}

// The capability flags the flag parser sets, and the RAID mode.
struct FeatureFlags {
    bool parity, adm, raid5, extended, large, split, raidMode;
};

inline FeatureFlags featureFlagsOf(const Schema::ArrayController &c) {
    return {c.isParityRaidSupported(),
            c.isAdvancedDataMirroringSupported(),
            c.isRaid5Supported(),
            c.isExtendedDriveMapSupported(),
            c.isLargeLogicalDriveSupported(),
            c.isSplitMirrorSupported(),
            c.isRaidMode()};
}

// The flags as one text ("parity -adm ..."), for comparisons that show them all.
inline std::string describe(const FeatureFlags &f) {
    std::string out;
    out += f.parity ? "parity " : "-parity ";
    out += f.adm ? "adm " : "-adm ";
    out += f.raid5 ? "raid5 " : "-raid5 ";
    out += f.extended ? "extended " : "-extended ";
    out += f.large ? "large " : "-large ";
    out += f.split ? "split " : "-split ";
    out += f.raidMode ? "raidmode" : "-raidmode";
    return out;
}

} // namespace SchemaTest

#endif
