// The toolkit's wave header check and wave loads on any bytes: a refusal is
// one of the wave's or the stream's exceptions, the check puts the position
// back, and a refused load keeps the wave as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plat/forms/exceptions.h"
#include "plat/forms/streams.h"
#include "zlk/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(size / 2);
  zlk::TZLKWaveInfo info;
  try {
    zlk::ZLKGetWaveStreamInfo(&stream, info);
  } catch (const zlk::EErrorCheckingWave&) {
  }
  if (stream.Position() != static_cast<int64_t>(size / 2)) std::abort();
  zlk::TZLKWave wave;
  for (int form = 0; form < 3; ++form) {
    stream.SetPosition(0);
    const int64_t size_before = wave.GetSize();
    try {
      if (form == 0) wave.LoadFromStream(stream);
      if (form == 1) wave.LoadFromStreamEx(stream);
      if (form == 2) wave.LoadCompressedFromStream(stream);
    } catch (const plat::Exception&) {
      if (wave.GetSize() != size_before) std::abort();
    }
  }
  return 0;
}
