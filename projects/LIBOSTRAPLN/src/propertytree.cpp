#include "propertytree.h"

#include "propertyrendering.h"
#include "stringutils.h"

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

Property::Property(const std::string &name)
    : m_name(internedPropertyName(name)), m_pParent(nullptr), m_pSelfCount(nullptr),
      m_attributes() {}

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
    // AddChild noted the count when it saw the node at the back of the
    // parent's own list, and a composite never lets go of a child while it
    // lives; only a parent that lists its children elsewhere is searched.
    if (m_pSelfCount != nullptr)
        return Common::shared_ptr<Property>(this, m_pSelfCount);
    for (ChildPosition at = m_pParent->ChildrenBegin(); at != m_pParent->ChildrenEnd(); ++at)
        if (at->get() == this)
            return *at;
    return Common::shared_ptr<Property>();
}

bool Property::AppendChild(Common::shared_ptr<Property>) { return false; }

std::string Property::GetAttribute(const std::string &name) { return attributeText(*this, name); }

PropertyComposite::PropertyComposite(const std::string &name) : Property(name), m_children() {}

// A child added to a second composite names that one as its parent; when
// that composite goes first while the child lives on in the other, the
// child is left without a parent rather than with a pointer to freed memory.
PropertyComposite::~PropertyComposite() {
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
    if (taken) {
        child->m_pParent = this;
        child->m_pSelfCount = !m_children.empty() && m_children.back().get() == child.get()
                                  ? child.countBlock()
                                  : nullptr;
    }
    return taken;
}

void PropertyComposite::InsertChild(std::size_t position,
                                    const Common::shared_ptr<Property> &child) {
    if (position > m_children.size())
        position = m_children.size();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position), child);
    child->m_pParent = this;
    child->m_pSelfCount = child.countBlock();
}

void PropertyComposite::RetainChildren(std::size_t first, bool (*keep)(Property &child)) {
    ChildList::iterator kept = m_children.begin() + static_cast<std::ptrdiff_t>(first);
    for (ChildList::iterator at = kept; at != m_children.end(); ++at) {
        if (keep(**at)) {
            if (kept != at)
                kept->swap(*at);
            ++kept;
            continue;
        }
        if ((*at)->m_pParent == this) {
            (*at)->m_pParent = nullptr;
            (*at)->m_pSelfCount = nullptr;
        }
    }
    m_children.erase(kept, m_children.end());
}

std::string displayValue(const Common::shared_ptr<Property> &node) {
    std::string text;
    appendDisplayValue(*node, text, appendPlainText);
    return text;
}

void buildTextPath(const Common::shared_ptr<Property> &node, std::string &path,
                   const char *separator) {
    Common::shared_ptr<Property> at = node;
    while (!at.isNull()) {
        // A title is plain text: each of its texts up to its first byte that
        // is not printable ASCII.
        if (path.empty()) {
            path = Common::printablePrefix(attributeText(*at, PROPERTY_ID));
            const std::string variation =
                Common::printablePrefix(attributeText(*at, PROPERTY_VARIATION));
            if (!variation.empty()) {
                path += " (";
                path += variation;
                path += ')';
            }
        } else {
            const std::string marketingName =
                Common::printablePrefix(attributeText(*at, PROPERTY_MARKETING_NAME));
            if (!marketingName.empty()) {
                path.insert(0, separator);
                path.insert(0, marketingName);
            }
        }
        if (!at->HasParent())
            break;
        at = at->GetParent();
    }
}

// Built in one pass: the matches are those of a scan from the left, each
// search going on behind the match before.
std::string replaceAll(const std::string &text, const std::string &find,
                       const std::string &replacement) {
    std::string::size_type at = find.empty() ? std::string::npos : text.find(find);
    if (at == std::string::npos)
        return text;
    std::string result;
    result.reserve(text.size());
    std::string::size_type from = 0;
    while (at != std::string::npos) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + find.size();
        at = text.find(find, from);
    }
    result.append(text, from, std::string::npos);
    return result;
}

ReplacingOutputStream::ReplacingOutputStream(Common::OutputStream &target, const std::string &find,
                                             const std::string &replacement)
    : m_target(target), m_find(find), m_replacement(replacement), m_pending() {}

void ReplacingOutputStream::write(const char *bytes, const size_t &length) {
    if (length == 0)
        return;
    if (m_find.empty()) {
        m_target.write(bytes, length);
        return;
    }
    m_pending.append(bytes, length);
    std::string::size_type from = 0;
    for (std::string::size_type at = m_pending.find(m_find); at != std::string::npos;
         at = m_pending.find(m_find, from)) {
        if (at > from)
            m_target.write(m_pending.data() + from, at - from);
        m_target.write(m_replacement.data(), m_replacement.size());
        from = at + m_find.size();
    }
    // The last bytes, fewer than the text sought, may begin an occurrence.
    const std::string::size_type rest = m_pending.size() - from;
    const std::string::size_type kept = rest < m_find.size() - 1 ? rest : m_find.size() - 1;
    if (rest > kept)
        m_target.write(m_pending.data() + from, rest - kept);
    m_pending.erase(0, m_pending.size() - kept);
}

void ReplacingOutputStream::finish() {
    if (!m_pending.empty())
        m_target.write(m_pending.data(), m_pending.size());
    m_pending.clear();
}

} // namespace OSTRAPLN_PRIVATE
