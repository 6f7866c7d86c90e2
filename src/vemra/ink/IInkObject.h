#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Collections.h"

namespace VemraDX {

enum class InkObjectKind : std::int32_t { ConstantWidthStroke = 0, VariableWidthStroke = 1 };

/// One piece of ink, as a host sees it.
class IInkObject {
 public:
  virtual ~IInkObject() = default;

  virtual Guid Id() const = 0;
  virtual InkObjectKind Kind() const = 0;
  /// An object with the same Id and values. The two share one list of points.
  virtual std::shared_ptr<IInkObject> Clone() const = 0;
};

/// A stroke's points as bytes to store: little-endian floats in canvas units, with no header.
class IInkStroke {
 public:
  virtual ~IInkStroke() = default;

  virtual std::uint32_t PointCount() const = 0;
  /// In bytes.
  virtual std::uint32_t PointDataSize() const = 0;
  /// Copies as many of the bytes as fit.
  virtual void GetPoints(std::span<std::uint8_t> buffer) const = 0;
};

using InkObjects = IIterable<std::shared_ptr<IInkObject>>;

}  // namespace VemraDX
