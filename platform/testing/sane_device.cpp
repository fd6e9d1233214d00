// SANE's test device for tests of the scanner library.
#include <cstdlib>

#include "plat/testing.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_TESTING_ASAN 1
#endif
#endif

#ifdef PLAT_TESTING_ASAN
#include <dlfcn.h>

// LeakSanitizer in a program that scans: SANE's test backend keeps blocks
// (its reader thread's buffers) that it never frees. The backend is kept
// mapped for the whole process, so that the frames of its blocks keep the
// library's name after SANE lets go of it. The backend calls malloc itself,
// so the frame that names it is the allocator's caller, which the fast
// unwinder always records: slow unwinding of every allocation (SANE is built
// without frame pointers) would multiply a scanning program's time by ten.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsane-test.so.1\n"; }

namespace {
struct KeepTestBackendMapped {
  KeepTestBackendMapped() {
    // A test that needs the backend's own state fresh for every session
    // (options back to their defaults) asks for it to be unloaded as usual.
    if (std::getenv("PLAT_TEST_SANE_BACKEND_RELOADS") != nullptr) return;
    (void)dlopen(PLAT_SANE_TEST_BACKEND, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
} g_keep_test_backend_mapped;
}  // namespace
#endif

namespace plat::test {

std::string SaneTestConfigDir() { return PLAT_SANE_TEST_CONFIG_DIR; }

void UseSaneTestDevice() {
  // Without a trailing colon SANE reads this folder only, never the system's.
  ::setenv("SANE_CONFIG_DIR", PLAT_SANE_TEST_CONFIG_DIR, 1);
}

}  // namespace plat::test
