#ifndef VARDEX_STORAGEMOD_SCHEMAMODROOT_H
#define VARDEX_STORAGEMOD_SCHEMAMODROOT_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "operationreturn.h"
#include "outputstream.h"
#include "schemavisitors.h"
#include "sharedptr.h"

// Identifiers of the module root beside the core's.
namespace Interface {
namespace StorageMod {
namespace ModRoot {
// Mask types of the allowed-controller setting: only the listed controllers
// (ENABLED) or all but the listed ones (DISABLED).
extern const char *ATTR_VALUE_MASK_TYPE_ENABLED;
extern const char *ATTR_VALUE_MASK_TYPE_DISABLED;
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// The root of a device tree, one per library instance, without a parent. Its
// unique id is stored ("MR:" + the instance number), and it hands out shared
// pointers to itself from a use count of its own, which starts at 0: the
// first pointer taken with GetSharedThis owns the root. Create it with new and
// hold it only through GetSharedThis (or Clone, for a copy); a root handed to
// an ordinary shared pointer would have two counts.
class ModRoot : public Common::CloneableInherit<Core::DeviceComposite,
                                                Common::shared_ptr<Core::Device>, ModRoot>,
                public DeviceOperationRegistry<ModRoot> {
public:
    // Takes the next instance number and publishes ATTR_NAME_TYPE,
    // ATTR_NAME_UNIQUE_ID and ATTR_NAME_KORALMOD_VERSION.
    ModRoot();
    // Same key and attributes, no instance number taken, a self count of its
    // own.
    ModRoot(const ModRoot &other);
    ~ModRoot() override;

    std::string BuildUniqueId() override;
    // Another module root with the same key.
    bool IsSameDevice(const Core::Device *other) override;
    // A pointer sharing the root's own count (one use more). Empty while the
    // root is being destroyed through that count.
    Core::DevicePtr GetSharedThis() override;
    // A copy, returned through the copy's own self pointer (count 1).
    Core::DevicePtr Clone() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    // Re-enumerates the whole tree below this root and writes it as text:
    // servers, array controllers and host bus adapters with everything below
    // them. The text is shared by all calls; it stays valid until the next
    // call, which starts it anew. Not reentrant.
    std::string &DumpTree();
    // The same text written to the stream in pieces, never held whole; the
    // shared text is left alone. False when the stream failed (good()).
    bool DumpTree(Common::OutputStream &stream);

private:
    ModRoot &operator=(const ModRoot &) = delete;

    static Common::SharedCount *newSelfCount(ModRoot *self);
    // Deleter of the self count: the last self pointer is going.
    static void releaseSelf(void *object);

    std::string m_key;
    ModRoot *m_self;
    Common::SharedCount *m_selfCount;
};

// The root maker installed in the core's device factory: a new module root.
Core::Device *makeModuleRoot();

// True for a Schema::ModRoot object.
bool isModuleRoot(const Core::Device &device);

// Installs the module root into the core: the factory's root maker and the
// tree-delta source's module-root test. Runs by itself at start-up (a static
// initialiser of the module root's unit); calling it again changes nothing.
void installStorageModel();

} // namespace Schema

#endif
