// The fixture of the components' headless tests: the class library's
// fixture with the components library started, a borderless white form to
// place components on, and its pixels.
#ifndef COMPONENTS_TESTS_COMPONENTS_FIXTURE_H_
#define COMPONENTS_TESTS_COMPONENTS_FIXTURE_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

#include "components/runtime.h"
#include "plat/forms/forms.h"
#include "plat/testing/forms_fixture.h"

namespace components::test {

using plat::test::Image;

class ComponentsTest : public plat::test::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    components::Init();
    form_ = new plat::TForm(plat::Application);
    form_->SetBorderStyle(plat::bsNone);
    form_->SetBounds(0, 0, 400, 300);
    form_->SetColor(plat::clWhite);
  }
  void TearDown() override {
    delete form_;
    // The hint window class is process-wide: the next test starts with the plain one.
    plat::HintWindowClass = &plat::MakeHintWindow<plat::THintWindow>;
    components::Shutdown();
    FormsTest::TearDown();
  }
  // The form shown and painted now, as the screen has it.
  Image Shot() {
    form_->Show();
    form_->Repaint();
    plat::test::Pump();
    return plat::test::Snapshot(form_->Handle());
  }
  plat::TForm* form_ = nullptr;
};

// The colours of `image` inside `area`, each once.
inline std::set<uint32_t> ColoursIn(const Image& image, const plat::RECT& area) {
  std::set<uint32_t> colours;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) colours.insert(image.At(x, y));
  }
  return colours;
}

// The smallest rectangle holding every pixel of `area` for which `is_ink`
// holds (right and bottom exclusive); empty when there is none.
inline plat::RECT InkBox(const Image& image, const plat::RECT& area, const std::function<bool(uint32_t)>& is_ink) {
  plat::RECT box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!is_ink(image.At(x, y))) continue;
      box.left = std::min<plat::LONG>(box.left, x);
      box.top = std::min<plat::LONG>(box.top, y);
      box.right = std::max<plat::LONG>(box.right, x + 1);
      box.bottom = std::max<plat::LONG>(box.bottom, y + 1);
    }
  }
  if (box.left >= box.right) return plat::RECT{};
  return box;
}

}  // namespace components::test

#endif  // COMPONENTS_TESTS_COMPONENTS_FIXTURE_H_
