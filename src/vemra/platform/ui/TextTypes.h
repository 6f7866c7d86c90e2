#pragma once

#include <cstdint>
#include <string>

// The values with which a host describes text.
namespace VemraDX::platform {

enum class HorizontalAlignment : std::int32_t { Left, Center, Right, Stretch };
enum class VerticalAlignment : std::int32_t { Top, Center, Bottom, Stretch };
enum class TextAlignment : std::int32_t { Center, Left, Right, Justify };

enum class TextWrapping : std::int32_t {
  NoWrap = 1,
  Wrap,            ///< Also breaks inside a word that is wider than the box.
  WrapWholeWords,  ///< Lets such a word overflow.
};

/// The name of a font family, held by shared_ptr. It never changes.
class FontFamily {
 public:
  explicit FontFamily(std::wstring source) : source(std::move(source)) {}

  const std::wstring& Source() const { return source; }

 private:
  const std::wstring source;
};

struct FontWeight {
  std::uint16_t Weight = 400;
  bool operator==(const FontWeight&) const = default;
};

namespace FontWeights {
inline constexpr FontWeight Thin{100};
inline constexpr FontWeight ExtraLight{200};
inline constexpr FontWeight Light{300};
inline constexpr FontWeight SemiLight{350};
inline constexpr FontWeight Normal{400};
inline constexpr FontWeight Medium{500};
inline constexpr FontWeight SemiBold{600};
inline constexpr FontWeight Bold{700};
inline constexpr FontWeight ExtraBold{800};
inline constexpr FontWeight Black{900};
inline constexpr FontWeight ExtraBlack{950};
}  // namespace FontWeights

}  // namespace VemraDX::platform
