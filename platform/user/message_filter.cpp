// The WH_MSGFILTER hooks: a list of procedures, newest first, that the
// window system's loops and the class library's loop offer each message to
// before translating and dispatching it. A hook may remove itself (or any
// other) while it runs: the chain is walked over a copy, and a removed hook
// is skipped.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "plat/last_error.h"
#include "plat/user.h"

namespace plat {

struct HookRecord {
  HOOKPROC proc = nullptr;
  bool is_removed = false;
};

namespace {

struct HookChain {
  std::mutex mutex;
  std::vector<std::shared_ptr<HookRecord>> hooks;  // newest first
};

HookChain& Chain() {
  static auto* chain = new HookChain;  // hooks may be removed during static teardown
  return *chain;
}

std::vector<std::shared_ptr<HookRecord>> Snapshot() {
  HookChain& chain = Chain();
  std::lock_guard<std::mutex> lock(chain.mutex);
  return chain.hooks;
}

// Asks the hooks from position `first` of `hooks` on; the first non-zero answer.
LRESULT AskFrom(const std::vector<std::shared_ptr<HookRecord>>& hooks, size_t first, int code, WPARAM wparam,
                LPARAM lparam) {
  for (size_t i = first; i < hooks.size(); ++i) {
    if (hooks[i]->is_removed) continue;
    // The procedure asks the rest itself through CallNextHookEx.
    return hooks[i]->proc(code, wparam, lparam);
  }
  return 0;
}

}  // namespace

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, DWORD) {
  if (id != WH_MSGFILTER || proc == nullptr) return FailWith<HHOOK>(nullptr, ERROR_INVALID_PARAMETER);
  auto record = std::make_shared<HookRecord>();
  record->proc = proc;
  HookChain& chain = Chain();
  std::lock_guard<std::mutex> lock(chain.mutex);
  chain.hooks.insert(chain.hooks.begin(), record);
  return record.get();
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  HookChain& chain = Chain();
  std::lock_guard<std::mutex> lock(chain.mutex);
  const auto found = std::find_if(chain.hooks.begin(), chain.hooks.end(),
                                  [&](const std::shared_ptr<HookRecord>& record) { return record.get() == hook; });
  if (found == chain.hooks.end()) return FailWith<BOOL>(FALSE, ERROR_INVALID_HANDLE);
  (*found)->is_removed = true;
  chain.hooks.erase(found);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  const auto hooks = Snapshot();
  const auto found = std::find_if(hooks.begin(), hooks.end(),
                                  [&](const std::shared_ptr<HookRecord>& record) { return record.get() == hook; });
  if (found == hooks.end()) return 0;
  return AskFrom(hooks, static_cast<size_t>(found - hooks.begin()) + 1, code, wparam, lparam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
  if (msg == nullptr) return FALSE;
  return AskFrom(Snapshot(), 0, code, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? TRUE : FALSE;
}

}  // namespace plat
