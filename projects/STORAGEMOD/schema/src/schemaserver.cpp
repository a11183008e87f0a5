#include "schemaserver.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

namespace Interface {
namespace StorageMod {
namespace Server {
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_NAME);
} // namespace Server
} // namespace StorageMod
} // namespace Interface

namespace Schema {

Server::Server() : m_key() {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::Server::ATTR_VALUE_TYPE_SERVER)));
}

Server::Server(const Server &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Server>(
          other),
      DeviceOperationRegistry<Server>(), m_key(other.m_key) {}

Server::~Server() {}

void Server::setKey(const std::string &key) { m_key = key; }

std::string Server::getKey() const { return m_key; }

std::string Server::BuildUniqueId() { return "SERVER:" + m_key; }

bool Server::IsSameDevice(const Core::Device *other) {
    const Server *server = dynamic_cast<const Server *>(other);
    return server != nullptr && server->m_key == m_key;
}

Core::OperationReturn Server::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorServer>(visitor, *this);
}

} // namespace Schema
