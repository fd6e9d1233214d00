// The toolkit's buffer-stream loader on any bytes: a refused stream is a read
// error that leaves the buffer as it was, and nothing is allocated beyond
// what the stream holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plat/forms/exceptions.h"
#include "plat/forms/streams.h"
#include "zlk/buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte picks the capacity and the circle mode.
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  plat::TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  zlk::TZLKDynLIFOBuffer buffer;
  buffer.SetMaxEntries(choice % 4 == 0 ? -1 : choice % 4);
  buffer.SetCircleMode((choice & 0x10) != 0);
  void* earlier = std::malloc(1);
  buffer.Put(earlier, 1);
  try {
    buffer.LoadFromStream(stream);
  } catch (const plat::EReadError&) {
    if (buffer.Count() != 1 || buffer.Top()->item != earlier) std::abort();
  }
  plat::TMemoryStream saved;
  buffer.SaveToStream(saved);
  return 0;
}
