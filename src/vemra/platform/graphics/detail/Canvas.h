#pragma once

#include <future>
#include <optional>
#include <vector>

#include "vemra/platform/graphics/ID2D1RenderTarget.h"
#include "vemra/platform/graphics/detail/Command.h"

namespace VemraDX::platform::detail {

/// One drawing, from BeginDraw to EndDraw. It turns calls into commands with pixel bounds, leaves
/// out what is invisible or beyond Cairo's range, and replays the rest in horizontal bands, one for
/// each processor when there is enough to do. A long drawing is replayed in parts, each on other
/// threads while the next is recorded, so the target's pixels are complete only after Flush.
class Canvas {
 public:
  /// `state` is the render target's own, and is read at each call.
  Canvas(std::shared_ptr<PixelBuffer> target, const D2D1_DRAWING_STATE& state, bool useBands);
  /// Waits for a part that is still being replayed; its failure is lost.
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool DrawsInto(const PixelBuffer& pixels) const { return &pixels == target.get(); }

  void PushClip(const D2D_RECT_F& rect);
  void PopClip() { clips.pop_back(); }
  bool HasClip() const { return clips.size() > 1; }

  void Clear(D2D1_COLOR_F color);
  void FillRectangle(const D2D_RECT_F& rect, const ID2D1SolidColorBrush& brush);
  void FillEllipse(const D2D1_ELLIPSE& ellipse, const ID2D1SolidColorBrush& brush);
  void FillPath(std::shared_ptr<const Path> path, const ID2D1SolidColorBrush& brush);
  void StrokePath(std::shared_ptr<const Path> path, const ID2D1SolidColorBrush& brush, float width,
                  const ID2D1StrokeStyle& style);
  void DrawBitmap(const ID2D1Bitmap& bitmap, const D2D_RECT_F& destination, float opacity,
                  const D2D_RECT_F& source);
  void FillMask(const ID2D1Bitmap& mask, const D2D_RECT_F& place,
                const ID2D1SolidColorBrush& brush);

  /// Records other Cairo drawing that stays within `bounds`, in the current coordinates. `steps`
  /// counts the segments of its paths, to judge how many bands it is worth.
  void Paint(const D2D_RECT_F& bounds, const ID2D1SolidColorBrush& brush, Painter painter,
             std::size_t steps = 1);

  /// The same, but now, on this thread and at most once, for libraries that cannot draw in bands.
  void PaintNow(const D2D_RECT_F& bounds, const ID2D1SolidColorBrush& brush, Painter painter);

  /// Carries out what has been recorded, and raises the first failure of any part.
  void Flush();

 private:
  cairo_matrix_t ToPixels() const;
  Command NewCommand(D2D1_COLOR_F color) const;
  /// Narrows `box` to what can show, so that a huge zoom stays within Cairo's range.
  void FitToClip(Command& command, Box& box) const;
  void AddPicture(Command command, const ID2D1Bitmap& bitmap, const D2D_RECT_F& destination,
                  const D2D_RECT_F& source, bool isMask);
  /// `extent` holds the shape, in its own coordinates; `steps` is a measure of its complexity.
  void Add(Command command, const Box& extent, std::size_t steps = 1);
  /// Starts to replay what has been recorded on other threads, once the part before has ended.
  void FlushInBackground();
  /// Waits for the part that is being replayed, and raises its failure.
  void AwaitReplay();

  const std::shared_ptr<PixelBuffer> target;
  const D2D1_DRAWING_STATE& state;
  const bool useBands;
  std::vector<PixelBox> clips;
  std::vector<Command> commands;
  std::uint64_t work = 0;
  /// The part that other threads replay. It is let go on this thread, as its shapes may hold
  /// objects that expect that.
  std::vector<Command> replaying;
  std::future<void> replayed;
};

}  // namespace VemraDX::platform::detail
