#pragma once
// Attaching the game's behaviour components by their registered names. The templates are built
// before (and without) the behaviour code: a type that is not registered is left out with one log
// line per type, and the rest of the object is built as usual.
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"

namespace soldier {

class BehaviourFields {
  public:
    // Adds the component registered as `type` to `go` and remembers its authored fields (object
    // references as paths from the template's root). Null when the type is not registered.
    engine::Component* Attach(engine::GameObject* go, std::string_view type, nlohmann::json fields = {});
    // Hands every remembered component its fields, once the whole template exists.
    void Apply(engine::SceneLoadContext& ctx);

  private:
    struct Pending {
        engine::Handle<engine::Component> component;
        nlohmann::json fields;
    };
    std::vector<Pending> pending_;
};

}  // namespace soldier
