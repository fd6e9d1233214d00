// The window system's test harness; see plat/testing.h.
#include "plat/testing.h"

#include <algorithm>

#include "plat/gdi_surface.h"
#include "plat/handle_table.h"
#include "plat/resources.h"

namespace plat::test {

namespace {

// One per process, made on first use and never freed.
struct Harness {
  VirtualClock clock{1000};
  headless::HeadlessBackend* backend = nullptr;
};

Harness* harness = nullptr;
// Idle steps and responders run inside a loop's wait: that loop pumps what
// they inject, so Pump leaves it alone meanwhile.
bool is_inside_wait = false;

struct InsideWait {
  // Saves the old value and restores it on exit, so a nested wait leaves the outer one still
  // marked.
  InsideWait() : was(is_inside_wait) { is_inside_wait = true; }
  ~InsideWait() { is_inside_wait = was; }
  bool was;
};

backend::InputEvent MouseEvent(backend::EventKind kind, HWND hwnd, POINT client, backend::MouseButton button) {
  backend::InputEvent event;
  event.kind = kind;
  // The event names the top-level window and carries a screen point; with a null hwnd the point is
  // used as a screen point unchanged and no window is named.
  event.window = hwnd != nullptr ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  event.screen = client;
  if (hwnd != nullptr) ClientToScreen(hwnd, &event.screen);
  event.button = button;
  return event;
}

// The virtual key of a character typed on a plain keyboard, 0 when none.
UINT KeyOfCharacter(uint32_t code) {
  // Letter keys use the uppercase code, so 'q' and 'Q' both give 'Q'.
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
  if (code == ' ') return VK_SPACE;
  if (code == '\r' || code == '\n') return VK_RETURN;
  if (code == '\t') return VK_TAB;
  return 0;
}

}  // namespace

void UseHeadless(const HeadlessOptions& options) {
  // Only the first call builds the backend and GUI; later calls just reset the per-test settings
  // below.
  if (harness == nullptr) {
    harness = new Harness;  // for the rest of the process: windows may outlive any scope
    headless::Options backend_options;
    backend_options.width_px = options.width_px;
    backend_options.height_px = options.height_px;
    backend_options.bits_per_pixel = options.bits_per_pixel;
    backend_options.worker_stall_ms = options.worker_stall_ms;
    // Only moves the clock forward: with now at 1200, a target of 1500 advances 300 and a target
    // of 1100 does nothing.
    backend_options.advance_clock_to = [](uint64_t target_ms) {
      const uint64_t now = harness->clock.MonotonicMs();
      if (target_ms > now) harness->clock.Advance(target_ms - now);
    };
    auto made = headless::CreateHeadlessBackend(backend_options);
    // The raw pointer is read before made is moved into InstallBackend.
    harness->backend = made.get();
    backend::InstallBackend(std::move(made));
    InitGui();
    // The system brushes live for the process; make them before anyone counts.
    for (int index = 0; index <= COLOR_GRADIENTINACTIVECAPTION; ++index) GetSysColorBrush(index);
    gdi::SetScreenSize(options.width_px, options.height_px);
  }
  // The process clock is the virtual one while windows are tested (fixtures
  // may have put the system clock back).
  SetClock(&harness->clock);
  // Reset on every call so a test does not inherit the previous test's responder, idle script,
  // journal or spawn setting.
  harness->backend->SetModalResponder(nullptr);
  harness->backend->SetIdleScript({});
  harness->backend->ClearJournal();
  AllowSpawn(false);
  harness->backend->SetReportedDepth(options.bits_per_pixel);
  harness->backend->SetWorkerStallLimit(options.worker_stall_ms);
  gdi::SetReportedBitsPerPixel(options.bits_per_pixel);
}

VirtualClock& GuiClock() {
  if (harness == nullptr) UseHeadless();  // never resets scripts or responders set meanwhile
  return harness->clock;
}

headless::HeadlessBackend& Headless() {
  if (harness == nullptr) UseHeadless();
  return *harness->backend;
}

// Drains the queue until it is empty; inside a wait it does nothing, leaving the waiting loop to
// pump.
void Pump() {
  if (is_inside_wait) return;
  MSG msg;
  for (;;) {
    // Peeking without removing first leaves WM_QUIT in the queue.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    if (msg.message == WM_QUIT) return;  // left for the loop that ends on it
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Advances the virtual clock to each timer deadline in turn and pumps there, so timers fire in
// order at their own times. From 1000 with ms 500 and deadlines at 1200 and 1400: advance to 1200,
// pump, to 1400, pump; the next deadline lies past 1500, so the loop ends and the last 100 ms pass
// at once.
void AdvanceTime(uint64_t ms) {
  VirtualClock& clock = GuiClock();
  const uint64_t target = clock.MonotonicMs() + ms;
  for (;;) {
    Pump();
    const uint64_t next = headless::NextDeadlineMs();
    const uint64_t now = clock.MonotonicMs();
    // Checked before advancing, so the clock never overshoots the target.
    if (next > target) break;
    if (next > now) clock.Advance(next - now);
    Pump();
    if (next <= now && headless::NextDeadlineMs() <= now) break;  // a deadline nobody takes: do not spin
  }
  const uint64_t now = clock.MonotonicMs();
  // Covers the time after the last deadline, up to the target.
  if (target > now) clock.Advance(target - now);
  Pump();
}

void Inject(backend::InputEvent event) { backend::PostInputEvent(std::move(event)); }

void MoveMouse(HWND hwnd, POINT client) {
  Inject(MouseEvent(backend::EventKind::kMouseMove, hwnd, client, backend::MouseButton::kLeft));
  Pump();
}

void MouseDown(HWND hwnd, POINT client, backend::MouseButton button) {
  // A move to the point first puts the pointer there before the press.
  Inject(MouseEvent(backend::EventKind::kMouseMove, hwnd, client, button));
  Inject(MouseEvent(backend::EventKind::kMouseDown, hwnd, client, button));
  Pump();
}

void MouseUp(HWND hwnd, POINT client, backend::MouseButton button) {
  Inject(MouseEvent(backend::EventKind::kMouseUp, hwnd, client, button));
  Pump();
}

void Click(HWND hwnd, POINT client, backend::MouseButton button) {
  MouseDown(hwnd, client, button);
  MouseUp(hwnd, client, button);
}

void Drag(HWND hwnd, POINT from, POINT to, int steps) {
  MouseDown(hwnd, from);
  // At least one step, which also keeps the division below from dividing by zero.
  steps = steps < 1 ? 1 : steps;
  for (int i = 1; i <= steps; ++i) {
    // Integer steps whose last one lands exactly on to: x from 0 to 10 in 4 steps gives 2, 5, 7,
    // 10.
    MoveMouse(hwnd, POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  MouseUp(hwnd, to);
}

void Wheel(HWND hwnd, POINT client, int delta) {
  backend::InputEvent event = MouseEvent(backend::EventKind::kWheel, hwnd, client, backend::MouseButton::kLeft);
  event.wheel_delta = delta;
  Inject(std::move(event));
  Pump();
}

void KeyDown(UINT virtual_key, const std::string& text) {
  backend::InputEvent event;
  event.kind = backend::EventKind::kKeyDown;
  event.virtual_key = virtual_key;
  event.text = text;
  Inject(std::move(event));
  Pump();
}

void KeyUp(UINT virtual_key) {
  backend::InputEvent event;
  event.kind = backend::EventKind::kKeyUp;
  event.virtual_key = virtual_key;
  Inject(std::move(event));
  Pump();
}

void Key(UINT virtual_key, const std::string& text) {
  KeyDown(virtual_key, text);
  KeyUp(virtual_key);
}

void Type(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The length comes from the UTF-8 lead byte alone: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, else four.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string character = utf8.substr(i, length);
    // Only ASCII characters get a virtual key: "é" (lead 0xC3, two bytes) is sent with key 0 and
    // its text.
    Key(KeyOfCharacter(lead < 0x80 ? lead : 0), character);
    i += length;
  }
}

void SetModalResponder(ModalResponder responder) {
  if (!responder) {
    Headless().SetModalResponder(nullptr);
    return;
  }
  // The wrapper marks a wait for the responder's run, so Pump calls made inside it do nothing.
  Headless().SetModalResponder([responder = std::move(responder)](ModalContext& context) {
    InsideWait inside;
    responder(context);
  });
}

void SetIdleScript(std::vector<IdleStep> steps) {
  for (IdleStep& step : steps) {
    // Each step is wrapped in place the same way as the modal responder.
    step = [step = std::move(step)] {
      InsideWait inside;
      step();
    };
  }
  Headless().SetIdleScript(std::move(steps));
}
std::vector<JournalEntry> GetJournal() { return Headless().GetJournal(); }
void ClearJournal() { Headless().ClearJournal(); }

bool IsJournalled(const JournalEntry& entry) {
  const std::vector<JournalEntry> journal = GetJournal();
  // Compares whole entries; the overload below matches on kind alone.
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

bool IsJournalled(std::string_view kind) {
  const std::vector<JournalEntry> journal = GetJournal();
  return std::any_of(journal.begin(), journal.end(), [&](const JournalEntry& entry) { return entry.kind == kind; });
}

Image Snapshot(HWND hwnd) {
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  Image whole = Headless().Snapshot(root);
  // The backend snapshots top-level windows; a child's image is cut from its root's.
  if (root == hwnd || whole.pixels.empty()) return whole;
  RECT root_rect{};
  RECT rect{};
  GetWindowRect(root, &root_rect);
  GetWindowRect(hwnd, &rect);
  Image part;
  part.width_px = rect.right - rect.left;
  part.height_px = rect.bottom - rect.top;
  part.pixels.assign(static_cast<size_t>(part.width_px) * static_cast<size_t>(part.height_px), 0);
  for (int y = 0; y < part.height_px; ++y) {
    for (int x = 0; x < part.width_px; ++x) {
      // Offset of the child within its root: with the root at (100, 100) and the child at (110,
      // 130), the child's (0, 0) reads the root's (10, 30).
      const int sx = rect.left - root_rect.left + x;
      const int sy = rect.top - root_rect.top + y;
      // Pixels outside the root's image stay 0.
      if (sx >= 0 && sy >= 0 && sx < whole.width_px && sy < whole.height_px) {
        part.pixels[static_cast<size_t>(y) * static_cast<size_t>(part.width_px) + static_cast<size_t>(x)] = whole.At(sx, sy);
      }
    }
  }
  return part;
}

Image SnapshotScreen() { return Headless().SnapshotScreen(); }

void SetReportedDepth(int bits_per_pixel) {
  // Both the backend and the drawing layer are told, so the two report the same depth.
  Headless().SetReportedDepth(bits_per_pixel);
  gdi::SetReportedBitsPerPixel(bits_per_pixel);
}

void SetScreenSize(int width_px, int height_px) {
  // As with depth, both layers get the new size so they agree.
  Headless().SetScreenSize(width_px, height_px);
  gdi::SetScreenSize(width_px, height_px);
}

size_t LiveWindows() { return HandleTable::Instance().LiveCount(HandleKind::kWindow); }
size_t LiveGdiObjects() { return gdi::LiveObjectCount(); }
// The resource cache's blocks are not counted: the first window that loads
// a resource would otherwise seem to leave one behind.
size_t LiveGlobalBlocks() {
  return HandleTable::Instance().LiveCount(HandleKind::kGlobalMemory) - LoadedResourceBlockCount();
}

void GuiTest::SetUp() {
  PlatformTest::SetUp();
  // UseHeadless comes before the counts, so windows and brushes made by its one-time setup are in
  // the baseline.
  UseHeadless();
  windows_ = LiveWindows();
  gdi_objects_ = LiveGdiObjects();
  global_blocks_ = LiveGlobalBlocks();
}

void GuiTest::TearDown() {
  // Pumps first so queued messages are handled before the counts are compared.
  Pump();
  EXPECT_EQ(LiveWindows(), windows_) << "windows left behind";
  EXPECT_EQ(LiveGdiObjects(), gdi_objects_) << "drawing objects left behind";
  EXPECT_EQ(LiveGlobalBlocks(), global_blocks_) << "global blocks left behind";
  // The platform teardown runs last, the reverse of SetUp.
  PlatformTest::TearDown();
}

}  // namespace plat::test
