/*
 * Scales, flips, rotates and converts pictures of four bytes a pixel, writing each result to a
 * buffer other than its source. Work on whole pictures is split into jobs of neighbouring rows
 * that may run at the same time, so a row's work must write to that row alone. Scaling takes the
 * picture apart into four grey planes, shrinks or enlarges each with libswscale, and weaves them
 * together again once all are done.
 */
#include "vemra/platform/imaging/detail/PixelOperations.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

extern "C" {
#include <libswscale/swscale.h>
}

#include "vemra/platform/base/ThreadPool.h"
#include "vemra/platform/imaging/IWICImagingFactory.h"
#include "vemra/platform/media/detail/FFmpegLog.h"

namespace VemraDX::platform::detail {
namespace {

constexpr std::size_t PixelsPerJob = 1 << 17;

// The scaler's filters have a limited length, so greater reductions take several steps.
constexpr std::uint32_t MaxReduction = 32;

PixelBuffer ScalePlaneOnce(const PixelBuffer& source, SizeU size) {
  PixelBuffer result(size, PixelFormat::A8);
  const auto height = static_cast<int>(source.Height());
  // A null context and a negative result from the scaler both end in the exception below, and the
  // handle frees the context either way.
  const Handle<SwsContext, sws_freeContext> scaler(
      sws_getContext(static_cast<int>(source.Width()), height, AV_PIX_FMT_GRAY8,
                     static_cast<int>(size.width), static_cast<int>(size.height), AV_PIX_FMT_GRAY8,
                     SWS_AREA | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
  // The scaler takes up to four planes. Grey has one, so the other entries stay null or 0.
  const std::array<const std::uint8_t*, 4> from{source.Row(0)};
  const std::array<std::uint8_t*, 4> to{result.Row(0)};
  const std::array<int, 4> fromStride{static_cast<int>(source.Stride())};
  const std::array<int, 4> toStride{static_cast<int>(result.Stride())};
  if (!scaler || sws_scale(scaler.get(), from.data(), fromStride.data(), 0, height, to.data(),
                           toStride.data()) < 0) {
    throw Exception(WINCODEC_ERR_IMAGESIZEOUTOFRANGE, "The picture cannot be scaled to that size");
  }
  return result;
}

// Each side shrinks to a 32nd at most per step, but never below its target: a width of 10,000
// bound for 5 goes through 312 and 9. Enlarging takes one step, as the target is then the greater
// value, and a plane that already has the size is returned as it is.
PixelBuffer ScalePlane(PixelBuffer plane, SizeU size) {
  while (plane.Size() != size) {
    plane = ScalePlaneOnce(plane, {std::max(size.width, plane.Width() / MaxReduction),
                                   std::max(size.height, plane.Height() / MaxReduction)});
  }
  return plane;
}

PixelBuffer ExtractPlane(const PixelBuffer& source, std::size_t channel) {
  PixelBuffer plane(source.Size(), PixelFormat::A8);
  const std::size_t width = source.Width();
  for (std::size_t y = 0; y < source.Height(); ++y) {
    const std::uint8_t* from = source.Row(y) + channel;
    std::uint8_t* to = plane.Row(y);
    // A plane takes every fourth byte, starting from its channel's place in the pixel.
    for (std::size_t x = 0; x < width; ++x) to[x] = from[x * 4];
  }
  return plane;
}

}  // namespace

void ForEachRow(SizeU size, const std::function<void(std::size_t)>& body) {
  // The width must not be 0. At 1920 by 1080 a job has 68 rows, which makes 16 jobs, the last with
  // 60 rows. Pictures wider than a job's share of pixels get one row per job.
  const std::size_t rowsPerJob = std::max<std::size_t>(1, PixelsPerJob / size.width);
  ParallelFor((size.height + rowsPerJob - 1) / rowsPerJob, [&](std::size_t job) {
    const std::size_t end = std::min<std::size_t>(size.height, (job + 1) * rowsPerJob);
    for (std::size_t y = job * rowsPerJob; y < end; ++y) body(y);
  });
}

// Each channel is scaled as a grey picture, because packed RGB would pass through YUV. Averaging
// premultiplied values is what keeps the colour of transparent pixels out of their neighbours.
PixelBuffer ScaleByArea(const PixelBuffer& source, SizeU size) {
  SilenceFFmpeg();
  PixelBuffer result(size, source.Format());
  // Each job fills just its own slot, so the slots need no lock. The merge below reads all four,
  // and so has to wait for every job.
  std::array<std::optional<PixelBuffer>, 4> planes;
  ParallelFor(planes.size(), [&](std::size_t channel) {
    planes[channel] = ScalePlane(ExtractPlane(source, channel), size);
  });
  ForEachRow(size, [&](std::size_t y) {
    for (std::size_t channel = 0; channel < planes.size(); ++channel) {
      const std::uint8_t* from = planes[channel]->Row(y);
      std::uint8_t* to = result.Row(y) + channel;
      for (std::size_t x = 0; x < size.width; ++x) to[x * 4] = from[x];
    }
  });
  return result;
}

// Only the alpha changes. Premultiplied colours stay as they are, so the picture looks as if laid
// over black: half-transparent white, stored as four times 128, becomes an opaque mid-grey.
PixelBuffer MakeOpaque(const PixelBuffer& source) {
  PixelBuffer result(source.Size());
  ForEachRow(source.Size(), [&](std::size_t y) {
    std::uint8_t* row = result.Row(y);
    std::memcpy(row, source.Row(y), result.Stride());
    for (std::size_t x = 0; x < result.Width(); ++x) row[x * 4 + 3] = 255;
  });
  return result;
}

SizeU RotatedSize(SizeU size, unsigned options) {
  // The bit for 90 degrees is also set in the value for 270, and both swap the sides.
  return (options & WICBitmapTransformRotate90) != 0 ? SizeU{size.height, size.width} : size;
}

PixelBuffer FlipAndRotate(const PixelBuffer& source, unsigned options) {
  PixelBuffer result(RotatedSize(source.Size(), options), source.Format());
  FlipAndRotateInto(source, options, result);
  return result;
}

// The result must already have the size that RotatedSize gives. Flips apply to the source before
// the clockwise rotation, so each one just changes the edge from which reading starts, and a half
// turn with both flips cancels out.
void FlipAndRotateInto(const PixelBuffer& source, unsigned options, PixelBuffer& result) {
  const unsigned rotation = options & WICBitmapTransformRotate270;
  const bool swapsAxes = (rotation & WICBitmapTransformRotate90) != 0;
  // Whether the source is read from its right edge, and from its bottom edge.
  const bool fromRight = (rotation >= WICBitmapTransformRotate180) !=
                         ((options & WICBitmapTransformFlipHorizontal) != 0);
  const bool fromBottom =
      (rotation == WICBitmapTransformRotate90 || rotation == WICBitmapTransformRotate180) !=
      ((options & WICBitmapTransformFlipVertical) != 0);

  // The source pixel that lands at the result's top left. Taking the last pixel from the stride
  // relies on rows without padding.
  const std::uint8_t* corner =
      source.Row(fromBottom ? source.Height() - 1 : 0) + (fromRight ? source.Stride() - 4 : 0);
  std::ptrdiff_t columnStep = fromRight ? -4 : 4;
  std::ptrdiff_t rowStep = static_cast<std::ptrdiff_t>(source.Stride()) * (fromBottom ? -1 : 1);
  // After the swap, a step along a result row moves through source rows. For a 3 by 2 source
  // turned by 90 degrees, the corner is at byte 12, and the first result row reads bytes 12 and 0,
  // the second 16 and 4.
  if (swapsAxes) std::swap(columnStep, rowStep);

  const auto width = static_cast<std::ptrdiff_t>(result.Width());
  ForEachRow(result.Size(), [&](std::size_t y) {
    const std::uint8_t* from = corner + static_cast<std::ptrdiff_t>(y) * rowStep;
    std::uint8_t* to = result.Row(y);
    for (std::ptrdiff_t x = 0; x < width; ++x) std::memcpy(to + x * 4, from + x * columnStep, 4);
  });
}

}  // namespace VemraDX::platform::detail

namespace VemraDX::platform::detail {
namespace {

template <RowAlpha Kind>
void ConvertRow(const std::uint8_t* from, std::uint8_t* to, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, from += Kind == RowAlpha::None ? 3 : 4, to += 4) {
    const unsigned alpha = Kind == RowAlpha::None ? 255 : from[3];
    const std::uint8_t red = from[0];
    const std::uint8_t green = from[1];
    const std::uint8_t blue = from[2];
    std::size_t i = 0;
    for (const unsigned value : {blue, green, red}) {
      // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 100. Colours that are
      // already premultiplied are capped at their alpha, which they must not exceed, and with no
      // alpha the cap of 255 changes nothing.
      to[i++] = static_cast<std::uint8_t>(Kind == RowAlpha::Straight ? (value * alpha + 127) / 255
                                                                     : std::min(value, alpha));
    }
    to[3] = static_cast<std::uint8_t>(alpha);
  }
}

}  // namespace

void RgbRowToPremultipliedBgra(const std::uint8_t* from, std::uint8_t* to, std::size_t width,
                               RowAlpha alpha) {
  // Chosen once per row, so that the loop over the pixels has the kind fixed at compile time. The
  // source has three bytes a pixel without alpha and four otherwise.
  switch (alpha) {
    case RowAlpha::None: return ConvertRow<RowAlpha::None>(from, to, width);
    case RowAlpha::Straight: return ConvertRow<RowAlpha::Straight>(from, to, width);
    case RowAlpha::Premultiplied: return ConvertRow<RowAlpha::Premultiplied>(from, to, width);
  }
}

}  // namespace VemraDX::platform::detail
