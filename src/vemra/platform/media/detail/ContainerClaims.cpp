#include "vemra/platform/media/detail/ContainerClaims.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

extern "C" {
#include <libavutil/avstring.h>
}

#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform::detail {
namespace {

// Boxes that hold the sample tables, through the levels that lead to them.
constexpr std::array<std::string_view, 7> Containers{"moov", "trak", "mdia", "minf",
                                                     "stbl", "moof", "traf"};
constexpr int MaxDepth = 8;

// Tables that give their number of entries after their version and flags, and the size of an entry.
// FFmpeg allocates all the entries before it reads them.
struct Table {
  std::string_view type;
  std::uint64_t entryBytes;
};
constexpr std::array<Table, 8> Tables{{{"stts", 8},
                                       {"ctts", 8},
                                       {"stss", 4},
                                       {"stps", 4},
                                       {"stsc", 12},
                                       {"stco", 4},
                                       {"co64", 8},
                                       {"elst", 12}}};

std::uint64_t BigEndian(const std::uint8_t* data, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | data[i];
  return value;
}

std::uint64_t LittleEndian(const std::uint8_t* data, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | data[i];
  return value;
}

[[noreturn]] void Refuse(const std::string& claim, std::uint64_t bytes, const char* holder) {
  throw Exception(MF_E_UNSUPPORTED_BYTESTREAM_TYPE, "The file's " + claim + ", more than the " +
                                                        std::to_string(bytes) + " bytes of its " +
                                                        holder + " hold");
}

class BoxWalker {
 public:
  explicit BoxWalker(IMFByteStream& bytes) : bytes(bytes), fileSize(bytes.Size()) {}

  void Walk(std::uint64_t begin, std::uint64_t end, int depth) {
    for (std::uint64_t at = begin; at + 8 <= end;) {
      std::array<std::uint8_t, 16> header{};
      const std::size_t got = ReadFully(bytes, at, header);
      if (got < 8) return;
      std::uint64_t size = BigEndian(header.data(), 4);
      std::uint64_t headerSize = 8;
      if (size == 1) {
        if (got < 16) return;
        size = BigEndian(header.data() + 8, 8);
        headerSize = 16;
      } else if (size == 0) {
        size = end - at;
      }
      if (size < headerSize || size > end - at) return;  // FFmpeg judges the damage.
      const std::string_view type(reinterpret_cast<const char*>(header.data() + 4), 4);
      if (std::ranges::find(Containers, type) != Containers.end()) {
        if (depth < MaxDepth) Walk(at + headerSize, at + size, depth + 1);
      } else if (const auto table = std::ranges::find(Tables, type, &Table::type);
                 table != Tables.end()) {
        CheckEntries(at + headerSize, size - headerSize, table->entryBytes);
      } else if (type == "stsz") {
        CheckSizes(at + headerSize, size - headerSize);
      } else if (type == "trun") {
        Check(Field(at + headerSize + 4), 1);
      }
      at += size;
    }
  }

 private:
  // The version and flags, one size for all samples or 0 for a table of sizes, and the count.
  void CheckSizes(std::uint64_t fields, std::uint64_t length) {
    const std::uint64_t size = Field(fields + 4);
    if (size != 0) return Check(Field(fields + 8), size);
    if (length >= 4) CheckEntries(fields + 4, length - 4, 4);
  }

  void CheckEntries(std::uint64_t fields, std::uint64_t length, std::uint64_t entryBytes) const {
    const std::uint64_t entries = Field(fields + 4);
    if (length >= 8 && entries <= (length - 8) / entryBytes) return;
    Refuse("table claims " + std::to_string(entries) + " entries", length, "box");
  }

  // Each sample has at least one byte.
  void Check(std::uint64_t samples, std::uint64_t bytesEach) const {
    if (samples <= fileSize / bytesEach) return;
    Refuse("sample table claims " + std::to_string(samples) + " samples", fileSize, "file");
  }

  std::uint64_t Field(std::uint64_t at) const {
    std::array<std::uint8_t, 4> field{};
    return ReadFully(bytes, at, field) == field.size() ? BigEndian(field.data(), 4) : 0;
  }

  IMFByteStream& bytes;
  const std::uint64_t fileSize;
};

// A list of texts may only hold what the file has. The sizes of the other chunks are left to
// FFmpeg: a recording that was never finished may claim any length.
void CheckRiffTexts(IMFByteStream& bytes) {
  const std::uint64_t fileSize = bytes.Size();
  for (std::uint64_t at = 12; at + 12 <= fileSize;) {
    std::array<std::uint8_t, 12> header{};
    if (ReadFully(bytes, at, header) < header.size()) return;
    const std::uint64_t size = LittleEndian(header.data() + 4, 4);
    const std::string_view type(reinterpret_cast<const char*>(header.data()), 4);
    const std::string_view list(reinterpret_cast<const char*>(header.data() + 8), 4);
    if (type == "LIST" && list == "INFO" && size > fileSize - at - 8) {
      Refuse("list of texts claims " + std::to_string(size) + " bytes", fileSize, "file");
    }
    at += 8 + size + (size & 1);
  }
}

}  // namespace

void RefuseOverlongClaims(IMFByteStream& bytes, const char* format) {
  if (av_match_name("mov", format)) {
    BoxWalker(bytes).Walk(0, bytes.Size(), 0);
  } else if (av_match_name("wav", format) || av_match_name("avi", format)) {
    CheckRiffTexts(bytes);
  }
}

}  // namespace VemraDX::platform::detail
