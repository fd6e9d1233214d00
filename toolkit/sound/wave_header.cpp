// The header check of RIFF WAVE data and the device query. The check reads
// from the stream's current position and puts the position back on every
// path, so a caller inside a larger stream loses nothing.
#include "plat/files.h"
#include "plat/forms/exceptions.h"
#include "plat/sound.h"
#include "zlk/wave.h"

namespace zlk {
namespace {

constexpr uint16_t kFormatTagPcm = 1;

// Reads little-endian fields; the stream ending inside one is the check's
// own error.
class HeaderReader {
 public:
  explicit HeaderReader(plat::TStream& stream) : stream_(stream) {}
  bool Tag(const char (&expected)[5]) {
    char tag[4];
    Read(tag, 4);
    return std::equal(tag, tag + 4, expected);
  }
  uint32_t U32() {
    uint8_t b[4];
    Read(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
  uint16_t U16() {
    uint8_t b[2];
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }

 private:
  void Read(void* out, int64_t count) {
    if (stream_.Read(out, count) != count) {
      throw EErrorCheckingWave("GetWaveData: " + plat::LoadStr(plat::SFOpenError));
    }
  }
  plat::TStream& stream_;
};

bool ReadHeader(plat::TStream& stream, TZLKWaveInfo& info) {
  HeaderReader reader(stream);
  if (!reader.Tag("RIFF")) return false;
  info.RiffSize = reader.U32();
  if (!reader.Tag("WAVE") || !reader.Tag("fmt ")) return false;
  reader.U32();  // the format chunk's size
  const uint16_t format_tag = reader.U16();
  const uint16_t channels = reader.U16();
  info.SampleRate = reader.U32();
  reader.U32();  // average bytes per second
  info.Bits = reader.U16();
  info.Format = format_tag == kFormatTagPcm ? wfPCM : wfUnknown;
  info.ChannelMode = channels == 1 ? cmMono : channels == 2 ? cmStereo : cmUnknown;
  return true;
}

}  // namespace

bool ZLKGetWaveStreamInfo(plat::TStream* stream, TZLKWaveInfo& info) {
  info = {};
  if (stream == nullptr || stream->Size() == 0) return false;
  const int64_t start = stream->Position();
  TZLKWaveInfo read;
  bool is_wave = false;
  try {
    is_wave = ReadHeader(*stream, read);
  } catch (...) {
    stream->SetPosition(start);
    throw;
  }
  stream->SetPosition(start);
  if (is_wave) info = read;
  return is_wave;
}

bool ZLKGetWaveFileInfo(const std::string& file_name, TZLKWaveInfo& info) {
  info = {};
  if (!plat::FileExists(file_name)) return false;
  plat::TFileStream file(file_name, plat::fmOpenRead | plat::fmShareDenyWrite);
  return ZLKGetWaveStreamInfo(&file, info);
}

bool ZLKMMWavePossible() { return plat::waveOutGetNumDevs() > 0; }

}  // namespace zlk
