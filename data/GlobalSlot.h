#pragma once

#include <memory>
#include <utility>
#include <vector>

// What an owner keeps of the globals it set up, whatever their types.
class OwnedGlobal {
 public:
  virtual ~OwnedGlobal() = default;
};

// Points a global at an object it does not own for as long as it lives. Going, it clears the
// global only while that still points at its object, so one that took the global over since is
// never undone.
template <class G>
class GlobalLink : public OwnedGlobal {
 public:
  GlobalLink(G*& global, G* object) : FGlobal(global), FObject(object) { FGlobal = FObject; }
  ~GlobalLink() override {
    if (FGlobal == FObject) FGlobal = nullptr;
  }
  GlobalLink(const GlobalLink&) = delete;
  GlobalLink& operator=(const GlobalLink&) = delete;

 private:
  G*& FGlobal;
  G* FObject;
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

// The long-lived objects of one owner in the order it made them, each with the globals that
// name it. They are freed last made first, so none is left reading an object already gone.
class OwnedList {
 public:
  OwnedList() = default;
  ~OwnedList() { clear(); }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;

  // Makes the object behind the global and points the global at it.
  template <class T, class... Args>
  T& own(T*& global, Args&&... args) {
    auto slot = std::make_unique<GlobalSlot<T>>(global);
    T& made = slot->create(std::forward<Args>(args)...);
    FItems.push_back(std::move(slot));
    return made;
  }

  // Makes an object that no global names.
  template <class T, class... Args>
  T& make(Args&&... args) {
    auto holder = std::make_unique<Held<T>>(std::forward<Args>(args)...);
    T& made = holder->FObject;
    FItems.push_back(std::move(holder));
    return made;
  }

  // Points a further global at an object of the list; being made later, the link goes first.
  template <class G, class T>
  void link(G*& global, T& object) {
    FItems.push_back(std::make_unique<GlobalLink<G>>(global, &object));
  }

  void clear() {
    while (!FItems.empty()) FItems.pop_back();
  }

 private:
  template <class T>
  struct Held : OwnedGlobal {
    template <class... Args>
    explicit Held(Args&&... args) : FObject(std::forward<Args>(args)...) {}
    T FObject;
  };

  std::vector<std::unique_ptr<OwnedGlobal>> FItems;
};
