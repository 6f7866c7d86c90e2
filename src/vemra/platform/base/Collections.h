#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "vemra/platform/base/Object.h"

namespace VemraDX::platform {

/// A position in a collection, which it keeps alive. It starts at the first item.
template <class T>
class IIterator {
 public:
  virtual ~IIterator() = default;

  /// Raises out-of-bounds past the end.
  virtual T Current() const = 0;
  virtual bool HasCurrent() const = 0;
  /// Advances unless it is at the end, and answers HasCurrent.
  virtual bool MoveNext() = 0;

  /// Copies as many items as remain or fit, advances past them and answers their number.
  std::uint32_t GetMany(std::span<T> items) {
    if (!items.data()) throw Exception(E_POINTER, "The array for the items is null");
    std::uint32_t count = 0;
    for (; count < items.size() && HasCurrent(); MoveNext()) items[count++] = Current();
    return count;
  }
};

[[noreturn]] inline void ThrowNoCurrentItem() {
  throw Exception(E_BOUNDS, "The iterator is past the end, or its item has been removed");
}

/// Something that can be walked through any number of times. Hosts can implement it.
template <class T>
class IIterable {
 public:
  virtual ~IIterable() = default;
  virtual std::shared_ptr<IIterator<T>> First() const = 0;
};

/// One walk through an iterable, for a range-based `for`. A null iterable is empty.
template <class T>
class Walk {
 public:
  explicit Walk(std::shared_ptr<const IIterable<T>> items)
      : items(std::move(items)), position(this->items ? this->items->First() : nullptr) {}

  Walk begin() const { return *this; }
  std::default_sentinel_t end() const { return {}; }

  T operator*() const { return position->Current(); }
  void operator++() { position->MoveNext(); }
  bool operator==(std::default_sentinel_t) const { return !position || !position->HasCurrent(); }

 private:
  std::shared_ptr<const IIterable<T>> items;
  std::shared_ptr<IIterator<T>> position;
};

/// `for (const auto& item : Items(iterable))`
template <class Iterable>
auto Items(const std::shared_ptr<Iterable>& iterable) {
  return Walk<decltype(iterable->First()->Current())>(iterable);
}

/// An iterable whose items are reached by their index.
template <class T>
class IndexedIterable : public Object, public IIterable<T> {
 public:
  virtual std::uint32_t Size() const = 0;

  std::shared_ptr<IIterator<T>> First() const final {
    return std::make_shared<Iterator>(Share(this));
  }

 private:
  class Iterator final : public IIterator<T> {
   public:
    explicit Iterator(std::shared_ptr<const IndexedIterable> items) : items(std::move(items)) {}

    T Current() const override {
      if (!HasCurrent()) ThrowNoCurrentItem();
      return items->ItemAt(position);
    }
    bool HasCurrent() const override { return position < items->Size(); }
    bool MoveNext() override {
      if (HasCurrent()) ++position;
      return HasCurrent();
    }

   private:
    const std::shared_ptr<const IndexedIterable> items;
    std::uint32_t position = 0;
  };

  /// `index` is below Size.
  virtual T ItemAt(std::uint32_t index) const = 0;
};

/// A growable list. One thread at a time.
template <class T>
class Vector final : public IndexedIterable<T> {
 public:
  static std::shared_ptr<Vector> CreateInstance(std::vector<T> items = {}) {
    return std::make_shared<Vector>(Object::Key{}, std::move(items));
  }
  Vector(Object::Key, std::vector<T> items) : items(std::move(items)) {}

  std::uint32_t Size() const override { return static_cast<std::uint32_t>(items.size()); }
  void Append(T item) { items.push_back(std::move(item)); }

 private:
  T ItemAt(std::uint32_t index) const override { return items[index]; }

  std::vector<T> items;
};

}  // namespace VemraDX::platform
