#pragma once

#include <functional>

#include "vemra/core/ChangeTracker.h"
#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// What has been asked of a cache, and how far it has got with that.
struct DXInkCacheVersion {
  /// Asks to clear the cache and draw everything.
  void BumpCacheVersion() {
    full.Request();
    BumpSecondCacheVersion();
  }
  /// Asks to draw what has been added.
  void BumpSecondCacheVersion() { additions.Request(); }
  bool IsCacheStale() const { return full.IsPending(); }
  bool IsSecondCacheStale() const { return additions.IsPending(); }

  enum class Stage { Prepared, Drawn };
  void AdvanceCacheVersion(Stage stage) {
    for (ChangeTracker* chain : {&full, &additions}) {
      stage == Stage::Prepared ? chain->TakeSnapshot() : chain->Apply();
    }
  }

 private:
  ChangeTracker full;
  ChangeTracker additions;
};

/// Ink that has been drawn into a bitmap of the holder's size, and can be drawn on. It relies on
/// the lock of its layer.
class DXInkCache : public DXInkCacheVersion {
 public:
  /// How much of the content is in the bitmap. All zero when it has just been cleared.
  struct Progress {
    std::uint32_t baseCount = 0;
    std::uint32_t firstCount = 0;
    std::uint32_t secondCount = 0;
    std::uint32_t strokePointCount = 0;
    bool operator==(const Progress&) const = default;
  };
  /// Sets the transform, draws what is missing and notes how far it got.
  using Painter = std::function<void(ID2D1RenderTarget&, Progress&)>;

  explicit DXInkCache(PixelFormat format = PixelFormat::PBGRA32) : format(format) {}

  /// Calls `paint` unless the bitmap is up to date. After a failure, which makes it answer false,
  /// there is no bitmap and the next call starts afresh.
  [[nodiscard]] bool Refresh(const ID2D1DeviceContext& context, const Painter& paint);

  /// Changes whenever a drawing has cleared the bitmap or added to it, so that a copy of it can
  /// tell whether it is still a copy.
  std::uint64_t ContentVersion() const { return contentVersion; }
  /// Null until Refresh has succeeded.
  const std::shared_ptr<ID2D1Bitmap>& Bitmap() const { return bitmap; }
  /// Lays the bitmap, if there is one, over what the context holds.
  void Show(ID2D1DeviceContext& context, const Matrix3x2F& transform, float opacity) const;

  void DropBitmap() { bitmap.reset(); }
  /// Gives up the device objects.
  void Drop();

 private:
  [[nodiscard]] HRESULT Paint(const Painter& paint);

  const PixelFormat format;
  Progress progress;
  std::uint64_t contentVersion = 0;
  std::shared_ptr<ID2D1BitmapRenderTarget> target;
  std::shared_ptr<ID2D1Bitmap> bitmap;
};

}  // namespace VemraDX
