#pragma once

#include <memory>

namespace VemraDX::platform {

/// The entry to text layout. Any thread.
class IDWriteFactory {};

/// The one factory that the process shares.
std::shared_ptr<IDWriteFactory> DWriteCreateFactory();

}  // namespace VemraDX::platform
