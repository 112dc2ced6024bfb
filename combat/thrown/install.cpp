#include "combat/thrown/install.h"

#include "combat/thrown/grenade.h"
#include "combat/thrown/pickup.h"
#include "engine/core/registry.h"

namespace combat {

namespace {

template <class T>
void Register(const char* name) {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has(name)) registry.Register<T>(name);
}

}  // namespace

void RegisterThrownComponents() {
    Register<Grenade>("Grenade");
    Register<WeaponQV>("WeaponQV");
}

}  // namespace combat
