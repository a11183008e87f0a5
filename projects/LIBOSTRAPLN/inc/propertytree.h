#ifndef VARDEX_LIBOSTRAPLN_PROPERTYTREE_H
#define VARDEX_LIBOSTRAPLN_PROPERTYTREE_H

#include "blockpool.h"
#include "outputstream.h"
#include "propertyattributes.h"
#include "sharedptr.h"

#include <string>
#include <vector>

// The report's document model: a tree of named nodes, each with text
// attributes by name and, for a composite, its children in the order they
// were added. Nothing is typed; a node's kind is its name ("Device",
// "MetaStructure", "MetaProperty", "MetaPropertyStructure", "Errors",
// "Message", or the report's root name). The generator builds the tree under
// PropertyFactory's one root; the writers render it through Generate.
//
// Nothing here locks: the tree is built and rendered by one thread at a time.
namespace OSTRAPLN_PRIVATE {

class PropertyComposite;

class Property {
public:
    // Children side by side: a report has hundreds of thousands of nodes,
    // made and freed device by device, so the nodes and their lists come
    // from the thread's block pool.
    typedef std::vector<Common::shared_ptr<Property>,
                        Common::PoolAllocator<Common::shared_ptr<Property>>>
        ChildList;
    // A child entry; walk from ChildrenBegin with ++ until ChildrenEnd.
    typedef ChildList::iterator ChildPosition;

    explicit Property(const std::string &name);
    virtual ~Property();

    static void *operator new(std::size_t size) { return Common::poolAllocate(size); }
    static void operator delete(void *node, std::size_t size) noexcept {
        Common::poolRelease(node, size);
    }

    // Renders the node and its subtree in a format (OSTRAPLN::FORMAT_*) of
    // the diagnostic report (ssd false) or the SSD wear-gauge report.
    virtual void Generate(Common::OutputStream &stream, int format, bool ssd,
                          unsigned int depth) = 0;
    // The pieces of the SSD wear-gauge data file.
    virtual void WriteJSONObject(Common::OutputStream &stream, unsigned int depth) = 0;
    virtual void WriteJSONMetaStructure(Common::OutputStream &stream, int layout,
                                        unsigned int depth, std::string key) = 0;
    virtual void WriteJSONDevice(Common::OutputStream &stream, int layout, unsigned int depth) = 0;
    virtual void WriteJSONKey(Common::OutputStream &stream, std::string key) = 0;

    // A plain node has no children: both give the same empty position.
    virtual ChildPosition ChildrenBegin();
    virtual ChildPosition ChildrenEnd();

    virtual bool HasParent() const;
    // The parent's own shared pointer; empty without a parent.
    virtual Common::shared_ptr<Property> GetParent();
    // The parent's entry for this node (sharing its count), or an empty
    // pointer when the parent does not list it; without a parent, the
    // factory's current root.
    virtual Common::shared_ptr<Property> GetSharedThis();
    // A plain node takes no children: false, nothing stored.
    virtual bool AppendChild(Common::shared_ptr<Property> child);

    const std::string &GetName() const { return m_name; }
    // The attribute's text, or the empty text when the node has none of that
    // name; never inserts.
    std::string GetAttribute(const std::string &name);

private:
    Property(const Property &) = delete;
    Property &operator=(const Property &) = delete;

    // Names are few and shared by many nodes: each is held once.
    const std::string &m_name;
    // The composite that holds the node, not owned; null for a root.
    PropertyComposite *m_pParent;
    // The count of the shared pointer the parent holds this node by, so that
    // the parent's entry is found without a walk of the siblings.
    Common::SharedCount *m_pSelfCount;

    friend class PropertyComposite;

public:
    // In ascending byte order of the name, which is the order writers list
    // them in. Builders assign through operator[].
    PropertyAttributes m_attributes;
};

// The one concrete node class; it owns its children.
class PropertyComposite : public Property {
public:
    explicit PropertyComposite(const std::string &name);
    ~PropertyComposite() override;

    void Generate(Common::OutputStream &stream, int format, bool ssd, unsigned int depth) override;
    void WriteJSONObject(Common::OutputStream &stream, unsigned int depth) override;
    void WriteJSONMetaStructure(Common::OutputStream &stream, int layout, unsigned int depth,
                                std::string key) override;
    void WriteJSONDevice(Common::OutputStream &stream, int layout, unsigned int depth) override;
    void WriteJSONKey(Common::OutputStream &stream, std::string key) override;

    ChildPosition ChildrenBegin() override;
    ChildPosition ChildrenEnd() override;
    // Appends at the back; the same child may be listed more than once.
    bool AppendChild(Common::shared_ptr<Property> child) override;

    // Appends the child and, when that took it, makes this its parent.
    bool AddChild(const Common::shared_ptr<Property> &child);
    // Puts the child before the one at position (at the back past the last)
    // and makes this its parent.
    void InsertChild(std::size_t position, const Common::shared_ptr<Property> &child);
    // Lets go of every child from position first on that keep does not
    // keep; the others stay in their order. A child let go of no longer
    // names this as its parent.
    void RetainChildren(std::size_t first, bool (*keep)(Property &child));
    std::size_t ChildCount() const { return m_children.size(); }

    // The writers that Generate calls: the XML element of this node and its
    // subtree, and the whole SSD wear-gauge data file.
    void GenerateXML(Common::OutputStream &stream, int format, bool ssd, unsigned int depth);
    void GenerateSSDWearGaugeJSON(Common::OutputStream &stream, int layout, unsigned int depth);

private:
    ChildList m_children;
};

// Holds the one report root.
class PropertyFactory {
public:
    // The current root, after replacing it by a new empty root of that name
    // when the name is not empty or there is no root yet.
    static Common::shared_ptr<PropertyComposite> GetRoot(const std::string &name);

    // Empty until the first GetRoot.
    static Common::shared_ptr<PropertyComposite> sm_pRoot;
};

// "empty" without a "value"; else the value, preceded by its "metaValue"
// with the value in parentheses when there is one.
std::string displayValue(const Common::shared_ptr<Property> &node);

// Builds a node's title: an empty path becomes the node's id (and its
// variation in parentheses); then the marketing name of every node from
// there up to the root that has one is put in front, each followed by the
// separator. The title is plain text: each id, variation and name in it is
// taken up to its first byte that is not printable ASCII.
void buildTextPath(const Common::shared_ptr<Property> &node, std::string &path,
                   const char *separator);

// The text with every occurrence of find replaced, scanning on after each
// replacement; an empty find changes nothing.
std::string replaceAll(const std::string &text, const std::string &find,
                       const std::string &replacement);

// Writes on to the target what replaceAll would make of all the bytes it is
// given together, without holding them: a tail that may begin an occurrence
// waits for the bytes that follow, and finish writes out what waits.
class ReplacingOutputStream : public Common::OutputStream {
public:
    ReplacingOutputStream(Common::OutputStream &target, const std::string &find,
                          const std::string &replacement);
    void write(const char *bytes, const size_t &length) override;
    void finish();

private:
    ReplacingOutputStream(const ReplacingOutputStream &) = delete;
    ReplacingOutputStream &operator=(const ReplacingOutputStream &) = delete;

    Common::OutputStream &m_target;
    const std::string m_find;
    const std::string m_replacement;
    std::string m_pending;
};

} // namespace OSTRAPLN_PRIVATE

#endif
