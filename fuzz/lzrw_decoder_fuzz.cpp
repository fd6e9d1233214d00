// The toolkit's block decoder on any bytes: a damaged block is a read error,
// never an overrun; a block that decodes re-encodes and decodes to the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plat/forms/exceptions.h"
#include "zlk/lzrw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  // Exactly the input's size, so a read past it is caught.
  std::vector<uint8_t> block(data, data + size);
  std::vector<uint8_t> decoded(zlk::kZLKLZRWBlockBytes);
  try {
    decoded.resize(zlk::ZLKLZRWDecompress(block, decoded));
  } catch (const plat::EReadError&) {
    return 0;
  }
  if (decoded.size() > zlk::kZLKLZRWMaxSource) return 0;
  std::vector<uint8_t> coded(decoded.size() + 1);
  coded.resize(zlk::ZLKLZRWCompress(decoded, coded));
  std::vector<uint8_t> again(zlk::kZLKLZRWBlockBytes);
  again.resize(zlk::ZLKLZRWDecompress(coded, again));
  if (again != decoded) std::abort();
  return 0;
}
