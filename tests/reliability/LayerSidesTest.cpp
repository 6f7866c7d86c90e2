#include <cmath>
#include <limits>

#include "ink/InkSupport.h"
#include "support/Programs.h"
#include "support/RecordingLayer.h"
#include "support/TestPanel.h"

namespace VemraDX::test {
namespace {

// What a value of a factory or setter stands for, which decides what it may be.
enum class Kind {
  Side,      // A width or height of what is drawn: not negative, and finite. At 0 nothing shows.
  Room,      // A box that content is placed in, and may overflow: a side all the same.
  Position,  // A place or a padding: finite.
  Wanted,    // A size that is not given when it is not finite; otherwise a side.
};

using Values = std::vector<float>;

struct Maker {
  std::string name;
  std::vector<Kind> kinds;  // One for each value.
  Values good;              // Values with which the layer draws something.
  std::function<std::shared_ptr<IDXLayer>(const std::shared_ptr<DXResourceTransit>&, const Values&)>
      make;
  bool isSetter = false;  // A dependency property takes any value; the layer copes when drawing.
};

std::shared_ptr<DXImageSource> RedImage() {
  const std::string png = Shell("convert -size 20x10 xc:red png:-");
  return DXImageSource::CreateFromStreamAsync(
             std::make_shared<InMemoryRandomAccessStream>(
                 std::vector<std::uint8_t>(png.begin(), png.end())))
      ->Get();
}

Thickness ThicknessOf(const Values& v, std::size_t first) {
  return {v[first], v[first + 1], v[first + 2], v[first + 3]};
}

// Every layer's factory and setter that takes a side, a size, a viewport, a box or a padding, with
// each of its values in turn below 0, not a number, infinite and 0. What cannot be drawn is
// refused with invalid-argument when it is given; what is taken holds back no pass, and a side of 0
// draws nothing. The layer below goes on being shown in every case.
TEST(LayerSides, WhatCannotBeDrawnIsRefusedAndWhatIsTakenStopsNoPass) {
  using enum Kind;
  const auto image = RedImage();
  const auto ink = DataSet({.objects = {Line(Red, {{200, 200}, {1300, 600}}, 80)}});
  const std::vector<Kind> rect = {Position, Position, Side, Side};
  const auto join = [](std::vector<Kind> a, const std::vector<Kind>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Maker makers[] = {
      {"instant colour",
       join({Side, Side}, rect),
       {2, 1, 0, 0, 4, 1},
       [](const auto& transit, const Values& v) {
         return DXInstantColorLayer::CreateInstance(transit, Red, {v[0], v[1]},
                                                    {v[2], v[3], v[4], v[5]});
       }},
      {"colour",
       {Side, Side},
       {2, 1},
       [](const auto& transit, const Values& v) {
         auto layer = DXColorLayer::CreateInstance(transit, {v[0], v[1]});
         layer->Color(std::make_shared<SolidColorBrush>(Red));
         return layer;
       }},
      {"instant image",
       rect,
       {0, 0, 10, 10},
       [&](const auto& transit, const Values& v) {
         return DXInstantImageLayer::CreateInstance(transit, image, {}, {v[0], v[1], v[2], v[3]});
       }},
      {"instant text",
       join({Room, Room, Position, Position, Position, Position}, rect),
       {200, 100, 5, 5, 5, 5, 0, 0, 200, 100},
       [](const auto& transit, const Values& v) {
         return DXInstantTextLayer::CreateInstance(
             transit, L"Text", L"DejaVu Sans", {v[0], v[1]}, 40, ThicknessOf(v, 2),
             {v[6], v[7], v[8], v[9]}, Red, TextAlignment::Left, VerticalAlignment::Top, {});
       }},
      {"debug",
       {Side, Side},
       {200, 100},
       [](const auto& transit, const Values& v) {
         return DXDebugLayer::CreateInstance(transit, {v[0], v[1]});
       }},
      {"text",
       {Side, Side},
       {200, 100},
       [](const auto& transit, const Values& v) {
         auto layer = DXTextLayer::CreateInstance(transit, {v[0], v[1]});
         layer->IsVisible(true);
         layer->Text(L"Text");
         layer->FontSize(40);
         layer->Foreground(std::make_shared<SolidColorBrush>(Red));
         return layer;
       }},
      {"text's padding",
       {Position, Position, Position, Position},
       {5, 5, 5, 5},
       [](const auto& transit, const Values& v) {
         auto layer = DXTextLayer::CreateInstance(transit, {200, 100});
         layer->IsVisible(true);
         layer->Text(L"Text");
         layer->FontSize(40);
         layer->Foreground(std::make_shared<SolidColorBrush>(Red));
         layer->Padding(ThicknessOf(v, 0));
         return layer;
       },
       true},
      {"path",
       {Room, Room, Wanted, Wanted, Position, Position, Position, Position},
       {100, 100, 40, NAN, 5, 5, 5, 5},
       [](const auto& transit, const Values& v) {
         return DXInstantPathLayer::CreateInstance(
             transit, L"M 10 10 H 30 V 50 H 10 Z",
             DXPathLayout::CreateInstance({v[0], v[1]}, v[2], v[3]), Red, Transparent, 0,
             ThicknessOf(v, 4));
       }},
      {"instant ink",
       rect,
       {0, 0, 1536, 768},
       [&](const auto& transit, const Values& v) {
         return DXInstantInkLayer::CreateInstance(transit, ink, v[0], v[1], v[2], v[3]);
       }},
      {"ink in a viewport order",
       {Side, Side},
       {1536, 768},
       [&](const auto& transit, const Values& v) {
         auto layer =
             DXInkLayer::CreateInstance(transit, DXViewportOrder::CreateInstance({v[0], v[1]}));
         layer->LoadDataSet(ink);
         return layer;
       }},
  };

  TestPanel view;
  const auto below = std::make_shared<RecordingLayer>(view.transit, White);
  view.panel->AddLayer(below);
  view.Load();
  constexpr int EveryPixel = 200 * 100;
  Color colour = Green;
  // How many pixels of the layer below a frame shows after a change of its colour. The first
  // present may come from a pass that began before the change, while a layer just added or
  // removed forced one; the pass of the second began after the first had been presented.
  const auto pixelsBelow = [&] {
    colour = colour == Green ? Blue : Green;
    below->color = colour;
    for (int round = 0; round < 2; ++round) {
      below->dirty = true;
      const int presents = view.display->PresentCount();
      EXPECT_NO_THROW(
          EXPECT_TRUE(view.RunUntil([&] { return view.display->PresentCount() > presents; })));
    }
    return view.Shown().CountPixels(colour);
  };

  for (const Maker& maker : makers) {
    // With good values it draws, so that "draws nothing" below means something.
    const Guid drawing = view.panel->AddLayer(maker.make(view.transit, maker.good));
    EXPECT_LT(pixelsBelow(), EveryPixel) << maker.name;
    view.panel->RemoveLayer(drawing);

    for (std::size_t index = 0; index < maker.good.size(); ++index) {
      for (const float value : {-1.0F, float{NAN}, std::numeric_limits<float>::infinity(), 0.0F}) {
        const Kind kind = maker.kinds.at(index);
        SCOPED_TRACE(maker.name + ", value " + std::to_string(index) + " = " +
                     std::to_string(value));
        Values values = maker.good;
        values[index] = value;
        const bool finite = std::isfinite(value);
        const bool drawable = kind == Position ? finite
                              : kind == Wanted ? !finite || value >= 0
                                               : finite && value >= 0;
        if (!drawable && !maker.isSetter) {
          EXPECT_RAISES(E_INVALIDARG, (void)maker.make(view.transit, values));
          continue;
        }
        Guid id;
        EXPECT_NO_THROW(id = view.panel->AddLayer(maker.make(view.transit, values)));
        const int shown = pixelsBelow();
        if (kind == Side && value == 0) {
          EXPECT_EQ(shown, EveryPixel);
        }
        view.panel->RemoveLayer(id);
      }
    }
  }
}

}  // namespace
}  // namespace VemraDX::test
