/*
 * Defines a 16-byte identifier that can be compared, ordered and used as a key in the standard
 * hashed containers.
 */
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace VemraDX::platform {

struct Guid {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};
  // Compares the fields in order of declaration, Data1 first, and supplies == too.
  auto operator<=>(const Guid&) const = default;
};

/// A random (version 4) Guid. Any thread.
Guid CoCreateGuid();

}  // namespace VemraDX::platform

template <>
struct std::hash<VemraDX::platform::Guid> {
  std::size_t operator()(const VemraDX::platform::Guid& guid) const noexcept;
};
