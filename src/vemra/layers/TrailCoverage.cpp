#include "vemra/layers/TrailCoverage.h"

#include <algorithm>
#include <cmath>

namespace VemraDX {
namespace {

// Antialiasing reaches a pixel beyond a shape's bounds, and a clip is rounded to whole pixels.
constexpr float MarginInPixels = 2;

constexpr D2D1_COLOR_F Opaque{0, 0, 0, 1};

D2D_RECT_F Union(const D2D_RECT_F& a, const D2D_RECT_F& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

void Cover(ID2D1RenderTarget& mask, const ID2D1Geometry& shape) {
  DrawScope drawing(mask);
  mask.FillGeometry(shape, *mask.CreateSolidColorBrush(Opaque));
  ThrowIfFailed(drawing.End(), "Cannot draw a trail's mask");
}

}  // namespace

void TrailCoverage::Add(std::shared_ptr<ID2D1Geometry> piece) {
  pieces.push_back(std::move(piece));
}

void TrailCoverage::Show(ID2D1DeviceContext& context, const ID2D1Geometry& whole,
                         const ID2D1SolidColorBrush& brush) {
  const auto& target = context.GetBitmap();
  const Placement where{context.GetTransform(), context.GetDpi(),
                        target ? target->GetPixelSize() : SizeU{}};
  // Nothing shows under such a transform, and one that is not a number never equals the last.
  if (!where.transform.Inverted()) return;
  try {
    if (mask && where == placement) {
      AddPieces();
    } else {
      Redraw(context, where, whole);
    }
  } catch (...) {
    Drop();
    throw;
  }
  Fill(context, brush);
}

void TrailCoverage::Drop() {
  mask.reset();
  pieces.clear();
}

// On a new mask, so that a fill of the old one that the context has not carried out yet still
// finds it as it was.
void TrailCoverage::Redraw(const ID2D1DeviceContext& context, const Placement& where,
                           const ID2D1Geometry& whole) {
  Drop();
  auto fresh = context.CreateCompatibleRenderTarget(PixelFormat::A8);
  fresh->SetTransform(where.transform);
  Cover(*fresh, whole);
  mask = std::move(fresh);
  placement = where;
  extent = whole.GetBounds(where.transform);
}

// A piece laid over what the mask has keeps the larger coverage of each pixel. Where it runs along
// an edge that is already there, as at the joint with the piece before, that is what one fill of
// both would give.
void TrailCoverage::AddPieces() {
  if (pieces.empty()) return;
  std::shared_ptr<ID2D1Geometry> all = pieces.front();
  for (auto piece = pieces.begin() + 1; piece != pieces.end(); ++piece) {
    all = all->CombineWithGeometry(**piece);
  }
  pieces.clear();
  mask->SetPrimitiveBlend(D2D1_PRIMITIVE_BLEND_MAX);
  Cover(*mask, *all);
  extent = Union(extent, all->GetBounds(placement.transform));
}

// The mask lines up with the target's pixels, and only the part around the trail is filled.
void TrailCoverage::Fill(ID2D1DeviceContext& context, const ID2D1SolidColorBrush& brush) const {
  const D2D_SIZE_F size = mask->GetBitmap()->GetSize();
  const float x = MarginInPixels * DefaultDpi / placement.dpi.x;
  const float y = MarginInPixels * DefaultDpi / placement.dpi.y;
  // Bounds that are not a number, from points that are not, leave the whole mask.
  const D2D_RECT_F clip{std::fmax(extent.left - x, 0.0F), std::fmax(extent.top - y, 0.0F),
                        std::fmin(extent.right + x, size.width),
                        std::fmin(extent.bottom + y, size.height)};
  if (!(clip.left < clip.right && clip.top < clip.bottom)) return;

  const Matrix3x2F transform = context.GetTransform();
  const D2D1_ANTIALIAS_MODE antialias = context.GetAntialiasMode();
  context.SetTransform(Matrix3x2F::Identity());
  context.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
  context.PushAxisAlignedClip(clip);
  context.FillOpacityMask(*mask->GetBitmap(), brush);
  context.PopAxisAlignedClip();
  context.SetAntialiasMode(antialias);
  context.SetTransform(transform);
}

}  // namespace VemraDX
