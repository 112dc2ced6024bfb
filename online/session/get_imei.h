#pragma once
// The device check of the start-up: the device identifier, the ban list and the decision whether
// the service session may start. Switched off in the start-up scene until the version check has
// passed; it then outlives the scene.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace online {

class Login;
class Server;

class GetIMEI final : public engine::ComponentT<GetIMEI> {
  public:
    // The identifier used everywhere; "NULL" until it has been read.
    static inline std::string ThisIMEI = "NULL";
    static inline engine::Handle<GetIMEI> _this;
    static inline bool isOffline = false;
    // Every line of the downloaded ban list, for the session to send back.
    static inline std::vector<std::string> IMEIS;

    engine::Handle<engine::GameObject> NoIMEI;
    engine::Handle<Login> login;
    engine::Handle<Server> server;
    bool BAN = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Fields: "NoIMEI", "login", "server" (paths).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

    engine::Task GetServer();

    static bool HasIdentifier() { return !ThisIMEI.empty() && ThisIMEI != "NULL"; }
    // The device's identifier: from the device bridge, or the configured one in a development run.
    static std::string ReadIdentifier();
    // The running instance; one is made (with the identifier read, kept across scene loads) when no
    // start-up scene made it.
    static GetIMEI& Ensure();
};

}  // namespace online
