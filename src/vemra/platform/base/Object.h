#pragma once

#include <cstddef>
#include <memory>

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

/// The base of every runtime class. Such a class is always held by a shared_ptr that its static
/// CreateInstance makes, and gives its activation name in a static `RuntimeClassName`.
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// How many objects exist in the process.
  static std::size_t LiveCount();

 protected:
  /// Constructors take a Key: make_shared can call them then, and code outside the class cannot.
  struct Key {
    explicit Key() = default;
  };

  Object();

  /// A new reference to `self`, which is `this`. Not available inside a constructor.
  template <class Self>
  static std::shared_ptr<Self> Share(Self* self) {
    return {self->shared_from_this(), self};
  }

  template <class Self>
  static std::weak_ptr<Self> Weak(Self* self) {
    return Share(self);
  }
};

/// Asks an object for an interface. Raises invalid-cast when it has none, or is null.
template <class Interface, class Source>
std::shared_ptr<Interface> Query(const std::shared_ptr<Source>& object, const char* whenMissing) {
  auto result = std::dynamic_pointer_cast<Interface>(object);
  if (!result) throw Exception(E_NOINTERFACE, whenMissing);
  return result;
}

/// Makes the objects of one runtime class.
class IActivationFactory {
 public:
  virtual ~IActivationFactory() = default;

  /// A new default-constructed object. Raises not-implemented when the class cannot be made so.
  virtual std::shared_ptr<Object> ActivateInstance() const = 0;
};

}  // namespace VemraDX::platform
