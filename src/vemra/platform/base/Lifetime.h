#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace VemraDX::platform {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* pointer) const {
    // Some libraries take the pointer's address, so that they can clear it.
    if constexpr (std::is_invocable_v<decltype(Free), T*>) {
      Free(pointer);
    } else {
      Free(&pointer);
    }
  }
};

/// Owns the handle of a C library: `Handle<cairo_t, cairo_destroy>`.
template <class T, auto Free>
using Handle = std::unique_ptr<T, FreeWith<Free>>;

/// A static whose destructor never runs, for state that other threads may use during exit.
template <class T>
class Immortal {
 public:
  template <class... Args>
  explicit Immortal(Args&&... args) {
    new (storage) T(std::forward<Args>(args)...);
  }
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() { return *std::launder(reinterpret_cast<T*>(storage)); }
  T* operator->() { return &**this; }

 private:
  alignas(T) std::byte storage[sizeof(T)];
};

/// Runs an action, which must not throw, when the scope is left by any way.
template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { action(); }

 private:
  Action action;
};

}  // namespace VemraDX::platform
