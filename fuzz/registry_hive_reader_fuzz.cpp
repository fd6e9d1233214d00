// The registry-hive reader over fuzz bytes as a hive file. A hive that parses
// must write out a text that parses again to the same text and is at most
// four times as long as the bytes it came from, so a value or name the writer
// cannot carry, or a text that grows faster than the hive, shows up as a
// crash here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/registry_hive.h"

// Hives of a megabyte or two are needed to reach a text that outgrows the
// reader's cap, and libFuzzer stops at 1 MiB unless told: without a -max_len
// of the caller's the target asks for 2,000,000 bytes.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  }
  static char max_len[] = "-max_len=2000000";
  char** extended = static_cast<char**>(std::calloc(static_cast<size_t>(*argc) + 2, sizeof(char*)));
  if (extended == nullptr) return 0;
  std::memcpy(extended, *argv, static_cast<size_t>(*argc) * sizeof(char*));
  extended[(*argc)++] = max_len;
  *argv = extended;  // kept for the whole run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::internal::Hive hive;
  if (!plat::internal::ParseHive(std::vector<uint8_t>(data, data + size), hive, nullptr)) return 0;
  const std::string written = plat::internal::SerializeHive(hive);
  if (written.size() > 4 * size) std::abort();
  plat::internal::Hive again;
  plat::internal::HiveDamage damage;
  if (!plat::internal::ParseHive(std::vector<uint8_t>(written.begin(), written.end()), again, &damage) ||
      damage.lines != 0) {
    std::abort();
  }
  if (plat::internal::SerializeHive(again) != written) std::abort();
  return 0;
}
