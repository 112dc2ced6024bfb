/*
 * Keeps three maps: factories by name, names by C++ type, and methods by type and then name.
 * Registration fills them, Create builds a component from its name, and Call finds a method
 * through the object's type. A failed Create gives null and a failed Call gives false.
 */
#include "engine/core/registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::RegisterType(const std::string& name, std::type_index type, Factory factory) {
    factories_[name] = std::move(factory);
    names_[type] = name;
}

void ComponentRegistry::AddMethod(std::type_index type, const std::string& name, Method m) {
    methods_[type][name] = std::move(m);
}

// Copies what the base has at this moment, so its methods must be added first. A name the derived
// type already has is skipped, which keeps its own version.
void ComponentRegistry::InheritMethodsOf(std::type_index derived, std::type_index base) {
    auto it = methods_.find(base);
    if (it == methods_.end()) return;
    auto& dst = methods_[derived];
    for (auto& [n, m] : it->second) dst.emplace(n, m);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = factories_.find(std::string(name));
    if (it == factories_.end()) return nullptr;
    return it->second();
}

bool ComponentRegistry::Has(std::string_view name) const {
    return factories_.count(std::string(name)) > 0;
}

std::string ComponentRegistry::NameOf(const Component& c) const {
    auto it = names_.find(typeid(c));
    if (it != names_.end()) return it->second;
    int status = 0;
    char* dem = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
    // Copied before the free below, since __cxa_demangle returns a malloc buffer.
    std::string out = status == 0 && dem ? dem : typeid(c).name();
    std::free(dem);
    // An unregistered engine::Light comes out as Light.
    auto colon = out.rfind("::");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

// Looks up the exact type only; a base's methods are found once InheritMethodsOf has copied them.
bool ComponentRegistry::Call(Component& c, std::string_view method, const MessageArg& arg) const {
    auto it = methods_.find(typeid(c));
    if (it == methods_.end()) return false;
    auto m = it->second.find(std::string(method));
    if (m == it->second.end()) return false;
    m->second(c, arg);
    return true;
}

bool ComponentRegistry::HasMethod(const Component& c, std::string_view method) const {
    auto it = methods_.find(typeid(c));
    return it != methods_.end() && it->second.count(std::string(method)) > 0;
}

}  // namespace engine
