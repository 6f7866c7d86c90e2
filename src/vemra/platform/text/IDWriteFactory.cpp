#include "vemra/platform/text/IDWriteFactory.h"

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform {

std::shared_ptr<IDWriteFactory> DWriteCreateFactory() {
  static Immortal<std::shared_ptr<IDWriteFactory>> shared(std::make_shared<IDWriteFactory>());
  return *shared;
}

}  // namespace VemraDX::platform
