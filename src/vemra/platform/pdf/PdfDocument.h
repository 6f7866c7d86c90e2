#pragma once

#include <cstdint>
#include <memory>

#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Streams.h"
#include "vemra/platform/base/Types.h"

namespace VemraDX::platform {

namespace detail {
struct NativePdfDocument;
struct NativePdfPage;
}  // namespace detail

inline constexpr HRESULT E_BAD_FORMAT = MakeHResult(0x8007000B);
inline constexpr HRESULT E_WRONG_PASSWORD = MakeHResult(0x8007052B);

/// One page, which keeps its document's content alive. Any thread.
class PdfPage {
 public:
  PdfPage(std::shared_ptr<const detail::NativePdfPage> native, platform::Size size)
      : native(std::move(native)), size(size) {}

  /// In DIPs, as the page is meant to be seen: cropped and rotated.
  platform::Size Size() const { return size; }

  const detail::NativePdfPage& Native() const { return *native; }

 private:
  const std::shared_ptr<const detail::NativePdfPage> native;
  const platform::Size size;
};

/// A PDF file, held in memory. Any thread.
class PdfDocument {
 public:
  /// Reads the whole stream, and does not keep it. Fails with the stream's own error, with
  /// E_WRONG_PASSWORD for a file that needs a password, or with E_BAD_FORMAT.
  static std::shared_ptr<IAsyncOperation<std::shared_ptr<PdfDocument>>> LoadFromStreamAsync(
      std::shared_ptr<IRandomAccessStream> stream);

  PdfDocument(std::shared_ptr<const detail::NativePdfDocument> native, std::uint32_t pageCount)
      : native(std::move(native)), pageCount(pageCount) {}

  std::uint32_t PageCount() const { return pageCount; }

  /// Counted from 0. Raises E_BOUNDS beyond the last page, and E_BAD_FORMAT for a damaged one.
  /// Walks the page's content once, so that drawing it never costs more than the file can hold:
  /// images that would are left out of every drawing, and content that would is left out with
  /// the form it lies in, or, on the page itself, all of it.
  std::shared_ptr<PdfPage> GetPage(std::uint32_t index) const;

 private:
  const std::shared_ptr<const detail::NativePdfDocument> native;
  const std::uint32_t pageCount;
};

}  // namespace VemraDX::platform
