// The facsimile row coders; see fax_coder.h. Both sides work on changing
// elements: the positions where a row changes colour, the first of them a
// change to black, followed by sentinels at the row width.
#include "interchange/fax/fax_coder.h"

#include <algorithm>
#include <cstring>

#include "interchange/fax/fax_tables.h"

namespace {

constexpr int kSentinels = 4;
constexpr uint32_t kEofb = 0x001001;  // two EOLs

// Eight bytes of pixels, each byte's first pixel at its top bit, as one word:
// the first byte's first pixel at bit 63. With `count` (below 8), only that
// many bytes are read and the rest of the word is white.
uint64_t LoadPixelWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return __builtin_bswap64(word);
}
uint64_t LoadPixelWord(const uint8_t* bytes, int64_t count) {
  uint8_t padded[8] = {};
  std::memcpy(padded, bytes, static_cast<size_t>(count));
  return LoadPixelWord(padded);
}

// Appends the changes within a word of pixels whose first is pixel `first`:
// bit k of `moves` is set where pixel k differs from the one before it
// (`last_pixel`, at bit 0: the previous word's last), and each set bit, top
// first, is a change. Changes at or past `width` are left out.
void TakeChanges(uint64_t pixels, int64_t first, int64_t width, uint64_t& last_pixel, int64_t*& next) {
  uint64_t moves = pixels ^ ((pixels >> 1) | (last_pixel << 63));
  if (width - first < 64) moves &= ~uint64_t{0} << (64 - (width - first));
  last_pixel = pixels & 1;
  while (moves != 0) {
    const int at = __builtin_clzll(moves);
    *next++ = first + at;
    moves ^= uint64_t{1} << (63 - at);
  }
}

// Changes of `row` into `out` (room for width + kSentinels), then sentinels,
// sixty-four pixels at a time.
void FindChanges(const uint8_t* row, int64_t width, std::vector<int64_t>& out) {
  int64_t* next = out.data();
  const int64_t byte_count = (width + 7) >> 3;
  uint64_t last_pixel = 0;  // white before the row
  int64_t index = 0;
  for (; index + 8 <= byte_count; index += 8) {
    TakeChanges(LoadPixelWord(row + index), index * 8, width, last_pixel, next);
  }
  if (index < byte_count) {
    TakeChanges(LoadPixelWord(row + index, byte_count - index), index * 8, width, last_pixel, next);
  }
  for (int i = 0; i < kSentinels; ++i) next[i] = width;
}

void SetWhiteReference(std::vector<int64_t>& list, int64_t width) {
  for (int i = 0; i < kSentinels; ++i) list[static_cast<size_t>(i)] = width;
}

void Write(BitWriter& out, FaxCode code) { out.Write(code.bits, code.length); }

// Sets pixels [from, to) of a packed row, whole bytes in the middle.
void SetSpan(uint8_t* packed, int64_t from, int64_t to) {
  if (from >= to) return;
  int64_t first_byte = from >> 3;
  const int64_t last_byte = (to - 1) >> 3;
  const auto head = static_cast<uint8_t>(0xFF >> (from & 7));
  const auto tail = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  if (first_byte == last_byte) {
    packed[first_byte] |= static_cast<uint8_t>(head & tail);
    return;
  }
  packed[first_byte++] |= head;
  if (last_byte > first_byte) std::memset(packed + first_byte, 0xFF, static_cast<size_t>(last_byte - first_byte));
  packed[last_byte] |= tail;
}

}  // namespace

FaxEncoder::FaxEncoder(BitWriter& out, int64_t width, FaxCoding coding, int k, bool eol_aligned)
    : out_(out),
      width_(width),
      coding_(coding),
      k_(k < 1 ? 1 : k),
      eol_aligned_(eol_aligned),
      reference_(static_cast<size_t>(width) + kSentinels + 1),
      current_(static_cast<size_t>(width) + kSentinels + 1) {
  SetWhiteReference(reference_, width_);
}

void FaxEncoder::BeginPlane() {
  row_in_plane_ = 0;
  SetWhiteReference(reference_, width_);
}

void FaxEncoder::WriteRun(int64_t run, bool black) {
  const FaxRunCodes& codes = black ? FaxBlackCodes() : FaxWhiteCodes();
  while (run > 2560) {
    Write(out_, codes.makeup[40]);
    run -= 2560;
  }
  if (run >= 64) Write(out_, codes.makeup[run / 64]);
  Write(out_, codes.terminating[run % 64]);
}

void FaxEncoder::CodeRuns() {
  int64_t position = 0;
  bool black = false;
  for (size_t i = 0; current_[i] < width_; ++i) {
    WriteRun(current_[i] - position, black);
    position = current_[i];
    black = !black;
  }
  WriteRun(width_ - position, black);
}

void FaxEncoder::CodeTwoDimensional() {
  int64_t a0 = -1;
  size_t colour = 0;  // 0 white, 1 black: the parity of the changes that start the other colour
  size_t ai = 0;
  size_t bi = 0;
  while (a0 < width_) {
    while (current_[ai] <= a0) ++ai;
    while (reference_[bi] <= a0) ++bi;
    const size_t j = bi + ((bi & 1) != colour ? 1 : 0);
    const int64_t a1 = current_[ai];
    const int64_t b1 = reference_[j];
    const int64_t b2 = reference_[j + 1];
    if (b2 < a1) {
      Write(out_, kFaxPassCode);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      Write(out_, kFaxVerticalCodes[a1 - b1 + 3]);
      a0 = a1;
      colour ^= 1;
    } else {
      const int64_t a2 = current_[ai + 1];
      Write(out_, kFaxHorizontalCode);
      WriteRun(a1 - std::max<int64_t>(a0, 0), colour != 0);
      WriteRun(a2 - a1, colour == 0);
      a0 = a2;
    }
  }
}

void FaxEncoder::AddRow(const uint8_t* packed) {
  const bool one_dimensional =
      coding_ == FaxCoding::kHuffman || coding_ == FaxCoding::kHuffmanNoEol ||
      (coding_ == FaxCoding::kMr && row_in_plane_ % k_ == 0);
  if (coding_ == FaxCoding::kHuffman || coding_ == FaxCoding::kMr) {
    // Fill so that the EOL ends on a byte boundary (not before the first one).
    if (eol_aligned_ && out_.bits_written() > 0) {
      const int pad = static_cast<int>((12 - out_.bits_written() % 8) % 8);
      out_.Write(0, pad);
    }
    Write(out_, kFaxEol);
    if (coding_ == FaxCoding::kMr) out_.Write(one_dimensional ? 1 : 0, 1);
  }
  FindChanges(packed, width_, current_);
  if (one_dimensional) {
    CodeRuns();
  } else {
    CodeTwoDimensional();
  }
  if (coding_ == FaxCoding::kHuffmanNoEol) out_.PadToByte(PadBits::kZeros);
  std::swap(reference_, current_);
  ++row_in_plane_;
}

void FaxEncoder::EndPlane() {
  switch (coding_) {
    case FaxCoding::kHuffmanNoEol: break;
    case FaxCoding::kHuffman:
      if (eol_aligned_) out_.PadToByte(PadBits::kZeros);
      for (int i = 0; i < 6; ++i) Write(out_, kFaxEol);
      break;
    case FaxCoding::kMr:
      if (eol_aligned_) out_.Write(0, static_cast<int>((10 - out_.bits_written() % 8) % 8));
      for (int i = 0; i < 6; ++i) {
        Write(out_, kFaxEol);
        out_.Write(1, 1);
      }
      break;
    case FaxCoding::kMmr:
      Write(out_, kFaxEol);
      Write(out_, kFaxEol);
      break;
  }
}

FaxDecoder::FaxDecoder(int64_t width, FaxCoding coding, FaxRowBase base)
    : width_(width),
      coding_(coding),
      base_(base),
      reference_(static_cast<size_t>(width) + kSentinels + 2),
      current_(static_cast<size_t>(width) + kSentinels + 2) {
  SetWhiteReference(reference_, width_);
}

void FaxDecoder::BeginStrip(std::span<const uint8_t> bytes, FillOrder order) {
  reader_ = BitReader(bytes, order);
  has_ended_ = false;
  is_first_of_plane_ = false;  // the strip's first plane has no RTC before it
  SetWhiteReference(reference_, width_);
}

void FaxDecoder::BeginPlane() {
  if (coding_ == FaxCoding::kMmr && reader_.Peek(24) == kEofb) reader_.Consume(24);
  if (reader_.bits_consumed() > 0) is_first_of_plane_ = true;
  has_ended_ = false;
  SetWhiteReference(reference_, width_);
}

// Moves past the next EOL (and any fill before it). False at the end of the
// data or at the RTC that ends it.
bool FaxDecoder::FindEol() {
  for (;;) {
    if (reader_.bits_remaining() < 12) return false;
    const uint32_t window = reader_.Peek(11);
    if (window == 0) break;
    // No run of eleven 0 bits starts at or before the first 1 bit.
    reader_.Consume(__builtin_clz(window) - 21 + 1);
  }
  for (;;) {
    const uint64_t remaining = reader_.bits_remaining();
    if (remaining == 0) return false;
    const uint32_t window = reader_.Peek(32);
    if (window != 0) {
      const int zeros = __builtin_clz(window);
      if (static_cast<uint64_t>(zeros) >= remaining) return false;
      reader_.Consume(zeros + 1);
      break;
    }
    if (remaining <= 32) return false;
    reader_.Consume(32);
  }
  // Another EOL right after this one: the RTC, or the previous plane's RTC
  // before the first row of a plane.
  const bool tagged = coding_ == FaxCoding::kMr;
  auto next_is_eol = [&] { return (reader_.Peek(tagged ? 13 : 12) & 0xFFF) == 1; };
  if (!next_is_eol()) {
    is_first_of_plane_ = false;
    return true;
  }
  if (!is_first_of_plane_) return false;
  while (next_is_eol()) reader_.Consume(tagged ? 13 : 12);
  is_first_of_plane_ = false;
  return reader_.bits_remaining() > 0;
}

void FaxDecoder::Append(int64_t position) {
  if (position >= width_) return;
  if (current_count_ > 0 && current_[current_count_ - 1] == position) {
    --current_count_;  // a run of length 0: the two changes cancel
    return;
  }
  if (current_count_ < static_cast<size_t>(width_)) current_[current_count_++] = position;
}

bool FaxDecoder::ReadRun(bool black, int64_t room, int64_t* run) {
  const FaxRunEntry* lookup = black ? black_runs_ : white_runs_;
  int64_t total = 0;
  for (;;) {
    const FaxRunEntry& e = lookup[reader_.Peek(kFaxRunWindow)];
    if (e.kind == FaxRunKind::kInvalid || e.kind == FaxRunKind::kEol) {
      // Makeup codes that fill the rest of the row exactly end it, though
      // the terminating code 0 is missing: some coders leave it out.
      if (total > 0 && total == room) {
        *run = total;
        return true;
      }
      return false;
    }
    reader_.Consume(e.length);
    total += e.run;
    if (e.kind == FaxRunKind::kTerminating) break;
    if (reader_.overran()) return false;
  }
  *run = total;
  return true;
}

bool FaxDecoder::DecodeOneDimensional() {
  int64_t position = 0;
  bool black = false;
  decoded_end_ = width_;
  while (position < width_) {
    int64_t run = 0;
    if (!ReadRun(black, width_ - position, &run)) {
      decoded_end_ = position;  // an EOL or a code off the tables: the rest is not decoded
      return false;
    }
    if (run > width_ - position) {
      Append(width_);
      return false;  // a run past the row's end, kept up to it
    }
    position += run;
    Append(position);
    black = !black;
  }
  return true;
}

FaxRowResult FaxDecoder::DecodeTwoDimensional() {
  bool is_sound = true;
  int64_t a0 = -1;
  size_t colour = 0;
  size_t bi = 0;
  // Returned early, the row is decoded up to a0.
  auto damaged = [&](FaxRowResult result) {
    decoded_end_ = std::max<int64_t>(a0, 0);
    return result;
  };
  while (a0 < width_) {
    while (reference_[bi] <= a0) ++bi;
    const size_t j = bi + ((bi & 1) != colour ? 1 : 0);
    const int64_t b1 = reference_[j];
    const int64_t b2 = reference_[j + 1];
    const int64_t start = std::max<int64_t>(a0, 0);
    const FaxModeEntry& e = modes_[reader_.Peek(kFaxModeWindow)];
    switch (e.mode) {
      case FaxMode::kPass:
        reader_.Consume(e.length);
        a0 = b2;
        break;
      case FaxMode::kHorizontal: {
        reader_.Consume(e.length);
        int64_t run1 = 0;
        int64_t run2 = 0;
        if (!ReadRun(colour != 0, width_ - start, &run1) ||
            !ReadRun(colour == 0, width_ - std::min(width_, start + run1), &run2)) {
          return damaged(FaxRowResult::kDamagedRow);
        }
        const int64_t a1 = std::min(width_, start + std::min(run1, width_));
        const int64_t a2 = std::min(width_, a1 + std::min(run2, width_));
        if (start + run1 + run2 > width_) is_sound = false;
        Append(a1);
        Append(a2);
        a0 = a2;
        break;
      }
      case FaxMode::kVertical: {
        reader_.Consume(e.length);
        int64_t a1 = b1 + e.offset;
        if (a1 < start || a1 > width_) {
          is_sound = false;  // a change off the row or behind a0
          a1 = std::clamp(a1, start, width_);
        }
        Append(a1);
        a0 = a1;
        colour ^= 1;
        break;
      }
      case FaxMode::kEol:
        return damaged(FaxRowResult::kDamagedRow);  // an EOL inside the row
      default:
        return damaged(FaxRowResult::kInvalidMode);
    }
    if (reader_.overran()) return damaged(FaxRowResult::kDamagedRow);
  }
  decoded_end_ = width_;
  return is_sound ? FaxRowResult::kRow : FaxRowResult::kDamagedRow;
}

// The black runs decoded (each change to black up to the next change, or to
// the decoded end), then the pixels past the decoded end in the row's base.
void FaxDecoder::Fill(uint8_t* packed) const {
  std::memset(packed, 0, static_cast<size_t>((width_ + 7) / 8));
  const int64_t end = std::min(width_, decoded_end_);
  for (size_t i = 0; i < current_count_; i += 2) {
    SetSpan(packed, current_[i], std::min(end, i + 1 < current_count_ ? current_[i + 1] : end));
  }
  if (base_ == FaxRowBase::kSet) SetSpan(packed, end, width_);
}

FaxRowResult FaxDecoder::NextRow(uint8_t* packed) {
  current_count_ = 0;
  bool two_dimensional = false;
  if (!has_ended_) {
    switch (coding_) {
      case FaxCoding::kHuffmanNoEol:
        if (reader_.bits_remaining() == 0) has_ended_ = true;
        break;
      case FaxCoding::kHuffman:
        if (!FindEol()) has_ended_ = true;
        break;
      case FaxCoding::kMr:
        if (!FindEol()) {
          has_ended_ = true;
        } else {
          two_dimensional = reader_.Read(1) == 0;
        }
        break;
      case FaxCoding::kMmr:
        two_dimensional = true;
        if (reader_.bits_remaining() == 0 || reader_.Peek(24) == kEofb) has_ended_ = true;
        break;
    }
  }
  if (has_ended_) {
    decoded_end_ = width_;  // a row past the data is white, whatever the base
    Fill(packed);
    return FaxRowResult::kEnd;
  }
  FaxRowResult result = FaxRowResult::kRow;
  if (two_dimensional) {
    result = DecodeTwoDimensional();
  } else if (!DecodeOneDimensional()) {
    result = FaxRowResult::kDamagedRow;
  }
  if (coding_ == FaxCoding::kHuffmanNoEol) reader_.AlignToByte();
  if (reader_.overran() && result == FaxRowResult::kRow) result = FaxRowResult::kDamagedRow;
  // Without EOLs there is no place to pick the data up again.
  if (result != FaxRowResult::kRow && (coding_ == FaxCoding::kMmr || coding_ == FaxCoding::kHuffmanNoEol)) {
    has_ended_ = true;
  }
  Fill(packed);
  std::swap(reference_, current_);
  for (int i = 0; i < kSentinels; ++i) reference_[current_count_ + static_cast<size_t>(i)] = width_;
  return result;
}
