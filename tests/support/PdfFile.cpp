/*
 * Writes PDF files from page sources, leaving streams, page attributes and trailer entries as the
 * caller gives them. ObjectsOf lays out the objects in number order, and MakePdf writes them while
 * noting where each begins, then adds the cross-reference table and trailer. Deflate and
 * DeflateZeros share Compress, and their results can be the data of a stream whose entries name
 * /FlateDecode.
 */
#include "support/PdfFile.h"

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace VemraDX::test {
namespace {

constexpr const char* Resources =
    "/Font << /Font << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
    "/ExtGState << /Difference << /BM /Difference >> >>";

std::string StreamObject(const PdfStream& stream) {
  // The length counts the data as stored, after any compression, without the newline before
  // endstream.
  return "<< /Length " + std::to_string(stream.data.size()) + " " + stream.entries +
         " >>\nstream\n" + stream.data + "\nendstream";
}

// The catalogue, the page tree, and then each page followed by its content and its XObjects. They
// count from 1.
std::vector<std::string> ObjectsOf(const std::vector<PdfPageSource>& pages) {
  // The page tree must be object 2, but its list of kids is known only after the loop, so its
  // place is held empty.
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const PdfPageSource& page : pages) {
    // The references below rely on the order of the pushes: a first page with two XObjects is
    // object 3, its content 4, the XObjects 5 and 6, and the next page 7.
    const std::size_t number = objects.size() + 1;
    kids += std::to_string(number) + " 0 R ";
    std::string xObjects;
    for (std::size_t i = 0; i < page.xObjects.size(); ++i) {
      xObjects += "/X" + std::to_string(i) + " " + std::to_string(number + 2 + i) + " 0 R ";
    }
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(number + 1) +
                      " 0 R /Resources << " + Resources + " /XObject << " + xObjects + ">> >> " +
                      page.attributes + " >>");
    objects.push_back(StreamObject({page.contentEntries, page.content}));
    for (const PdfStream& xObject : page.xObjects) objects.push_back(StreamObject(xObject));
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  return objects;
}

// Feeds deflate with what `next` gives until it gives nothing.
std::string Compress(const std::function<std::string_view()>& next) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  std::string out;
  std::string_view in;
  int flush = Z_NO_FLUSH;
  do {
    // Input is asked for only when the last piece is used up, so a piece must stay valid until the
    // next call. An empty piece ends the input, and `next` is not called again.
    if (stream.avail_in == 0 && flush == Z_NO_FLUSH) {
      in = next();
      if (in.empty()) flush = Z_FINISH;
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
      stream.avail_in = static_cast<uInt>(in.size());
    }
    const std::size_t end = out.size();
    out.resize(end + 65536);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + end);
    stream.avail_out = 65536;
    const int result = deflate(&stream, flush);
    out.resize(out.size() - stream.avail_out);
    if (result == Z_STREAM_END) break;
    // Z_BUF_ERROR only says that no progress was possible this time, so the loop goes on.
    if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("deflate");
  } while (true);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string Deflate(const std::string& data) {
  bool given = false;
  // The first call gives the data and the second nothing, which finishes the stream.
  return Compress([&] { return std::exchange(given, true) ? std::string_view() : data; });
}

std::string DeflateZeros(std::uint64_t count) {
  const std::string zeros(1 << 20, '\0');
  return Compress([&] {
    // One block of zeros serves again and again: a count of 2500000 gives two full blocks, then
    // 402848 bytes, then nothing.
    const std::uint64_t size = std::min<std::uint64_t>(count, zeros.size());
    count -= size;
    return std::string_view(zeros).substr(0, size);
  });
}

std::vector<std::uint8_t> MakePdf(const std::vector<PdfPageSource>& pages,
                                  const std::string& trailerEntries) {
  // Opened at the end, since writing would otherwise start over the initial text.
  std::ostringstream file("%PDF-1.4\n", std::ios::ate);
  std::ostringstream table("0000000000 65535 f \n", std::ios::ate);
  int number = 1;
  for (const std::string& object : ObjectsOf(pages)) {
    // Table entries must be exactly 20 bytes long, hence the padding and the space before the
    // newline. The first object starts at 9, just after the header line.
    table << std::setfill('0') << std::setw(10) << file.tellp() << " 00000 n \n";
    file << number++ << " 0 obj\n" << object << "\nendobj\n";
  }
  const auto tableStart = file.tellp();
  // By now the number is one past the last object, which is the count that xref and /Size want,
  // with entry 0 included.
  file << "xref\n0 " << number << "\n"
       << table.str() << "trailer\n<< /Root 1 0 R /Size " << number << " " << trailerEntries
       << " >>\nstartxref\n"
       << tableStart << "\n%%EOF\n";
  const std::string text = file.str();
  return {text.begin(), text.end()};
}

std::shared_ptr<PdfDocument> LoadPdf(std::vector<std::uint8_t> bytes) {
  const auto stream = std::make_shared<InMemoryRandomAccessStream>(std::move(bytes));
  return PdfDocument::LoadFromStreamAsync(stream)->Get();
}

}  // namespace VemraDX::test
