#include "schemastorageenclosure.h"

#include <cstdlib>
#include <zlib.h>

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "map.h"
#include "owningdevice.h"
#include "schemavisitors.h"
#include "synchronization.h"

namespace Interface {
namespace StorageMod {
namespace StorageEnclosure {
INTERFACE_IDENTIFIER(ATTR_NAME_BOX);
INTERFACE_IDENTIFIER(ATTR_NAME_SERIAL_NUMBER);
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace {

namespace StorageEnclosureIds = Interface::StorageMod::StorageEnclosure;

const char CHECKSUM_PREFIX[] = "CHK_";
// Draws tried before the search for a free key steps on from the last draw
// (only a source that keeps repeating itself gets that far).
const unsigned int RANDOM_ATTEMPTS = 16;

int standardRandom() { return std::rand(); }

// The checksum keys handed out in this process, by identity, and the keys
// taken, so that no two identities share one.
struct ChecksumKeys {
    Common::Synchronization::ProcessMutex lock;
    StorageEnclosure::RandomSource source = &standardRandom;
    Common::map<std::string, std::string> byIdentity;
    Common::map<std::string, char> taken;
};

ChecksumKeys &checksumKeys() {
    static ChecksumKeys keys;
    return keys;
}

bool needsChecksumKey(const std::string &identity) {
    for (std::string::size_type i = 0; i < identity.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(identity[i]);
        if (byte < 0x20 || byte > 0x7E)
            return true;
    }
    // A printable identity of the checksum form would stand beside the
    // checksum keys of other identities.
    return identity.compare(0, sizeof(CHECKSUM_PREFIX) - 1, CHECKSUM_PREFIX) == 0;
}

// "CHK_" + CRC-32 of the identity followed by the draw's decimal text.
std::string checksumKey(const std::string &identity, const std::string &draw) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(identity.data()),
                static_cast<uInt>(identity.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef *>(draw.data()), static_cast<uInt>(draw.size()));
    return CHECKSUM_PREFIX + std::to_string(static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
}

} // namespace

std::string StorageEnclosure::keyForIdentity(const std::string &identity) {
    if (!needsChecksumKey(identity))
        return identity;
    ChecksumKeys &keys = checksumKeys();
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> lock(keys.lock);
    Common::map<std::string, std::string>::iterator known = keys.byIdentity.find(identity);
    if (known != keys.byIdentity.end())
        return known->second;
    long long draw = 0;
    for (unsigned int attempt = 0;; ++attempt) {
        if (attempt < RANDOM_ATTEMPTS)
            draw = keys.source();
        else
            ++draw;
        const std::string key = checksumKey(identity, std::to_string(draw));
        if (keys.taken.find(key) == keys.taken.end()) {
            keys.taken[key] = 1;
            keys.byIdentity[identity] = key;
            return key;
        }
    }
}

StorageEnclosure::RandomSource StorageEnclosure::setRandomSource(RandomSource source) {
    ChecksumKeys &keys = checksumKeys();
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> lock(keys.lock);
    RandomSource previous = keys.source;
    keys.source = source != nullptr ? source : &standardRandom;
    return previous;
}

StorageEnclosure::StorageEnclosure(unsigned char box, const std::string &serialNumber,
                                   const std::string &identity)
    : BMICForwardDevice(), m_sep(), m_deviceAddresses(), m_key(identity), m_locationPairs() {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(StorageEnclosureIds::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)));
    addAttribute(Core::AttributePair(StorageEnclosureIds::ATTR_NAME_BOX,
                                     Core::AttributeValue(std::to_string(box))));
    addAttribute(Core::AttributePair(StorageEnclosureIds::ATTR_NAME_SERIAL_NUMBER,
                                     Core::AttributeValue(serialNumber)));
    m_key = keyForIdentity(identity);
}

StorageEnclosure::StorageEnclosure(const StorageEnclosure &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               StorageEnclosure>(other),
      BMICForwardDevice(), DeviceOperationRegistry<StorageEnclosure>(), m_sep(other.m_sep),
      m_deviceAddresses(other.m_deviceAddresses), m_key(other.m_key),
      m_locationPairs(other.m_locationPairs) {}

StorageEnclosure::~StorageEnclosure() {}

bool StorageEnclosure::IsSameDevice(const Core::Device *other) {
    const StorageEnclosure *enclosure = dynamic_cast<const StorageEnclosure *>(other);
    return enclosure != nullptr && enclosure->m_key == m_key;
}

void StorageEnclosure::UpdateFrom(Common::shared_ptr<Core::Device> fresh) {
    StorageEnclosure *twin = dynamic_cast<StorageEnclosure *>(fresh.get());
    if (twin == nullptr || twin == this)
        return;
    m_key = twin->m_key;
    m_locationPairs = twin->m_locationPairs;
    if (m_sep.get() != twin->m_sep.get())
        m_sep = twin->m_sep;
}

std::string StorageEnclosure::BuildUniqueId() {
    // Without an owning controller the id is the tag and key alone.
    return owningControllerId(GetParent()) + ",SE:" + m_key;
}

Core::OperationReturn StorageEnclosure::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorStorageEnclosure>(visitor, *this);
}

} // namespace Schema
