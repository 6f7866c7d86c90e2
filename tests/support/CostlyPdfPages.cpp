/*
 * Builds small PDF files whose pages would cost huge amounts of memory or time if drawn as they
 * claim. Helpers make the costly parts: twice deflated zeros, image headers patched to claim more
 * than they hold, deep nesting, and forms or patterns that multiply the work. The table at the end
 * pairs each case with a name, a description and a function that makes the file, so a file is
 * built only when its function is called. Object numbers written in the strings depend on the
 * order in which a page's streams are listed.
 */
#include "support/CostlyPdfPages.h"

#include <stdexcept>

#include "support/Programs.h"

namespace VemraDX::test {
namespace {

// Fills the left square of a page of 200 x 100. Where it follows the costly content, it appears
// only if drawing carries on past that content. It has to be defined above the constants built
// from it, which are initialised in order.
const std::string RedLeftHalf = "1 0 0 rg 0 0 100 100 re f";

}  // namespace

// With three colours of 8 bits the data take width x height x 3 bytes, so 16000 x 16000 stands for
// 768,000,000. The last argument is appended as it is and may hold other entries than a filter,
// such as a soft mask.
std::string ImageEntries(int width, int height, const std::string& filter) {
  return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
         std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 " + filter;
}

// The file has no extension, so the prefix before its name is what tells ImageMagick the format.
// The bytes are read before the folder goes out of scope.
std::string FileOfImageMagick(const std::string& arguments, const std::string& format) {
  const TempFolder folder;
  Shell("convert " + arguments + " " + format + ":" + folder / "made");
  const auto bytes = ReadFile(folder / "made");
  return {bytes.begin(), bytes.end()};
}

namespace {

// A JPEG of 16 x 16 whose frame header claims a picture of 16000 x 16000.
std::string JpegClaimingMore(const std::string& options, char frameType) {
  std::string jpeg = FileOfImageMagick("-size 16x16 xc:blue " + options, "jpg");
  // The marker is FF followed by the frame type: C0 for a baseline JPEG, C2 for a progressive one.
  const std::size_t frame = jpeg.find(std::string("\xFF") + frameType);
  if (frame == std::string::npos) throw std::runtime_error("ImageMagick wrote another frame type");
  // After the marker's two bytes come two of length and one of precision, so height and width
  // start at offset 5, with two bytes each. 3E80 is 16000. The compressed data stay those of 16 x
  // 16.
  jpeg.replace(frame + 5, 4, "\x3E\x80\x3E\x80");
  return jpeg;
}

// A JPEG 2000 code stream of 16 x 16 whose size marker claims 16000 x 16000 in one tile.
std::string Jpeg2000ClaimingMore() {
  std::string codeStream = FileOfImageMagick("-size 16x16 xc:blue", "j2k");
  // The offsets below hold only if the size marker follows directly on the start of the code
  // stream.
  if (codeStream.compare(0, 4, "\xFF\x4F\xFF\x51") != 0) {
    throw std::runtime_error("ImageMagick wrote no size marker first");
  }
  // Offsets 8 and 12 hold the picture's width and height, 24 and 28 those of a tile; setting all
  // four alike makes it a single tile. The bytes are given as a list because a string literal
  // would end at its first zero.
  for (const std::size_t side : {8, 12, 24, 28}) codeStream.replace(side, 4, {0, 0, 0x3E, '\x80'});
  return codeStream;
}

// Each save takes two bytes and none is ever restored, so the depth equals the count.
std::string NestedSaves(int count) {
  std::string saves;
  saves.reserve(2 * std::size_t(count));
  for (int i = 0; i < count; ++i) saves += "q\n";
  return saves;
}

// An image is drawn into the unit square, which the matrix stretches over the whole page of 200 x
// 100. The save and restore around it keep that matrix from applying to the red square.
const std::string Fitted = "q 200 0 0 100 0 0 cm /X0 Do Q " + RedLeftHalf;
const std::string Twice = "/Filter [/FlateDecode /FlateDecode]";

// The single stream of the page is the one its content calls /X0.
std::vector<std::uint8_t> WithImage(const std::string& content, PdfStream image) {
  return MakePdf({{content, "/MediaBox [0 0 200 100]", "", {std::move(image)}}});
}

// Two million bytes of content before deflating. The entries must travel with the data, since they
// name the filter that the data need.
PdfStream DeflatedSaves() {
  return {"/Filter /FlateDecode", Deflate(NestedSaves(1'000'000))};
}

// At one bit per pixel, 16000 x 16000 takes 16000 x 2000 bytes, or 32,000,000.
std::string BilevelEntries(int width, int height, const std::string& filter) {
  return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
         std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 1 " + filter;
}

// A form that draws `content` with `resources` of its own.
PdfStream FormWith(const std::string& resources, const std::string& content) {
  return {"/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << " + resources + " >>",
          content};
}

// 768 MB of zeros in a few kilobytes.
std::string TwiceDeflatedZeros() {
  // One pass of deflate shrinks data by about a thousand to one at best, which would leave some
  // 750 KB. The second pass brings that down to kilobytes.
  return Deflate(DeflateZeros(16000ULL * 16000 * 3));
}

// A JBIG2 page information segment that claims a page of 100000 x 80000.
std::string Jbig2PageOfEightGigapixels() {
  using namespace std::string_literals;
  // The suffix makes strings that keep their zero bytes; a plain literal would end at the first
  // one. The data are 4 bytes of width (186A0 is 100000), 4 of height (13880 is 80000) and 11
  // zeros, which make up the 19 bytes that the header announces.
  return "\0\0\0\0\x30\0\x01\0\0\0\x13"s  // Segment 0, of page 1 with 19 bytes of data.
         "\0\x01\x86\xA0\0\x01\x38\x80"s  // Width and height.
         "\0\0\0\0\0\0\0\0\0\0\0"s;
}

// An inline CCITT image of 16 x 16 whose rows claim 200 million columns.
std::string InlineWideFax() {
  // The image's own entries stay at 16 x 16; only the decoder's parameters claim more. A single
  // row of 200 million columns takes 25 MB at one bit each, against 64 bytes of data.
  return "BI /W 16 /H 16 /CS /G /BPC 1 /F /CCF /DP << /K -1 /Columns 200000000 >> ID " +
         std::string(64, '\xFF') + " EI";
}

// A form that fills the right half of the page with a tiling pattern of these box and steps, whose
// tile draws `tile`.
std::vector<std::uint8_t> FilledWithPattern(const std::string& tiling, const std::string& tile) {
  // The streams of a page become objects 5, 6 and so on in the order listed. The form is object 5
  // and the pattern object 6, which its /P refers to, so adding a stream before them would break
  // the reference.
  return MakePdf(
      {{"/X0 Do " + RedLeftHalf,
        "/MediaBox [0 0 200 100]",
        "",
        {FormWith("/Pattern << /P 6 0 R >>", "/Pattern cs /P scn 100 0 100 100 re f"),
         {"/PatternType 1 /PaintType 1 /TilingType 1 " + tiling + " /Resources << >>", tile}}}});
}

}  // namespace

const std::vector<CostlyPdfPage>& CostlyPdfPages() {
  // Built once, at the first call, and kept until the program ends, so references to its entries
  // stay valid.
  static const std::vector<CostlyPdfPage> pages{
      {"Image", "an image of 16000 x 16000 in a twice deflated stream",
       [] {
         return WithImage(Fitted, {ImageEntries(16000, 16000, Twice),
                                   Deflate(DeflateZeros(16000ULL * 16000 * 3))});
       }},
      {"Jpeg", "a JPEG of 16 x 16 that claims 16000 x 16000",
       [] {
         // Here the dictionary and the JPEG claim the same large size.
         return WithImage(Fitted, {ImageEntries(16000, 16000, "/Filter /DCTDecode"),
                                   JpegClaimingMore("", '\xC0')});
       }},
      {"DamagedJpegs",
       "six damaged JPEGs of 16 x 16 that each claim 2000 x 2000, each drawn under the red",
       [] {
         std::string content;
         std::vector<PdfStream> images;
         for (int i = 0; i < 6; ++i) {
           content += "q 100 0 0 100 0 0 cm /X" + std::to_string(i) + " Do Q ";
           // Bytes before the scan, of which the decoder warns.
           std::string jpeg = JpegClaimingMore("-strip -quality " + std::to_string(50 + i), '\xC0');
           // The helper has already written 16000 x 16000. This writes 2000 x 2000 over it (7D0 is
           // 2000), counting from the marker's second byte, hence offset 4 instead of 5.
           jpeg.replace(jpeg.find('\xC0') + 4, 4, "\x07\xD0\x07\xD0");
           images.push_back({ImageEntries(2000, 2000, "/Filter /DCTDecode"),
                             jpeg.insert(jpeg.rfind("\xFF\xDA"), "\x01\x02\x03")});
         }
         return MakePdf({{content + RedLeftHalf, "/MediaBox [0 0 200 100]", "", images}});
       }},
      {"ProgressiveJpeg",
       "a progressive JPEG of 16 x 16 that claims 16000 x 16000, where the image is 16 x 16",
       [] {
         // The dictionary says 16 x 16, so the large size can be learnt only from the JPEG's own
         // header.
         return WithImage(Fitted, {ImageEntries(16, 16, "/Filter /DCTDecode"),
                                   JpegClaimingMore("-interlace JPEG", '\xC2')});
       }},
      {"Jpeg2000",
       "a JPEG 2000 image of 16 x 16 that claims 16000 x 16000, where the image is 16 x 16",
       [] {
         return WithImage(Fitted,
                          {ImageEntries(16, 16, "/Filter /JPXDecode"), Jpeg2000ClaimingMore()});
       }},
      {"TenfoldImage", "an image of 36 megapixels drawn ten times",
       [] {
         std::string tenTimes;
         for (int i = 0; i < 10; ++i) tenTimes += "q 200 0 0 100 0 0 cm /X0 Do Q ";
         // One image of 108,000,000 bytes is stored once and drawn ten times, which comes to over
         // a billion bytes if each drawing decodes it again.
         return WithImage(tenTimes + RedLeftHalf, {ImageEntries(6000, 6000, Twice),
                                                   Deflate(DeflateZeros(6000ULL * 6000 * 3))});
       }},
      {"InlineImage", "an inline image of 16000 x 16000 in twice deflated data",
       [] {
         // An inline image is part of the page's content: its entries stand between BI and ID and
         // its data run up to EI. There is no separate object whose dictionary could tell its
         // size.
         return MakePdf({{"BI /W 16000 /H 16000 /CS /RGB /BPC 8 /F [/Fl /Fl] ID " +
                          Deflate(DeflateZeros(16000ULL * 16000 * 3)) + " EI " + RedLeftHalf}});
       },
       false},
      {"InlineProgressiveJpeg", "an inline progressive JPEG of 16 x 16 that claims 16000 x 16000",
       [] {
         // The inline entries are as modest as those of the separate image above; the claim again
         // sits inside the JPEG.
         return MakePdf({{"q 200 0 0 100 0 0 cm BI /W 16 /H 16 /CS /RGB /BPC 8 /F /DCT ID " +
                          JpegClaimingMore("-interlace JPEG", '\xC2') + " EI Q " + RedLeftHalf}});
       },
       false},
      {"InlineJpeg2000", "an inline JPEG 2000 image of 16 x 16 that claims 16000 x 16000",
       [] {
         return MakePdf({{"q 200 0 0 100 0 0 cm BI /W 16 /H 16 /CS /RGB /BPC 8 /F /JPXDecode ID " +
                          Jpeg2000ClaimingMore() + " EI Q " + RedLeftHalf}});
       },
       false},
      {"NestedSaves", "a million nested saves of the graphics state",
       [] {
         const PdfStream saves = DeflatedSaves();
         // The deflated saves are the page's content itself, so their filter entry goes to the
         // content stream.
         return MakePdf({{saves.data, "/MediaBox [0 0 200 100]", saves.entries}});
       },
       false},
      {"FormsThatDrawTheNextNineTimes", "twelve forms, each drawing the next nine times",
       [] {
         std::vector<PdfStream> forms;
         // Form /X0 draws /X1 nine times, and so on up to /X11, which fills one small square. That
         // square would be drawn 9 to the power of 11 times, about 31 billion, from a file of a
         // few kilobytes.
         for (int i = 1; i <= 12; ++i) {
           std::string nineTimes;
           for (int time = 0; time < 9; ++time) nineTimes += "/X" + std::to_string(i) + " Do ";
           forms.push_back({"/Type /XObject /Subtype /Form /BBox [0 0 200 100]",
                            i < 12 ? nineTimes : "0 0 1 1 re f"});
         }
         return MakePdf({{"/X0 Do " + RedLeftHalf, "/MediaBox [0 0 200 100]", "", forms}});
       }},
      {"FormOfNestedSaves", "a form of a million nested saves",
       [] {
         const PdfStream saves = DeflatedSaves();
         return WithImage(
             "/X0 Do " + RedLeftHalf,
             {"/Type /XObject /Subtype /Form /BBox [0 0 200 100] " + saves.entries, saves.data});
       }},
      {"CcittColumns", "a CCITT image of 16 x 16 whose rows claim 200 million columns",
       [] {
         // Columns times rows gives 2 x 10^16 pixels, while the width and height of the image stay
         // at 16.
         return WithImage(Fitted, {BilevelEntries(16, 16,
                                                  "/Filter /CCITTFaxDecode /DecodeParms << /K -1 "
                                                  "/Columns 200000000 /Rows 100000000 >>"),
                                   std::string(64, '\xFF')});
       }},
      {"InlineCcittColumns",
       "an inline CCITT image of 16 x 16 whose rows claim 200 million columns",
       [] {
         return MakePdf(
             {{"q 200 0 0 100 0 0 cm BI /W 16 /H 16 /CS /G /BPC 1 /F /CCF /DP << /K -1 "
               "/Columns 200000000 /Rows 100000000 >> ID " +
               std::string(64, '\xFF') + " EI Q " + RedLeftHalf}});
       },
       false},
      // The look ahead gives up soon after content nests too deep, which the walk leaves out.
      {"InlineCcittBeyondDeepNesting",
       "the same image just after content that nests a thousand and one saves deep",
       [] {
         return MakePdf({{NestedSaves(1001) +
                          " 200 0 0 100 0 0 cm BI /W 16 /H 16 /CS /G /BPC 1 /F /CCF /DP << /K -1 "
                          "/Columns 200000000 /Rows 100000000 >> ID " +
                          std::string(64, '\xFF') + " EI"}});
       },
       false},
      // Restores that bring the depth back down leave the content out all the same.
      {"InlineCcittAfterDeepNestingUndone",
       "the same image after a thousand and one saves, as many restores and two thousand paths",
       [] {
         std::string restores;
         // As many restores as saves, so the depth is back at 0 when the image comes.
         for (int i = 0; i < 1001; ++i) restores += " Q";
         std::string paths;
         for (int i = 0; i < 2000; ++i) paths += " 0 0 m";
         return MakePdf({{Deflate(NestedSaves(1001) + restores + paths + " 200 0 0 100 0 0 cm " +
                                  InlineWideFax() + " " + RedLeftHalf),
                          "/MediaBox [0 0 200 100]", "/Filter /FlateDecode"}});
       },
       false},
      // Streams that the library draws as content whatever their dictionaries say.
      {"InlineCcittInGlyph", "a Type 3 glyph that draws an inline CCITT image as wide as that",
       [] {
         // Object 6, the glyph's procedure, has an empty dictionary, so only the font's /CharProcs
         // shows that it is content. The glyph is one unit wide; at size 100, starting at 100, it
         // covers the right half and leaves the red one free.
         return MakePdf(
             {{"/X0 Do " + RedLeftHalf,
               "/MediaBox [0 0 200 100]",
               "",
               {FormWith("/Font << /T << /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] "
                         "/FontMatrix [1 0 0 1 0 0] /CharProcs << /a 6 0 R >> /Encoding << "
                         "/Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1] >> >>",
                         "BT /T 100 Tf 100 0 Td (a) Tj ET"),
                {"", "1 0 0 0 1 1 d1 " + InlineWideFax()}}}});
       }},
      {"InlineCcittInAppearance",
       "an annotation's appearance without a type that draws an inline CCITT image as wide",
       [] {
         // The appearance is object 5 and has only a box, with no /Subtype /Form to mark it as
         // content. Its rectangle is the right half of the page.
         return MakePdf({{RedLeftHalf,
                          "/MediaBox [0 0 200 100] /Annots [<< /Type /Annot /Subtype /Stamp "
                          "/Rect [100 0 200 100] /AP << /N 5 0 R >> >>]",
                          "",
                          {{"/BBox [0 0 100 100]", "100 0 0 100 0 0 cm " + InlineWideFax()}}}});
       }},
      {"SampledFunction", "a shading whose sampled function claims 10000 x 10000 samples",
       [] {
         // The function would need 100,000,000 samples of one byte each; its stream holds four
         // bytes.
         return MakePdf({{"/X0 Do " + RedLeftHalf,
                          "/MediaBox [0 0 200 100]",
                          "",
                          {FormWith("/Shading << /S << /ShadingType 1 /ColorSpace /DeviceGray "
                                    "/Function 6 0 R >> >>",
                                    "/S sh"),
                           {"/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [10000 10000] "
                            "/BitsPerSample 8",
                            "0123"}}}});
       }},
      {"IccProfile", "an image whose ICC profile is 768 MB of zeros in a twice deflated stream",
       [] {
         // The image itself is complete, with 16 x 16 x 3 = 768 bytes. Only its colour profile,
         // object 6, unfolds to a huge size.
         return MakePdf({{Fitted,
                          "/MediaBox [0 0 200 100]",
                          "",
                          {{"/Type /XObject /Subtype /Image /Width 16 /Height 16 "
                            "/ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8",
                            std::string(16 * 16 * 3, '\x7F')},
                           {"/N 3 /Filter [/FlateDecode /FlateDecode]", TwiceDeflatedZeros()}}}});
       }},
      {"FontFile", "a TrueType font program of 768 MB of zeros in a twice deflated stream",
       [] {
         // The letter is placed at 300, 300, outside the page of 200 x 100, so it leaves no mark.
         // The cost lies in the font program, object 6.
         return MakePdf(
             {{"/X0 Do " + RedLeftHalf,
               "/MediaBox [0 0 200 100]",
               "",
               {FormWith("/Font << /F << /Type /Font /Subtype /TrueType /BaseFont /Made "
                         "/FirstChar 65 /LastChar 65 /Widths [500] /FontDescriptor << "
                         "/Type /FontDescriptor /FontName /Made /Flags 32 /FontBBox [0 0 1000 "
                         "1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
                         "/StemV 80 /FontFile2 6 0 R >> >> >>",
                         "BT /F 12 Tf 300 300 Td (A) Tj ET"),
                {"/Filter [/FlateDecode /FlateDecode]", TwiceDeflatedZeros()}}}});
       }},
      {"Jpeg2000Data",
       "a JPEG 2000 image of 16 x 16 followed by 256 MB of zeros in twice deflated data",
       [] {
         // The picture is complete before the zeros begin, but both inflating filters come ahead
         // of the image decoder and would unfold all 256 MB.
         return WithImage(Fitted,
                          {ImageEntries(16, 16, "/Filter [/FlateDecode /FlateDecode /JPXDecode]"),
                           Deflate(Deflate(FileOfImageMagick("-size 16x16 xc:blue", "j2k") +
                                           std::string(256 << 20, '\0')))});
       }},
      {"TinyStepTile", "a tiling pattern whose tile repeats every millionth of a point",
       [] {
         // Filling the square of 100 x 100 at this step takes 10^8 tiles each way, or 10^16 in
         // all.
         return FilledWithPattern("/BBox [0 0 1 1] /XStep 0.000001 /YStep 0.000001",
                                  "1 1 1 rg 0 0 1 1 re f");
       }},
      {"HugeTile", "a tiling pattern whose one tile is 30000 points wide and high",
       [] {
         // The opposite case: a single tile covers 900 million square points, of which the fill
         // shows 100 x 100.
         return FilledWithPattern("/BBox [0 0 30000 30000] /XStep 30000 /YStep 30000",
                                  "1 1 1 rg 0 0 30000 30000 re f");
       }},
      {"Annotation", "an annotation whose appearance draws an image of 16000 x 16000",
       [] {
         // The page's content is only the red square. The image, object 6, is reached through the
         // annotation's appearance, object 5.
         return MakePdf({{RedLeftHalf,
                          "/MediaBox [0 0 200 100] /Annots [<< /Type /Annot /Subtype /Stamp "
                          "/Rect [0 0 200 100] /AP << /N 5 0 R >> >>]",
                          "",
                          {FormWith("/XObject << /I 6 0 R >>", "q 200 0 0 100 0 0 cm /I Do Q"),
                           {ImageEntries(16000, 16000, Twice), TwiceDeflatedZeros()}}}});
       }},
      {"Type3Glyph", "a glyph of a Type 3 font that draws an image of 16000 x 16000",
       [] {
         // Three steps lead to the image: the form, object 5, shows text in a font whose glyph,
         // object 7, draws object 6. The order of the streams below has to match these numbers.
         return MakePdf(
             {{"/X0 Do " + RedLeftHalf,
               "/MediaBox [0 0 200 100]",
               "",
               {FormWith("/Font << /T << /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] "
                         "/FontMatrix [1 0 0 1 0 0] /CharProcs << /a 7 0 R >> /Encoding << "
                         "/Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1] "
                         "/Resources << /XObject << /I 6 0 R >> >> >> >>",
                         "BT /T 100 Tf 100 0 Td (a) Tj ET"),
                {ImageEntries(16000, 16000, Twice), TwiceDeflatedZeros()},
                {"", "1 0 0 0 1 1 d1 /I Do"}}}});
       }},
      {"SoftMask", "an image of 16 x 16 whose soft mask claims 16000 x 16000",
       [] {
         // The image is 768 bytes of black and refers to object 6 as its mask, so the size to
         // watch is the mask's 32,000,000 bytes.
         return MakePdf({{Fitted,
                          "/MediaBox [0 0 200 100]",
                          "",
                          {{ImageEntries(16, 16, "/SMask 6 0 R"), std::string(16 * 16 * 3, '\0')},
                           {BilevelEntries(16000, 16000, "/Filter [/FlateDecode /FlateDecode]"),
                            Deflate(DeflateZeros(16000ULL * 2000))}}}});
       }},
      {"Jbig2Page", "a JBIG2 image of 16 x 16 whose page claims 100000 x 80000",
       [] {
         return WithImage(Fitted, {BilevelEntries(16, 16, "/Filter /JBIG2Decode"),
                                   Jbig2PageOfEightGigapixels()});
       }},
      {"Jbig2GlobalPage", "a JBIG2 image of 16 x 16 whose globals claim a page of 100000 x 80000",
       [] {
         // The image's own data are empty. The page size comes from the globals, object 6, which a
         // JBIG2 decoder reads ahead of the image's data.
         return MakePdf({{Fitted,
                          "/MediaBox [0 0 200 100]",
                          "",
                          {{BilevelEntries(16, 16,
                                           "/Filter /JBIG2Decode "
                                           "/DecodeParms << /JBIG2Globals 6 0 R >>"),
                            ""},
                           {"", Jbig2PageOfEightGigapixels()}}}});
       }},
  };
  return pages;
}

}  // namespace VemraDX::test
