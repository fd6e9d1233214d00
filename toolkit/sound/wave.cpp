// The wave object: RIFF WAVE bytes in an owned memory stream. Every load
// form ends in ReplaceData, which reads into a new stream and takes it only
// after the header check passed; playback is stopped before the bytes that
// may be playing are replaced or freed.
#include "zlk/wave.h"

#include "common/checked_reads.h"
#include "plat/sound.h"
#include "zlk/stream_utils.h"

namespace zlk {

TZLKWave::TZLKWave() = default;

TZLKWave::TZLKWave(const std::string& file_name) { LoadFromFile(file_name); }

TZLKWave::~TZLKWave() {
  if (data_) Stop();
}

void TZLKWave::Assign(const plat::TPersistent* source) {
  if (source == nullptr) {
    FreeWave();
    Change();
    return;
  }
  const auto* other = dynamic_cast<const TZLKWave*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  if (other == this) return;
  auto copy = std::make_unique<plat::TMemoryStream>();
  if (other->data_) other->data_->SaveToStream(*copy);
  copy->SetPosition(0);
  Stop();
  data_ = std::move(copy);
  Change();
}

void TZLKWave::ReadData(plat::TStream& stream) { LoadFromStreamEx(stream); }
void TZLKWave::WriteData(plat::TStream& stream) const { SaveToStreamEx(stream); }

void TZLKWave::LoadFromFile(const std::string& file_name) {
  plat::TFileStream file(file_name, plat::fmOpenRead | plat::fmShareDenyWrite);
  LoadFromStream(file);
}

void TZLKWave::LoadFromStream(plat::TStream& stream) { ReplaceData(stream, BytesRemaining(stream)); }

void TZLKWave::SaveToFile(const std::string& file_name) const {
  plat::TFileStream file(file_name, plat::fmCreate);
  SaveToStream(file);
  file.Close();
}

void TZLKWave::SaveToStream(plat::TStream& stream) const {
  if (data_ && data_->Length() > 0) stream.WriteBuffer(data_->Memory(), static_cast<int64_t>(data_->Length()));
}

void TZLKWave::LoadFromStreamEx(plat::TStream& stream) { ReplaceData(stream, ReadCheckedLength(stream)); }

void TZLKWave::SaveToStreamEx(plat::TStream& stream) const {
  if (data_) {
    WriteLengthPrefixed(stream, std::span<const uint8_t>(data_->Memory(), data_->Length()));
  } else {
    WriteInt32(stream, 0);
  }
}

void TZLKWave::LoadCompressedFromStream(plat::TStream& stream) {
  plat::TMemoryStream plain;
  LoadCompressedStream(stream, plain, ZLKWaveLimit());
  plain.SetPosition(0);
  ReplaceData(plain, plain.Size());
}

void TZLKWave::SaveCompressedToStream(plat::TStream& stream) const {
  plat::TMemoryStream plain;
  SaveToStream(plain);
  plain.SetPosition(0);
  SaveCompressedStream(plain, stream, plain.Size(), ZLKWaveLimit());
}

void TZLKWave::FreeWave() {
  Stop();
  data_.reset();
}

bool TZLKWave::GetEmpty() const { return !data_ || data_->Length() == 0; }

int64_t TZLKWave::GetSize() const { return data_ ? static_cast<int64_t>(data_->Length()) : 0; }

TZLKWaveInfo TZLKWave::GetInfo() const {
  TZLKWaveInfo info;
  if (!GetEmpty()) {
    data_->SetPosition(0);
    ZLKGetWaveStreamInfo(data_.get(), info);
  }
  return info;
}

bool TZLKWave::Play() { return PlayWith(plat::SND_ASYNC); }

bool TZLKWave::PlaySound(TZLKSndPlayMode mode) {
  switch (mode) {
    case sdSync: return PlayWith(plat::SND_SYNC);
    case sdAsync: return PlayWith(plat::SND_ASYNC);
    case sdLoop: return PlayWith(plat::SND_ASYNC | plat::SND_LOOP);
  }
  return false;
}

void TZLKWave::Stop() { plat::sndPlaySound(nullptr, 0); }

bool TZLKWave::PlayWith(unsigned flags) {
  if (GetEmpty() || !ZLKMMWavePossible()) return false;
  const auto* bytes = reinterpret_cast<const char*>(data_->Memory());
  return plat::sndPlaySound(bytes, flags | plat::SND_MEMORY | plat::SND_NODEFAULT) != 0;
}

void TZLKWave::ReplaceData(plat::TStream& source, int64_t count) {
  if (count <= 0) {
    FreeWave();
    Change();
    return;
  }
  auto loaded = std::make_unique<plat::TMemoryStream>();
  loaded->CopyFrom(source, count);
  loaded->SetPosition(0);
  TZLKWaveInfo info;
  if (!ZLKGetWaveStreamInfo(loaded.get(), info)) {
    throw EInvalidWave(ClassName() + ": " + plat::LoadStr(plat::SFOpenError));
  }
  Stop();
  data_ = std::move(loaded);
  Change();
}

}  // namespace zlk
