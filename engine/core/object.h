#pragma once
// Identity of engine objects and handles that read as null once their object is destroyed.
#include <memory>

namespace engine {

// Shared between an object and every handle to it; outlives the object.
struct ObjectLife {
    bool alive = true;
};

class Object {
  public:
    Object() : life_(std::make_shared<ObjectLife>()) {}
    // A copy is a new object with its own identity.
    Object(const Object&) : life_(std::make_shared<ObjectLife>()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { life_->alive = false; }

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

  protected:
    // Marks the object dead for every handle (its memory is released later).
    void MarkDead() { life_->alive = false; }

  private:
    std::shared_ptr<ObjectLife> life_;
    friend class Scene;
    friend class GameObject;
};

// A non-owning reference to a GameObject or Component. Reads as null once the object is destroyed
// (from the moment Destroy takes effect at the end of the frame).
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : ptr_(p), life_(p ? p->Life() : nullptr) {}
    template <class U>
    Handle(const Handle<U>& o) : ptr_(o.get()), life_(o.get() ? o.get()->Life() : nullptr) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace engine
