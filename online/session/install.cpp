#include "online/session/install.h"

#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/net/install.h"
#include "engine/ui/graphic.h"
#include "online/session/get_imei.h"
#include "online/session/login.h"
#include "online/session/server.h"

namespace online {

namespace {

template <class T>
void Add(const std::string& name) {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has(name)) registry.Register<T>(name);
}

// The objects the session looks up under its own object.
void CheckServerCanvas(engine::GameObject* root, std::vector<engine::LoadError>& problems) {
    for (const char* path : {"Canvas/num", "Canvas/LeftUp"}) {
        engine::GameObject* go = root->scene()->Find(std::string(root->name()) + "/" + path, true);
        if (!go || !go->GetComponent<engine::ui::Text>())
            problems.push_back({"content/ui/Server.json", root->name() + "/" + path, "",
                                "missing text widget (the session looks it up)"});
    }
    if (!root->scene()->Find(root->name() + "/Canvas/redList", true))
        problems.push_back({"content/ui/Server.json", root->name() + "/Canvas/redList", "",
                            "missing (the banners go under it)"});
}

}  // namespace

void Install() {
    Add<Server>("Server");
    Add<GetIMEI>("GetIMEI");
    Add<Login>("Login");
    auto& registry = engine::ComponentRegistry::Get();
    registry.RegisterMethod<Server>("WaitQuit", &Server::WaitQuit);
    registry.RegisterMethod<Server>("WaitSaveITEM", &Server::WaitSaveITEM);
    registry.RegisterMethod<Server>("StartWaitCo", &Server::StartWaitCo);
    registry.RegisterMethod<Login>("WaitStart", &Login::WaitStart);
    registry.RegisterMethod<Login>("Play", &Login::Play);
    registry.RegisterMethod<Login>("UpdateGame", &Login::UpdateGame);
    registry.RegisterMethod<Login>("NoSuperAuthorityEnter", &Login::NoSuperAuthorityEnter);
    registry.RegisterMethod<Login>("修复开始", &Login::修复开始);
    engine::Resources::RegisterCheck("Server", CheckServerCanvas);
    engine::net::Install();
}

}  // namespace online
