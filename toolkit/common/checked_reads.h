// Checked reads shared by every loader of the toolkit: little-endian int32
// values built from bytes, and length prefixes checked against the bytes the
// stream still holds before anything is allocated from them; with the writes
// that mirror them.
#ifndef ZLK_COMMON_CHECKED_READS_H_
#define ZLK_COMMON_CHECKED_READS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "plat/forms/streams.h"

namespace zlk {

class TZLKLoadBudget;

int32_t DecodeInt32Le(const uint8_t* bytes);
void EncodeInt32Le(int32_t value, uint8_t* bytes);

// Size minus position; 0 when the position stands at or past the end.
int64_t BytesRemaining(plat::TStream& stream);

// An int32 read with ReadBuffer (EReadError at the end).
int32_t ReadInt32(plat::TStream& stream);
void WriteInt32(plat::TStream& stream, int32_t value);

// An int32 length n with 0 <= n <= the bytes left after it; anything else is
// refused with EReadError naming the length, before a byte is allocated.
int32_t ReadCheckedLength(plat::TStream& stream);

// A checked length and that many bytes; with a budget, taken from it before
// they are allocated.
std::vector<uint8_t> ReadLengthPrefixed(plat::TStream& stream, TZLKLoadBudget* budget = nullptr);
// An int32 length and the bytes; more than 2^31 - 1 bytes: EWriteError.
void WriteLengthPrefixed(plat::TStream& stream, std::span<const uint8_t> bytes);

}  // namespace zlk

#endif  // ZLK_COMMON_CHECKED_READS_H_
