// The test host of the image edit control and its fixture files.
#include "edit_host.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "plat/modules.h"
#include "plat/oleaut/com.h"
#include "plat/resources.h"
#include "plat/user.h"

namespace ondavel::test {

using namespace plat;
namespace fs = std::filesystem;

// Prints an event as its id followed by its arguments in parentheses, separated by commas, so a
// failed comparison shows each argument value.
std::ostream& operator<<(std::ostream& out, const Fired& fired) {
  out << "event " << fired.id << "(";
  for (size_t i = 0; i < fired.args.size(); ++i) out << (i ? ", " : "") << fired.args[i];
  return out << ")";
}

std::ostream& operator<<(std::ostream& out, const LoadedInfo& i) {
  return out << "{" << i.width << "x" << i.height << " depth " << i.color_depth << " comp " << i.compression
             << " format " << i.media_format << " interlace " << i.interlaced << " dpi " << i.x_dpi << "x" << i.y_dpi
             << " page " << i.selected_page << "}";
}

std::string OndavelModulePath() { return ONDAVEL_MODULE_PATH; }

// Creates the control and subscribes to its event interface. Every listed id gets the same
// handler, which records each firing in `fired` in arrival order.
bool EditHost::Create() {
  return CreateControl(kImageEditProgId, kDImageEditEventsIid, [this](EventSink& sink) {
    for (DISPID id : {DISPID(kEventNotifyDraggedRect), DISPID(kEventNotifyDraggingRect), DISPID(kEventNotifyCancelDrag),
                      DISPID_CLICK, DISPID_DBLCLICK, DISPID_KEYDOWN, DISPID_KEYUP, DISPID_MOUSEDOWN, DISPID_MOUSEMOVE,
                      DISPID_MOUSEUP}) {
      sink.On(id, [this, id](std::span<Variant> args) {
        Fired event{id, {}};
        for (const Variant& arg : args) {
          // Short arguments passed by reference are read through their pointer. Every other
          // argument is converted to a 32-bit integer, and any argument that cannot be converted
          // is recorded as -999999.
          if (arg.vt() == (VT_BYREF | VT_I2)) {
            event.args.push_back(*arg.piVal());
            continue;
          }
          Variant as_long;
          event.args.push_back(VariantChangeType(as_long, arg, VT_I4) == S_OK ? as_long.lVal() : -999999);
        }
        // `on_event` receives a reference into `fired`. That reference stays valid only until the
        // next event is appended.
        fired.push_back(event);
        if (on_event) on_event(fired.back());
      });
    }
  });
}

// Teardown runs in a fixed order: the event sink is disconnected first, then the control's window
// is destroyed, then the control is released. The frame is destroyed last because it is the parent
// of the control's window.
void EditHost::Release() {
  Disconnect();
  if (COleControl* control = object(); control != nullptr && control->m_hWnd != nullptr) control->DestroyWindow();
  ReleaseControl();
  if (frame_ && frame_->m_hWnd != nullptr) frame_->DestroyWindow();
  frame_.reset();
}

// The frame is 40 wider and 60 taller than the far corner of `rect`. For example, a rect of
// 0,0,160,120 gives a 200 by 180 frame. If the frame cannot be made, the method returns false and
// `frame_` still holds the uncreated window object.
bool EditHost::CreateWindow(const RECT& rect) {
  frame_ = std::make_unique<CWnd>();
  if (!frame_->CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        CRect(0, 0, rect.right + 40, rect.bottom + 60), nullptr, 0)) {
    return false;
  }
  return object()->CreateControlWindow(frame_->m_hWnd, rect) != FALSE;
}

// Sets InputFileName before invoking Load, because Load reads whatever name is set at that moment.
bool EditHost::LoadFile(const std::string& name) {
  PutString(kDispInputFileName, name);
  return Load();
}

// The handle is passed as a 32-bit integer. The call succeeds only when the control returns a
// non-zero boolean.
bool EditHost::SetDIB(HGLOBAL dib, bool is_owner) {
  return Invoke(kDispSetDIB, {Variant(static_cast<int32_t>(dib)), Variant::Bool(is_owner)}).boolVal() != 0;
}

HGLOBAL EditHost::GetDIB() { return static_cast<HGLOBAL>(Invoke(kDispGetDIB).lVal()); }

bool EditHost::SetMemHandle(HGLOBAL block, int32_t size) {
  return Invoke(kDispSetMemHandle, {Variant(static_cast<int32_t>(block)), Variant(size)}).boolVal() != 0;
}

// Reads the nine information properties in one pass, so a whole result can be compared with one
// EXPECT_EQ.
LoadedInfo ReadInfo(EditHost& host) {
  LoadedInfo info;
  info.width = host.GetLong(kDispImageWidth);
  info.height = host.GetLong(kDispImageHeight);
  info.color_depth = host.GetLong(kDispColorDepth);
  info.compression = host.GetLong(kDispCompression);
  info.media_format = host.GetLong(kDispMediaFormat);
  info.interlaced = host.GetLong(kDispInterlacedImage);
  info.x_dpi = host.GetLong(kDispXResolution);
  info.y_dpi = host.GetLong(kDispYResolution);
  info.selected_page = host.GetLong(kDispImageSelectedPage);
  return info;
}

// One folder per test: tests run side by side and each remakes
// its folder from scratch.
std::string FixtureDir() {
  return std::string(ONDAVEL_TEST_BINARY_DIR) + "/edit-fixtures-" + testing_support::TestName();
}
std::string Fixture(const std::string& name) { return FixtureDir() + "/" + name; }

// The flag makes the fixture files get built only once per process. If any command fails, the
// ASSERT returns before the flag is set, so the next suite tries again.
void EditTest::SetUpTestSuite() {
  static bool is_made = false;
  if (is_made) return;
  const std::string dir = FixtureDir();
  // The folder is emptied first so files left by an earlier run cannot mask a failing command.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string im = "convert-im6.q16 ";
  // The three single-page TIFFs must exist before tiffcp joins them into three.tif. one.tif is a
  // plain copy of the first page.
  const std::vector<std::string> commands = {
      im + "-size 64x48 gradient:red-blue -units PixelsPerInch -density 150 'BMP3:" + dir + "/a.bmp'",
      im + "-size 64x48 gradient:white-black -colorspace Gray -depth 8 -units Undefined 'png:" + dir + "/a.png'",
      im + "-size 64x48 gradient:yellow-green -units Undefined -quality 90 '" + dir + "/a.jpg'",
      im + "-size 64x48 gradient:red-blue -units PixelsPerInch -density 200 '" + dir + "/a.pcx'",
      im + "-size 64x48 gradient:red-blue -depth 8 -units PixelsPerInch -density 72 -compress None '" + dir +
          "/p1.tif'",
      im + "-size 40x30 gradient:green-white -colorspace Gray -depth 8 -units PixelsPerInch -density 100 " +
          "-compress None '" + dir + "/p2.tif'",
      im + "-size 20x10 xc:orange -depth 8 -compress None '" + dir + "/p3.tif'",
      "tiffcp -c packbits '" + dir + "/p1.tif' '" + dir + "/p2.tif' '" + dir + "/p3.tif' '" + dir + "/three.tif'",
      "cp '" + dir + "/p1.tif' '" + dir + "/one.tif'",
  };
  for (const std::string& command : commands) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  is_made = true;
}

void EditTest::SetUp() {
  // The platform keeps a loaded resource's block for the process: the page
  // window's toolbar is loaded once before the fixture counts live blocks.
  static const HMODULE module = LoadLibrary(OndavelModulePath().c_str());
  if (module != nullptr) {
    LoadResource(module, FindResource(module, MAKEINTRESOURCE(201), MAKEINTRESOURCE(RT_TOOLBAR)));
  }
  GuiTest::SetUp();
  // The module is registered again for every test, and the test stops if regsvr exits with
  // anything other than 0.
  ASSERT_EQ(RunRegsvr(OndavelModulePath()), 0);
}

}  // namespace ondavel::test
