/*
 * Makes the online components known to the engine and lets their methods be called by name, as
 * Login does with Invoke("WaitStart"). Install registers the component types first, then their
 * methods, then a check that reports objects the session's canvas lacks, and ends with the network
 * layer's own install.
 */
#include "online/session/install.h"

#include <algorithm>
#include <string_view>

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/net/install.h"
#include "engine/ui/graphic.h"
#include "online/session/get_imei.h"
#include "online/session/login.h"
#include "online/session/server.h"

namespace online {

namespace {

// A name already in the registry is left alone, so running Install twice does not register a
// component twice.
template <class T>
void Add(const std::string& name) {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has(name)) registry.Register<T>(name);
}

// Walks down one child level per path part and gives null once a part is absent. "Canvas/num"
// takes "Canvas" from 0 to 6, then "num" from 7 to 10; `at` becomes 11, past the size 10, and the
// loop ends. Among children of the same name the last one wins.
engine::GameObject* ChildAt(engine::GameObject* go, std::string_view path) {
    for (std::size_t at = 0; go && at <= path.size();) {
        std::size_t slash = std::min(path.find('/', at), path.size());
        std::string_view name = path.substr(at, slash - at);
        engine::GameObject* next = nullptr;
        for (engine::Transform* t : go->transform()->children())
            if (t->gameObject()->name() == name) next = t->gameObject();
        go = next;
        at = slash + 1;
    }
    return go;
}

// The objects the session looks up under its own object.
void CheckServerCanvas(engine::GameObject* root, std::vector<engine::LoadError>& problems) {
    for (const char* path : {"Canvas/num", "Canvas/LeftUp", "Canvas/redList"}) {
        engine::GameObject* go = ChildAt(root, path);
        bool text = std::string_view(path) != "Canvas/redList";
        // "redList" only has to exist, while the other two need a Text component as well. Each
        // failure adds its own entry, so one run lists them all.
        if (go && (!text || go->GetComponent<engine::ui::Text>())) continue;
        problems.push_back(
            {"content/ui/Server.json", root->name() + "/" + path, "",
             text ? "missing text widget (the session looks it up)" : "missing (banners go under it)"});
    }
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
