#pragma once

#include <memory>
#include <utility>

// What an owner keeps of the globals it set up, whatever their types.
class OwnedGlobal {
 public:
  virtual ~OwnedGlobal() = default;
};

// Owns the object behind a global pointer. Creating sets the global; freeing clears it only
// while it still points at this slot's object, so a second owner that took the global over
// is never left pointing at freed memory.
template <class T>
class GlobalSlot : public OwnedGlobal {
 public:
  explicit GlobalSlot(T*& global) : FGlobal(global) {}
  ~GlobalSlot() override { reset(); }
  GlobalSlot(const GlobalSlot&) = delete;
  GlobalSlot& operator=(const GlobalSlot&) = delete;

  template <class... Args>
  T& create(Args&&... args) {
    reset();
    FObject = std::make_unique<T>(std::forward<Args>(args)...);
    FGlobal = FObject.get();
    return *FObject;
  }

  void reset() {
    if (FGlobal == FObject.get()) FGlobal = nullptr;
    FObject.reset();
  }

  T* get() const { return FObject.get(); }

 private:
  T*& FGlobal;
  std::unique_ptr<T> FObject;
};
