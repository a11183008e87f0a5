#include "propertytree.h"

namespace OSTRAPLN_PRIVATE {

Common::shared_ptr<PropertyComposite> PropertyFactory::sm_pRoot;

Common::shared_ptr<PropertyComposite> PropertyFactory::GetRoot(const std::string &name) {
    if (sm_pRoot.isNull() || !name.empty()) {
        // Assignment releases the previous root, and with it its tree.
        Common::shared_ptr<PropertyComposite> fresh(new PropertyComposite(name));
        sm_pRoot = fresh;
    }
    return sm_pRoot;
}

Property::Property(const std::string &name) : m_name(name), m_pParent(nullptr), m_attributes() {}

Property::~Property() {}

Property::ChildPosition Property::ChildrenBegin() { return ChildPosition(); }

Property::ChildPosition Property::ChildrenEnd() { return ChildPosition(); }

bool Property::HasParent() const { return m_pParent != nullptr; }

Common::shared_ptr<Property> Property::GetParent() {
    if (m_pParent == nullptr)
        return Common::shared_ptr<Property>();
    return m_pParent->GetSharedThis();
}

Common::shared_ptr<Property> Property::GetSharedThis() {
    if (m_pParent == nullptr)
        return PropertyFactory::GetRoot(std::string());
    for (ChildPosition at = m_pParent->ChildrenBegin(); at != m_pParent->ChildrenEnd(); ++at)
        if (at->get() == this)
            return *at;
    return Common::shared_ptr<Property>();
}

bool Property::AppendChild(Common::shared_ptr<Property>) { return false; }

std::string Property::GetAttribute(const std::string &name) {
    Common::map<std::string, std::string>::iterator found = m_attributes.find(name);
    if (found == m_attributes.end())
        return std::string();
    return found->second;
}

PropertyComposite::PropertyComposite(const std::string &name) : Property(name), m_children() {}

// A child added to a second composite names that one as its parent; when
// that composite goes first while the child lives on in the other, the
// child is left without a parent rather than with a pointer to freed memory.
PropertyComposite::~PropertyComposite() {
    if (!m_children.headAllocated())
        return;
    for (ChildPosition at = m_children.begin(); at != m_children.end(); ++at)
        if ((*at)->m_pParent == this)
            (*at)->m_pParent = nullptr;
}

Property::ChildPosition PropertyComposite::ChildrenBegin() { return m_children.begin(); }

Property::ChildPosition PropertyComposite::ChildrenEnd() { return m_children.end(); }

bool PropertyComposite::AppendChild(Common::shared_ptr<Property> child) {
    m_children.push_back(child);
    return true;
}

bool PropertyComposite::AddChild(const Common::shared_ptr<Property> &child) {
    const bool taken = AppendChild(child);
    if (taken)
        child->m_pParent = this;
    return taken;
}

std::string displayValue(const Common::shared_ptr<Property> &node) {
    const std::string value = node->GetAttribute("value");
    if (value.empty())
        return "empty";
    const std::string metaValue = node->GetAttribute("metaValue");
    if (metaValue.empty())
        return value;
    return metaValue + " (" + value + ")";
}

void buildTextPath(const Common::shared_ptr<Property> &node, std::string &path,
                   const char *separator) {
    Common::shared_ptr<Property> at = node;
    while (!at.isNull()) {
        if (path.empty()) {
            path = at->GetAttribute("id");
            const std::string variation = at->GetAttribute("variation");
            if (!variation.empty())
                path += " (" + variation + ")";
        } else {
            const std::string marketingName = at->GetAttribute("marketingName");
            if (!marketingName.empty())
                path = marketingName + separator + path;
        }
        if (!at->HasParent())
            break;
        at = at->GetParent();
    }
}

std::string replaceAll(const std::string &text, const std::string &find,
                       const std::string &replacement) {
    std::string result = text;
    if (find.empty())
        return result;
    std::string::size_type at = result.find(find);
    while (at != std::string::npos) {
        result.replace(at, find.size(), replacement);
        at = result.find(find, at + replacement.size());
    }
    return result;
}

} // namespace OSTRAPLN_PRIVATE
