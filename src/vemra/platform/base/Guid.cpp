/*
 * Draws random Guids from a generator that each thread seeds for itself, so no lock is needed, and
 * hashes a Guid by its bytes.
 */
#include "vemra/platform/base/Guid.h"

#include <bit>
#include <random>
#include <string_view>

namespace VemraDX::platform {
namespace {

std::mt19937_64 SeededGenerator() {
  std::random_device entropy;
  std::seed_seq seed{entropy(), entropy(), entropy(), entropy(),
                     entropy(), entropy(), entropy(), entropy()};
  return std::mt19937_64(seed);
}

}  // namespace

Guid CoCreateGuid() {
  thread_local std::mt19937_64 generator = SeededGenerator();
  auto guid = std::bit_cast<Guid>(std::array<std::uint64_t, 2>{generator(), generator()});
  // Sets the version, 4, in the top four bits: 0xABCD becomes 0x4BCD.
  guid.Data3 = (guid.Data3 & 0x0FFF) | 0x4000;
  // Sets the variant, binary 10, in the top two bits: 0xFF becomes 0xBF.
  guid.Data4[0] = (guid.Data4[0] & 0x3F) | 0x80;
  return guid;
}

}  // namespace VemraDX::platform

std::size_t std::hash<VemraDX::platform::Guid>::operator()(
    const VemraDX::platform::Guid& guid) const noexcept {
  // The fields leave no padding, so equal Guids have equal bytes.
  const auto bytes = std::bit_cast<std::array<char, sizeof guid>>(guid);
  return std::hash<std::string_view>()({bytes.data(), bytes.size()});
}
