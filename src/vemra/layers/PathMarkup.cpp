/*
 * Translates path markup into calls on a Direct2D geometry sink. Parse sets the fill mode, then
 * cuts the text at its command letters and hands each letter, with the text up to the next one, to
 * a FigureWriter. The writer reads one group of numbers at a time from Arguments and keeps the
 * current point and whether a figure is open. Errors travel as exceptions until ParsePathMarkup
 * turns them into an HRESULT.
 */
#include "vemra/layers/PathMarkup.h"

#include <algorithm>
#include <string>
#include <utility>

#include "vemra/platform/base/InvariantNumbers.h"

namespace VemraDX {
namespace {

// The index of the first command letter from `from` on, or the text's length.
std::size_t FindPathCommand(std::wstring_view text, std::size_t from) {
  // The letter e is not in the set, so an exponent does not split a number. Neither is F, so the
  // search passes over a leading fill rule.
  return std::min(text.find_first_of(L"MmLlHhVvCcQqSsTtAaZz", from), text.size());
}

// The text between one command letter and the next.
class Arguments {
 public:
  Arguments(std::wstring_view text, std::size_t commandIndex)
      : rest(text), commandIndex(commandIndex) {}

  bool IsEmpty() const { return rest.empty(); }

  // Steps over the one separator that may end a group of numbers.
  void EndGroup() { rest.remove_prefix(rest.empty() ? 0 : 1); }

  float ReadPathNumber() { return static_cast<float>(ParseInvariantDouble(ReadWord())); }
  std::int32_t ReadPathInteger() { return ParseInvariantInteger(ReadWord()); }
  // Braces evaluate from left to right, so x is read before y; function arguments would not
  // promise that order.
  D2D_POINT_2F ReadPoint() { return {ReadPathNumber(), ReadPathNumber()}; }

 private:
  std::wstring_view ReadWord() {
    constexpr std::wstring_view Separators = L" ,";
    const std::size_t start = rest.find_first_not_of(Separators);
    if (start == rest.npos) {
      throw Exception(E_INVALIDARG,
                      "The command at index " + std::to_string(commandIndex) + " lacks a number");
    }
    // For the last word the search finds nothing, and the huge count that results is clipped to
    // the end of the text.
    const std::wstring_view word =
        rest.substr(start, rest.find_first_of(Separators, start) - start);
    rest.remove_prefix(start + word.size());
    return word;
  }

  std::wstring_view rest;
  const std::size_t commandIndex;
};

class FigureWriter {
 public:
  explicit FigureWriter(ID2D1GeometrySink& sink) : sink(sink) {}

  void Run(wchar_t command, Arguments arguments) {
    if (command == L'Z' || command == L'z') return EndFigure(D2D1_FIGURE_END_CLOSED);
    // These have to leave before the loop, since RunGroup would take them for arcs.
    if (std::wstring_view(L"SsTt").find(command) != std::wstring_view::npos) return;
    for (; !arguments.IsEmpty(); arguments.EndGroup()) RunGroup(command, arguments);
  }

  void EndFigure(D2D1_FIGURE_END end) {
    // The flag is cleared as it is read, so a figure closed by Z is not ended again by the next M
    // or by the end of the text.
    if (std::exchange(isFigureOpen, false)) sink.EndFigure(end);
  }

 private:
  void RunGroup(wchar_t command, Arguments& arguments) {
    switch (command) {
      case L'M': return MoveTo(arguments.ReadPoint());
      case L'm':
        // After "M 10,10", "m 5,5" begins a figure at (15, 15). The sum is complete before MoveTo
        // changes the current point.
        return MoveTo(
            {current.x + arguments.ReadPathNumber(), current.y + arguments.ReadPathNumber()});
      case L'L':
      case L'l': return LineTo(arguments.ReadPoint());
      case L'H':
      // Only x is given: after "M 10,20", "H 50" draws to (50, 20).
      case L'h': return LineTo({arguments.ReadPathNumber(), current.y});
      case L'V':
      case L'v': return LineTo({current.x, arguments.ReadPathNumber()});
      case L'C':
      case L'c': return AddBezier(arguments);
      case L'Q':
      case L'q': return AddQuadraticBezier(arguments);
      default: return AddArc(arguments);
    }
  }

  void MoveTo(D2D_POINT_2F point) {
    // Direct2D does not allow a figure to begin inside another, so the previous one is ended
    // first, unclosed.
    EndFigure(D2D1_FIGURE_END_OPEN);
    current = point;
    sink.BeginFigure(current);
    isFigureOpen = true;
  }

  void LineTo(D2D_POINT_2F point) {
    current = point;
    sink.AddLine(current);
  }

  void AddBezier(Arguments& arguments) {
    const D2D_POINT_2F control1 = arguments.ReadPoint();
    const D2D_POINT_2F control2 = arguments.ReadPoint();
    current = arguments.ReadPoint();
    sink.AddBezier(control1, control2, current);
  }

  void AddQuadraticBezier(Arguments& arguments) {
    const D2D_POINT_2F control = arguments.ReadPoint();
    current = arguments.ReadPoint();
    sink.AddQuadraticBezier(control, current);
  }

  // "A 5,5 0 1 0 10,0" reads as radii 5 and 5, angle 0, the large arc, counter-clockwise, ending
  // at (10, 0).
  void AddArc(Arguments& arguments) {
    const D2D_SIZE_F radii{arguments.ReadPathNumber(), arguments.ReadPathNumber()};
    const float angle = arguments.ReadPathNumber();
    const bool large = arguments.ReadPathInteger() != 0;
    const bool clockwise = arguments.ReadPathInteger() != 0;
    current = arguments.ReadPoint();
    sink.AddArc(
        {current, radii, angle,
         clockwise ? D2D1_SWEEP_DIRECTION_CLOCKWISE : D2D1_SWEEP_DIRECTION_COUNTER_CLOCKWISE,
         large ? D2D1_ARC_SIZE_LARGE : D2D1_ARC_SIZE_SMALL});
  }

  ID2D1GeometrySink& sink;
  D2D_POINT_2F current;
  bool isFigureOpen = false;
};

D2D1_FILL_MODE ReadFillMode(std::wstring_view text) {
  // The rule counts only at the very start of the text; anything else there, or a lone F, means
  // alternate.
  if (text.size() < 2 || text[0] != L'F' || text[1] == L'0') return D2D1_FILL_MODE_ALTERNATE;
  if (text[1] == L'1') return D2D1_FILL_MODE_WINDING;
  throw Exception(E_INVALIDARG, "The fill rule is neither F0 nor F1");
}

void Parse(std::wstring_view text, ID2D1GeometrySink& sink) {
  // Direct2D wants the fill mode before the first figure begins.
  sink.SetFillMode(ReadFillMode(text));
  FigureWriter writer(sink);
  for (std::size_t at = FindPathCommand(text, 0); at < text.size();) {
    // In "M0,0L10,0" the first command is at 0 and the next at 4, so M gets "0,0". L finds no
    // successor, and gets the rest up to the length, 9.
    const std::size_t next = FindPathCommand(text, at + 1);
    writer.Run(text[at], {text.substr(at + 1, next - at - 1), at});
    at = next;
  }
  writer.EndFigure(D2D1_FIGURE_END_OPEN);
}

}  // namespace

HRESULT ParsePathMarkup(const wchar_t* text, ID2D1GeometrySink& sink) {
  // A null text counts as empty, and the sink is not touched.
  if (!text || !*text) return S_FALSE;
  return ToHResult([&] { Parse(text, sink); });
}

}  // namespace VemraDX
