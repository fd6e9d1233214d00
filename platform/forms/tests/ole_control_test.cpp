// TOleControl against real control modules this program does not link: the
// recording control (every call with its exact types, embedding steps in
// order) and the test control (a refused value, its property page), both
// registered by their own DllRegisterServer in the test's private registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plat/testing/forms_fixture.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/olectrls.h"
#include "plat/forms/stdctrls.h"
#include "plat/dialog.h"
#include "plat/modules.h"
#include "plat/oleaut/com.h"
#include "plat/system.h"
#include "recording_control.h"
#include "test_control.h"

namespace plat::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace ole_control_test_cases {
namespace {

namespace rec = recording;

using TakeLogFunction = const char* (*)();

// The edit of the test control's property page.
constexpr int kQualityEditId = 201;

// Loads the module and runs its exported DllRegisterServer. It returns null when the load fails,
// when the export is missing, or when the export returns anything but S_OK, so SetUp's ASSERT_NE
// catches all three. On success the module stays loaded, so SetUp can look up more exports in it.
HMODULE RegisterModule(const char* path) {
  HMODULE module = LoadLibrary(path);
  if (module == nullptr) return nullptr;
  auto register_server = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, "DllRegisterServer"));
  if (register_server == nullptr || register_server() != S_OK) return nullptr;
  return module;
}

// Splits on '\n' with getline. A trailing newline adds no empty entry, and empty text gives an
// empty vector, which is what the tests compare against when they expect nothing logged.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test starts with both control modules registered, the recording log emptied and a fresh
// form named Host. A test that frees form_ must leave a new form in form_ (or null) so that
// TearDown's delete stays valid.
class OleControlTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    recorder_module_ = RegisterModule(PLAT_RECORDER_PATH);
    ASSERT_NE(recorder_module_, nullptr);
    ASSERT_NE(RegisterModule(PLAT_TESTCTL_PATH), nullptr);
    take_log_ = reinterpret_cast<TakeLogFunction>(GetProcAddress(recorder_module_, "RecordingControlTakeLog"));
    ASSERT_NE(take_log_, nullptr);
    // Throws away what registration wrote to the log, so a test's first TakeLog sees only its own
    // steps.
    TakeLog();
    form_ = new TForm(Application);
    form_->SetName("Host");
    form_->SetBounds(100, 100, 320, 200);
  }
  void TearDown() override {
    delete form_;
    FormsTest::TearDown();
  }
  // Returns the lines recorded since the previous call. Tests call it bare to empty the log just
  // before the step whose lines they check.
  std::vector<std::string> TakeLog() { return Lines(take_log_()); }
  // The name is set before the parent because the control is told of it through the ambients
  // (Name=Recorder1 in the ambient test). A non-null stored bag makes the log show "load" where a
  // new control shows "init new".
  TOleControl* Place(const std::string& class_name, const std::string& name, IPropertyBag* stored = nullptr) {
    auto* control = new TOleControl(form_, class_name, stored);
    control->SetName(name);
    control->SetParent(form_);
    return control;
  }

  HMODULE recorder_module_ = nullptr;
  TakeLogFunction take_log_ = nullptr;
  TForm* form_ = nullptr;
};

TEST_F(OleControlTest, PutsArriveWithTheirExactTypesAndValuesComeBack) {
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  // The site before the defaults; placed on the form, the control hears of
  // the form's colour and font.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"made", "site", "init new", "ambient -701", "ambient -703",
                                                 "ambient -704"}));
  struct Case {
    const char* name;
    std::function<void()> put;
    const char* logged;
  };
  int32_t bumped = 4;
  // A bool true arrives as -1 and false as 0. clRed arrives as a plain VT_I4 255. The lower-case
  // name "count" lands on id 2, the same id as kCount.
  const Case cases[] = {
      {"bool true", [&] { ole->SetWordBoolProp(rec::kFlag, true); }, "put 1 VT_BOOL -1"},
      {"bool false", [&] { ole->SetWordBoolProp(rec::kFlag, false); }, "put 1 VT_BOOL 0"},
      {"long", [&] { ole->SetIntegerProp(rec::kCount, 70000); }, "put 2 VT_I4 70000"},
      {"short", [&] { ole->SetSmallintProp(rec::kSmall, -3); }, "put 3 VT_I2 -3"},
      {"string", [&] { ole->SetStringProp(rec::kText, "日本語"); }, "put 4 VT_BSTR \"日本語\""},
      {"double", [&] { ole->SetProperty(rec::kRatio, Variant(1.5)); }, "put 5 VT_R8 1.5"},
      {"colour", [&] { ole->SetColorProp(rec::kTint, clRed); }, "put 7 VT_I4 255"},
      {"by name", [&] { ole->SetPropertyByName("count", Variant(int32_t{9})); }, "put 2 VT_I4 9"},
      {"by reference", [&] { ole->InvokeMethod(rec::kBump, {Variant::ByRef(&bumped)}); }, "call 21 VT_I4|VT_BYREF 4"},
      {"get", [&] { EXPECT_EQ(ole->GetIntegerProp(rec::kCount), 9); }, "get 2"},
  };
  // Each case must log exactly one line. The cases share the control, so "get" reads the 9 left by
  // "by name", and the order of the table matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.put();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{c.logged});
  }
  EXPECT_EQ(bumped, 5);
  // False because "bool false" was the last put to kFlag.
  EXPECT_FALSE(ole->GetWordBoolProp(rec::kFlag));
  EXPECT_EQ(ole->GetSmallintProp(rec::kSmall), -3);
  EXPECT_EQ(ole->GetStringProp(rec::kText), "日本語");
  EXPECT_EQ(ole->GetColorProp(rec::kTint), clRed);
  EXPECT_EQ(ole->GetPropertyByName("Ratio").dblVal(), 1.5);
  EXPECT_EQ(ole->SourceName(), rec::kProgId);
}

TEST_F(OleControlTest, FailedCallsRaiseEOleExceptionAndChangeNothing) {
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  struct Case {
    const char* name;
    std::function<void()> call;
    SCODE scode;
  };
  const Case cases[] = {
      {"refused put", [&] { ole->SetSmallintProp(rec::kGuarded, 11); }, MakeResult(0x800A017C)},
      {"unknown name", [&] { ole->SetPropertyByName("NoSuch", Variant(int32_t{1})); }, DISP_E_UNKNOWNNAME},
      {"unknown id", [&] { ole->GetProperty(99); }, DISP_E_MEMBERNOTFOUND},
      {"no conversion", [&] { ole->GetIntegerProp(rec::kText); }, DISP_E_TYPEMISMATCH},
      {"wrong argument count", [&] { ole->InvokeMethod(rec::kPing, {}); }, DISP_E_BADPARAMCOUNT},
  };
  // Text is made non-numeric before the loop so that "no conversion" fails when the string is
  // converted to an integer.
  ole->SetStringProp(rec::kText, "not a number");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const EOleException& e) {
      // Both codes are compared as unsigned, so a failing-code HRESULT (high bit set) compares and
      // prints as the same bit pattern on both sides.
      EXPECT_EQ(static_cast<uint32_t>(e.ErrorCode()), static_cast<uint32_t>(c.scode));
      EXPECT_EQ(e.Source(), rec::kProgId);
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
  // The refused put of 11 left kGuarded at its value of 1: a failed call changes nothing.
  EXPECT_EQ(ole->GetSmallintProp(rec::kGuarded), 1);

  // The same refusal from the test control, with its own source.
  TOleControl* test_control = Place(testctl::kProgId, "Test1");
  try {
    test_control->SetSmallintProp(testctl::kQuality, 0);
    ADD_FAILURE() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(static_cast<uint32_t>(e.ErrorCode()), 0x800A017Cu);
    EXPECT_EQ(e.Source(), testctl::kProgId);
  }
  // The refused 0 leaves kQuality at 2.
  EXPECT_EQ(test_control->GetSmallintProp(testctl::kQuality), 2);

  // Classes that cannot be made leave nothing on the form.
  const int count = form_->ComponentCount();
  // One constructor gets an unknown name and the other an unregistered class id. Both throw, and
  // the unchanged ComponentCount shows that no half-made control stays owned by the form.
  EXPECT_THROW(new TOleControl(form_, "No.Such.Control"), EOleException);
  EXPECT_THROW(new TOleControl(form_, CLSID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}), EOleException);
  EXPECT_EQ(form_->ComponentCount(), count);
}

TEST_F(OleControlTest, EventsReachTheHandlerDuringTheCall) {
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  TakeLog();
  std::vector<std::string> log_in_handler;
  std::vector<Variant> seen;
  DISPID seen_id = 0;
  TObject* seen_sender = nullptr;
  // The log is taken inside the handler. At that moment it holds only the incoming call, and
  // "pinged 5" comes after the handler returns. This shows the event is delivered synchronously
  // within InvokeMethod.
  ole->OnEvent = [&](TObject* sender, DISPID id, std::span<Variant> args) {
    seen_sender = sender;
    seen_id = id;
    seen.assign(args.begin(), args.end());
    log_in_handler = TakeLog();
  };
  EXPECT_EQ(ole->InvokeMethod(rec::kPing, {Variant(int32_t{5})}), Variant::Bool(true));
  EXPECT_EQ(log_in_handler, std::vector<std::string>{"call 20 VT_I4 5"}) << "the event came inside the call";
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"pinged 5"});
  EXPECT_EQ(seen_sender, ole);
  EXPECT_EQ(seen_id, rec::kPingedEvent);
  // The three arguments are the ping value, the text "page" followed by that value, and true.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], Variant(int32_t{5}));
  EXPECT_EQ(seen[1], Variant("page5"));
  EXPECT_EQ(seen[2], Variant::Bool(true));
}

TEST_F(OleControlTest, AnExceptionInAHandlerIsShownOnceAndTheCallCompletes) {
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  ole->OnEvent = [](TObject*, DISPID, std::span<Variant>) { throw EInvalidOperation("Event failed"); };
  // Dismisses the message box that shows the handler's exception, so the call can return.
  SetModalResponder([](ModalContext& context) { context.PressDefault(); });
  ClearJournal();
  EXPECT_EQ(ole->InvokeMethod(rec::kPing, {Variant(int32_t{1})}), Variant::Bool(true));
  // Exactly one box, its text being the application title, the exception message and a final full
  // stop.
  EXPECT_EQ(JournalOf("message-box"), std::vector<std::string>{Application->Title() + ": Event failed."});
  EXPECT_EQ(ole->GetIntegerProp(rec::kCount), 0) << "the control still answers";
}

TEST_F(OleControlTest, TheFormFreedInsideAnEventGoesSafely) {
  enum class How { kDeleteDuringACall, kDeleteOnAClick, kReleaseDuringACall };
  struct Case {
    const char* name;
    How how;
  };
  // Each case builds its own control and frees the form in a different way, then rebuilds form_ at
  // the end of the iteration.
  for (const Case c : {Case{"deleted during a call", How::kDeleteDuringACall},
                       Case{"deleted on a click in the control's window", How::kDeleteOnAClick},
                       Case{"released during a call", How::kReleaseDuringACall}}) {
    SCOPED_TRACE(c.name);
    TOleControl* ole = Place(rec::kProgId, "Recorder1");
    form_->Show();
    TakeLog();
    bool freed = false;
    // Only the ping event and a click act. Other events, such as ambients or focus, pass through
    // without freeing anything.
    ole->OnEvent = [&](TObject*, DISPID id, std::span<Variant>) {
      if (id != rec::kPingedEvent && id != DISPID_CLICK) return;
      if (c.how == How::kReleaseDuringACall) {
        form_->Release();
        return;
      }
      // form_ is nulled right after the delete so that neither the rebuild below nor TearDown
      // deletes it again.
      delete form_;
      form_ = nullptr;
      freed = true;
    };
    if (c.how == How::kDeleteOnAClick) {
      Click(ole->Handle(), POINT{5, 5});
      Pump();
    } else {
      // The token expires when the form is freed. It is used only to observe the Release case,
      // where form_ still points at a live form after the call.
      const std::weak_ptr<void> form_alive = form_->AliveToken();
      EXPECT_EQ(ole->InvokeMethod(rec::kPing, {Variant(int32_t{2})}), Variant::Bool(true));
      if (c.how == How::kReleaseDuringACall) {
        // Release defers the free. The form survives the event and the rest of the call, and it
        // goes only when Pump processes the pending release.
        EXPECT_FALSE(form_alive.expired()) << "freed only after the event";
        Pump();
        freed = form_alive.expired();
        form_ = nullptr;
      }
    }
    EXPECT_TRUE(freed);
    const std::vector<std::string> log = TakeLog();
    // Gives a line's index, or log.size() when the line is absent. That makes the ASSERT_LT a
    // presence check for "released", and the two EXPECT_LTs check the teardown order: window gone,
    // then site null, then released.
    const auto at = [&](const char* line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    ASSERT_LT(at("released"), static_cast<ptrdiff_t>(log.size())) << "the control was released";
    EXPECT_LT(at("window gone"), at("site null"));
    EXPECT_LT(at("site null"), at("released"));
    // A fresh form for the next case and for TearDown.
    form_ = new TForm(Application);
    form_->SetBounds(100, 100, 320, 200);
  }
}

TEST_F(OleControlTest, TheSiteAnswersAmbientsFromTheForm) {
  form_->SetColor(0x123456);
  form_->Font()->SetName("Test Sans");
  form_->Font()->SetColor(0x00AA00);
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  char expected[200];
  // Colours are formatted as eight hex digits and the locale as the user's default LCID, so the
  // expectation holds on any machine.
  std::snprintf(expected, sizeof(expected),
                "UserMode=1 BackColor=00123456 ForeColor=0000AA00 Font=Test Sans Locale=%04X Name=Recorder1",
                static_cast<unsigned>(GetUserDefaultLCID()));
  EXPECT_EQ(ole->InvokeMethod(rec::kAmbients, {}).bstrVal(), expected);
  TakeLog();
  form_->SetColor(clRed);
  // Changing the form's colour logs -701 alone. Changing its font logs -703 and -704.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"ambient -701"});
  form_->Font()->SetName("Other Sans");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ambient -703", "ambient -704"}));
  // A colour of its own stops the parent's.
  ole->SetColor(clBlue);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"ambient -701"});
  form_->SetColor(clGreen);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  ole->SetDesigning(true);
  // Design mode logs -709, and the ambients string then begins with UserMode=0.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"ambient -709"});
  EXPECT_EQ(ole->InvokeMethod(rec::kAmbients, {}).bstrVal().substr(0, 10), "UserMode=0");
}

TEST_F(OleControlTest, TheControlsWindowIsTheComponentsAndFollowsItsBounds) {
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  // With no bounds set, the size comes from the control's own extent.
  EXPECT_EQ(ole->Width(), 64) << "the control's own extent";
  EXPECT_EQ(ole->Height(), 40);
  ComPtr<IEmbeddedControl> embedded = ComPtr<IDispatch>(ole->OleObject()).As<IEmbeddedControl>();
  ASSERT_TRUE(embedded);
  ole->SetBounds(10, 20, 90, 30);
  SIZE extent{};
  ASSERT_EQ(embedded->GetExtent(&extent), S_OK);
  EXPECT_EQ(extent.cx, 90);
  EXPECT_EQ(extent.cy, 30);
  // The log is still the construction sequence with no "window" line, even after SetBounds. Bounds
  // before Show go only to the extent.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"made", "site", "init new", "ambient -701", "ambient -703",
                                                 "ambient -704"}))
      << "no window before one is needed";

  form_->Show();
  HWND window = ole->Handle();
  // The first Handle after Show creates the window. Being the form's first control, it also gets
  // the focus.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"window", "focus"})) << "the form's first control";
  char class_name[64] = {};
  GetClassName(window, class_name, sizeof(class_name));
  EXPECT_EQ(std::string(class_name), std::string(rec::kProgId) + ".Ctl");
  EXPECT_EQ(GetParent(window), form_->Handle());
  EXPECT_EQ(FindControl(window), ole);
  ole->SetBounds(30, 40, 120, 60);
  RECT rect;
  GetWindowRect(window, &rect);
  // Maps the screen rectangle into the form's client coordinates so it can be compared with the
  // SetBounds values.
  MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right - rect.left, 120);
  EXPECT_EQ(rect.bottom - rect.top, 60);
  ASSERT_EQ(embedded->GetExtent(&extent), S_OK);
  EXPECT_EQ(extent.cx, 120);
  ole->Hide();
  EXPECT_FALSE(IsWindowVisible(window));
  ole->Show();

  // Aligned to the form's client area, the window and the extent follow.
  ole->SetAlign(alClient);
  EXPECT_EQ(ole->Width(), form_->ClientWidth());
  ASSERT_EQ(embedded->GetExtent(&extent), S_OK);
  EXPECT_EQ(extent.cx, form_->ClientWidth());
  EXPECT_EQ(extent.cy, form_->ClientHeight());

  // A new form window (its border changed) takes the control's window with
  // the old one and makes a new one; the control itself stays.
  TakeLog();
  // Changing the border style recreates the form's window. The log starts with the control's old
  // window going and a new one being made.
  form_->SetBorderStyle(bsDialog);
  const std::vector<std::string> log = TakeLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "window gone");
  EXPECT_EQ(log[1], "window");
  EXPECT_EQ(GetParent(ole->Handle()), form_->Handle());
  EXPECT_EQ(FindControl(ole->Handle()), ole);
  EXPECT_EQ(ole->GetIntegerProp(rec::kCount), 0);
  TakeLog();
  // Drops the test's own reference to the control object before the delete, so the log ends with
  // "released".
  embedded = nullptr;
  delete ole;
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"window gone", "site null", "released"}));
}

TEST_F(OleControlTest, FocusAndKeysGoToTheControl) {
  auto* edit = new TEdit(form_);
  edit->SetBounds(10, 10, 100, 24);
  edit->SetParent(form_);
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  ole->SetBounds(10, 50, 100, 40);
  std::vector<std::pair<DISPID, int>> events;
  ole->OnEvent = [&](TObject*, DISPID id, std::span<Variant> args) {
    // The key argument comes by reference, so it is dereferenced before reading.
    if (id == DISPID_KEYDOWN) events.emplace_back(id, args[0].Dereferenced().iVal());
  };
  std::vector<WORD> form_keys;
  ole->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { form_keys.push_back(key); };
  HWND focus_after_set = nullptr;
  HWND focus_after_tab = nullptr;
  form_->Show();
  // The script runs one step per idle turn, in order. Each step therefore sees the effects of the
  // previous one after its messages are pumped, and the last step ends Run.
  SetIdleScript({
      [&] {
        ole->SetFocus();
        focus_after_set = GetFocus();
      },
      [&] { Key('A'); },
      [&] { Key(VK_TAB); },
      [&] { focus_after_tab = GetFocus(); },
      [&] { Application->Terminate(); },
  });
  Application->Run();
  EXPECT_EQ(focus_after_set, ole->Handle());
  // The 'A' reaches both the form-side OnKeyDown and the control's own key-down event. Tab then
  // moves the focus on to the edit.
  EXPECT_EQ(form_keys, std::vector<WORD>{'A'});
  EXPECT_EQ(events, (std::vector<std::pair<DISPID, int>>{{DISPID_KEYDOWN, 'A'}}));
  EXPECT_EQ(focus_after_tab, edit->Handle());
  const std::vector<std::string> log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "focus"), log.end());
}

TEST_F(OleControlTest, ThePropertiesVerbOpensTheControlsPages) {
  TOleControl* ole = Place(testctl::kProgId, "Quality1");
  form_->Show();
  std::string title;
  SetModalResponder([&](ModalContext& context) {
    title = context.Title();
    HWND page = nullptr;
    // Searches the dialog's direct children for the visible page that holds the quality edit.
    // Hidden pages are skipped.
    for (HWND child = GetWindow(context.modal(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsWindowVisible(child) && GetDlgItem(child, kQualityEditId) != nullptr) page = child;
    }
    ASSERT_NE(page, nullptr);
    // Setting the text raises EN_CHANGE, which lets the page apply the 7 when OK is pressed.
    SetDlgItemText(page, kQualityEditId, "7");  // EN_CHANGE reaches the page
    context.Press(IDOK);
  });
  ole->ShowPropertyPages();
  // The title is the component name followed by " Properties".
  EXPECT_EQ(title, "Quality1 Properties");
  EXPECT_EQ(ole->GetSmallintProp(testctl::kQuality), 7);
  // A control without pages refuses the verb.
  TOleControl* recorder = Place(rec::kProgId, "Recorder1");
  // The recording control has no property pages, so the verb throws.
  EXPECT_THROW(recorder->ShowPropertyPages(), EOleException);
}

TEST_F(OleControlTest, PropertiesPersistThroughABag) {
  TOleControl* ole = Place(rec::kProgId, "Recorder1");
  ole->SetWordBoolProp(rec::kFlag, true);
  ole->SetIntegerProp(rec::kCount, 42);
  ole->SetStringProp(rec::kText, "kept");
  ComPtr<PropertyBag> bag = PropertyBag::Create();
  ole->SaveProperties(bag.get());
  // The bag holds Count under its property name.
  ASSERT_NE(bag->Find("Count"), nullptr);
  TakeLog();
  TOleControl* copy = Place(rec::kProgId, "Recorder2", bag.get());
  // Given a bag, the control is loaded ("load") rather than initialised new. The saved values then
  // come back in the three reads below.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"made", "site", "load", "ambient -701", "ambient -703",
                                                 "ambient -704"}));
  EXPECT_TRUE(copy->GetWordBoolProp(rec::kFlag));
  EXPECT_EQ(copy->GetIntegerProp(rec::kCount), 42);
  EXPECT_EQ(copy->GetStringProp(rec::kText), "kept");
}

}  // namespace
}  // namespace ole_control_test_cases
}  // namespace plat::test
