// The graphic property objects: one notification per change and none for
// the same value, copies, summaries, the bevel's rules, the gradient's
// colour list, the point list, filling and the effect chain's buffer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pixel_rows.h"
#include "toolkit_fixture.h"
#include "zlk/alpha_object.h"
#include "zlk/bevel.h"
#include "zlk/bitmap_effect_object.h"
#include "zlk/caption_3d.h"
#include "zlk/containers.h"
#include "zlk/fill_object.h"
#include "zlk/glyph_text_layout.h"
#include "zlk/gradient.h"
#include "zlk/point_list.h"
#include "zlk/shape_props.h"

namespace zlk::test {
namespace {

using PropsTest = ToolkitTest;

// Counts the notifications of an object.
struct Counter {
  int fires = 0;
  void Watch(TZLKObject& object) {
    object.OnChange = [this](plat::TObject*) { ++fires; };
  }
};

struct Setter {
  const char* name;
  std::function<std::unique_ptr<TZLKObject>()> make;
  std::function<void(TZLKObject&)> change;  // a value other than the current
  std::function<void(TZLKObject&)> same;    // the current value again
};

template <class T>
std::function<std::unique_ptr<TZLKObject>()> Maker() {
  return [] { return std::make_unique<T>(); };
}

template <class T>
std::function<void(TZLKObject&)> On(std::function<void(T&)> f) {
  return [f](TZLKObject& object) { f(static_cast<T&>(object)); };
}

TEST_F(PropsTest, EveryChangeNotifiesOnceAndTheSameValueNotAtAll) {
  const std::vector<Setter> kSetters = {
      {"3D style", Maker<TZLK3DCaption>(), On<TZLK3DCaption>([](auto& o) { o.SetStyle(tdRaised); }),
       On<TZLK3DCaption>([](auto& o) { o.SetStyle(tdNone); })},
      {"3D light depth", Maker<TZLK3DCaption>(), On<TZLK3DCaption>([](auto& o) { o.SetLightDepth(4); }),
       On<TZLK3DCaption>([](auto& o) { o.SetLightDepth(1); })},
      {"3D tracing", Maker<TZLK3DCaption>(), On<TZLK3DCaption>([](auto& o) { o.SetTracing(2); }),
       On<TZLK3DCaption>([](auto& o) { o.SetTracing(0); })},
      {"fx angle", Maker<TZLKFxCaption>(), On<TZLKFxCaption>([](auto& o) { o.SetAngle(45); }),
       On<TZLKFxCaption>([](auto& o) { o.SetAngle(360); })},
      {"fx both positions", Maker<TZLKFxCaption>(), On<TZLKFxCaption>([](auto& o) { o.SetPosXY(-2, 3); }),
       On<TZLKFxCaption>([](auto& o) { o.SetPosXY(0, 0); })},
      {"layout spacing", Maker<TZLKGlyphTextLayout>(), On<TZLKGlyphTextLayout>([](auto& o) { o.SetSpacing(5); }),
       On<TZLKGlyphTextLayout>([](auto& o) { o.SetSpacing(2); })},
      {"button arrow size", Maker<TZLKButtonLayout>(), On<TZLKButtonLayout>([](auto& o) { o.SetArrowSize(5); }),
       On<TZLKButtonLayout>([](auto& o) { o.SetArrowSize(3); })},
      {"gradient count", Maker<TZLKGradient>(), On<TZLKGradient>([](auto& o) { o.SetColorCount(20); }),
       On<TZLKGradient>([](auto& o) { o.SetColorCount(16); })},
      {"gradient colours", Maker<TZLKGradient>(), On<TZLKGradient>([](auto& o) {
         o.SetColors({1, 2});
       }),
       On<TZLKGradient>([](auto& o) { o.SetColors({}); })},
      {"shadow depth", Maker<TZLKShadow>(), On<TZLKShadow>([](auto& o) { o.SetDepth(9); }),
       On<TZLKShadow>([](auto& o) { o.SetDepth(6); })},
      {"simple bevel width", Maker<TZLKSimpleBevel>(), On<TZLKSimpleBevel>([](auto& o) { o.SetWidth(4); }),
       On<TZLKSimpleBevel>([](auto& o) { o.SetWidth(2); })},
      {"teeth count", Maker<TZLKTeeth>(), On<TZLKTeeth>([](auto& o) { o.SetCount(3); }),
       On<TZLKTeeth>([](auto& o) { o.SetCount(10); })},
      {"shape type", Maker<TZLKShape>(), On<TZLKShape>([](auto& o) { o.SetShape(stStar); }),
       On<TZLKShape>([](auto& o) { o.SetShape(stRectangle); })},
      {"shape's own bevel", Maker<TZLKShape>(), On<TZLKShape>([](auto& o) { o.Bevel()->SetWidth(7); }),
       On<TZLKShape>([](auto& o) { o.Bevel()->SetWidth(2); })},
      {"shape's own brush", Maker<TZLKShape>(), On<TZLKShape>([](auto& o) { o.Brush()->SetColor(0x123); }),
       On<TZLKShape>([](auto& o) { o.Brush()->SetColor(plat::clWhite); })},
      {"bevel width", Maker<TZLKBevel>(), On<TZLKBevel>([](auto& o) { o.SetWidthOuter(3); }),
       On<TZLKBevel>([](auto& o) { o.SetWidthOuter(1); })},
      {"bevel mode", Maker<TZLKBevel>(), On<TZLKBevel>([](auto& o) { o.SetMode(bmEdge); }),
       On<TZLKBevel>([](auto& o) { o.SetMode(bmCustom); })},
      {"fill style", Maker<TZLKFillObject>(), On<TZLKFillObject>([](auto& o) { o.SetStyle(sfBrush); }),
       On<TZLKFillObject>([](auto& o) { o.SetStyle(sfNone); })},
      {"fill's own gradient", Maker<TZLKFillObject>(),
       On<TZLKFillObject>([](auto& o) { o.Gradient()->SetStyle(gstSquare); }),
       On<TZLKFillObject>([](auto& o) { o.Gradient()->SetStyle(gstVertical); })},
      {"alpha strength", Maker<TZLKAlphaObject>(), On<TZLKAlphaObject>([](auto& o) { o.SetStrength(0.25F); }),
       On<TZLKAlphaObject>([](auto& o) { o.SetStrength(0.6F); })},
      {"effects invert", Maker<TZLKBitmapEffectObject>(),
       On<TZLKBitmapEffectObject>([](auto& o) { o.SetInvert(true); }),
       On<TZLKBitmapEffectObject>([](auto& o) { o.SetInvert(false); })},
      {"effects alpha fill", Maker<TZLKBitmapEffectObject>(),
       On<TZLKBitmapEffectObject>([](auto& o) { o.AlphaBlend()->FillObject()->SetStyle(sfBrush); }),
       On<TZLKBitmapEffectObject>([](auto& o) { o.AlphaBlend()->FillObject()->SetStyle(sfNone); })},
  };
  for (const Setter& s : kSetters) {
    SCOPED_TRACE(s.name);
    std::unique_ptr<TZLKObject> object = s.make();
    Counter counter;
    counter.Watch(*object);
    s.same(*object);
    EXPECT_EQ(counter.fires, 0);
    s.change(*object);
    EXPECT_EQ(counter.fires, 1);
  }
}

TEST_F(PropsTest, AssignCopiesEveryValueWithOneNotification) {
  TZLKFxCaption caption;
  caption.SetStyle(tdExtrudeEnh);
  caption.SetLightDepth(3);
  caption.SetShadowColor(0x112233);
  caption.SetOrientation(toBottomRight);
  caption.SetAngle(90);
  caption.SetPosXY(-4, 7);
  TZLKFxCaption copy;
  Counter counter;
  counter.Watch(copy);
  copy.Assign(&caption);
  EXPECT_EQ(counter.fires, 1);
  EXPECT_EQ(copy.Style(), tdExtrudeEnh);
  EXPECT_EQ(copy.LightDepth(), 3);
  EXPECT_EQ(copy.ShadowColor(), 0x112233);
  EXPECT_EQ(copy.Orientation(), toBottomRight);
  EXPECT_EQ(copy.Angle(), 90);
  EXPECT_EQ(copy.PosX(), -4);
  EXPECT_EQ(copy.PosY(), 7);

  TZLKShape shape;
  shape.SetRoundPercent(50);
  shape.Bevel()->SetStyle(sbOffset);
  shape.Shadow()->SetStyle(hssTracing);
  shape.Brush()->SetColor(0x445566);
  TZLKShape shape_copy;
  counter.fires = 0;
  counter.Watch(shape_copy);
  shape_copy.Assign(&shape);
  EXPECT_EQ(counter.fires, 1);
  EXPECT_EQ(shape_copy.RoundPercent(), 50);
  EXPECT_EQ(shape_copy.Bevel()->Style(), sbOffset);
  EXPECT_EQ(shape_copy.Shadow()->Style(), hssTracing);
  EXPECT_EQ(shape_copy.Brush()->Color(), 0x445566);

  TZLKFillObject fill;
  fill.SetStyle(sfGradient);
  fill.SetOffsetX(3);
  fill.Gradient()->SetTwoColors(false);
  fill.SetOptions({foQuickDraw});
  TZLKFillObject fill_copy;
  counter.fires = 0;
  counter.Watch(fill_copy);
  fill_copy.Assign(&fill);
  EXPECT_EQ(counter.fires, 1);
  EXPECT_EQ(fill_copy.Style(), sfGradient);
  EXPECT_EQ(fill_copy.OffsetX(), 3);
  EXPECT_FALSE(fill_copy.Gradient()->TwoColors());
  EXPECT_EQ(fill_copy.Options(), TZLKFillOptions{foQuickDraw});

  // Another class is refused.
  EXPECT_THROW(copy.Assign(&shape), plat::EConvertError);
}

TEST_F(PropsTest, Summaries) {
  TZLKFxCaption fx;
  TZLKAlphaObject alpha;
  TZLKBitmapEffectObject effects;
  TZLKShadow shadow;
  TZLKGradient gradient;
  TZLKShapeFill fill;
  TZLKBevel bevel;
  TZLKSimpleBevel simple;
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<std::string()> text;
    std::string expected;
  };
  const Case kCases[] = {
      {"caption off", [] {}, [&] { return fx.GetSetStr(); }, "{Disabled}"},
      {"caption sunken", [&] { fx.SetStyle(tdSunken); }, [&] { return fx.GetSetStr(); }, "{sunken}"},
      {"caption PColor raised", [&] { fx.SetStyle(tdPColorRaised); }, [&] { return fx.GetSetStr(); }, "{}"},
      {"caption turned", [&] { fx.SetStyle(tdShadow), fx.SetAngle(30); }, [&] { return fx.GetSetStr(); },
       "{shadow, rot: 30\u00B0}"},
      {"caption off but turned", [&] { fx.SetStyle(tdNone); }, [&] { return fx.GetSetStr(); }, "{ rot: 30\u00B0}"},
      {"alpha off", [] {}, [&] { return alpha.GetSetStr(); }, "{Disabled}"},
      {"alpha brush", [&] { alpha.FillObject()->SetStyle(sfBrush); }, [&] { return alpha.GetSetStr(); },
       "{Enabled (brush), strength: 0.600}"},
      {"alpha bitmap", [&] { alpha.FillObject()->SetStyle(sfBitmapList), alpha.SetStrength(0.25F); },
       [&] { return alpha.GetSetStr(); }, "{Enabled (bmp), strength: 0.250}"},
      {"effects off", [] {}, [&] { return effects.GetSetStr(); }, "{Disabled}"},
      {"effects all",
       [&] {
         effects.SetInvert(true), effects.SetFlipVertical(true), effects.SetBrightness(-3);
         effects.AlphaBlend()->FillObject()->SetStyle(sfBrush), effects.SetGrayScale(true);
         effects.SetFlipHorizontal(true);
       },
       [&] { return effects.GetSetStr(); }, "{alpha,FV,FH,GS,INV,B}"},
      {"shadow solid", [] {}, [&] { return shadow.GetSetStr(); }, "{solid, 6}"},
      {"shadow off", [&] { shadow.SetStyle(hssNone); }, [&] { return shadow.GetSetStr(); }, "{Disabled}"},
      {"gradient", [] {}, [&] { return gradient.GetSetStr(); }, "vertical, Col: 16, 2 col mode"},
      {"gradient many", [&] { gradient.SetTwoColors(false), gradient.SetStyle(gstTopRightDiagonal); },
       [&] { return gradient.GetSetStr(); }, "top right diag, Col: 16, mult. col mode"},
      {"fill brush", [] {}, [&] { return fill.GetSetStr(); }, "{Brush}"},
      {"fill brush bitmap", [&] { fill.SetStyle(sfBrushBitmap); }, [&] { return fill.GetSetStr(); }, "{}"},
      {"bevel", [] {}, [&] { return bevel.GetSetStr(); }, "{Custom style}"},
      {"bevel edge", [&] { bevel.SetMode(bmEdge); }, [&] { return bevel.GetSetStr(); }, "{Etged style}"},
      {"simple bevel", [&] { simple.SetStyle(sbInset); }, [&] { return simple.GetSetStr(); }, "{Inset}"},
      {"layout", [] {}, [] { return TZLKGlyphTextLayout().GetSetStr(); }, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.set();
    EXPECT_EQ(c.text(), c.expected);
  }
}

TEST_F(PropsTest, FxCaptionAngleWrapsToOneTurn) {
  TZLKFxCaption caption;
  caption.SetAngle(360);
  EXPECT_EQ(caption.Angle(), 0);
  caption.SetAngle(370);
  EXPECT_EQ(caption.Angle(), 10);
  caption.SetAngle(-90);
  EXPECT_EQ(caption.Angle(), 270);
}

TEST_F(PropsTest, BevelExtentsAndShadowCoupling) {
  TZLKBevel bevel;
  bevel.SetStyleOuter(bvRaised);
  bevel.SetWidthOuter(2);
  bevel.SetStyleInner(bvFrameLowered);
  bevel.SetWidthInner(1);
  bevel.SetBorderWidth(3);
  EXPECT_EQ(bevel.Ext(), 7);  // 3 + 2 + 1 + 1 for the frame style
  EXPECT_EQ(bevel.Extr(), 7);

  struct Case {
    const char* name;
    std::function<void(TZLKBevel&)> set;
    int extent;
  };
  const Case kCases[] = {
      {"custom, nothing", [](TZLKBevel&) {}, 0},
      {"custom, inner border", [](TZLKBevel& b) { b.SetBorderInnerWidth(2); }, 2},
      {"standard single", [](TZLKBevel& b) { b.SetMode(bmStandard), b.SetStandardStyle(lsSingle); }, 1},
      {"standard lowered", [](TZLKBevel& b) { b.SetMode(bmStandard), b.SetStandardStyle(lsLowered); }, 2},
      {"edge", [](TZLKBevel& b) { b.SetMode(bmEdge); }, 2},
      {"edge without sides", [](TZLKBevel& b) { b.SetMode(bmEdge), b.SetBorderSides({}); }, 0},
      {"windows", [](TZLKBevel& b) { b.SetMode(bmWindows); }, 2},
      {"windows drawn by the control", [](TZLKBevel& b) { b.SetSupport(true), b.SetMode(bmWindows); }, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLKBevel b;
    c.set(b);
    EXPECT_EQ(b.Ext(), c.extent);
    EXPECT_EQ(b.GetBevelExtend(), c.extent);
  }

  // bvShadow on one side makes both shadow; leaving it leaves the other none.
  TZLKBevel coupled;
  coupled.SetStyleInner(bvLowered);
  coupled.SetStyleOuter(bvShadow);
  EXPECT_EQ(coupled.StyleInner(), bvShadow);
  coupled.SetStyleOuter(bvRaised);
  EXPECT_EQ(coupled.StyleInner(), bvNone);
  coupled.SetStyleInner(bvShadow);
  EXPECT_EQ(coupled.StyleOuter(), bvShadow);
  coupled.SetStyleInner(bvLowered);
  EXPECT_EQ(coupled.StyleOuter(), bvNone);
}

TEST_F(PropsTest, ShadowBevelClientRectAndPainting) {
  TZLKBevel bevel;
  bevel.SetStyleOuter(bvShadow);
  bevel.SetWidthOuter(4);
  bevel.SetWidthInner(2);
  bevel.SetBorderInnerWidth(1);
  EXPECT_EQ(bevel.Ext(), 3);   // WidthInner + BorderInnerWidth
  EXPECT_EQ(bevel.Extr(), 7);  // with the shadow
  const plat::RECT client = bevel.ClientRect(plat::RECT{0, 0, 50, 30});
  EXPECT_EQ(client.left, 3);
  EXPECT_EQ(client.top, 3);
  EXPECT_EQ(client.right, 50 - 7);
  EXPECT_EQ(client.bottom, 30 - 7);
  // Painted: the shadow frame leaves (2, 2, 44, 24); the inner border one more.
  auto bitmap = Solid(50, 30, 0xFFFFFF);
  plat::RECT inner{};
  bevel.PaintBevel(bitmap->Canvas(), plat::RECT{0, 0, 50, 30}, inner, false);
  EXPECT_EQ(inner.left, 3);
  EXPECT_EQ(inner.right, 43);
  EXPECT_EQ(inner.bottom, 23);
}

TEST_F(PropsTest, ModeChangesMarkTheWindowForRecreation) {
  TZLKBevel bevel;
  bevel.SetMode(bmEdge);
  EXPECT_FALSE(bevel.GetRecreateWnd());
  bevel.SetSupport(true);
  bevel.SetMode(bmWindows);
  EXPECT_TRUE(bevel.GetRecreateWnd());  // and while in bmWindows with Support
  bevel.SetMode(bmCustom);
  EXPECT_TRUE(bevel.GetRecreateWnd());   // the mark
  EXPECT_FALSE(bevel.GetRecreateWnd());  // cleared
  // The standard style notifies only in bmStandard.
  Counter counter;
  counter.Watch(bevel);
  bevel.SetStandardStyle(lsRaised);
  EXPECT_EQ(counter.fires, 0);
  bevel.SetMode(bmStandard);
  bevel.SetStandardStyle(lsSingle);
  EXPECT_EQ(counter.fires, 2);
  EXPECT_EQ(bevel.Ext(), 1);
}

TEST_F(PropsTest, GradientListsJoinTheirSegments) {
  TZLKGradient gradient;
  EXPECT_EQ(gradient.ColorList().size(), 16u);
  EXPECT_EQ(gradient.ColorList().front(), 0xFF0000);
  EXPECT_EQ(gradient.ColorList().back(), 0x000000);
  gradient.SetTwoColors(false);
  gradient.SetColors({0x0000FF, 0x00FF00, 0xFF0000});
  // 16 div 3 = 5 steps: 5 colours, then 4 more to the third.
  const TZLKColorList& list = gradient.ColorList();
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[0], 0x0000FF);
  EXPECT_EQ(list[4], 0x00FF00);
  EXPECT_EQ(list[8], 0xFF0000);
  // Fewer steps than colours: no colour list, no crash.
  gradient.SetColorCount(2);
  gradient.SetColors({1, 2, 3, 4, 5});
  EXPECT_TRUE(gradient.ColorList().empty());
  // A palette while PaletteRealize.
  EXPECT_EQ(gradient.Palette(), nullptr);
  gradient.SetTwoColors(true);
  gradient.SetPaletteRealize(true);
  EXPECT_NE(gradient.Palette(), nullptr);
  gradient.SetColorCount(1000);
  EXPECT_EQ(gradient.ColorCount(), TZLKGradient::kMaxColorCount);
}

TEST_F(PropsTest, ColorListPropertyRoundTripsAndRefusesDamage) {
  TZLKGradient gradient;
  EXPECT_FALSE(gradient.HasColorList());
  gradient.SetColors({0x010203, 0x040506});
  plat::TMemoryStream stream;
  gradient.WriteColorList(stream);
  EXPECT_EQ(stream.Size(), 12);
  stream.SetPosition(0);
  TZLKGradient copy;
  copy.ReadColorList(stream);
  EXPECT_EQ(copy.Colors(), gradient.Colors());
  // A count beyond the stream is refused; the list stays.
  plat::TMemoryStream damaged;
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
  damaged.WriteBuffer(bytes, sizeof bytes);
  damaged.SetPosition(0);
  EXPECT_THROW(copy.ReadColorList(damaged), plat::EReadError);
  EXPECT_EQ(copy.Colors(), gradient.Colors());
}

TEST_F(PropsTest, PointListKeepsSignedPoints) {
  TZLKPointList list;
  int fires = 0;
  list.OnChange = [&](plat::TObject*) { ++fires; };
  list.AddPoint({5, 3});
  list.AddPoint({5, -1});
  list.AddPoint({-70000, 40000});
  EXPECT_EQ(fires, 3);
  EXPECT_EQ(list.GetPoint(0).y, 3);
  EXPECT_EQ(list.GetPoint(1).y, -1);
  EXPECT_EQ(list.GetPoint(2).x, -70000);
  EXPECT_EQ(list.GetPoint(9).x, 0);
  list.PutPoint(9, {1, 1});
  EXPECT_EQ(list.Count(), 3);
  fires = 0;
  list.BeginUpdate();
  list.PutPoint(0, {1, 2});
  list.PutPoint(1, {3, 4});
  EXPECT_EQ(fires, 0);
  list.EndUpdate();
  EXPECT_EQ(fires, 1);
  TZLKPointList clone;
  list.Clone(clone);
  EXPECT_EQ(clone.Count(), 3);
  EXPECT_EQ(clone.GetPoint(1).x, 3);
}

const Legend kFillInks{{'c', 0x0000FF}, {'b', 0x00FF00}, {'.', 0xFFFFFF}, {'m', 0xFF00FF}, {'y', 0x00FFFF}};

TEST_F(PropsTest, FillCanvasByStyle) {
  TZLKFillObject fill;
  const plat::RECT rect{0, 0, 12, 12};
  // sfNone: nothing, false.
  auto none = Solid(12, 12, 0xFFFFFF);
  EXPECT_FALSE(fill.FillCanvas(none->Canvas(), rect, static_cast<plat::TColor>(0x0000FF)));
  EXPECT_EQ(Render(*none, kFillInks), Rows(12, std::string(12, '.')));

  // sfBrush solid: the brush's colour.
  fill.SetStyle(sfBrush);
  fill.Brush()->SetColor(static_cast<plat::TColor>(0x00FF00));
  auto solid = Solid(12, 12, 0xFFFFFF);
  EXPECT_TRUE(fill.FillCanvas(solid->Canvas(), rect, static_cast<plat::TColor>(0x0000FF)));
  EXPECT_EQ(Render(*solid, kFillInks), Rows(12, std::string(12, 'b')));
  EXPECT_FALSE(fill.GetTransparent());

  // Hatched: lines in the brush's colour on the given colour.
  fill.Brush()->SetStyle(plat::bsHorizontal);
  auto hatched = Solid(12, 12, 0xFFFFFF);
  fill.FillCanvas(hatched->Canvas(), rect, static_cast<plat::TColor>(0x0000FF));
  std::string all;
  for (const std::string& row : Render(*hatched, kFillInks)) all += row;
  EXPECT_NE(all.find('b'), std::string::npos);
  EXPECT_NE(all.find('c'), std::string::npos);
  EXPECT_EQ(all.find('.'), std::string::npos);

  // An empty bitmap with foFillInner: the colour, and false.
  fill.SetStyle(sfBitmap);
  auto empty = Solid(12, 12, 0xFFFFFF);
  EXPECT_FALSE(fill.FillCanvas(empty->Canvas(), rect, static_cast<plat::TColor>(0x0000FF)));
  EXPECT_EQ(Render(*empty, kFillInks), Rows(12, std::string(12, 'c')));
}

TEST_F(PropsTest, BitmapFillPlacesByTileMode) {
  TZLKFillObject fill;
  fill.SetStyle(sfBitmap);
  fill.SetBitmap(Paint({"my", "yy"}, kFillInks).get());
  fill.SetOptions({foFillInner, foQuickDraw});
  const plat::RECT rect{0, 0, 6, 5};
  struct Case {
    const char* name;
    TZLKTileMode mode;
    std::function<void(TZLKFillObject&)> set;
    Rows expected;
  };
  const Case kCases[] = {
      {"tiled", tmTile, [](TZLKFillObject&) {}, {"mymymy", "yyyyyy", "mymymy", "yyyyyy", "mymymy"}},
      {"centred on the colour", tmCenter, [](TZLKFillObject&) {}, {"cccccc", "ccmycc", "ccyycc", "cccccc", "cccccc"}},
      {"unscaled, bottom right, moved",
       tmNone,
       [](TZLKFillObject& f) { f.SetAlignment(agBottomRight), f.SetOffsetX(-1), f.SetOffsetY(-1); },
       {"cccccc", "cccccc", "cccmyc", "cccyyc", "cccccc"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fill.SetTileMode(c.mode);
    c.set(fill);
    auto target = Solid(6, 5, 0xFFFFFF);
    EXPECT_TRUE(fill.FillCanvas(target->Canvas(), rect, static_cast<plat::TColor>(0x0000FF)));
    EXPECT_EQ(Render(*target, kFillInks), c.expected);
  }
  EXPECT_FALSE(fill.GetTransparent());
  fill.SetOptions({});
  EXPECT_TRUE(fill.GetTransparent());
  fill.SetTileMode(tmTile);
  EXPECT_FALSE(fill.GetTransparent());
  EXPECT_FALSE(fill.GetEmpty());
  EXPECT_FALSE(fill.GetMustRedraw());
}

TEST_F(PropsTest, EffectBufferRunsTheChainOnceUntilAChange) {
  TZLKBitmapEffectObject effects;
  effects.SetInvert(true);
  effects.SetBuffered(true);
  const Legend inks{{'k', 0x000000}, {'w', 0xFFFFFF}, {'r', 0x0000FF}, {'R', 0xFFFF00}};
  auto bitmap = Paint({"kw", "rk"}, inks);
  effects.Draw(bitmap.get());
  EXPECT_EQ(Render(*bitmap, inks), (Rows{"wk", "Rw"}));
  EXPECT_TRUE(effects.BufferValid());
  // A second draw only copies the buffer: inverting again would undo it.
  effects.Draw(bitmap.get());
  EXPECT_EQ(Render(*bitmap, inks), (Rows{"wk", "Rw"}));
  // A change drops the buffer; the chain runs again (and inverts back).
  effects.SetFlipVertical(true);
  EXPECT_FALSE(effects.BufferValid());
  effects.SetFlipVertical(false);
  effects.Draw(bitmap.get());
  EXPECT_EQ(Render(*bitmap, inks), (Rows{"kw", "rk"}));
  effects.SetBuffered(false);
  EXPECT_FALSE(effects.BufferValid());
}

TEST_F(PropsTest, DrawCopyCopiesTheWholeBitmap) {
  TZLKBitmapEffectObject effects;
  const Legend inks{{'a', 0x0000FF}, {'b', 0x00FF00}, {'c', 0xFF0000}, {'.', 0xFFFFFF}};
  auto source = Paint({"aab", "aab", "ccc"}, inks);
  plat::TBitmap target;
  effects.DrawCopy(source.get(), &target);
  // The last column and row come too.
  EXPECT_EQ(Render(target, inks), (Rows{"aab", "aab", "ccc"}));
  effects.SetFlipHorizontal(true);
  effects.DrawCopy(source.get(), &target);
  EXPECT_EQ(Render(target, inks), (Rows{"ccc", "aab", "aab"}));
}

TEST_F(PropsTest, AlphaBlendsItsFillByStrength) {
  TZLKAlphaObject alpha;
  alpha.FillObject()->SetStyle(sfBrush);
  alpha.FillObject()->Brush()->SetColor(static_cast<plat::TColor>(0xFFFFFF));
  alpha.SetStrength(0.5F);
  auto bitmap = Solid(2, 1, 0x000000, plat::pf32bit);
  alpha.AlphaBlend(bitmap.get());
  EXPECT_EQ(bitmap->PixelFormat(), plat::pf24bit);
  // Black + (white - black) x 0.5 = 127.5, rounded to 128.
  EXPECT_EQ(plat::GetPixel(bitmap->Canvas()->Handle(), 0, 0), 0x808080u);
  // No fill: the bitmap stays.
  alpha.FillObject()->SetStyle(sfNone);
  auto untouched = Solid(2, 1, 0x123456);
  alpha.AlphaBlend(untouched.get());
  EXPECT_EQ(plat::GetPixel(untouched->Canvas()->Handle(), 0, 0), 0x123456u);
}

TEST_F(PropsTest, AlphaFollowsItsImageList) {
  auto list = std::make_unique<TZLKBitmapList>(nullptr);
  list->Add();
  list->Bitmaps(0)->SetBitmap(Solid(3, 2, 0x00FF00).get());
  TZLKAlphaObject alpha;
  Counter counter;
  counter.Watch(alpha);
  alpha.SetImageList(list.get());
  EXPECT_EQ(counter.fires, 1);
  EXPECT_EQ(alpha.FillObject()->ListBitmap()->Width(), 3);
  // An invalid pair gives an empty bitmap.
  alpha.SetListIndex(4);
  EXPECT_TRUE(alpha.FillObject()->ListBitmap()->Empty());
  alpha.SetListIndex(0);
  // A change of the list fetches again.
  list->Add();
  list->Move(1, 0);
  EXPECT_TRUE(alpha.FillObject()->ListBitmap()->Empty());
  // A list that goes leaves no reference behind.
  list.reset();
  EXPECT_EQ(alpha.ImageList(), nullptr);
}

}  // namespace
}  // namespace zlk::test
