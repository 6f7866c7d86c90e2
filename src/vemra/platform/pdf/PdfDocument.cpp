#include "vemra/platform/pdf/PdfDocument.h"

#include <algorithm>
#include <string>

// The library's own reports.
#include <Error.h>

#include "vemra/platform/pdf/detail/PageBounds.h"
#include "vemra/platform/pdf/detail/Poppler.h"

namespace VemraDX::platform {
namespace {

using Bytes = Handle<GBytes, g_bytes_unref>;

// Poppler can read on demand, but would take a failed read for the end of the file and draw half a
// page. Reading everything first also keeps a slow stream off the render thread.
Bytes ReadAll(IRandomAccessStream& stream) {
  const std::uint64_t size = stream.Size();
  if (size == 0) throw Exception(E_BAD_FORMAT, "Cannot open the PDF document: it is empty");
  const auto length = static_cast<std::size_t>(size);
  Handle<std::uint8_t, g_free> memory(
      static_cast<std::uint8_t*>(size <= G_MAXSSIZE ? g_try_malloc(length) : nullptr));
  if (!memory) throw Exception(E_OUTOFMEMORY, "The PDF document does not fit into memory");
  const std::size_t filled = ReadFully(stream, 0, {memory.get(), length});
  return Bytes(g_bytes_new_take(memory.release(), filled));
}

// The library reports damaged content, such as a JPEG that ends early, through one callback for the
// whole process, which prints unless it is replaced; the component writes no log.
void Silence() {
  detail::SilenceLogDomain("Poppler");
  setErrorCallback(
      [](ErrorCategory /*category*/, Goffset /*position*/, const char* /*message*/) {});
}

std::shared_ptr<PdfDocument> Load(IRandomAccessStream& stream) {
  static std::once_flag silenced;
  std::call_once(silenced, Silence);
  Bytes bytes = ReadAll(stream);

  const auto guard = detail::LockPoppler();
  detail::GLibError error;
  const auto native = std::make_shared<detail::NativePdfDocument>();
  native->handle.reset(poppler_document_new_from_bytes(bytes.get(), nullptr, error.Out()));
  // Kept to look into pages with the core of the library, which the GLib interface hides.
  native->bytes = std::move(bytes);
  if (!native->handle) {
    if (g_error_matches(*error.Out(), POPPLER_ERROR, POPPLER_ERROR_ENCRYPTED)) {
      throw Exception(E_WRONG_PASSWORD, "Cannot open the PDF document: it needs a password");
    }
    throw error.ToException(E_BAD_FORMAT, "Cannot open the PDF document");
  }
  const int pageCount = poppler_document_get_n_pages(native->handle.get());
  return std::make_shared<PdfDocument>(native, std::max(pageCount, 0));
}

// Looked into once, when the page is taken: each drawing of it then costs no more than its file can
// hold, whatever the view.
void Take(detail::PdfPageDrawing& page, const detail::BoundedPage& bounded, int index) {
  page.contentLeftOut = bounded.contentLeftOut;
  if (!bounded.file) return;
  page.boundedCopy.reset(poppler_document_new_from_bytes(bounded.file.get(), nullptr, nullptr));
  PopplerPage* copy =
      page.boundedCopy ? poppler_document_get_page(page.boundedCopy.get(), index) : nullptr;
  if (copy == nullptr) {
    page.contentLeftOut = true;
  } else {
    page.handle.reset(copy);
  }
}

void Bound(detail::NativePdfPage& page, const detail::NativePdfDocument& document, int index) {
  const auto budget = detail::PageBudget::ForFile(g_bytes_get_size(document.bytes.get()));
  const detail::BoundedPage bounded = detail::BoundPage(document.bytes.get(), index, budget, false);
  Take(page, bounded, index);
  page.pictureTileSide = bounded.contentLeftOut ? 0 : bounded.pictureTileSide;
  if (page.pictureTileSide == 0) return;
  page.tilesApart.handle.reset(poppler_document_get_page(document.handle.get(), index));
  Take(page.tilesApart, detail::BoundPage(document.bytes.get(), index, budget, true), index);
}

}  // namespace

std::shared_ptr<IAsyncOperation<std::shared_ptr<PdfDocument>>> PdfDocument::LoadFromStreamAsync(
    std::shared_ptr<IRandomAccessStream> stream) {
  return RunAsync([stream = NotNull(std::move(stream), "stream")] { return Load(*stream); });
}

std::shared_ptr<PdfPage> PdfDocument::GetPage(std::uint32_t index) const {
  if (index >= pageCount) {
    throw Exception(E_BOUNDS, "The PDF document has no page with index " + std::to_string(index) +
                                  "; its page count is " + std::to_string(pageCount));
  }
  const auto guard = detail::LockPoppler();
  const auto page = std::make_shared<detail::NativePdfPage>();
  page->handle.reset(poppler_document_get_page(native->handle.get(), static_cast<int>(index)));
  if (!page->handle) throw Exception(E_BAD_FORMAT, "The page of the PDF document is damaged");
  double width = 0;
  double height = 0;
  poppler_page_get_size(page->handle.get(), &width, &height);
  Bound(*page, *native, static_cast<int>(index));
  return std::make_shared<PdfPage>(page, Size{static_cast<float>(width * detail::DipsPerPoint),
                                              static_cast<float>(height * detail::DipsPerPoint)});
}

}  // namespace VemraDX::platform
