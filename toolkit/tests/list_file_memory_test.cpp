// What loading a list file costs in memory, measured in a process of its
// own: hand-made files whose sizes say far more than their bytes hold are
// loaded or refused with a peak resident set under 256 MB, and files the
// toolkit's own writers make within a load's means load as before. A list
// the reader would refuse is never written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/checked_reads.h"
#include "plat/forms/exceptions.h"
#include "plat/testing.h"
#include "plat/testing/child_process.h"
#include "stream_bytes.h"
#include "toolkit_fixture.h"
#include "zlk/containers.h"
#include "zlk/list_file.h"
#include "zlk/list_file_items.h"
#include "zlk/runtime.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace list_file_memory_test_cases {
namespace {

using ListFileMemoryTest = ToolkitTest;

// The most a load may keep resident at its peak, the program itself
// included: 256 MB.
constexpr long kPeakLimitKib = 256'000'000 / 1024;

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kGiB = int64_t{1} << 30;

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Int32(int64_t value) {
  Bytes out(4);
  EncodeInt32Le(static_cast<int32_t>(value), out.data());
  return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The longest stretch one coded block of the toolkit's coder gives of one
// byte: flag 0x40, a control word marking eight items as runs, then eight
// runs of 4095 (0, count - 16 = 4079 big-endian, the byte): 32760 bytes.
constexpr int64_t kRunBlockBytes = 8 * 4095;
Bytes RunBlock(uint8_t value) {
  Bytes block{0x40, 0xFF, 0x00};
  for (int i = 0; i < 8; ++i) Append(block, {0x00, 0x0F, 0xEF, value});
  return block;
}

// A compressed stream: `head` stored unchanged in the first block (flag
// 0x80), then `count` bytes of `value` in run blocks, the odd rest stored.
Bytes CompressedStream(const Bytes& head, int64_t count, uint8_t value) {
  Bytes body;
  auto add_block = [&body](const Bytes& block) {
    Append(body, Int32(static_cast<int64_t>(block.size())));
    Append(body, block);
  };
  if (!head.empty()) {
    Bytes stored{0x80};
    Append(stored, head);
    add_block(stored);
  }
  const Bytes run = RunBlock(value);
  for (int64_t i = 0; i < count / kRunBlockBytes; ++i) add_block(run);
  if (count % kRunBlockBytes != 0) {
    Bytes rest{0x80};
    rest.insert(rest.end(), static_cast<size_t>(count % kRunBlockBytes), value);
    add_block(rest);
  }
  Bytes out = Int32(static_cast<int64_t>(body.size()));
  Append(out, body);
  return out;
}

// A BMP file header and a 40-byte info header of `width` x `height` pixels
// at `bits` bits, not compressed.
Bytes BmpHeader(int64_t width, int64_t height, int bits) {
  const int64_t pixel_bytes = (width * bits + 31) / 32 * 4 * height;
  Bytes out = Text("BM");
  Append(out, Int32(54 + pixel_bytes));
  Append(out, Int32(0));
  Append(out, Int32(54));
  Append(out, Int32(40));
  Append(out, Int32(width));
  Append(out, Int32(height));
  Append(out, {1, 0, static_cast<uint8_t>(bits), 0});  // planes, bit count
  Append(out, Int32(0));                               // no compression
  Append(out, Int32(pixel_bytes));
  for (int i = 0; i < 4; ++i) Append(out, Int32(0));
  return out;
}

// The 44 bytes of a RIFF wave of 8-bit mono samples at 8000 Hz whose RIFF
// size says `riff_size`.
Bytes WaveHeader(int64_t riff_size) {
  Bytes out = Text("RIFF");
  Append(out, Int32(riff_size));
  Append(out, Text("WAVEfmt "));
  Append(out, Int32(16));
  Append(out, {1, 0, 1, 0});  // PCM, mono
  Append(out, Int32(8000));
  Append(out, Int32(8000));
  Append(out, {1, 0, 8, 0});  // block align 1, 8 bits
  Append(out, Text("data"));
  Append(out, Int32(riff_size - 36));
  return out;
}

// A list file: the magic, Count, the offset table and the records.
Bytes ListFile(const char* magic, const std::vector<Bytes>& records) {
  Bytes out{8};
  Append(out, Text(magic));
  Append(out, Int32(static_cast<int64_t>(records.size())));
  int64_t at = 13 + 4 * static_cast<int64_t>(records.size());
  for (const Bytes& record : records) {
    Append(out, Int32(at));
    at += static_cast<int64_t>(record.size());
  }
  for (const Bytes& record : records) Append(out, record);
  return out;
}

// A record with only its flag byte 0x09 (compressed, payload present), the
// payload and what follows it.
Bytes CompressedRecord(const Bytes& stream, const Bytes& after = {}) {
  Bytes out{0x09};
  Append(out, stream);
  Append(out, after);
  return out;
}

std::unique_ptr<TZLKCustomContainer> ContainerOf(TZLKListItemClassType kind) {
  switch (kind) {
    case icImageList: return std::make_unique<TZLKImageList>(nullptr);
    case icBitmap: return std::make_unique<TZLKBitmapList>(nullptr);
    case icWave: return std::make_unique<TZLKWaveList>(nullptr);
    case icStringList: return std::make_unique<TZLKStringList>(nullptr);
    default: return std::make_unique<TZLKGenericList>(nullptr);
  }
}

// How the child reads the file: a container's LoadFromFile, its
// LoadFromStream on the file, or item 0 through the offset table.
enum class LoadForm { kFile, kStream, kFirstItem };

#if defined(__SANITIZE_ADDRESS__)
#define ZLK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZLK_TEST_UNDER_ASAN 1
#endif
#endif

// Keeps a runaway load from taking the machine's memory: past 2 GiB of
// address space an allocation fails instead. The address sanitizer reserves
// far more than that for itself, so its builds go without.
void LimitAddressSpace() {
#ifndef ZLK_TEST_UNDER_ASAN
  const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

// Under the address sanitizer the child keeps no freed blocks aside (its
// quarantine), so that its resident set is the load's and not the
// sanitizer's; every other check of the sanitizer stays on.
class ChildWithoutQuarantine {
 public:
  ChildWithoutQuarantine() {
#ifdef ZLK_TEST_UNDER_ASAN
    const char* options = std::getenv("ASAN_OPTIONS");
    if (options != nullptr) saved_ = options;
    has_saved_ = options != nullptr;
    const std::string changed = saved_.empty() ? "quarantine_size_mb=0" : saved_ + ":quarantine_size_mb=0";
    ::setenv("ASAN_OPTIONS", changed.c_str(), 1);
#endif
  }
  ~ChildWithoutQuarantine() {
#ifdef ZLK_TEST_UNDER_ASAN
    if (has_saved_) {
      ::setenv("ASAN_OPTIONS", saved_.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
#endif
  }

 private:
  std::string saved_;
  bool has_saved_ = false;
};

// argument: "<kind> <form> <file> <result file>". The result file gets the
// outcome ("loaded <count>", "EReadError", or the other exception's text)
// on its first line and the peak resident set in KiB on its second.
PLAT_TEST_CHILD_ROLE(LoadListMeasured) {
  std::istringstream in(argument);
  int kind = 0, form = 0;
  std::string path, result_path;
  in >> kind >> form >> path >> result_path;
  plat::test::UseHeadless();
  zlk::Init();
  LimitAddressSpace();
  std::string outcome;
  try {
    auto list = ContainerOf(static_cast<TZLKListItemClassType>(kind));
    switch (static_cast<LoadForm>(form)) {
      case LoadForm::kFile: list->LoadFromFile(path); break;
      case LoadForm::kStream: {
        plat::TFileStream stream(path, plat::fmOpenRead);
        list->LoadFromStream(stream);
        break;
      }
      case LoadForm::kFirstItem: {
        list->Add();
        ZLKListGetItemFromFile(path, static_cast<TZLKListItemClassType>(kind), nullptr, *list->GetItem(0), 0);
        break;
      }
    }
    outcome = "loaded " + std::to_string(list->GetCount());
  } catch (const plat::EReadError&) {
    outcome = "EReadError";
  } catch (const plat::Exception& e) {
    outcome = "Exception " + e.Message();
  } catch (const std::exception& e) {
    outcome = std::string("std::exception ") + e.what();
  }
  std::ofstream(result_path) << outcome << "\n" << plat::test::ProcessMemoryKib("VmHWM:") << "\n";
  return 0;
}

struct Measured {
  std::string outcome;
  long peak_kib = -1;
};

Measured LoadInChild(TZLKListItemClassType kind, LoadForm form, const std::string& path,
                     const std::string& result_path) {
  std::remove(result_path.c_str());
  const std::string argument = std::to_string(static_cast<int>(kind)) + " " + std::to_string(static_cast<int>(form)) +
                               " " + path + " " + result_path;
  {
    const ChildWithoutQuarantine options;
    EXPECT_EQ(plat::test::RunChild("LoadListMeasured", argument), 0);
  }
  Measured measured;
  std::ifstream result(result_path);
  std::getline(result, measured.outcome);
  result >> measured.peak_kib;
  return measured;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  plat::test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

TEST_F(ListFileMemoryTest, HandMadeFilesAreLoadedOrRefusedWithinTheirMemory) {
  // 16384 x 16383 pixels at 32 bits, all zero: 1 GiB behind a 1.3 MB file.
  const auto huge_bitmap = [] {
    const int64_t pixel_bytes = int64_t{16384} * 16383 * 4;
    return ListFile("ZLKBML30", {CompressedRecord(CompressedStream(BmpHeader(16384, 16383, 32), pixel_bytes, 0))});
  };
  struct Case {
    const char* name;
    TZLKListItemClassType kind;
    LoadForm form;
    std::function<Bytes()> make;
    const char* outcome;
  };
  const Case kCases[] = {
      {"a bitmap declaring 16384 x 16383 x 32 bits", icBitmap, LoadForm::kFile, huge_bitmap, "EReadError"},
      {"the same bitmap read by the offset table", icBitmap, LoadForm::kFirstItem, huge_bitmap, "EReadError"},
      {"a wave whose RIFF size says 1 GiB", icWave, LoadForm::kFile,
       [] { return ListFile("ZLKWVL30", {CompressedRecord(CompressedStream(WaveHeader(kGiB), kGiB - 36, 0x80))}); },
       "EReadError"},
      {"50 stored files of 16 MiB each", icGeneric, LoadForm::kFile,
       [] {
         const Bytes record = CompressedRecord(CompressedStream({}, 16 * kMiB, 'g'), {5, 'g', '.', 'b', 'i', 'n'});
         return ListFile("ZLKGLL50", std::vector<Bytes>(50, record));
       },
       "EReadError"},
      {"the stream form of 4 MB of empty bitmap items", icBitmap, LoadForm::kStream,
       [] {
         Bytes out = Int32(4'000'000);
         out.resize(out.size() + 4'000'000, 0);
         return out;
       },
       "EReadError"},
      {"a text of 8 MiB of line ends", icStringList, LoadForm::kFile,
       [] { return ListFile("ZLKSLL30", {CompressedRecord(CompressedStream({}, 8 * kMiB, '\n'))}); }, "EReadError"},
      {"three stored files of 4 MiB written by the toolkit", icGeneric, LoadForm::kFile,
       [this] {
         TZLKGenericList list(nullptr);
         for (int i = 0; i < 3; ++i) {
           list.Add();
           list.Files(i)->SetCompressed(true);
           list.Files(i)->SetData(Bytes(static_cast<size_t>(4 * kMiB), static_cast<uint8_t>('a' + i)));
         }
         const std::string written = WorkPath("written.gll");
         list.SaveToFile(written);
         const std::string text = plat::test::ReadFileBytes(written);
         return Bytes(text.begin(), text.end());
       },
       "loaded 3"},
      {"the stream form of 20000 empty bitmap items written by the toolkit", icBitmap, LoadForm::kStream,
       [] {
         TZLKBitmapList list(nullptr);
         for (int i = 0; i < 20000; ++i) list.Add();
         plat::TMemoryStream stream;
         list.SaveToStream(stream);
         return BytesOf(stream);
       },
       "loaded 20000"},
  };
  const std::string path = WorkPath("made.lst");
  const std::string result_path = WorkPath("result.txt");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.make());
    const Measured measured = LoadInChild(c.kind, c.form, path, result_path);
    EXPECT_EQ(measured.outcome, c.outcome);
    EXPECT_GT(measured.peak_kib, 0);
    EXPECT_LT(measured.peak_kib, kPeakLimitKib);
  }
}

TEST_F(ListFileMemoryTest, ListsAReaderWouldRefuseAreNotWritten) {
  struct Case {
    const char* name;
    TZLKListItemClassType kind;
    std::function<void(TZLKCustomContainer&)> fill;
  };
  const Case kCases[] = {
      // Each within what one stream may decode to, both beyond what the
      // whole file may.
      {"two stored files of 12 MiB", icGeneric,
       [](TZLKCustomContainer& list) {
         for (int i = 0; i < 2; ++i) {
           list.Add();
           list.GetItem(i)->SetCompressed(true);
           dynamic_cast<TZLKGenericListItem*>(list.GetItem(i))->SetData(Bytes(static_cast<size_t>(12 * kMiB), 'f'));
         }
       }},
      // 3000 x 2000 white pixels at 24 bits: 18 MB that compress a
      // thousandfold, within what the bitmap's header declares.
      {"a white bitmap of 18 MB", icBitmap,
       [](TZLKCustomContainer& list) {
         plat::TBitmap white;
         white.SetPixelFormat(plat::TPixelFormat::pf24bit);
         white.SetSize(3000, 2000);
         white.Canvas()->Brush()->SetColor(plat::clWhite);
         white.Canvas()->FillRect(plat::RECT{0, 0, 3000, 2000});
         list.Add();
         list.GetItem(0)->SetCompressed(true);
         dynamic_cast<TZLKBitmapListItem*>(list.GetItem(0))->SetBitmap(&white);
       }},
      // 300000 empty lines: 600 KB of text, each line a string of its own
      // once loaded.
      {"a text of 300000 lines", icStringList,
       [](TZLKCustomContainer& list) {
         list.Add();
         list.GetItem(0)->SetCompressed(true);
         std::string text;
         for (int i = 0; i < 300000; ++i) text += "\r\n";
         dynamic_cast<TZLKStringListItem*>(list.GetItem(0))->Items()->SetText(text);
       }},
  };
  const std::string path = WorkPath("kept.lst");
  const Bytes earlier{1, 2, 3};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto list = ContainerOf(c.kind);
    c.fill(*list);
    WriteFile(path, earlier);
    EXPECT_THROW(list->SaveToFile(path), plat::EWriteError);
    EXPECT_EQ(plat::test::ReadFileBytes(path), std::string(earlier.begin(), earlier.end()));
    plat::TMemoryStream stream;
    Fill(stream, earlier);
    stream.SetPosition(3);
    EXPECT_THROW(list->SaveToStream(stream), plat::EWriteError);
    EXPECT_EQ(BytesOf(stream), earlier);
    EXPECT_EQ(stream.Position(), 3);
  }
}

}  // namespace
}  // namespace list_file_memory_test_cases
#undef ZLK_TEST_UNDER_ASAN
}  // namespace zlk::test
