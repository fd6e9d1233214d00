// A sound held in memory as the bytes of a RIFF WAVE file: loaded and saved
// plain, size-prefixed or compressed, described from its header, and played
// through the platform's sound call. Every load is all or nothing: data that
// fails the header check raises and the wave keeps what it held.
#ifndef ZLK_WAVE_H_
#define ZLK_WAVE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plat/forms/exceptions.h"
#include "plat/forms/streams.h"
#include "zlk/object.h"

namespace zlk {

enum class TZLKChannelMode { cmUnknown, cmMono, cmStereo };
using enum TZLKChannelMode;
enum class TZLKWaveFormat { wfUnknown, wfPCM };
using enum TZLKWaveFormat;
enum class TZLKSndPlayMode { sdSync, sdAsync, sdLoop };
using enum TZLKSndPlayMode;

struct TZLKWaveInfo {
  uint32_t RiffSize = 0;  // the value after "RIFF"
  uint32_t SampleRate = 0;
  TZLKChannelMode ChannelMode = cmUnknown;
  TZLKWaveFormat Format = wfUnknown;
  uint16_t Bits = 0;  // the format chunk's block-alignment field, as stored
};

// Not a RIFF WAVE with its format chunk first.
class EInvalidWave : public plat::Exception {
 public:
  using plat::Exception::Exception;
};
// The header ended before the check was done.
class EErrorCheckingWave : public plat::Exception {
 public:
  using plat::Exception::Exception;
};

class TZLKWave : public TZLKObject {
 public:
  TZLKWave();
  explicit TZLKWave(const std::string& file_name);
  // Stops what this process plays before the bytes go.
  ~TZLKWave() override;

  // Another wave: its bytes (an empty one gives an empty wave that still has
  // a data stream); null: the wave becomes empty; anything else: the class
  // library's rule.
  void Assign(const plat::TPersistent* source) override;

  // The binary form property "Data": the size-prefixed form, stored when the
  // wave has a data stream.
  bool HasDataStream() const { return data_ != nullptr; }
  virtual void ReadData(plat::TStream& stream);
  virtual void WriteData(plat::TStream& stream) const;

  virtual void LoadFromFile(const std::string& file_name);
  // The bytes from the stream's position to its end.
  virtual void LoadFromStream(plat::TStream& stream);
  // Replaces the file atomically with the plain form.
  virtual void SaveToFile(const std::string& file_name) const;
  virtual void SaveToStream(plat::TStream& stream) const;
  // An int32 size (0 for an empty wave) and the bytes; the size is checked
  // against the stream before anything is allocated.
  void LoadFromStreamEx(plat::TStream& stream);
  void SaveToStreamEx(plat::TStream& stream) const;
  // The plain form through a compressed stream.
  void LoadCompressedFromStream(plat::TStream& stream);
  void SaveCompressedToStream(plat::TStream& stream) const;

  // Stops playing and drops the data.
  void FreeWave();

  bool GetEmpty() const;
  int64_t GetSize() const;
  // Zero values while empty.
  TZLKWaveInfo GetInfo() const;
  TZLKChannelMode GetChannelMode() const { return GetInfo().ChannelMode; }
  TZLKWaveFormat GetFormat() const { return GetInfo().Format; }
  uint32_t GetSampleRate() const { return GetInfo().SampleRate; }
  uint16_t GetBits() const { return GetInfo().Bits; }

  // Asynchronously from memory, without the default sound; false when empty
  // or when the system has no wave output device.
  bool Play();
  bool PlaySound(TZLKSndPlayMode mode);
  void Stop();

 private:
  // Takes `count` bytes from the stream's position as the new data (0: the
  // wave becomes empty), once they pass the header check.
  void ReplaceData(plat::TStream& source, int64_t count);
  bool PlayWith(unsigned flags);

  std::unique_ptr<plat::TMemoryStream> data_;
};

// Whether the system reports at least one wave output device.
bool ZLKMMWavePossible();
// False when the file does not exist; otherwise the check on the file.
bool ZLKGetWaveFileInfo(const std::string& file_name, TZLKWaveInfo& info);
// The header check from the stream's position, which it restores: "RIFF",
// the RIFF size, "WAVE", "fmt " first, then the format fields. False for no
// stream, an empty stream or any mismatch; EErrorCheckingWave when the
// stream ends inside the header.
bool ZLKGetWaveStreamInfo(plat::TStream* stream, TZLKWaveInfo& info);

}  // namespace zlk

#endif  // ZLK_WAVE_H_
