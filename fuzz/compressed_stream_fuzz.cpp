// The toolkit's compressed-stream reader on any bytes: a damaged stream is a
// read error with the destination untouched, never an overrun or an
// allocation sized by a damaged length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plat/forms/exceptions.h"
#include "plat/forms/streams.h"
#include "zlk/stream_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TMemoryStream source;
  if (size > 0) source.WriteBuffer(data, static_cast<int64_t>(size));
  source.SetPosition(0);
  plat::TMemoryStream dest;
  try {
    zlk::LoadCompressedStream(source, dest);
  } catch (const plat::EReadError&) {
    if (dest.Size() != 0) std::abort();
  }
  return 0;
}
