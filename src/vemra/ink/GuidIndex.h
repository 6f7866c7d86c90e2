#pragma once

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "vemra/core/Platform.h"

namespace VemraDX {

/// Finds a small value by the Guid that `KeyOf` reads from it.
///
/// It is one flat table with linear probing. std::unordered_map follows several pointers for each
/// lookup, which took half the time of loading a data set too large for the processor's cache.
template <class Value, const Guid& (*KeyOf)(const Value&)>
class GuidIndex {
 public:
  std::optional<Value> Find(const Guid& id) const {
    if (count == 0) return std::nullopt;
    return slots[Probe(id, HashOf(id))].Content();
  }

  /// Answers the value that it replaces.
  std::optional<Value> Put(Value value) {
    if (count * 3 >= slots.size() * 2) Grow();
    const std::size_t hash = HashOf(KeyOf(value));
    const Slot old = std::exchange(slots[Probe(KeyOf(value), hash)], Slot{hash, value});
    if (old.IsFree()) ++count;
    return old.Content();
  }

  /// Answers the value that it removes.
  std::optional<Value> Take(const Guid& id) {
    if (count == 0) return std::nullopt;
    const std::size_t index = Probe(id, HashOf(id));
    const auto value = slots[index].Content();
    if (value) Vacate(index);
    return value;
  }

 private:
  static constexpr std::size_t MinSlots = 16;

  struct Slot {
    bool IsFree() const { return hash == 0; }
    std::optional<Value> Content() const { return IsFree() ? std::nullopt : std::optional(value); }

    std::size_t hash = 0;
    Value value{};
  };

  static std::size_t HashOf(const Guid& id) {
    return std::max<std::size_t>(std::hash<Guid>()(id), 1);
  }

  /// The number of slots is a power of two.
  std::size_t Wrapped(std::size_t index) const { return index & (slots.size() - 1); }

  /// The slot that holds the Guid, or else the free one where it belongs.
  std::size_t Probe(const Guid& id, std::size_t hash) const {
    for (std::size_t index = Wrapped(hash);; index = Wrapped(index + 1)) {
      const Slot& slot = slots[index];
      if (slot.IsFree() || (slot.hash == hash && KeyOf(slot.value) == id)) return index;
    }
  }

  /// A gap would end later searches too early, so whatever was placed past it moves up.
  void Vacate(std::size_t gap) {
    for (std::size_t next = Wrapped(gap + 1); !slots[next].IsFree(); next = Wrapped(next + 1)) {
      if (Wrapped(next - slots[next].hash) < Wrapped(next - gap)) continue;
      slots[gap] = slots[next];
      gap = next;
    }
    slots[gap] = {};
    --count;
  }

  void Grow() {
    const auto old = std::exchange(slots, std::vector<Slot>(std::max(slots.size() * 2, MinSlots)));
    for (const Slot& slot : old) {
      if (!slot.IsFree()) slots[Probe(KeyOf(slot.value), slot.hash)] = slot;
    }
  }

  std::vector<Slot> slots;
  std::size_t count = 0;
};

}  // namespace VemraDX
