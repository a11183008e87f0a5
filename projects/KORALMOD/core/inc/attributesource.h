#ifndef VARDEX_KORALMOD_ATTRIBUTESOURCE_H
#define VARDEX_KORALMOD_ATTRIBUTESOURCE_H

#include <cstddef>
#include <string>

#include "attributevalue.h"

namespace Core {

// The changes made so far in this process to device trees: to the attribute
// store of any device and to any device's children list. Two equal readings
// mean that no device tree changed in between (a reading is only compared,
// never interpreted). Safe from any thread.
unsigned long long deviceTreeChanges();
// Counts one change and answers the reading right after it: a reading taken
// later is never below it, one taken before it always is.
unsigned long long noteDeviceTreeChange();

// Receiver of attributes.
class AttributeSubscriber {
public:
    virtual ~AttributeSubscriber() {}
    virtual void addAttribute(const AttributePair &attribute) = 0;
    virtual void removeAttribute(const std::string &name) = 0;
};

// Marker base of everything that produces attributes.
class AttributePublisher {
public:
    virtual ~AttributePublisher() {}

    // Hands the pair to the target's addAttribute. Unless keepEmpty is set, a
    // pair whose value has the empty text (an empty string, an empty value, a
    // nested record, a pair, a list of fewer than two elements) is dropped.
    static void publishAttribute(AttributeSubscriber &target, const AttributePair &attribute,
                                 bool keepEmpty);
};

// The attribute store of a device, an operation result, a filter verdict or a
// capability: at most one value per name, kept in ascending byte order of the
// names.
//
// Not thread-safe, reads included: every lookup writes the store's one-entry
// lookup memory (and may create the entry list's end entry), which is why the
// reading operations are const but still modify the store. Whoever shares a
// store between threads holds its owner's lock (for a device, the device lock)
// for reads as well as writes.
class AttributeSource : public AttributeSubscriber {
public:
    typedef AttributeMap::iterator iterator;
    typedef AttributeMap::const_iterator const_iterator;

    AttributeSource();
    AttributeSource(const AttributeSource &other);
    // Replaces every entry by copies of the other's; self-assignment keeps all.
    AttributeSource &operator=(const AttributeSource &other);
    // A temporary's entries are taken over, and the source is left empty; as
    // with a copy, the counting of tree changes is not taken over.
    AttributeSource(AttributeSource &&other) noexcept;
    AttributeSource &operator=(AttributeSource &&other) noexcept;
    ~AttributeSource() override;

    // Stores the pair. An earlier value of that name is destroyed and the new
    // entry takes its place in the order (positions held on it become invalid).
    void addAttribute(const AttributePair &attribute) override;
    // Removes the entry of that name, if any.
    void removeAttribute(const std::string &name) override;
    void clearAttributes();

    // Iteration in ascending name order.
    iterator attributesBegin();
    iterator attributesEnd();
    const_iterator attributesBegin() const;
    const_iterator attributesEnd() const;

    // A copy of the stored value; for an absent name a value holding the empty
    // text. Reads never create an entry.
    AttributeValue getAttribute(const std::string &name) const;
    // The stored value's text; "" for an absent name.
    std::string getAttributeAsString(const std::string &name) const;
    // The same text without a copy when the value holds a std::string (the
    // usual case); else the text is made in scratch, which is answered. The
    // lookup is remembered as getAttributeAsString's; the answer is valid
    // until the store or scratch changes. A key already made (a criterion's,
    // another map's name) is not looked up as a text again; a text is made
    // into its key.
    const std::string &getAttributeText(const AttributeKey &name, std::string &scratch) const;
    bool hasAttribute(const AttributeKey &name) const;
    // Present, and its text equals the given text exactly (case-sensitive).
    // The name is looked up as a key and a literal text is compared in place:
    // no text is copied for the test.
    bool hasAttributeValue(const AttributeKey &name, const std::string &text) const;
    bool hasAttributeValue(const AttributeKey &name, const char *text) const;
    // Yes/no attributes hold the value identifier spelt from the name:
    // ATTR_NAME_X holds "ATTR_VALUE_X_TRUE" or "ATTR_VALUE_X_FALSE". The test
    // drops the first (length of the name + 1) characters of the value's text
    // and compares the rest with "_TRUE" (or "_FALSE"). Absent: false.
    bool isAttributeTrue(const AttributeKey &name) const;
    bool isAttributeFalse(const AttributeKey &name) const;
    // Present, holds a list of values, and one element equals the text held as
    // a std::string (type-strict equality).
    bool hasAttributeListValue(const std::string &name, const std::string &text) const;

    // Hands every entry, in name order, to the subscriber's addAttribute: the
    // subscriber keeps the names this source lacks and takes the others.
    void publishAttributes(AttributeSubscriber &subscriber) const;
    static void publishAttributes(AttributeSubscriber &subscriber, const AttributeSource &source);

protected:
    // From now on every change of this store, and every hand-out of a
    // writable position, counts in deviceTreeChanges (devices call it). A
    // copy does not inherit it.
    void countChangesInTree() { m_countsTreeChanges = true; }
    // Told every counted change with its reading (devices stamp it); nothing
    // here.
    virtual void storeChanged(unsigned long long reading) { (void)reading; }

private:
    bool hasSuffixAfterName(const AttributeKey &name, const char *suffix) const;
    bool hasText(const AttributeKey &name, const char *text, std::size_t length) const;
    void changed() {
        if (m_countsTreeChanges)
            storeChanged(noteDeviceTreeChange());
    }

    // Mutable because lookups remember their answer.
    mutable AttributeMap m_attributes;
    bool m_countsTreeChanges;
};

} // namespace Core

#endif
