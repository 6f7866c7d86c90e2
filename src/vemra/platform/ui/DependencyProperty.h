#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VemraDX::platform {

class DependencyObject;

template <class T>
struct DependencyPropertyChangedEventArgs {
  T NewValue;
};

/// The identity of a registered property. It lasts as long as the process.
class DependencyPropertyBase {
 public:
  DependencyPropertyBase(const DependencyPropertyBase&) = delete;
  DependencyPropertyBase& operator=(const DependencyPropertyBase&) = delete;
  virtual ~DependencyPropertyBase() = default;

  const std::wstring& Name() const { return name; }
  const std::wstring& OwnerName() const { return ownerName; }

  /// All properties so far, in the order of their registration.
  static std::vector<const DependencyPropertyBase*> Registered();

 protected:
  DependencyPropertyBase(std::wstring_view name, std::wstring_view ownerName)
      : name(name), ownerName(ownerName) {}

  static void Keep(std::unique_ptr<DependencyPropertyBase> property);

 private:
  std::wstring name;
  std::wstring ownerName;
};

/// A property of type T. Its static getter declares it, and so registers it once:
///
///     const DependencyProperty<double>& Lamp::LevelProperty() {
///       static const auto& property =
///           DependencyProperty<double>::Register<Lamp>(L"Level", 1.0, &Lamp::OnLevelChanged);
///       return property;
///     }
template <class T>
class DependencyProperty final : public DependencyPropertyBase {
 public:
  using ChangedArgs = DependencyPropertyChangedEventArgs<T>;
  using Callback = std::function<void(DependencyObject&, const ChangedArgs&)>;
  using Check = std::function<void(DependencyObject&, const T&)>;

  /// `onChanged` is a member of Owner or a function of an Owner&, with or without the ChangedArgs.
  /// `check`, a member of Owner or a function of an Owner& that takes the value, sees each new
  /// value before it is stored, and refuses it by raising: the property then keeps the value it
  /// had, and neither the callback nor the observers hear of the attempt.
  template <class Owner, class OnChanged = std::nullptr_t, class CheckValue = std::nullptr_t>
  static const DependencyProperty& Register(std::wstring_view name, T defaultValue,
                                            OnChanged onChanged = nullptr,
                                            CheckValue check = nullptr) {
    Callback callback = [](DependencyObject&, const ChangedArgs&) {};
    if constexpr (!std::is_null_pointer_v<OnChanged>) {
      callback = [onChanged](DependencyObject& object, const ChangedArgs& args) {
        if constexpr (std::is_invocable_v<OnChanged, Owner&, const ChangedArgs&>) {
          std::invoke(onChanged, static_cast<Owner&>(object), args);
        } else {
          std::invoke(onChanged, static_cast<Owner&>(object));
        }
      };
    }
    Check checkValue;
    if constexpr (!std::is_null_pointer_v<CheckValue>) {
      checkValue = [check](DependencyObject& object, const T& value) {
        std::invoke(check, static_cast<Owner&>(object), value);
      };
    }
    auto property =
        std::make_unique<DependencyProperty>(name, Owner::RuntimeClassName, std::move(defaultValue),
                                             std::move(callback), std::move(checkValue));
    const DependencyProperty& result = *property;
    Keep(std::move(property));
    return result;
  }

  DependencyProperty(std::wstring_view name, std::wstring_view ownerName, T defaultValue,
                     Callback onChanged, Check check = nullptr)
      : DependencyPropertyBase(name, ownerName),
        defaultValue(std::move(defaultValue)),
        onChanged(std::move(onChanged)),
        check(std::move(check)) {}

 private:
  friend class DependencyObject;

  T defaultValue;
  Callback onChanged;
  Check check;
};

}  // namespace VemraDX::platform
