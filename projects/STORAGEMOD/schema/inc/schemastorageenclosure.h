#ifndef VARDEX_STORAGEMOD_SCHEMASTORAGEENCLOSURE_H
#define VARDEX_STORAGEMOD_SCHEMASTORAGEENCLOSURE_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "list.h"
#include "pair.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace StorageEnclosure {
extern const char *ATTR_NAME_BOX;
extern const char *ATTR_NAME_SERIAL_NUMBER;
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One drive enclosure (an external box or an internal backplane) attached to
// a controller. Below an array controller it remembers every path on which
// discovery reached it (location pairs: low and high byte of the location
// word of the sense-bus-parameters request); below a host bus adapter it
// holds the enclosure processor that reported it and the addresses of the
// drives behind it. BMIC commands climb to the owning controller.
//
// The key is the identity text when that is printable. An identity with a
// byte outside 0x20..0x7E (or one that itself begins with "CHK_") gets the key
// "CHK_" + the CRC-32 of the identity followed by the decimal text of a
// random draw. The draw is made once per identity and process: every later
// enclosure of the same identity gets the same key, so one enclosure seen on
// several paths or in several passes stays one device, and a draw whose key
// another identity already holds is replaced, so two identities never share
// a key.
class StorageEnclosure
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      StorageEnclosure>,
      public BMICForwardDevice,
      public DeviceOperationRegistry<StorageEnclosure> {
public:
    typedef Common::pair<unsigned char, unsigned char> LocationPair;
    typedef Common::list<LocationPair> LocationPairList;
    // The random draws behind the "CHK_" keys.
    typedef int (*RandomSource)();

    StorageEnclosure(unsigned char box, const std::string &serialNumber,
                     const std::string &identity);
    StorageEnclosure(const StorageEnclosure &other);
    ~StorageEnclosure() override;

    const std::string &getKey() const { return m_key; }
    // The key an enclosure of this identity gets. Discovery compares an
    // enclosure's key with this (never with the identity itself) to find the
    // enclosure that already stands for an identity.
    static std::string keyForIdentity(const std::string &identity);
    // Replaces the random source (the C library's rand by default; null
    // restores it) and returns the previous one. Identities that already have
    // a key keep it.
    static RandomSource setRandomSource(RandomSource source);

    LocationPairList &getLocationPairs() { return m_locationPairs; }
    void addLocationPair(const LocationPair &pair) { m_locationPairs.push_back(pair); }

    // Equal keys.
    bool IsSameDevice(const Core::Device *other) override;
    // Takes the key, the location pairs (replacing its own) and the enclosure
    // processor of a rediscovered twin; keeps its drive addresses.
    void UpdateFrom(Common::shared_ptr<Core::Device> fresh) override;
    std::string BuildUniqueId() override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    // Set by discovery below a host bus adapter before the enclosure is added:
    // the enclosure processor that reported it, and the addresses of the
    // drives behind it.
    Common::shared_ptr<Core::Device> m_sep;
    Common::list<std::string> m_deviceAddresses;

private:
    StorageEnclosure &operator=(const StorageEnclosure &) = delete;

    std::string m_key;
    LocationPairList m_locationPairs;
};

} // namespace Schema

#endif
