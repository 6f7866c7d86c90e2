#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace VemraDX::platform {

/// Keeps a handler subscribed. Destroying or resetting it unsubscribes; it may outlive the event.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe(std::move(unsubscribe)) {}
  Subscription(Subscription&& other) noexcept : unsubscribe(std::exchange(other.unsubscribe, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    Reset();
    unsubscribe = std::exchange(other.unsubscribe, {});
    return *this;
  }
  ~Subscription() { Reset(); }

  void Reset() {
    if (auto action = std::exchange(unsubscribe, {})) action();
  }

 private:
  std::function<void()> unsubscribe;
};

/// A list of handlers, usable from any thread. Handlers run in order of subscription on the thread
/// that raises, with no lock of the event held; an exception from one passes to the raiser.
/// Unsubscribing does not wait for a call that another thread has begun.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Subscription Subscribe(Handler handler) {
    const std::lock_guard guard(state->mutex);
    const auto slot = state->slots.insert(state->slots.end(), std::make_shared<Slot>());
    (*slot)->handler = std::move(handler);
    return Subscription([weak = std::weak_ptr(state), slot] {
      if (const auto alive = weak.lock()) alive->Take(slot)->subscribed = false;
    });
  }

  void Raise(Args... args) const {
    for (const auto& slot : state->Snapshot()) {
      if (slot->subscribed) slot->handler(args...);
    }
  }

 private:
  struct Slot {
    Handler handler;
    std::atomic<bool> subscribed{true};
  };
  using Slots = std::list<std::shared_ptr<Slot>>;

  struct State {
    std::vector<std::shared_ptr<Slot>> Snapshot() {
      const std::lock_guard guard(mutex);
      return {slots.begin(), slots.end()};
    }

    // Hands the slot out, so that what its handler holds is released outside the lock.
    std::shared_ptr<Slot> Take(typename Slots::iterator position) {
      const std::lock_guard guard(mutex);
      auto slot = std::move(*position);
      slots.erase(position);
      return slot;
    }

    std::mutex mutex;
    Slots slots;
  };

  std::shared_ptr<State> state = std::make_shared<State>();
};

/// A handler that calls `method` while its owner lives, without keeping the owner alive.
template <class Owner, class Method>
auto WeakHandler(std::weak_ptr<Owner> owner, Method method) {
  return [owner = std::move(owner), method](auto&&... args) {
    if (const auto alive = owner.lock()) std::invoke(method, *alive, args...);
  };
}

}  // namespace VemraDX::platform
