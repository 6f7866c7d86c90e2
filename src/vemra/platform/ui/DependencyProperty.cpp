/*
 * Owns the registered properties in one mutex-guarded list for the whole process. Nothing is ever
 * removed from it, so the references from Register and the pointers from Registered stay valid.
 */
#include "vemra/platform/ui/DependencyProperty.h"

#include <mutex>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<DependencyPropertyBase>> properties;
};

Registry& TheRegistry() {
  static Immortal<Registry> registry;
  return *registry;
}

}  // namespace

std::vector<const DependencyPropertyBase*> DependencyPropertyBase::Registered() {
  const std::lock_guard guard(TheRegistry().mutex);
  std::vector<const DependencyPropertyBase*> result;
  for (const auto& property : TheRegistry().properties) result.push_back(property.get());
  return result;
}

void DependencyPropertyBase::Keep(std::unique_ptr<DependencyPropertyBase> property) {
  const std::lock_guard guard(TheRegistry().mutex);
  // Growing the vector moves only the owning pointers, and the properties keep their addresses.
  TheRegistry().properties.push_back(std::move(property));
}

}  // namespace VemraDX::platform
