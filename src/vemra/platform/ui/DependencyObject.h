#pragma once

#include <deque>
#include <map>
#include <memory>
#include <type_traits>

#include "vemra/platform/base/Event.h"
#include "vemra/platform/base/Object.h"
#include "vemra/platform/ui/CoreDispatcher.h"
#include "vemra/platform/ui/DependencyProperty.h"

namespace VemraDX::platform {

/// An object with observable properties. They belong to the thread that made the object: any other
/// thread gets RPC_E_WRONG_THREAD. The last reference may drop on any thread.
class DependencyObject : public Object {
 public:
  /// Any thread.
  CoreDispatcher& Dispatcher() const { return *dispatcher; }

  template <class T>
  T GetValue(const DependencyProperty<T>& property) const {
    return SlotOf(property).value;
  }

  /// Calls `observer` after each change, in the order of the changes, and never inside a critical
  /// section: a change made under a lock is reported by a high-priority task instead of at once.
  template <class T>
  Subscription Observe(
      const DependencyProperty<T>& property,
      std::function<void(const typename DependencyProperty<T>::ChangedArgs&)> observer) {
    return SlotOf(property).changed.Subscribe(std::move(observer));
  }

 protected:
  DependencyObject() = default;

  /// Stores a value that differs from the present one, runs the property's own callback and then
  /// tells the observers. A value that the property's check refuses is not stored; when the
  /// callback raises, the value stays stored.
  template <class T>
  void SetValue(const DependencyProperty<T>& property, std::type_identity_t<T> value) {
    Slot<T>& slot = SlotOf(property);
    if (slot.value == value) return;
    if (property.check) property.check(*this, value);
    slot.value = value;
    const DependencyPropertyChangedEventArgs<T> args{std::move(value)};
    AnnounceChange([&] { property.onChanged(*this, args); },
                   [&slot, args] { slot.changed.Raise(args); });
  }

 private:
  struct SlotBase {
    virtual ~SlotBase() = default;
  };

  template <class T>
  struct Slot final : SlotBase {
    explicit Slot(T value) : value(std::move(value)) {}
    T value;
    Event<const DependencyPropertyChangedEventArgs<T>&> changed;
  };

  template <class T>
  Slot<T>& SlotOf(const DependencyProperty<T>& property) const {
    dispatcher->VerifyAccess();
    auto& slot = slots[&property];
    if (!slot) slot = std::make_unique<Slot<T>>(property.defaultValue);
    return static_cast<Slot<T>&>(*slot);
  }

  void AnnounceChange(const std::function<void()>& callback, std::function<void()> notice);
  void DeliverNotices();
  void DeliverNoticesLater();

  const std::shared_ptr<CoreDispatcher> dispatcher = CoreDispatcher::GetForCurrentThread();
  mutable std::map<const DependencyPropertyBase*, std::unique_ptr<SlotBase>> slots;
  std::deque<std::function<void()>> notices;
};

}  // namespace VemraDX::platform
