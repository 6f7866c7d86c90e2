/*
 * Records drawing calls as commands and carries them out later in horizontal bands of rows. A
 * drawing method takes clip, matrix, colour and blend from `NewCommand`, sets a shape, and hands
 * it to `Add`, which works out the pixel bounds and counts the work. `Flush` replays the list
 * before it returns, while `FlushInBackground` moves it to `replaying` and lets recording go on.
 * One background replay runs at a time, and `AwaitReplay` has to come before other writes to the
 * target, so that pixels land in recorded order.
 */
#include "vemra/platform/graphics/detail/Canvas.h"

#include <cmath>

#include "vemra/platform/base/ThreadPool.h"
#include "vemra/platform/graphics/detail/Band.h"

namespace VemraDX::platform::detail {
namespace {

// Cairo works in 24.8 fixed point, and multiplies and adds coordinates on top of that.
constexpr double MaxCoordinate = 1 << 20;

// Work is counted in pixels. A path's step costs about as much as this many.
constexpr std::uint64_t WorkPerStep = 256;
// Less than this is done before another thread would have woken up.
constexpr std::uint64_t MinWorkPerBand = 1 << 16;
constexpr int MinRowsPerBand = 16;
// Fewer bands gain less from fills made as one than they lose: there are not enough of them to
// compete much for Cairo's pools, and a fill of shapes far apart goes through more memory.
constexpr std::size_t MinBandsToGather = 4;
// Bounds the memory that one long drawing takes.
constexpr std::size_t MaxRecordedCommands = 1 << 15;

constexpr cairo_matrix_t IdentityMatrix{1, 0, 0, 1, 0, 0};

Box ToBox(const D2D_RECT_F& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

Box ToBox(const PixelBox& box) {
  return {static_cast<double>(box.left), static_cast<double>(box.top),
          static_cast<double>(box.right), static_cast<double>(box.bottom)};
}

// A negative margin shrinks the box, which `AddPicture` relies on.
Box Inflated(const Box& box, double margin) {
  return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

// Nothing when a corner is not finite.
std::optional<Box> TransformedBounds(const Box& box, const cairo_matrix_t& matrix) {
  Box bounds = ToBox(EmptyBounds);
  for (const double cornerX : {box.left, box.right}) {
    for (const double cornerY : {box.top, box.bottom}) {
      const double x = matrix.xx * cornerX + matrix.xy * cornerY + matrix.x0;
      const double y = matrix.yx * cornerX + matrix.yy * cornerY + matrix.y0;
      // The sum is finite only if both terms are: opposite infinities add up to NaN, which fails
      // the test too.
      if (!std::isfinite(x + y)) return std::nullopt;
      bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                std::max(bounds.bottom, y)};
    }
  }
  return bounds;
}

Box Clamped(const Box& box, const Box& limit) {
  return {std::clamp(box.left, limit.left, limit.right),
          std::clamp(box.top, limit.top, limit.bottom),
          std::clamp(box.right, limit.left, limit.right),
          std::clamp(box.bottom, limit.top, limit.bottom)};
}

// The casts need values that fit an int, so callers clamp the box or check it with `IsWithinRange`
// first.
PixelBox RoundedOut(const Box& box) {
  return {static_cast<int>(std::floor(box.left)), static_cast<int>(std::floor(box.top)),
          static_cast<int>(std::ceil(box.right)), static_cast<int>(std::ceil(box.bottom))};
}

// 24.8 fixed point ends near 8.4 million, so a limit of about one million leaves Cairo a factor of
// eight for its sums.
bool IsWithinRange(const Box& box) {
  return std::max({-box.left, -box.top, box.right, box.bottom}) <= MaxCoordinate;
}

// NaN fails the comparison and becomes 0.
float ClampedToUnit(float value) {
  return value > 0 ? std::min(value, 1.0F) : 0.0F;
}

D2D1_COLOR_F ColorOf(const ID2D1SolidColorBrush& brush) {
  D2D1_COLOR_F color = brush.GetColor();
  color.a *= ClampedToUnit(brush.GetOpacity());
  return color;
}

// The matrix that maps `from` onto `to`, each axis by itself.
cairo_matrix_t Mapping(const Box& from, const Box& to) {
  // An empty `from` divides by zero. The infinity or NaN spreads to each mapped corner, so
  // `TransformedBounds` then returns nothing. Otherwise, 10..20 onto 100..140 gives scale 4 and
  // offset 60.
  const double scaleX = (to.right - to.left) / (from.right - from.left);
  const double scaleY = (to.bottom - to.top) / (from.bottom - from.top);
  return {scaleX, 0, 0, scaleY, to.left - from.left * scaleX, to.top - from.top * scaleY};
}

// Applies `first`, then `second`; swapping them gives another matrix.
cairo_matrix_t Product(const cairo_matrix_t& first, const cairo_matrix_t& second) {
  cairo_matrix_t result;
  cairo_matrix_multiply(&result, &first, &second);
  return result;
}

// A bitmap that lines up with the target's pixels misses them by a rounding error of the DPI.
// Without that error it is copied instead of being filtered.
void SnapToPixels(cairo_matrix_t& matrix) {
  const auto isNear = [](double value, double goal, double tolerance) {
    return std::abs(value - goal) < tolerance;
  };
  // An offset of 12.0004 becomes 12, while 12.5 stays and is filtered. Over 4096 pixels, a scale
  // that is off by 1e-6 drifts by just 0.004.
  if (isNear(matrix.xx, 1, 1e-6) && isNear(matrix.yy, 1, 1e-6) && matrix.xy == 0 &&
      matrix.yx == 0 && isNear(matrix.x0, std::round(matrix.x0), 1e-3) &&
      isNear(matrix.y0, std::round(matrix.y0), 1e-3)) {
    matrix = {1, 0, 0, 1, std::round(matrix.x0), std::round(matrix.y0)};
  }
}

// Carries out `commands` in as many bands as are worth it, each on a thread of its own.
void Replay(PixelBuffer& target, std::span<const Command> commands, std::uint64_t work,
            std::size_t maxBands) {
  if (commands.empty()) return;
  int top = static_cast<int>(target.Height());
  int bottom = 0;
  for (const Command& command : commands) {
    top = std::min(top, command.bounds.top);
    bottom = std::max(bottom, command.bounds.bottom);
  }
  // Positive, because `Add` drops commands whose bounds are empty.
  const std::size_t rows = bottom - top;
  // With work of 1,000,000 and 200 rows, work allows 15 bands and rows allow 12, so 12 are used
  // unless `maxBands` is lower. `maxBands` must be at least 1 for the clamp.
  const auto worthwhile = std::min<std::uint64_t>(work / MinWorkPerBand, rows / MinRowsPerBand);
  const auto bands = static_cast<std::size_t>(std::clamp<std::uint64_t>(worthwhile, 1, maxBands));
  // Multiplying before dividing makes neighbouring bands share an edge and the last one end at
  // `bottom`: 100 rows in 3 bands split at 0, 33, 66 and 100.
  const auto edge = [&](std::size_t band) { return top + static_cast<int>(rows * band / bands); };
  const bool gather = bands >= MinBandsToGather;
  ParallelFor(bands, [&](std::size_t band) {
    DrawBand(target, edge(band), edge(band + 1), commands, gather);
  });
}

}  // namespace

// The first clip is the whole target. Its size is read through `target`, since `pixels` has been
// moved from by then.
Canvas::Canvas(std::shared_ptr<PixelBuffer> pixels, const D2D1_DRAWING_STATE& state, bool useBands)
    : target(std::move(pixels)),
      state(state),
      useBands(useBands),
      clips{{0, 0, static_cast<int>(target->Width()), static_cast<int>(target->Height())}} {}

// A background replay refers to `target` and `replaying`, so it must end before the members go.
// Commands not yet flushed are dropped.
Canvas::~Canvas() {
  try {
    AwaitReplay();
  } catch (const std::exception&) {
    // Whoever ends a drawing without flushing it has no use for its pixels.
  }
}

// Clips lie on whole pixels and only shrink: 10.4..20.6 becomes 10..21, cut to the clip before it.
// A rotated rectangle clips to its bounding box.
void Canvas::PushClip(const D2D_RECT_F& rect) {
  const Box bounds = TransformedBounds(ToBox(rect), ToPixels()).value_or(Box{});
  const Box box = Clamped(bounds, ToBox(clips.back()));
  clips.push_back(RoundedOut(
      {std::round(box.left), std::round(box.top), std::round(box.right), std::round(box.bottom)}));
}

// Covers the current clip, which is already in pixels, hence the identity matrix. Copying replaces
// the old pixels, so a transparent colour erases them.
void Canvas::Clear(D2D1_COLOR_F color) {
  Command command = NewCommand(color);
  command.matrix = IdentityMatrix;
  command.blend = D2D1_PRIMITIVE_BLEND_COPY;
  command.shape = BoxShape{ToBox(clips.back())};
  Add(std::move(command), ToBox(clips.back()));
}

void Canvas::FillRectangle(const D2D_RECT_F& rect, const ID2D1SolidColorBrush& brush) {
  Command command = NewCommand(ColorOf(brush));
  Box box = ToBox(rect);
  // May change both the box and the matrix, so the shape and the extent are taken from the box
  // afterwards.
  FitToClip(command, box);
  command.shape = BoxShape{box};
  Add(std::move(command), box);
}

void Canvas::FillEllipse(const D2D1_ELLIPSE& ellipse, const ID2D1SolidColorBrush& brush) {
  const double x = ellipse.point.x;
  const double y = ellipse.point.y;
  Command command = NewCommand(ColorOf(brush));
  command.shape = EllipseShape{ellipse};
  Add(std::move(command),
      {x - ellipse.radiusX, y - ellipse.radiusY, x + ellipse.radiusX, y + ellipse.radiusY}, 6);
}

void Canvas::FillPath(std::shared_ptr<const Path> path, const ID2D1SolidColorBrush& brush) {
  // Stays valid after `path` is moved, because the command's shape then holds the path.
  const Path& outline = *path;
  Command command = NewCommand(ColorOf(brush));
  command.shape = FilledShape{std::move(path)};
  if (outline.isFinite) Add(std::move(command), ToBox(outline.hull), outline.StepCount());
}

void Canvas::StrokePath(std::shared_ptr<const Path> path, const ID2D1SolidColorBrush& brush,
                        float width, const ID2D1StrokeStyle& style) {
  // Written this way round, the width test turns away NaN as well.
  if (!path->isFinite || !(width > 0)) return;
  const Path& outline = *path;
  const bool hasMiters = style.lineJoin == D2D1_LINE_JOIN_MITER && !outline.roundJoins;
  // A miter may stick out by half the width times the limit: width 4 with limit 10 reaches 20,
  // other joins 2.
  const double reach = width / 2.0 * (hasMiters ? std::max(style.miterLimit, 1.0F) : 1);
  Command command = NewCommand(ColorOf(brush));
  command.shape = StrokedShape{std::move(path), width, style};
  Add(std::move(command), Inflated(ToBox(outline.hull), reach), outline.steps.size() * 4);
}

void Canvas::DrawBitmap(const ID2D1Bitmap& bitmap, const D2D_RECT_F& destination, float opacity,
                        const D2D_RECT_F& source) {
  // Only the alpha matters here: it carries the opacity, which `NewCommand` clamps.
  AddPicture(NewCommand({0, 0, 0, opacity}), bitmap, destination, source, false);
}

void Canvas::FillMask(const ID2D1Bitmap& mask, const D2D_RECT_F& place,
                      const ID2D1SolidColorBrush& brush) {
  // Source and destination are the same place, so the part of the mask at (10, 10) is drawn at
  // (10, 10).
  AddPicture(NewCommand(ColorOf(brush)), mask, place, place, true);
}

void Canvas::Paint(const D2D_RECT_F& bounds, const ID2D1SolidColorBrush& brush, Painter painter,
                   std::size_t steps) {
  Command command = NewCommand(ColorOf(brush));
  command.shape = std::move(painter);
  Add(std::move(command), ToBox(bounds), steps);
}

void Canvas::PaintNow(const D2D_RECT_F& bounds, const ID2D1SolidColorBrush& brush,
                      Painter painter) {
  // What was recorded earlier has to be in the pixels before the painter runs.
  Flush();
  Paint(bounds, brush, std::move(painter));
  work = 0;
  // Runs on the calling thread as one band over all rows. The exchange leaves the list empty even
  // if drawing throws.
  DrawBand(*target, 0, clips.front().bottom, std::exchange(commands, {}));
}

void Canvas::Flush() {
  AwaitReplay();
  Replay(*target, commands, work, useBands ? ProcessorCount() : 1);
  commands.clear();
  work = 0;
}

void Canvas::FlushInBackground() {
  if (!useBands || ProcessorCount() == 1) return Flush();
  // The running replay still reads `replaying`, which is overwritten next.
  AwaitReplay();
  replaying = std::exchange(commands, {});
  const std::uint64_t partWork = std::exchange(work, 0);
  auto done = std::make_shared<std::promise<void>>();
  replayed = done->get_future();
  try {
    // This thread goes on recording, so the replay leaves one processor to it.
    RunOnThreadPool(
        [&pixels = *target, &part = replaying, partWork, bands = ProcessorCount() - 1, done] {
          // Keeps an exception from escaping on the pool's thread; `AwaitReplay` throws it again
          // on the recording thread.
          try {
            Replay(pixels, part, partWork, bands);
            done->set_value();
          } catch (...) {
            done->set_exception(std::current_exception());
          }
        });
  } catch (const std::exception&) {
    // No thread can be had; this one does the work.
    replayed = {};
    // A local list is freed even if the replay throws.
    const std::vector<Command> part = std::exchange(replaying, {});
    Replay(*target, part, partWork, ProcessorCount());
  }
}

void Canvas::AwaitReplay() {
  if (!replayed.valid()) return;
  // Clears the replayed commands on return and also when `get` throws, in both cases after the
  // replay has ended.
  struct Release {
    std::vector<Command>& part;
    ~Release() { part.clear(); }
  } release{replaying};
  // Leaves the future invalid, so a second call returns at once.
  replayed.get();
}

// The DPI scale comes after the transform and so applies to its offset too: at twice `DefaultDpi`,
// a `dx` of 10 moves by 20 pixels.
cairo_matrix_t Canvas::ToPixels() const {
  const Matrix3x2F& m = state.transform;
  const double x = state.dpi.x / double{DefaultDpi};
  const double y = state.dpi.y / double{DefaultDpi};
  return {m.m11 * x, m.m12 * y, m.m21 * x, m.m22 * y, m.dx * x, m.dy * y};
}

Command Canvas::NewCommand(D2D1_COLOR_F color) const {
  const bool aliased = state.antialiasMode == D2D1_ANTIALIAS_MODE_ALIASED;
  return {.clip = clips.back(),
          .matrix = ToPixels(),
          .color = {ClampedToUnit(color.r), ClampedToUnit(color.g), ClampedToUnit(color.b),
                    ClampedToUnit(color.a)},
          .blend = state.primitiveBlend,
          .antialias = aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT};
}

// Turns an unrotated box into pixels and cuts it to the clip, so that a huge rectangle still
// passes the range check in `Add`. A box that is not finite is left as it is, for `Add` to drop.
void Canvas::FitToClip(Command& command, Box& box) const {
  if (command.matrix.xy != 0 || command.matrix.yx != 0) return;
  if (const auto bounds = TransformedBounds(box, command.matrix)) {
    box = Clamped(*bounds, ToBox(clips.back()));
    command.matrix = IdentityMatrix;
  }
}

void Canvas::AddPicture(Command command, const ID2D1Bitmap& bitmap, const D2D_RECT_F& destination,
                        const D2D_RECT_F& source, bool isMask) {
  const auto& pixels = bitmap.surface->pixels;
  const D2D_SIZE_F dips = bitmap.GetSize();
  const Box whole{0, 0, static_cast<double>(pixels->Width()),
                  static_cast<double>(pixels->Height())};
  const auto wanted =
      TransformedBounds(ToBox(source), Mapping({0, 0, dips.width, dips.height}, whole));
  if (!wanted) return;

  // Of a source that reaches beyond the bitmap, only the part within is drawn.
  const Box present = Clamped(*wanted, whole);
  // Shrinking first keeps a rounding error from adding a pixel: 0..20.0004 gives 0..20, not 0..21.
  // A part without width or height comes out empty.
  const PixelBox crop = RoundedOut(Inflated(present, -1e-3));
  const cairo_matrix_t toUser = Mapping(*wanted, ToBox(destination));
  const auto box = TransformedBounds(present, toUser);
  // Goes from bitmap to target pixels and is then inverted. It needs the command's matrix as it
  // was before `FitToClip`.
  cairo_matrix_t toBitmap = Product(toUser, command.matrix);
  if (crop.IsEmpty() || !box || cairo_matrix_invert(&toBitmap) != CAIRO_STATUS_SUCCESS) return;
  SnapToPixels(toBitmap);

  const bool opaque = bitmap.properties.alphaMode == D2D1_ALPHA_MODE_IGNORE;
  Picture picture{.box = *box,
                  .pixels = pixels,
                  .format = opaque ? CAIRO_FORMAT_RGB24 : CairoFormat(pixels->Format()),
                  .crop = crop,
                  .isMask = isMask};
  FitToClip(command, picture.box);
  // Maps the box's own space to the bitmap, so it has to use the matrix that `FitToClip` left. The
  // offsets below make the crop's corner the origin.
  picture.toCrop = Product(command.matrix, toBitmap);
  picture.toCrop.x0 -= crop.left;
  picture.toCrop.y0 -= crop.top;
  command.shape = std::make_shared<const Picture>(picture);
  Add(std::move(command), picture.box);
}

void Canvas::Add(Command command, const Box& extent, std::size_t steps) {
  const auto bounds = TransformedBounds(extent, command.matrix);
  if (!bounds || !IsWithinRange(*bounds)) return;
  // The extra pixel leaves room for softened edges.
  command.bounds = RoundedOut(Inflated(*bounds, 1)).Intersection(command.clip);
  if (command.bounds.IsEmpty()) return;
  // Bounds of 100 by 50 with 6 steps count as 5000 + 1536 = 6536, too little for a second band.
  work += static_cast<std::uint64_t>(command.bounds.Width()) * command.bounds.Height() +
          steps * WorkPerStep;
  commands.push_back(std::move(command));
  if (commands.size() == MaxRecordedCommands) FlushInBackground();
}

}  // namespace VemraDX::platform::detail
