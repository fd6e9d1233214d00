// The wave object: the header check over hand-made headers and every
// truncation, the three stored forms, all-or-nothing loads, and playback
// through a recording sound sink.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plat/fault_injection.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/lists.h"
#include "plat/sound.h"
#include "plat/testing/fixture.h"
#include "stream_bytes.h"
#include "zlk/stream_utils.h"
#include "zlk/wave.h"

namespace zlk {
namespace {

using test::Bytes;

// The defaults describe 16-bit PCM stereo at 44100 Hz with 8 sample bytes. Each test row changes
// one field from these.
struct HeaderFields {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::string fmt = "fmt ";
  uint16_t format_tag = 1;
  uint16_t channels = 2;
  uint32_t sample_rate = 44100;
  uint16_t block_align = 4;
  uint16_t bits_per_sample = 16;
  int data_bytes = 8;
};

// Writes the low count bytes of value, least significant first, which is the little-endian order
// of a RIFF file.
void Put(Bytes& out, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A canonical 44-byte header and `data_bytes` bytes of samples.
Bytes WaveFile(const HeaderFields& f) {
  // The RIFF size covers everything after its first 8 bytes: 36 header bytes plus the data, so 44
  // for the defaults. The fmt chunk holds 16 bytes, with byte rate = sample rate × block align.
  Bytes out(f.riff.begin(), f.riff.end());
  Put(out, 36 + f.data_bytes, 4);
  out.insert(out.end(), f.wave.begin(), f.wave.end());
  out.insert(out.end(), f.fmt.begin(), f.fmt.end());
  Put(out, 16, 4);
  Put(out, f.format_tag, 2);
  Put(out, f.channels, 2);
  Put(out, f.sample_rate, 4);
  Put(out, f.sample_rate * f.block_align, 4);
  Put(out, f.block_align, 2);
  Put(out, f.bits_per_sample, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, f.data_bytes, 4);
  // The sample bytes are i × 37 truncated to a byte, so they vary and a shifted or partial copy
  // would not compare equal.
  for (int i = 0; i < f.data_bytes; ++i) out.push_back(static_cast<uint8_t>(i * 37));
  return out;
}

// Records every Play call with its pointer and flags and always reports success. devices lets a
// test pretend no output device exists.
class RecordingSink : public plat::SoundSink {
 public:
  struct Call {
    const char* sound;
    plat::UINT flags;
  };
  plat::UINT DeviceCount() override { return devices; }
  plat::BOOL Play(const char* sound, plat::UINT flags) override {
    calls.push_back({sound, flags});
    return 1;
  }
  plat::UINT devices = 1;
  std::vector<Call> calls;
};

class Wave : public plat::test::PlatformTest {
 protected:
  // The sink is installed for each test. TearDown restores the previous sink and clears injected
  // faults even when a test fails midway.
  void SetUp() override {
    PlatformTest::SetUp();
    previous_ = plat::SetSoundSink(&sink_);
  }
  void TearDown() override {
    plat::SetSoundSink(previous_);
    plat::testing::ResetFaults();
    PlatformTest::TearDown();
  }
  void Load(TZLKWave& wave, const Bytes& bytes) {
    plat::TMemoryStream stream;
    test::Fill(stream, bytes);
    wave.LoadFromStream(stream);
  }
  static Bytes Saved(const TZLKWave& wave) {
    plat::TMemoryStream stream;
    wave.SaveToStream(stream);
    return test::BytesOf(stream);
  }

  RecordingSink sink_;
  plat::SoundSink* previous_ = nullptr;
};

TEST_F(Wave, HeadersAreDescribedOrRefused) {
  struct Case {
    const char* name;
    HeaderFields fields;
    bool is_wave;
    TZLKChannelMode channels;
    TZLKWaveFormat format;
    uint16_t bits;
  };
  // with builds a default header and applies one change to it.
  auto with = [](auto change) {
    HeaderFields f;
    change(f);
    return f;
  };
  const Case kCases[] = {
      {"PCM stereo 16 bits", {}, true, cmStereo, wfPCM, 4},
      {"PCM mono 8 bits", with([](HeaderFields& f) { f.channels = 1, f.block_align = 1, f.bits_per_sample = 8; }),
       true, cmMono, wfPCM, 1},
      {"float format", with([](HeaderFields& f) { f.format_tag = 3; }), true, cmStereo, wfUnknown, 4},
      {"six channels", with([](HeaderFields& f) { f.channels = 6, f.block_align = 12; }), true, cmUnknown, wfPCM, 12},
      {"not RIFF", with([](HeaderFields& f) { f.riff = "RIFX"; }), false, cmUnknown, wfUnknown, 0},
      {"not WAVE", with([](HeaderFields& f) { f.wave = "AVI "; }), false, cmUnknown, wfUnknown, 0},
      {"another chunk first", with([](HeaderFields& f) { f.fmt = "LIST"; }), false, cmUnknown, wfUnknown, 0},
      {"fmt without its blank", with([](HeaderFields& f) { f.fmt = "fmt\t"; }), false, cmUnknown, wfUnknown, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes file = WaveFile(c.fields);
    plat::TMemoryStream stream;
    test::Fill(stream, file);
    TZLKWaveInfo info;
    // The check only reads; afterwards the stream is back at its start.
    EXPECT_EQ(ZLKGetWaveStreamInfo(&stream, info), c.is_wave);
    EXPECT_EQ(stream.Position(), 0);
    TZLKWave wave;
    // The wave holds the default file before the load under test, so a refused load can be seen
    // keeping the old bytes. The change counter is attached after this preload, so only the tested
    // load counts.
    Load(wave, WaveFile({}));
    int changes = 0;
    wave.OnChange = [&](plat::TObject*) { ++changes; };
    if (c.is_wave) {
      EXPECT_EQ(info.ChannelMode, c.channels);
      EXPECT_EQ(info.Format, c.format);
      EXPECT_EQ(info.SampleRate, 44100u);
      EXPECT_EQ(info.RiffSize, 44u);
      EXPECT_EQ(info.Bits, c.bits);
      Load(wave, file);
      // An accepted load saves back byte for byte and fires OnChange once.
      EXPECT_EQ(Saved(wave), file);
      EXPECT_EQ(wave.GetChannelMode(), c.channels);
      EXPECT_EQ(wave.GetBits(), c.bits);
      EXPECT_EQ(changes, 1);
    } else {
      try {
        Load(wave, file);
        ADD_FAILURE() << "no exception";
      } catch (const EInvalidWave& error) {
        EXPECT_EQ(error.Message(), "TZLKWave: File %s cannot be opened");
      }
      // A refused header leaves the earlier bytes and fires no change.
      EXPECT_EQ(Saved(wave), WaveFile({}));
      EXPECT_EQ(changes, 0);
    }
  }
}

TEST_F(Wave, TruncatedHeadersRaiseAndKeepTheOldData) {
  const Bytes file = WaveFile({});
  // The check reads 34 bytes: four tags and sizes, then the format fields up
  // to the block alignment.
  for (size_t cut = 1; cut < 34; ++cut) {
    SCOPED_TRACE(cut);
    TZLKWave wave;
    Load(wave, file);
    plat::TMemoryStream stream;
    test::Fill(stream, Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut)));
    try {
      wave.LoadFromStream(stream);
      ADD_FAILURE() << "no exception";
    } catch (const EErrorCheckingWave& error) {
      EXPECT_EQ(error.Message(), "GetWaveData: File %s cannot be opened");
    }
    EXPECT_EQ(Saved(wave), file);
  }
  // From 34 bytes on the check passes, and the wave holds exactly the bytes given, even without a
  // data chunk.
  for (size_t cut : {34, 35, 44}) {
    SCOPED_TRACE(cut);
    TZLKWave wave;
    Load(wave, Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut)));
    EXPECT_EQ(wave.GetSize(), static_cast<int64_t>(cut));
  }
  TZLKWave wave;
  Load(wave, file);
  // An empty stream is not an error: it empties the wave.
  Load(wave, {});  // nothing at all empties the wave
  EXPECT_TRUE(wave.GetEmpty());
  EXPECT_EQ(wave.GetSampleRate(), 0u);
}

TEST_F(Wave, TheCheckKeepsTheCallersPositionInsideALargerStream) {
  Bytes bytes(100, 0xAA);
  const Bytes file = WaveFile({});
  bytes.insert(bytes.end(), file.begin(), file.end());
  plat::TMemoryStream stream;
  test::Fill(stream, bytes);
  stream.SetPosition(100);
  TZLKWaveInfo info;
  // The header starts at offset 100, and the check restores that position. At 50 it reads filler
  // instead of "RIFF" and returns false, again restoring the position.
  EXPECT_TRUE(ZLKGetWaveStreamInfo(&stream, info));
  EXPECT_EQ(stream.Position(), 100);
  stream.SetPosition(50);
  EXPECT_FALSE(ZLKGetWaveStreamInfo(&stream, info));
  EXPECT_EQ(stream.Position(), 50);
  // Cutting the stream at 120 leaves 20 header bytes after the start, so the check throws, yet the
  // position is still restored. An empty stream and nullptr just give false.
  stream.SetSize(120);  // the header cut after 20 bytes
  stream.SetPosition(100);
  EXPECT_THROW(ZLKGetWaveStreamInfo(&stream, info), EErrorCheckingWave);
  EXPECT_EQ(stream.Position(), 100);
  plat::TMemoryStream empty;
  EXPECT_FALSE(ZLKGetWaveStreamInfo(&empty, info));
  EXPECT_FALSE(ZLKGetWaveStreamInfo(nullptr, info));
}

TEST_F(Wave, StoredFormsRoundTrip) {
  const Bytes file = WaveFile({});
  TZLKWave wave;
  Load(wave, file);
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    plat::TMemoryStream stream;
    // Two bytes placed in front show that the stored forms write at the current position and keep
    // what comes before it.
    test::Fill(stream, {7, 7});
    stream.SetPosition(2);
    stWriteWave(stream, wave, compressed);
    if (!compressed) {
      // The plain stored form is a 4-byte little-endian length, 52 = 44 + 8, followed by the file
      // bytes.
      Bytes expected = {7, 7, 52, 0, 0, 0};
      expected.insert(expected.end(), file.begin(), file.end());
      EXPECT_EQ(test::BytesOf(stream), expected);
    }
    stream.SetPosition(2);
    TZLKWave read;
    stReadWave(stream, read, compressed);
    EXPECT_EQ(Saved(read), file);
    // Reading consumes exactly what was written, ending at the stream's end.
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  const std::string path = WorkPath("sound.wav");
  wave.SaveToFile(path);
  EXPECT_EQ(plat::test::ReadFileBytes(path), std::string(file.begin(), file.end()));
  TZLKWave from_file(path);
  EXPECT_EQ(Saved(from_file), file);
  TZLKWaveInfo info;
  EXPECT_TRUE(ZLKGetWaveFileInfo(path, info));
  EXPECT_EQ(info.SampleRate, 44100u);
  // A missing file gives false rather than throwing.
  EXPECT_FALSE(ZLKGetWaveFileInfo(WorkPath("missing.wav"), info));
}

TEST_F(Wave, AnEmptyWaveIsFourZeroBytesInTheSizePrefixedForm) {
  TZLKWave wave;
  plat::TMemoryStream stream;
  // An empty wave writes only a zero length.
  wave.WriteData(stream);
  EXPECT_EQ(test::BytesOf(stream), Bytes(4, 0));
  TZLKWave loaded;
  Load(loaded, WaveFile({}));
  stream.SetPosition(0);
  // A zero length read over a loaded wave empties it.
  loaded.ReadData(stream);
  EXPECT_TRUE(loaded.GetEmpty());
  EXPECT_EQ(loaded.GetSize(), 0);
}

TEST_F(Wave, DamagedSizesAreReadErrorsAndKeepTheOldData) {
  const Bytes file = WaveFile({});
  // Each stream claims more bytes than follow: 0xFFFFFFFF, 0x7FFFFFFF, then 45 with only four
  // bytes after it. Every one raises EReadError and the earlier file stays.
  for (const Bytes& bytes : {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'R'}, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'R', 'I'},
                             Bytes{45, 0, 0, 0, 'R', 'I', 'F', 'F'}}) {
    TZLKWave wave;
    Load(wave, file);
    plat::TMemoryStream stream;
    test::Fill(stream, bytes);
    EXPECT_THROW(wave.LoadFromStreamEx(stream), plat::EReadError);
    EXPECT_EQ(Saved(wave), file);
  }
  TZLKWave wave;
  Load(wave, file);
  plat::TMemoryStream stream;
  test::Fill(stream, {0xFF, 0xFF, 0xFF, 0x7F});
  // The compressed loader also refuses an oversized length and keeps the old bytes.
  EXPECT_THROW(wave.LoadCompressedFromStream(stream), plat::EReadError);
  EXPECT_EQ(Saved(wave), file);
}

TEST_F(Wave, AssignCopiesBytesOrEmpties) {
  TZLKWave source;
  Load(source, WaveFile({}));
  TZLKWave copy;
  copy.Assign(&source);
  EXPECT_EQ(Saved(copy), WaveFile({}));
  TZLKWave empty_source;
  // An empty source empties the copy but keeps its data stream, while assigning nullptr removes
  // the data stream. A non-wave object raises EConvertError.
  copy.Assign(&empty_source);
  EXPECT_TRUE(copy.GetEmpty());
  EXPECT_TRUE(copy.HasDataStream());
  copy.Assign(nullptr);
  EXPECT_FALSE(copy.HasDataStream());
  plat::TStringList other;
  EXPECT_THROW(copy.Assign(&other), plat::EConvertError);
}

TEST_F(Wave, PlaybackGoesToTheSinkWithTheModesFlags) {
  TZLKWave wave;
  Load(wave, WaveFile({}));
  // Every mode plays from memory with no default sound. The modes differ in the sync, async and
  // loop flags.
  const plat::UINT kMemory = plat::SND_MEMORY | plat::SND_NODEFAULT;
  struct Case {
    const char* name;
    std::function<bool()> play;
    plat::UINT flags;
  };
  const Case kCases[] = {
      {"Play", [&] { return wave.Play(); }, kMemory | plat::SND_ASYNC},
      {"sdSync", [&] { return wave.PlaySound(sdSync); }, kMemory | plat::SND_SYNC},
      {"sdAsync", [&] { return wave.PlaySound(sdAsync); }, kMemory | plat::SND_ASYNC},
      {"sdLoop", [&] { return wave.PlaySound(sdLoop); }, kMemory | plat::SND_ASYNC | plat::SND_LOOP},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sink_.calls.clear();
    EXPECT_TRUE(c.play());
    ASSERT_EQ(sink_.calls.size(), 1u);
    EXPECT_EQ(sink_.calls[0].flags, c.flags);
    ASSERT_NE(sink_.calls[0].sound, nullptr);
    // The sink receives a pointer to the wave's whole 52 bytes, header included.
    EXPECT_EQ(Bytes(sink_.calls[0].sound, sink_.calls[0].sound + 52), WaveFile({}));
  }
  // A load and FreeWave stop what plays before the bytes go.
  sink_.calls.clear();
  Load(wave, WaveFile({}));
  wave.FreeWave();
  // Each of the two calls sends one Play with a null sound.
  ASSERT_EQ(sink_.calls.size(), 2u);
  EXPECT_EQ(sink_.calls[0].sound, nullptr);
  EXPECT_EQ(sink_.calls[1].sound, nullptr);
  // Nothing plays while empty or without a device.
  sink_.calls.clear();
  EXPECT_FALSE(wave.Play());
  Load(wave, WaveFile({}));
  sink_.calls.clear();
  // With no devices, ZLKMMWavePossible is false and PlaySound never reaches the sink. With no sink
  // at all, Play also fails.
  sink_.devices = 0;
  EXPECT_FALSE(ZLKMMWavePossible());
  EXPECT_FALSE(wave.PlaySound(sdSync));
  EXPECT_TRUE(sink_.calls.empty());
  plat::SetSoundSink(nullptr);
  EXPECT_FALSE(wave.Play());
}

TEST_F(Wave, AFailedSaveKeepsTheEarlierFile) {
  const std::string path = WorkPath("kept.wav");
  plat::test::WriteFileBytes(path, "earlier");
  TZLKWave wave;
  Load(wave, WaveFile({}));
  // The first write fails, so the save throws. The earlier file must still read back whole,
  // showing a failed save does not replace or truncate it.
  plat::testing::FailNthWrite(1);
  EXPECT_ANY_THROW(wave.SaveToFile(path));
  // Faults are cleared before reading back, so the check itself is not hit by the injected
  // failure.
  plat::testing::ResetFaults();
  EXPECT_EQ(plat::test::ReadFileBytes(path), "earlier");
}

}  // namespace
}  // namespace zlk
