/*
 * Attaches components first and fills their fields later, in two passes, because the fields may
 * refer to objects that are built after the component. Attach queues the fields and Apply consumes
 * the queue.
 */
#include "match/soldier/behaviours.h"

#include <exception>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace soldier {

engine::Component* BehaviourFields::Attach(engine::GameObject* go, std::string_view type,
                                           nlohmann::json fields) {
    std::unique_ptr<engine::Component> c = engine::ComponentRegistry::Get().Create(type);
    if (!c) {
        // Static, so the one line per type holds across every instance.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(std::string(type)).second)
            engine::LogDebug("soldier: no component type '" + std::string(type) + "' yet; built without it");
        return nullptr;
    }
    engine::Component* raw = go->AttachComponent(std::move(c));
    if (!fields.is_null() && !fields.empty())
        pending_.push_back({engine::Handle<engine::Component>(raw), std::move(fields)});
    return raw;
}

void BehaviourFields::Apply(engine::SceneLoadContext& ctx) {
    for (Pending& p : pending_) {
        engine::Component* c = p.component.get();
        // The component may have been destroyed since it was attached.
        if (!c) continue;
        try {
            c->Deserialize(p.fields, ctx);
        } catch (const std::exception& e) {
            engine::LogError("soldier: bad fields for " + c->TypeName() + " on '" + c->name() +
                             "': " + e.what());
        }
    }
    // Emptied so a second Apply cannot repeat the fields.
    pending_.clear();
}

}  // namespace soldier
