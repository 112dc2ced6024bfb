/*
 * Maps names to component factories and to type-erased method wrappers, so that text can create
 * components and call them. The templates turn a class or member pointer into a std::function
 * stored under its typeid, and Call later picks the wrapper by the object's type. Types and
 * methods must be registered before they are looked up.
 */
#pragma once
// Component types by name (scene files name them) and their methods callable by name
// (Invoke, SendMessage, animation events).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Method = std::function<void(Component&, const MessageArg&)>;

    static ComponentRegistry& Get();

    template <class T>
    void Register(const std::string& name) {
        RegisterType(name, typeid(T), [] { return std::make_unique<T>(); });
    }
    void RegisterType(const std::string& name, std::type_index type, Factory factory);

    // Registers `T::method()` (or `T::method(arg)`) under `name`.
    template <class T>
    void RegisterMethod(const std::string& name, void (T::*method)()) {
        // The cast is unchecked; it relies on Call picking the wrapper by the type it was
        // registered or inherited for.
        AddMethod(typeid(T), name,
                  [method](Component& c, const MessageArg&) { (static_cast<T&>(c).*method)(); });
    }
    template <class T>
    void RegisterMethod(const std::string& name, void (T::*method)(int)) {
        // Nothing is converted: an argument of another type, even a float 2.5, arrives as 0.
        AddMethod(typeid(T), name, [method](Component& c, const MessageArg& a) {
            (static_cast<T&>(c).*method)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
        });
    }
    template <class T>
    void RegisterMethod(const std::string& name, void (T::*method)(float)) {
        // Likewise an int 3 arrives as 0.0f, not 3.0f.
        AddMethod(typeid(T), name, [method](Component& c, const MessageArg& a) {
            (static_cast<T&>(c).*method)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
        });
    }
    template <class T>
    void RegisterMethod(const std::string& name, void (T::*method)(const std::string&)) {
        AddMethod(typeid(T), name, [method](Component& c, const MessageArg& a) {
            // A named string lets the conditional below yield a reference, so the argument is not
            // copied.
            static const std::string empty;
            (static_cast<T&>(c).*method)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a)
                                                                                : empty);
        });
    }
    // Registers a base class's methods for a derived class too.
    template <class Derived, class Base>
    void InheritMethods() {
        // The copied wrappers still cast to Base, so Derived must be a subclass of it.
        InheritMethodsOf(typeid(Derived), typeid(Base));
    }

    std::unique_ptr<Component> Create(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::string NameOf(const Component& c) const;
    // Calls the method if the component's type has one of that name. Returns whether it did.
    bool Call(Component& c, std::string_view method, const MessageArg& arg = {}) const;
    bool HasMethod(const Component& c, std::string_view method) const;

  private:
    void AddMethod(std::type_index type, const std::string& name, Method m);
    void InheritMethodsOf(std::type_index derived, std::type_index base);
    std::unordered_map<std::string, Factory> factories_;
    // A type registered under two names keeps the last one here, while both still create it.
    std::unordered_map<std::type_index, std::string> names_;
    // One method per type and name: registering an overload under the same name replaces the
    // earlier one.
    std::unordered_map<std::type_index, std::unordered_map<std::string, Method>> methods_;
};

}  // namespace engine
