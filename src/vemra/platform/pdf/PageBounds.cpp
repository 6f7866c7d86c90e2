#include "vemra/platform/pdf/detail/PageBounds.h"

#include "vemra/platform/pdf/detail/ImageHeaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The library's headers need this one first.
#include <Object.h>

#include <Array.h>
#include <Catalog.h>
#include <Dict.h>
#include <Gfx.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <JBIG2Stream.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Parser.h>
#include <Stream.h>
#include <XRef.h>

namespace VemraDX::platform::detail {
namespace {

// Gfx offers to stop after about every eleventh operator.
constexpr std::uint64_t OperatorsPerCheck = 11;
// Drawing a form fetches and parses its stream and saves the state: it costs the library about as
// much as a hundred operators.
constexpr std::uint64_t OperatorsPerForm = 100;
// Leaving a part out lets the walk reach what lies beyond it, which may exceed the budget too. A
// page that still does after a few rounds is not worth more: its content is left out.
constexpr int Rounds = 4;

// Enough for the tables and metadata before the size of a JPEG or JPEG 2000 picture in real files.
constexpr std::size_t HeaderLimit = 1 << 20;

// A tile whose side is longer than this many times the page's longer side is drawn one tile at a
// time rather than through a picture of it.
constexpr double TileSidesPerPage = 2;

ByteReader ReaderOf(Stream& stream) {
  return [&stream](std::span<std::uint8_t> buffer) {
    return std::size_t(std::max(0, stream.doGetChars(int(buffer.size()), buffer.data())));
  };
}

// What an image drawn at this size costs. JPEG and JBIG2 decoders size their buffers by headers
// in the data, which may claim more than the image's dictionary does.
// A JBIG2 decoder makes the bitmap of the page that its segments claim, first from the globals
// and then from the image's own data.
std::uint64_t Jbig2Pixels(Stream& data) {
  std::uint64_t pixels = 0;
  Object* globals = static_cast<JBIG2Stream&>(data).getGlobalsStream();
  if (globals != nullptr && globals->isStream()) {
    Stream& stream = *globals->getStream();
    stream.reset();
    pixels = Jbig2PagePixels(ReaderOf(stream), HeaderLimit);
    stream.close();
  }
  Stream& encoded = *data.getNextStream();
  encoded.reset();
  pixels = std::max(pixels, Jbig2PagePixels(ReaderOf(encoded), HeaderLimit));
  encoded.close();
  return pixels;
}

std::uint64_t PixelsOf(int width, int height, Stream* data, bool inlineImage) {
  const std::uint64_t claimed =
      width > 0 && height > 0 ? std::uint64_t(width) * std::uint64_t(height) : 0;
  const StreamKind kind = data != nullptr ? data->getKind() : strWeird;
  if (kind != strDCT && kind != strJBIG2) return claimed;
  Stream* encoded = data->getNextStream();
  std::uint64_t framed = 0;
  if (kind == strJBIG2) {
    framed = Jbig2Pixels(*data);
  } else {
    encoded->reset();
    framed = JpegFramePixels(ReaderOf(*encoded), HeaderLimit);
    encoded->close();
  }
  // The data of an inline image lies in the content, which is read on past it: what the header
  // took is given back.
  if (inlineImage) static_cast<EmbedStream*>(encoded->getBaseStream())->rewind();
  return std::max(claimed, framed);
}

// A fax decoder keeps two rows of its own width, whatever the image's width is. Files that leave
// the width of a fax row out get the decoder's default, which may be wider than the image.
constexpr int DefaultFaxColumns = 1728;

bool FaxRowsWiderThan(int columns, const Object& width) {
  return columns > std::max(width.isInt() ? width.getInt() : 0, DefaultFaxColumns);
}

Object LookupEither(Dict& dict, const char* name, const char* abbreviation) {
  Object value = dict.lookup(name);
  return value.isNull() ? dict.lookup(abbreviation) : std::move(value);
}

// The width of the rows that a fax decoder among an inline image's filters works in, read from
// its entries as the library reads them; 0 without one.
int InlineFaxColumns(Dict& dict) {
  const Object filters = LookupEither(dict, "Filter", "F");
  const Object parameters = LookupEither(dict, "DecodeParms", "DP");
  const int count = filters.isArray() ? filters.arrayGetLength() : 1;
  for (int i = 0; i < count; ++i) {
    const Object filter = filters.isArray() ? filters.arrayGet(i) : filters.copy();
    if (!filter.isName("CCITTFaxDecode") && !filter.isName("CCF")) continue;
    const Object own = parameters.isArray() ? parameters.arrayGet(i)
                       : filters.isArray()  ? Object(objNull)
                                            : parameters.copy();
    const Object columns = own.isDict() ? own.dictLookup("Columns") : Object(objNull);
    return columns.isInt() ? std::max(columns.getInt(), 1) : DefaultFaxColumns;
  }
  return 0;
}

// The data under a JPEG decoder, or nothing when it is longer than `limit`.
std::vector<std::uint8_t> EncodedJpeg(Stream& decoder, std::uint64_t limit) {
  Stream& encoded = *decoder.getNextStream();
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 1 << 16> buffer{};
  encoded.reset();
  for (int read = 1; read > 0 && data.size() <= limit;) {
    read = std::max(0, encoded.doGetChars(int(buffer.size()), buffer.data()));
    data.insert(data.end(), buffer.begin(), buffer.begin() + read);
  }
  encoded.close();
  if (data.size() > limit) return {};
  return data;
}

// The colour transform that a JPEG decoder, the last of a stream's filters, is given; -1 for
// none. Parameters stand beside their filters, in an array when the filters are.
int ColorTransformOf(Stream& decoder) {
  Dict& dict = *decoder.getDict();
  const Object filters = dict.lookup("Filter");
  const Object parameters = dict.lookup("DecodeParms");
  Object own;
  if (filters.isArray() && parameters.isArray() && filters.arrayGetLength() > 0) {
    own = parameters.arrayGet(filters.arrayGetLength() - 1);
  } else if (!filters.isArray()) {
    own = parameters.copy();
  }
  const Object transform = own.isDict() ? own.dictLookup("ColorTransform") : Object(objNull);
  return transform.isInt() ? transform.getInt() : -1;
}

// Whether the filters of an inline image end in JPEG 2000.
bool NamesJpeg2000(const Object& filter) {
  if (filter.isArray()) {
    const int length = filter.arrayGetLength();
    return length > 0 && NamesJpeg2000(filter.arrayGetNF(length - 1));
  }
  return filter.isName("JPXDecode");
}

bool IsSpace(int c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The data of an inline image, up to the EI that ends it, of which the first `limit` bytes are
// kept.
std::vector<char> InlineData(Stream& content, std::size_t limit) {
  std::vector<char> data;
  int before = ' ';
  for (int c = content.getChar(); c != EOF; c = content.getChar()) {
    if (IsSpace(before) && c == 'E') {
      const int next = content.getChar();
      if (next == 'I') {
        const int after = content.lookChar();
        if (after == EOF || IsSpace(after)) break;
      }
      if (data.size() < limit) data.push_back(char(c));
      c = next;
      if (c == EOF) break;
    }
    if (data.size() < limit) data.push_back(char(c));
    before = c;
  }
  return data;
}

// The pixels that the JPEG 2000 header of inline data claims, through whatever filters lie
// before it.
std::uint64_t InlineJpeg2000Pixels(std::vector<char>& data, Object&& dict) {
  auto* bytes = new MemStream(data.data(), 0, Goffset(data.size()), std::move(dict));
  const std::unique_ptr<Stream> filtered(bytes->addFilters(bytes->getDict()));
  if (filtered->getKind() != strJPX) return 0;
  Stream& encoded = *filtered->getNextStream();
  encoded.reset();
  const std::uint64_t pixels = Jpeg2000Pixels(ReaderOf(encoded), HeaderLimit);
  encoded.close();
  return pixels;
}

// A JPEG 2000 decoder makes its whole picture when the image's parameters are first asked for,
// and a fax decoder its rows when it is made, which for an inline image is before any device sees
// it. So the content is read ahead, as the interpreter reads it, for inline JPEG 2000 images that
// claim more than the budget and inline fax images whose rows are wider than the image.
//
// Content that nests deeper than the budget is left out where it does, and the walk stops a few
// operators after that, so reading on beyond a margin would only cost.
bool HoldsCostlyInlineImage(XRef& xref, Object& content, const PageBudget& budget) {
  // Poppler's lexer aborts the process on anything else, such as the null of a page without
  // content.
  if (!content.isStream() && !content.isArray()) return false;
  constexpr std::uint64_t BeyondTooDeep = 1024;
  Parser parser(&xref, &content, false);
  int nesting = 0;
  std::uint64_t end = budget.operators;
  for (std::uint64_t count = 0; count < end; ++count) {
    Object object = parser.getObj();
    if (object.isEOF()) return false;
    if (object.isCmd("q") && ++nesting > budget.nesting) end = std::min(end, count + BeyondTooDeep);
    if (object.isCmd("Q")) --nesting;
    if (!object.isCmd("BI")) continue;
    Object dict(new Dict(&xref));
    bool jpeg2000 = false;
    for (object = parser.getObj(); !object.isCmd("ID") && !object.isEOF();
         object = parser.getObj()) {
      if (!object.isName()) continue;
      const std::string key = object.getName();
      Object value = parser.getObj();
      if (value.isEOF()) return false;
      if (key == "F" || key == "Filter") jpeg2000 = NamesJpeg2000(value);
      dict.dictAdd(key.c_str(), std::move(value));
    }
    if (object.isEOF() || parser.getStream() == nullptr) return false;
    if (FaxRowsWiderThan(InlineFaxColumns(*dict.getDict()),
                         LookupEither(*dict.getDict(), "Width", "W"))) {
      return true;
    }
    std::vector<char> data = InlineData(*parser.getStream(), jpeg2000 ? HeaderLimit : 0);
    if (jpeg2000 && InlineJpeg2000Pixels(data, std::move(dict)) > budget.pixels) return true;
  }
  return false;
}

// Forms and patterns, and streams that say nothing of what they are: the glyphs of a Type 3 font
// and appearances of annotations, which the library draws as forms whatever they say, need no
// more than a length. Fonts, profiles, functions and the like name what they are, or give entries
// of their own.
bool IsContent(Dict& dict) {
  const Object subtype = dict.lookup("Subtype");
  if (subtype.isName("Form") || dict.hasKey("PatternType")) return true;
  return !std::ranges::any_of(
      std::array{"Type", "Subtype", "N", "Length1", "FunctionType", "Width"},
      [&](const char* key) { return dict.hasKey(key); });
}

/// What one walk found over budget.
struct Excess {
  /// Images and forms that are drawn by reference.
  std::set<Ref> parts;
  /// The page's own content, or something it draws that cannot be left out alone.
  bool pageContent = false;
  /// Tiling patterns whose one tile is far larger than the page, with their boxes, to be drawn one
  /// tile at a time.
  std::map<Ref, std::array<double, 4>> tilesApart;
  /// JPEG images whose decoder warns of damage, to be drawn from their samples.
  std::set<Ref> damagedJpegs;
  /// The longest side, in points, of a tile that is drawn through a picture of it.
  double pictureTileSide = 0;
};

Object EmptyForm(XRef* xref);

/// A device that draws nothing and adds up what each drawing would cost. An image that does not
/// fit into what is left of the budget is marked, and the walk goes on past it; content that
/// exceeds the budget ends the walk and is marked: the innermost form when it nests too deep, the
/// outermost when it runs too long.
class CostWalk final : public OutputDev {
 public:
  CostWalk(XRef& xref, const PageBudget& budget, bool allTilesApart)
      : xref(xref), budget(budget), allTilesApart(allTilesApart) {}

  Excess Walk(Page& page) {
    // As the renderer draws it for the screen: cropped, with its annotations.
    page.displaySlice(this, 72, 72, 0, false, true, -1, -1, -1, -1, false, &CostWalk::ShouldStop,
                      this, nullptr, nullptr, false);
    for (const auto& [form, original] : silenced) xref.setModifiedObject(&original, form);
    return excess;
  }

  bool upsideDown() override { return true; }
  bool useDrawChar() override { return false; }
  bool interpretType3Chars() override { return true; }

  // The renderer draws a tile that fills its step exactly into a picture of its own, at the scale
  // of the drawing, and repeats that picture; its content is walked once. Other tiles it draws one
  // by one, each costing what a form costs. A picture of a tile much larger than the page would
  // cost far more than the page itself at every scale, so such a pattern is drawn one tile at a
  // time too. That is exact but where the edges of its tiles cross the page, which tiles drawn one
  // by one show as a faint seam.
  bool useTilingPatternFill() override { return true; }
  bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* /*catalog*/, GfxTilingPattern* pattern,
                         const double* matrix, int x0, int y0, int x1, int y1, double xStep,
                         double yStep) override {
    const double* box = pattern->getBBox();
    bool apart = xStep != box[2] - box[0] || yStep != box[3] - box[1];
    if (!apart) {
      const double side = TileSide(*state, matrix, box);
      if (allTilesApart ||
          !(side <= TileSidesPerPage * std::max(state->getPageWidth(), state->getPageHeight()))) {
        apart = true;
        DrawApart(pattern->getPatternRefNum(), box);
      } else {
        excess.pictureTileSide = std::max(excess.pictureTileSide, side);
      }
    }
    if (apart) {
      const auto tiles = std::uint64_t(std::max(x1 - x0, 0)) * std::uint64_t(std::max(y1 - y0, 0));
      operators += std::min(tiles, budget.operators) * OperatorsPerForm;
      if (operators > budget.operators && !stopped)
        Exceed(forms.empty() ? nullptr : &forms.front());
    }
    if (!stopped) {
      gfx->drawForm(pattern->getContentStream(), pattern->getResDict(), matrix, pattern->getBBox());
    }
    return true;
  }

  // Gradients are drawn by the renderer's own device; splitting them up here would only cost.
  bool useShadedFills(int /*type*/) override { return true; }
  bool functionShadedFill(GfxState* /*state*/, GfxFunctionShading* /*shading*/) override {
    return true;
  }
  bool axialShadedFill(GfxState* /*state*/, GfxAxialShading* /*shading*/, double /*tMin*/,
                       double /*tMax*/) override {
    return true;
  }
  bool radialShadedFill(GfxState* /*state*/, GfxRadialShading* /*shading*/, double /*sMin*/,
                        double /*sMax*/) override {
    return true;
  }
  bool gouraudTriangleShadedFill(GfxState* /*state*/,
                                 GfxGouraudTriangleShading* /*shading*/) override {
    return true;
  }
  bool patchMeshShadedFill(GfxState* /*state*/, GfxPatchMeshShading* /*shading*/) override {
    return true;
  }

  void saveState(GfxState* /*state*/) override {
    if (++nesting > budget.nesting && !stopped) Exceed(forms.empty() ? nullptr : &forms.back());
  }
  void restoreState(GfxState* /*state*/) override { --nesting; }
  // The library asks whether to stop only within content of ten operators or more, so forms that
  // draw each other many times would never be stopped: once the walk stops, each form it enters
  // draws nothing the next time it is drawn.
  void beginForm(Ref id) override {
    forms.push_back(id);
    operators += OperatorsPerForm;
    if (operators > budget.operators && !stopped) Exceed(&forms.front());
    if (stopped) Silence(id);
  }
  void endForm(Ref /*id*/) override {
    if (!forms.empty()) forms.pop_back();
  }

  // What an image costs is known from its dictionary and the header of its data.
  void drawImageMask(GfxState* /*state*/, Object* ref, Stream* str, int width, int height,
                     bool /*invert*/, bool /*interpolate*/, bool inlineImg) override {
    Spend(ref, PixelsOf(width, height, str, inlineImg));
  }
  void setSoftMaskFromImageMask(GfxState* /*state*/, Object* ref, Stream* str, int width,
                                int height, bool /*invert*/, bool inlineImg,
                                double* /*baseMatrix*/) override {
    Spend(ref, PixelsOf(width, height, str, inlineImg));
  }
  void unsetSoftMaskFromImageMask(GfxState* /*state*/, double* /*baseMatrix*/) override {}
  void drawImage(GfxState* /*state*/, Object* ref, Stream* str, int width, int height,
                 GfxImageColorMap* /*colorMap*/, bool /*interpolate*/, const int* /*maskColors*/,
                 bool inlineImg) override {
    if (Spend(ref, PixelsOf(width, height, str, inlineImg))) LookForDamage(ref, str);
  }
  // Masks are streams of their own, never inline.
  void drawMaskedImage(GfxState* /*state*/, Object* ref, Stream* str, int width, int height,
                       GfxImageColorMap* /*colorMap*/, bool /*interpolate*/, Stream* maskStr,
                       int maskWidth, int maskHeight, bool /*maskInvert*/,
                       bool /*maskInterpolate*/) override {
    if (Spend(ref, PixelsOf(width, height, str, false) +
                       PixelsOf(maskWidth, maskHeight, maskStr, false))) {
      LookForDamage(ref, str);
      LookForDamage(&str->getDict()->lookupNF("Mask"), maskStr);
    }
  }
  void drawSoftMaskedImage(GfxState* /*state*/, Object* ref, Stream* str, int width, int height,
                           GfxImageColorMap* /*colorMap*/, bool /*interpolate*/, Stream* maskStr,
                           int maskWidth, int maskHeight, GfxImageColorMap* /*maskColorMap*/,
                           bool /*maskInterpolate*/) override {
    if (Spend(ref, PixelsOf(width, height, str, false) +
                       PixelsOf(maskWidth, maskHeight, maskStr, false))) {
      LookForDamage(ref, str);
      LookForDamage(&str->getDict()->lookupNF("SMask"), maskStr);
    }
  }

 private:
  // The JPEG decoder prints its warnings of damage, and the library gives it no way not to; the
  // image is drawn from the samples that the decoder makes of it instead. Inline images are not.
  void LookForDamage(const Object* ref, Stream* str) {
    if (ref == nullptr || !ref->isRef() || str == nullptr || str->getKind() != strDCT) return;
    const Ref image = ref->getRef();
    if (excess.parts.contains(image) || !lookedAt.insert(image).second) return;
    if (DecodeJpeg(EncodedJpeg(*str, budget.pixels), ColorTransformOf(*str), false).warned) {
      excess.damagedJpegs.insert(image);
    }
  }

  // The longer side of the tile as the device sees it, which the renderer makes its picture of.
  static double TileSide(const GfxState& state, const double* matrix, const double* box) {
    const double* device = state.getCTM();
    const auto side = [&](double x, double y) {
      const double userX = matrix[0] * x + matrix[2] * y;
      const double userY = matrix[1] * x + matrix[3] * y;
      return std::hypot(device[0] * userX + device[2] * userY,
                        device[1] * userX + device[3] * userY);
    };
    return std::max(side(box[2] - box[0], 0), side(0, box[3] - box[1]));
  }

  void DrawApart(int pattern, const double* box) {
    const XRefEntry* entry = pattern >= 0 ? xref.getEntry(pattern, false) : nullptr;
    if (entry == nullptr) {
      // Patterns are streams, which files always give by reference.
      if (!stopped) Exceed(forms.empty() ? nullptr : &forms.back());
      return;
    }
    excess.tilesApart.try_emplace({pattern, entry->gen},
                                  std::array{box[0], box[1], box[2], box[3]});
  }

  static bool ShouldStop(void* data) {
    auto& walk = *static_cast<CostWalk*>(data);
    walk.operators += OperatorsPerCheck;
    if (walk.operators > walk.budget.operators && !walk.stopped) {
      walk.Exceed(walk.forms.empty() ? nullptr : &walk.forms.front());
    }
    return walk.stopped;
  }

  // Whether the pixels fit into what is left.
  bool Spend(const Object* ref, std::uint64_t pixels) {
    if (pixels <= budget.pixels - spentPixels) {
      spentPixels += pixels;
      return true;
    }
    if (ref != nullptr && ref->isRef()) {
      excess.parts.insert(ref->getRef());
    } else {
      Exceed(forms.empty() ? nullptr : &forms.back());  // An inline image lies in the content.
    }
    return false;
  }

  /// Null for the page's content.
  void Exceed(const Ref* form) {
    if (form == nullptr) {
      excess.pageContent = true;
    } else {
      excess.parts.insert(*form);
    }
    stopped = true;
  }

  // For the rest of this walk only.
  void Silence(Ref form) {
    if (std::ranges::any_of(silenced, [&](const auto& entry) { return entry.first == form; })) {
      return;
    }
    silenced.emplace_back(form, xref.fetch(form));
    const Object nothing = EmptyForm(&xref);
    xref.setModifiedObject(&nothing, form);
  }

  XRef& xref;
  const PageBudget budget;
  const bool allTilesApart;
  Excess excess;
  std::vector<Ref> forms;
  std::vector<std::pair<Ref, Object>> silenced;
  std::set<Ref> lookedAt;
  std::uint64_t spentPixels = 0;
  std::uint64_t operators = 0;
  int nesting = 0;
  bool stopped = false;
};

// Filters that expand what they read, and so can make much of little.
bool Expands(StreamKind kind) {
  return kind == strASCIIHex || kind == strASCII85 || kind == strLZW || kind == strRunLength ||
         kind == strFlate;
}

// One deflate layer gives at most about a thousand bytes a byte, which the budget allows for;
// more layers, or LZW, may give far more. Only then is the data worth counting.
bool MayHoldFarMore(Stream& stream) {
  int layers = 0;
  for (Stream* filter = &stream; filter != nullptr; filter = filter->getNextStream()) {
    if (!Expands(filter->getKind())) continue;
    if (filter->getKind() == strLZW || ++layers > 1) return true;
  }
  return false;
}

// Whether reading all of `stream` gives more than `limit` bytes, found out by reading no more.
bool LongerThan(Stream& stream, std::uint64_t limit) {
  std::array<std::uint8_t, 1 << 16> buffer{};
  std::uint64_t count = 0;
  stream.reset();
  for (int read = 1; read > 0 && count <= limit; count += std::uint64_t(read)) {
    read = std::max(0, stream.doGetChars(int(buffer.size()), buffer.data()));
  }
  stream.close();
  return count > limit;
}

bool IsImage(Dict& dict) {
  const Object subtype = dict.lookup("Subtype");
  return subtype.isName("Image");
}

// A sampled function holds every sample as a number, however few bytes give them.
std::uint64_t SamplesOf(Dict& dict) {
  const Object type = dict.lookup("FunctionType");
  const Object sizes = dict.lookup("Size");
  const Object range = dict.lookup("Range");
  if (!type.isInt() || type.getInt() != 0 || !sizes.isArray()) return 0;
  std::uint64_t samples =
      range.isArray() ? std::uint64_t(std::max(range.arrayGetLength() / 2, 1)) : 1;
  for (int i = 0; i < sizes.arrayGetLength(); ++i) {
    const Object size = sizes.arrayGet(i);
    samples *= size.isInt() && size.getInt() > 0 ? std::uint64_t(size.getInt()) : 1;
    if (samples > UINT64_MAX >> 32) return UINT64_MAX;
  }
  return samples;
}

bool FaxRowsWiderThanImage(Stream& stream, Dict& dict) {
  if (stream.getKind() != strCCITTFax) return false;
  return FaxRowsWiderThan(static_cast<CCITTFaxStream&>(stream).getColumns(), dict.lookup("Width"));
}

// What a stream costs before, or besides, what it draws, which a device never sees: the whole
// picture of a JPEG 2000 decoder, made as soon as the picture's parameters are asked for; the data
// that is read whole, for a JPEG 2000 image, a colour profile, a font or a function; the samples of
// a sampled function; the rows of a fax decoder.
bool CostsMoreThanItDraws(Stream& stream, const PageBudget& budget) {
  Dict& dict = *stream.getDict();
  const bool image = IsImage(dict);
  Stream* readWhole = &stream;
  if (stream.getKind() == strJPX) {
    readWhole = stream.getNextStream();
    readWhole->reset();
    const std::uint64_t pixels = Jpeg2000Pixels(ReaderOf(*readWhole), HeaderLimit);
    readWhole->close();
    if (pixels > budget.pixels) return true;
  } else if (image) {
    // Its pixels are counted where it is drawn, and decoders that read it only keep rows.
    return FaxRowsWiderThanImage(stream, dict);
  }
  return SamplesOf(dict) > budget.pixels ||
         (MayHoldFarMore(*readWhole) && LongerThan(*readWhole, budget.pixels));
}

// The content streams of the document's pages. Each is read ahead when its own page is taken.
std::set<Ref> PagesContent(PDFDoc& document) {
  std::set<Ref> contents;
  Catalog& catalog = *document.getCatalog();
  for (int index = 1; index <= catalog.getNumPages(); ++index) {
    const Ref* ref = catalog.getPageRef(index);
    const Object page = ref != nullptr ? document.getXRef()->fetch(*ref) : Object(objNull);
    if (!page.isDict()) continue;
    const Object& content = page.dictLookupNF("Contents");
    if (content.isRef()) contents.insert(content.getRef());
    for (int i = 0; content.isArray() && i < content.arrayGetLength(); ++i) {
      if (content.arrayGetNF(i).isRef()) contents.insert(content.arrayGetNF(i).getRef());
    }
  }
  return contents;
}

// Each stream of the file is looked at first, and one that would cost more than the whole budget
// is left out. Streams lie outside of object streams.
bool LeaveOutCostlyStreams(PDFDoc& document, const PageBudget& budget) {
  XRef& xref = *document.getXRef();
  const std::set<Ref> pagesContent = PagesContent(document);
  bool changed = false;
  const auto count = static_cast<int>(
      std::min<std::uint64_t>(std::uint64_t(xref.getNumObjects()), budget.operators));
  for (int number = 0; number < count; ++number) {
    const XRefEntry* entry = xref.getEntry(number, false);
    if (entry == nullptr || entry->type != xrefEntryUncompressed) continue;
    const Object object = xref.fetch(number, entry->gen);
    if (!object.isStream()) continue;
    Object content = object.copy();
    if (CostsMoreThanItDraws(*object.getStream(), budget) ||
        (IsContent(*object.getStream()->getDict()) &&
         !pagesContent.contains({number, entry->gen}) &&
         HoldsCostlyInlineImage(xref, content, budget))) {
      const Object nothing = EmptyForm(&xref);
      xref.setModifiedObject(&nothing, {number, entry->gen});
      changed = true;
    }
  }
  return changed;
}

// The same tiles, with the box's left and right edges given the other way round: the renderer
// then no longer takes the box for one that fills its step, and draws each tile on its own
// instead of through a picture of one tile.
void DrawTilesApart(XRef& xref, Ref pattern, const std::array<double, 4>& box) {
  Object object = xref.fetch(pattern);
  if (!object.isStream()) return;
  auto* swapped = new Array(&xref);
  for (const std::size_t i : {2, 1, 0, 3}) swapped->add(Object(box[i]));
  object.getStream()->getDict()->set("BBox", Object(swapped));
  xref.setModifiedObject(&object, pattern);
}

// The image, with the samples that its JPEG decoder makes as its data, which `kept` holds until
// the file is saved. An image whose samples are more than `allowance` has left is left out.
void DrawFromSamples(XRef& xref, Ref image, const PageBudget& budget, std::uint64_t& allowance,
                     std::vector<std::vector<std::uint8_t>>& kept) {
  const Object object = xref.fetch(image);
  if (!object.isStream() || object.getStream()->getKind() != strDCT) return;
  Stream& decoder = *object.getStream();
  JpegDecoding decoding =
      DecodeJpeg(EncodedJpeg(decoder, budget.pixels), ColorTransformOf(decoder), true,
                 std::size_t(std::min<std::uint64_t>(allowance, SIZE_MAX)));
  if (decoding.overLimit) {
    const Object nothing = EmptyForm(&xref);
    xref.setModifiedObject(&nothing, image);
    return;
  }
  allowance -= decoding.samples.size();
  kept.push_back(std::move(decoding.samples));
  const std::vector<std::uint8_t>& samples = kept.back();
  // A stream made here is saved as it reads, without the filters of the one it replaces.
  const Object replacement(static_cast<Stream*>(
      new MemStream(reinterpret_cast<const char*>(samples.data()), 0, Goffset(samples.size()),
                    Object(decoder.getDict()->copy(&xref)))));
  xref.setModifiedObject(&replacement, image);
}

/// An XObject that draws nothing, in place of one that is left out.
Object EmptyForm(XRef* xref) {
  static const char nothing[1] = "";
  auto* box = new Array(xref);
  for (int i = 0; i < 4; ++i) box->add(Object(0));
  auto* dict = new Dict(xref);
  dict->add("Type", Object(objName, "XObject"));
  dict->add("Subtype", Object(objName, "Form"));
  dict->add("BBox", Object(box));
  dict->add("Length", Object(0));
  return Object(static_cast<Stream*>(new MemStream(nothing, 0, 0, Object(dict))));
}

class BytesOutStream final : public OutStream {
 public:
  void close() override {}
  Goffset getPos() override { return static_cast<Goffset>(bytes.size()); }
  void put(char c) override { bytes.push_back(c); }
  void printf(const char* format, ...) override {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    if (length > 0) {
      const std::size_t end = bytes.size();
      bytes.resize(end + std::size_t(length) + 1);
      std::vsnprintf(bytes.data() + end, std::size_t(length) + 1, format, again);
      bytes.resize(end + std::size_t(length));
    }
    va_end(again);
    va_end(arguments);
  }

  std::string bytes;
};

/// The file with its changes appended, as a reader of PDF files expects them.
/// The bytes are not copied: a copy that holds the samples of images may be large.
Handle<GBytes, g_bytes_unref> Save(PDFDoc& document) {
  auto out = std::make_unique<BytesOutStream>();
  if (document.saveAs(out.get(), writeForceIncremental) != errNone) return nullptr;
  const std::string& bytes = out->bytes;
  return Handle<GBytes, g_bytes_unref>(g_bytes_new_with_free_func(
      bytes.data(), bytes.size(), [](gpointer held) { delete static_cast<BytesOutStream*>(held); },
      out.release()));
}

}  // namespace

PageBudget PageBudget::ForFile(std::uint64_t bytes) {
  // The allowance covers a page scanned at 600 dpi and a photo of 40 megapixels, whatever their
  // files' sizes. Beyond it, none of the filters that real files use expands a byte into more
  // than about a thousand, and content does not compress to 16 operators a byte. Pages nest a few
  // dozen saved states at most.
  // The copy of a page that holds samples in place of JPEG data is held, saved and read again at
  // once, several times their size; the allowance for them covers a damaged photo of 10
  // megapixels, or more when the file's own bytes could hold it.
  return {.pixels = 40'000'000 + 1024 * bytes,
          .operators = 1'000'000 + 16 * bytes,
          .nesting = 1000,
          .samples = (32 << 20) + 16 * bytes};
}

BoundedPage BoundPage(GBytes* file, int index, const PageBudget& budget, bool allTilesApart) {
  if (!globalParams) globalParams = std::make_unique<GlobalParams>();
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(file, &size));
  PDFDoc document(new MemStream(data, 0, static_cast<Goffset>(size), Object(objNull)));
  Page* page = document.isOk() ? document.getPage(index + 1) : nullptr;
  if (page == nullptr) return {.contentLeftOut = true};

  bool changed = LeaveOutCostlyStreams(document, budget);
  std::vector<std::vector<std::uint8_t>> samples;
  std::uint64_t sampleAllowance = budget.samples;
  if (Object content = page->getContents();
      HoldsCostlyInlineImage(*document.getXRef(), content, budget)) {
    return {.contentLeftOut = true};
  }
  double pictureTileSide = 0;
  for (int round = 0; round < Rounds; ++round) {
    const Excess excess = CostWalk(*document.getXRef(), budget, allTilesApart).Walk(*page);
    if (excess.pageContent) break;
    pictureTileSide = excess.pictureTileSide;
    for (const auto& [pattern, box] : excess.tilesApart) {
      DrawTilesApart(*document.getXRef(), pattern, box);
    }
    for (const Ref image : excess.damagedJpegs) {
      DrawFromSamples(*document.getXRef(), image, budget, sampleAllowance, samples);
    }
    changed = changed || !excess.tilesApart.empty() || !excess.damagedJpegs.empty();
    if (excess.parts.empty()) {
      if (!changed) return {.pictureTileSide = pictureTileSide};
      Handle<GBytes, g_bytes_unref> copy = Save(document);
      if (!copy) break;
      return {.file = std::move(copy), .pictureTileSide = pictureTileSide};
    }
    for (const Ref part : excess.parts) {
      const Object nothing = EmptyForm(document.getXRef());
      document.getXRef()->setModifiedObject(&nothing, part);
    }
    changed = true;
  }
  return {.contentLeftOut = true};
}

}  // namespace VemraDX::platform::detail
