#include "vemra/platform/text/detail/Typesetter.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "vemra/platform/text/detail/Shaper.h"

// Lengths are in ems here, until they are stored in the result.
namespace VemraDX::platform::detail {
namespace {

constexpr double TabStop = 4;
// A box of a text's measured width has been through single precision, and still has to hold it.
constexpr double FitTolerance = 1 + 1e-5;
// Runs are words, or pieces of this many glyphs, so that what is off the target is cheap to skip.
constexpr std::size_t MaxGlyphsPerRun = 64;

struct Line {
  std::span<Cluster> clusters;  ///< Without the trailing white space.
  double width = 0;
  double trailingWidth = 0;
  double height = 0;
  double baseline = 0;
};

// How many clusters go on the next line: at least one, if there are any. White space always fits.
// Tabs get their width here.
std::size_t FitLine(std::span<Cluster> rest, double maxWidth, DWRITE_WORD_WRAPPING wrapping) {
  double x = 0;
  std::size_t lastWord = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    Cluster& cluster = rest[i];
    if (cluster.isTab) cluster.advance = TabStop - std::fmod(x, TabStop);
    if (cluster.startsWord) lastWord = i;
    x += cluster.advance;
    const bool fits = cluster.isSpace || x <= maxWidth * FitTolerance;
    if (fits || wrapping == DWRITE_WORD_WRAPPING_NO_WRAP) continue;
    if (lastWord > 0) return lastWord;
    if (i > 0 && cluster.advance > 0 && wrapping == DWRITE_WORD_WRAPPING_WRAP) return i;
  }
  return rest.size();
}

Line MeasureLine(std::span<Cluster> clusters, FontExtent emptyExtent,
                 const IDWriteTextFormat& format) {
  Line line{clusters};
  while (!line.clusters.empty() && line.clusters.back().isSpace) {
    line.trailingWidth += line.clusters.back().advance;
    line.clusters = line.clusters.first(line.clusters.size() - 1);
  }
  for (const Cluster& cluster : line.clusters) line.width += cluster.advance;

  FontExtent extent = clusters.empty() ? emptyExtent : FontExtent{};
  for (const Cluster& cluster : clusters) {
    extent = {std::max(extent.ascent, cluster.extent.ascent),
              std::max(extent.descent, cluster.extent.descent)};
  }
  const double em = format.fontSize;
  const auto& spacing = format.lineSpacing;
  line.height = spacing ? spacing->height / em : extent.ascent + extent.descent;
  line.baseline = spacing ? spacing->baseline / em : extent.ascent;
  return line;
}

void Justify(Line& line, double width) {
  const auto isGap = [](const Cluster& cluster) { return cluster.isSpace && !cluster.isTab; };
  // An indent keeps its width.
  const std::span words(std::ranges::find(line.clusters, false, &Cluster::isSpace),
                        line.clusters.end());
  const auto gaps = static_cast<double>(std::ranges::count_if(words, isGap));
  if (gaps == 0 || line.width >= width) return;
  for (Cluster& cluster : words) {
    if (isGap(cluster)) cluster.advance += (width - line.width) / gaps;
  }
  line.width = width;
}

std::vector<Line> BreakLines(std::vector<Paragraph>& paragraphs, const IDWriteTextFormat& format,
                             double maxWidth) {
  std::vector<Line> lines;
  for (Paragraph& paragraph : paragraphs) {
    std::span rest(paragraph.clusters);
    do {
      const std::size_t count = FitLine(rest, maxWidth, format.wordWrapping);
      lines.push_back(MeasureLine(rest.first(count), paragraph.emptyExtent, format));
      rest = rest.subspan(count);
      if (!rest.empty() && format.textAlignment == DWRITE_TEXT_ALIGNMENT_JUSTIFIED) {
        Justify(lines.back(), maxWidth);
      }
    } while (!rest.empty());
  }
  return lines;
}

// The last step of Unicode's bidirectional algorithm, which comes after the lines are known.
void ToVisualOrder(std::span<Cluster> clusters) {
  if (clusters.empty()) return;
  const int highest = std::ranges::max_element(clusters, {}, &Cluster::bidiLevel)->bidiLevel;
  for (int level = highest; level > 0; --level) {
    const auto isInside = [=](const Cluster& cluster) { return cluster.bidiLevel >= level; };
    for (auto end = clusters.begin(); end != clusters.end();) {
      const auto begin = std::find_if(end, clusters.end(), isInside);
      end = std::find_if_not(begin, clusters.end(), isInside);
      std::reverse(begin, end);
    }
  }
}

float ToDips(double ems, float fontSize) {
  return static_cast<float>(ems * fontSize);
}

void AddRuns(std::span<Cluster> clusters, double x, double baseline, float fontSize,
             std::vector<IDWriteTextLayout::Run>& runs) {
  DWRITE_GLYPH_RUN* run = nullptr;
  double runStart = 0;
  for (Cluster& cluster : clusters) {
    if (run && (cluster.isSpace || run->glyphs.size() >= MaxGlyphsPerRun)) run = nullptr;
    if (!run && !cluster.glyphs.empty()) {
      runs.push_back({{ToDips(x, fontSize), ToDips(baseline, fontSize)}, {fontSize}});
      run = &runs.back().glyphs;
      runStart = x;
    }
    for (auto& placed : cluster.glyphs) {
      placed.offset.x += static_cast<float>(x - runStart);
      run->glyphs.push_back(std::move(placed));
    }
    x += cluster.advance;
  }
}

// These give the share of the spare room that goes before the text.
double ShareBefore(DWRITE_TEXT_ALIGNMENT alignment) {
  if (alignment == DWRITE_TEXT_ALIGNMENT_CENTER) return 0.5;
  return alignment == DWRITE_TEXT_ALIGNMENT_TRAILING ? 1 : 0;
}

double ShareBefore(DWRITE_PARAGRAPH_ALIGNMENT alignment) {
  if (alignment == DWRITE_PARAGRAPH_ALIGNMENT_CENTER) return 0.5;
  return alignment == DWRITE_PARAGRAPH_ALIGNMENT_FAR ? 1 : 0;
}

}  // namespace

IDWriteTextLayout::Content Typeset(std::wstring_view text, const IDWriteTextFormat& format,
                                   D2D_SIZE_F box) {
  const double em = format.fontSize;
  const auto dips = [&](double ems) { return ToDips(ems, format.fontSize); };
  std::vector<Paragraph> paragraphs = Shape(text, format);
  const std::vector<Line> lines = BreakLines(paragraphs, format, box.width / em);

  double width = 0;
  double fullWidth = 0;
  double height = 0;
  for (const Line& line : lines) {
    width = std::max(width, line.width);
    fullWidth = std::max(fullWidth, line.width + line.trailingWidth);
    height += line.height;
  }
  // An infinite box has no far edge to align with, so it is taken to be as large as the text.
  const double boxWidth = std::isinf(box.width) ? width : box.width / em;
  const double boxHeight = std::isinf(box.height) ? height : box.height / em;
  const double share = ShareBefore(format.textAlignment);
  double top = (boxHeight - height) * ShareBefore(format.paragraphAlignment);

  IDWriteTextLayout::Content content{
      {dips((boxWidth - width) * share), dips(top), dips(width), dips(fullWidth), dips(height)}};
  for (const Line& line : lines) {
    const double left = (boxWidth - line.width) * share;
    content.lines.push_back({dips(left), dips(top), dips(left + line.width + line.trailingWidth),
                             dips(top + line.height)});
    ToVisualOrder(line.clusters);
    AddRuns(line.clusters, left, top + line.baseline, format.fontSize, content.runs);
    top += line.height;
  }
  return content;
}

}  // namespace VemraDX::platform::detail
