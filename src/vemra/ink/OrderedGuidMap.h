#pragma once

#include <map>
#include <optional>

#include "vemra/ink/GuidIndex.h"
#include "vemra/platform/base/Collections.h"

namespace VemraDX {

/// Objects by their Id, in the order of their insertion. An object stays under the Id that it had
/// when it was inserted. One thread at a time.
///
/// Iterators survive any change of the map. One whose object has been removed raises out-of-bounds
/// from Current, and moves on to the object that followed.
template <class Item>
class OrderedGuidMap : public Object, public IIterable<std::shared_ptr<Item>> {
 public:
  std::uint32_t Size() const { return static_cast<std::uint32_t>(order.size()); }

  void Clear() {
    objects = {};
    order.clear();
  }

  /// Puts the object last, in place of any other with its Id.
  void Insert(std::shared_ptr<Item> object) {
    const Guid id = NotNull(object.get(), "ink object")->Id();
    const auto entry = order.emplace_hint(order.end(), nextRank++, Entry{id, std::move(object)});
    if (const auto replaced = objects.Put(entry)) order.erase(*replaced);
  }

  /// False when there is no such object.
  bool Remove(const Guid& id) {
    const auto known = objects.Take(id);
    if (known) order.erase(*known);
    return known.has_value();
  }

  bool HasKey(const Guid& id) const { return objects.Find(id).has_value(); }

  /// Null when there is no such object.
  std::shared_ptr<Item> Lookup(const Guid& id) const {
    const auto known = objects.Find(id);
    return known ? (*known)->second.object : nullptr;
  }

  bool IsFirst(const Guid& id) const { return !order.empty() && order.begin()->second.id == id; }

  std::shared_ptr<IIterator<std::shared_ptr<Item>>> First() const override {
    return std::make_shared<Iterator>(Share(this));
  }

 protected:
  OrderedGuidMap() = default;

  /// Visits the objects from an index on, at a cost that depends on their number alone.
  template <class Visit>
  void ForEachFrom(std::uint32_t index, Visit visit) const {
    if (index >= Size()) return;
    auto entry = index == 0 ? order.begin() : std::prev(order.end(), Size() - index);
    for (; entry != order.end(); ++entry) visit(entry->second.object);
  }

 private:
  struct Entry {
    Guid id;
    std::shared_ptr<Item> object;
  };
  /// By a number that rises with each insertion, so that a position outlasts its entry.
  using Order = std::map<std::uint64_t, Entry>;
  using Position = typename Order::const_iterator;

  static const Guid& IdAt(const Position& entry) { return entry->second.id; }

  class Iterator final : public IIterator<std::shared_ptr<Item>> {
   public:
    explicit Iterator(std::shared_ptr<const OrderedGuidMap> owner) : map(std::move(owner)) {
      MoveTo(map->order.begin());
    }

    std::shared_ptr<Item> Current() const override {
      auto object = id ? map->Lookup(*id) : nullptr;
      if (!object) ThrowNoCurrentItem();
      return object;
    }
    bool HasCurrent() const override { return id.has_value(); }
    bool MoveNext() override {
      if (HasCurrent()) MoveTo(map->order.upper_bound(rank));
      return HasCurrent();
    }

   private:
    void MoveTo(Position entry) {
      if (entry == map->order.end()) return id.reset();
      rank = entry->first;
      id = entry->second.id;
    }

    const std::shared_ptr<const OrderedGuidMap> map;
    std::uint64_t rank = 0;
    std::optional<Guid> id;
  };

  Order order;
  GuidIndex<Position, &IdAt> objects;
  std::uint64_t nextRank = 0;
};

}  // namespace VemraDX
