// Waves as typed items: the wave object's own compressed or size-prefixed
// form.
#include "zlk/stream_utils.h"
#include "zlk/wave.h"

namespace zlk {

void stWriteWave(plat::TStream& stream, const TZLKWave& wave, bool compressed) {
  if (compressed) {
    wave.SaveCompressedToStream(stream);
  } else {
    wave.SaveToStreamEx(stream);
  }
}

void stReadWave(plat::TStream& stream, TZLKWave& wave, bool compressed) {
  if (compressed) {
    wave.LoadCompressedFromStream(stream);
  } else {
    wave.LoadFromStreamEx(stream);
  }
}

}  // namespace zlk
