#ifndef VARDEX_STORAGEMOD_SCHEMASERVER_H
#define VARDEX_STORAGEMOD_SCHEMASERVER_H

#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

namespace Interface {
namespace StorageMod {
namespace Server {
// The server's product name; the server's key holds the same text.
extern const char *ATTR_NAME_PRODUCT_NAME;
} // namespace Server
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// The machine the tool runs on, below the module root; its children are its
// slots. A plain carrier of attributes, keyed by the product name that its
// discovery sets with setKey.
class Server : public Common::CloneableInherit<Core::DeviceComposite,
                                               Common::shared_ptr<Core::Device>, Server>,
               public DeviceOperationRegistry<Server> {
public:
    // Publishes ATTR_NAME_TYPE only; the key stays empty until set.
    Server();
    Server(const Server &other);
    ~Server() override;

    void setKey(const std::string &key);
    std::string getKey() const;

    // "SERVER:" + key.
    std::string BuildUniqueId() override;
    // Another server with the same key.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

private:
    Server &operator=(const Server &) = delete;

    std::string m_key;
};

} // namespace Schema

#endif
