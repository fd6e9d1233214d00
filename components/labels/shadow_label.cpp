// TShadow and TShadowLabel: the copies of the caption, the background and
// the per-character gradient. Widths follow the double-byte rule of the
// text layer: a character is one code point, one or two cells wide.
#include "components/shadow_label.h"

#include <string>

#include "common/color_mix.h"
#include "common/plat_types.h"
#include "common/store_property.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/text.h"
#include "plat/utf8.h"

namespace components {

using plat::TCanvas;
using plat::TColor;

// ---- TShadow --------------------------------------------------------------------------------

void TShadow::Changed() {
  if (OnChange) OnChange(this);
}

void TShadow::Assign(const plat::TPersistent* source) {
  if (const auto* shadow = dynamic_cast<const TShadow*>(source)) {
    is_visible_ = shadow->is_visible_;
    color_ = shadow->color_;
    offset_left_ = shadow->offset_left_;
    offset_top_ = shadow->offset_top_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TShadow::SetVisible(bool is_visible) {
  if (is_visible == is_visible_) return;
  is_visible_ = is_visible;
  Changed();
}

void TShadow::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TShadow::SetOffsetLeft(int offset) {
  if (offset == offset_left_) return;
  offset_left_ = offset;
  Changed();
}

void TShadow::SetOffsetTop(int offset) {
  if (offset == offset_top_) return;
  offset_top_ = offset;
  Changed();
}

// ---- TShadowLabel ---------------------------------------------------------------------------

namespace {

constexpr TColor kDisabledShadow = plat::clGray;

}  // namespace

TShadowLabel::TShadowLabel(plat::TComponent* owner)
    : TLabel(owner),
      highlight_(std::make_unique<TShadow>(plat::clWhite, -1, -1)),
      shadow_(std::make_unique<TShadow>()) {
  highlight_->OnChange = [this](plat::TObject*) { Invalidate(); };
  shadow_->OnChange = [this](plat::TObject*) { Invalidate(); };
}

TShadowLabel::~TShadowLabel() {
  highlight_->OnChange = nullptr;
  shadow_->OnChange = nullptr;
}

void TShadowLabel::SetEllipsis(TEllipsis ellipsis) { StoreProperty(ellipsis_, ellipsis, this); }
void TShadowLabel::SetFlickerless(bool is_flickerless) { StoreProperty(is_flickerless_, is_flickerless, this); }
void TShadowLabel::SetGradateVert(bool is_vertical) { StoreProperty(is_gradate_vert_, is_vertical, this); }
void TShadowLabel::SetGradation(bool is_gradation) { StoreProperty(is_gradation_, is_gradation, this); }
void TShadowLabel::SetGradationColor(TColor color) { StoreProperty(gradation_color_, color, this); }
void TShadowLabel::SetTextGradation(TTextGradation gradation) { StoreProperty(text_gradation_, gradation, this); }

void TShadowLabel::SetTextGradationColor(TColor color) {
  StoreProperty(text_gradation_color_, color, this, text_gradation_ != tgNone);
}

void TShadowLabel::SetTextMidColor(TColor color) { StoreProperty(text_mid_color_, color, this, text_gradation_ == tg3Colors); }

void TShadowLabel::SetHighlight(const TShadow* shadow) {
  if (shadow == nullptr) return;
  highlight_->Assign(shadow);
  Invalidate();
}

void TShadowLabel::SetShadow(const TShadow* shadow) {
  if (shadow == nullptr) return;
  shadow_->Assign(shadow);
  Invalidate();
}

UINT TShadowLabel::TextFlags() const {
  UINT flags = plat::DT_EXPANDTABS;
  if (Alignment() == plat::taRightJustify) flags |= plat::DT_RIGHT;
  if (Alignment() == plat::taCenter) flags |= plat::DT_CENTER;
  if (WordWrap()) flags |= plat::DT_WORDBREAK;
  if (!ShowAccelChar()) flags |= plat::DT_NOPREFIX;
  if (ellipsis_ == elEnd) flags |= plat::DT_END_ELLIPSIS;
  if (ellipsis_ == elPath) flags |= plat::DT_PATH_ELLIPSIS;
  return flags;
}

void TShadowLabel::Paint() {
  std::string caption = Caption();
  // An empty caption still takes one line.
  if (caption.empty() || (ShowAccelChar() && caption == "&")) caption += ' ';
  const RECT client = ClientRect();
  const int width = client.right;
  const int height = client.bottom;

  std::unique_ptr<plat::TBitmap> offscreen;
  TCanvas* canvas = Canvas();
  if (is_flickerless_ && !Transparent() && width > 0 && height > 0) {
    offscreen = std::make_unique<plat::TBitmap>();
    offscreen->SetPixelFormat(plat::pf24bit);
    offscreen->SetSize(width, height);
    canvas = offscreen->Canvas();
  }
  if (!Transparent()) {
    if (!is_gradation_) {
      canvas->Brush()->SetColor(Color());
      canvas->Brush()->SetStyle(plat::bsSolid);
      canvas->FillRect(client);
    } else if (offscreen) {
      GradBitmap(offscreen.get(), gradation_color_, Color(), is_gradate_vert_);
    } else {
      GradRect(canvas, client, gradation_color_, Color(), is_gradate_vert_);
    }
  }

  canvas->SetFont(Font());
  canvas->Brush()->SetStyle(plat::bsClear);
  canvas->TextExtent({});  // selects the font
  HDC dc = canvas->Handle();
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const UINT flags = TextFlags();
  const auto draw = [&](RECT rect, TColor color) {
    plat::SetTextColor(dc, static_cast<COLORREF>(plat::ColorToRGB(color)));
    plat::DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &rect, flags);
  };

  RECT measured = client;
  plat::DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, flags | plat::DT_CALCRECT);
  const int text_height = measured.bottom - measured.top;
  RECT text_rect = client;
  // Text taller than the label moves up (the difference is negative).
  if (Layout() == plat::tlCenter) plat::OffsetRect(&text_rect, 0, (height - text_height) / 2);
  if (Layout() == plat::tlBottom) plat::OffsetRect(&text_rect, 0, height - text_height);

  const TColor shadow_color = Enabled() ? shadow_->Color() : kDisabledShadow;
  const TColor highlight_color = Enabled() ? highlight_->Color() : plat::clBtnHighlight;
  const TColor text_color = Enabled() ? Font()->Color() : plat::clBtnShadow;
  for (const auto& [copy, color] : {std::pair{shadow_.get(), shadow_color}, std::pair{highlight_.get(), highlight_color}}) {
    if (!copy->Visible()) continue;
    RECT rect = text_rect;
    plat::OffsetRect(&rect, copy->OffsetLeft(), copy->OffsetTop());
    draw(rect, color);
  }
  if (text_gradation_ != tgNone && plat::ToUtf32(caption).size() >= 2) {
    DrawGradientCaption(canvas, text_rect, caption, flags);
  } else {
    draw(text_rect, text_color);
  }

  if (offscreen) Canvas()->CopyRect(client, canvas, client);
}

namespace {

// How far a run of the character gradient advances: one character by its
// text width, more by each one's width less the font's overhang.
int RunWidth(TCanvas* canvas, const std::u32string& run) {
  if (run.size() == 1) return canvas->TextWidth(plat::ToUtf8(run));
  plat::TEXTMETRIC metrics;
  plat::GetTextMetrics(canvas->Handle(), &metrics);
  int width = 0;
  for (const char32_t c : run) width += canvas->TextWidth(plat::ToUtf8(std::u32string(1, c))) - metrics.tmOverhang;
  return width;
}

}  // namespace

void TShadowLabel::DrawGradientCaption(TCanvas* canvas, RECT rect, const std::string& caption, UINT flags) {
  const std::u32string characters = plat::ToUtf32(caption);
  const TColor start = Font()->Color();
  // The characters start where the aligned caption does, so that they lie
  // on their shadow and highlight copies.
  const auto align = [&](int width) {
    if (Alignment() == plat::taRightJustify) rect.left = rect.right - width;
    if (Alignment() == plat::taCenter) rect.left += (rect.right - rect.left - width) / 2;
  };
  if (text_gradation_ == tg2Colors || characters.size() == 2) {
    align(RunWidth(canvas, characters));
    DrawRun(canvas, rect, characters, start, text_gradation_color_, flags);
    return;
  }
  // Split in the middle of the caption's double-byte length; a double-width
  // character whose first cell is the middle one goes wholly to the first run.
  int total_cells = 0;
  for (const char32_t c : characters) total_cells += plat::DoubleByteWidth(c);
  int split = total_cells / 2;
  size_t first_count = 0;
  int cell = 0;
  for (const char32_t c : characters) {
    const int width = plat::DoubleByteWidth(c);
    if (width == 2 && cell + 1 == split) ++split;
    if (cell + width > split) break;
    cell += width;
    ++first_count;
  }
  const std::u32string first = characters.substr(0, first_count);
  const std::u32string rest = characters.substr(first_count);
  align(RunWidth(canvas, first) + RunWidth(canvas, rest));
  DrawRun(canvas, rect, first, start, text_mid_color_, flags);
  // A rest of one character is all in the end colour.
  const TColor rest_start = rest.size() == 1 ? text_gradation_color_ : text_mid_color_;
  DrawRun(canvas, rect, rest, rest_start, text_gradation_color_, flags);
}

void TShadowLabel::DrawRun(TCanvas* canvas, RECT& rect, const std::u32string& run, TColor from, TColor to,
                           UINT flags) {
  HDC dc = canvas->Handle();
  const auto draw = [&](const std::string& text, RECT area, TColor color) {
    plat::SetTextColor(dc, static_cast<COLORREF>(plat::ColorToRGB(color)));
    plat::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &area, flags);
  };
  if (run.empty()) return;
  if (run.size() == 1) {
    const std::string text = plat::ToUtf8(run);
    draw(text, rect, from);
    rect.left += canvas->TextWidth(text);
    return;
  }
  plat::TEXTMETRIC metrics;
  plat::GetTextMetrics(dc, &metrics);
  const int last = static_cast<int>(run.size()) - 1;
  for (int k = 0; k <= last; ++k) {
    const std::string character = plat::ToUtf8(run[static_cast<size_t>(k)]);
    RECT cell = rect;
    cell.right = rect.left + canvas->TextWidth(character) - metrics.tmOverhang;
    draw(character, cell, MixColors(from, to, k, last));
    rect.left = cell.right;
  }
}

}  // namespace components
