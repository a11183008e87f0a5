#ifndef VARDEX_KORALMOD_CLONEABLEINHERIT_H
#define VARDEX_KORALMOD_CLONEABLEINHERIT_H

namespace Common {

// Gives a class hierarchy its Clone: Derived derives from
// CloneableInherit<Base, Ptr, Derived>, which is a Base whose Clone returns a
// new Derived, made with Derived's copy constructor, in a new Ptr (a shared
// pointer with its own count of 1). No field; the constructors and the
// destructor only forward to Base's. Everything else Base leaves pure (for a
// device, BuildUniqueId and Perform) stays for Derived to supply.
//
// A class that hands out shared pointers to itself from a count of its own
// (the module root) must override Clone to return the copy's own pointer:
// a second, independent count would destroy the copy twice.
template <typename Base, typename Ptr, typename Derived> class CloneableInherit : public Base {
public:
    CloneableInherit() : Base() {}
    CloneableInherit(const CloneableInherit &other) : Base(other) {}
    ~CloneableInherit() override {}

    Ptr Clone() override { return Ptr(new Derived(static_cast<const Derived &>(*this))); }
};

} // namespace Common

#endif
