// Appending pages to a TIFF file in place, so that a batch of n pages writes
// O(n) bytes. The new pages, written as a TIFF file of their own, are moved
// behind the end of the file (their offsets moved with them) and flushed;
// then the page counts of earlier pages and the last directory's link are
// patched and flushed. At every moment the file is the earlier one (with
// unreferenced bytes at its end) or the new one; a failed step puts back
// what was patched and cuts the file to its old length.
//
// What an append learns of a file's chain is kept for the next append to the
// same file in this process, which checks it against the file and reads only
// the last directory again; any other change of the file has the chain read
// again from the header. The caller holds the file locked throughout.
#ifndef PELRITH_API_PAGE_CONTROL_TIFF_APPEND_H_
#define PELRITH_API_PAGE_CONTROL_TIFF_APPEND_H_

#include <cstdint>
#include <span>
#include <vector>

#include "interchange/io/byte_reader.h"
#include "plat/files.h"

// A page-number entry's total (the pages of the file), where it lies in the
// file and what it holds.
struct TiffPageTotal {
  uint64_t offset = 0;
  uint16_t value = 0;
};

// A file's chain of directories as an append extends it.
struct TiffChain {
  ByteOrder byte_order = ByteOrder::kLittleEndian;
  uint64_t file_bytes = 0;
  uint32_t pages = 0;
  std::vector<TiffPageTotal> totals;  // of every page-number entry of every page
  uint64_t last_directory = 0;
  // The last directory as it lies in the file: entry count, entries, link.
  std::vector<uint8_t> last_directory_bytes;
};

// The chain of `file`: the one kept from this process's last append to it
// when the file still has that append's size, change time and last
// directory, else read from the header. False when the file is not one an
// append can extend in place: no TIFF header, no directory, a directory
// outside the file or at an odd offset, a loop, a chain past the page cap.
// Such a file takes the road of a rewrite, which says what is wrong with it.
[[nodiscard]] bool FindTiffChain(plat::File& file, TiffChain* chain);

// Appends the pages of the TIFF file `fragment` (as the library's writer
// makes it, in the chain's byte order; bytes after its end are not looked
// at) behind the end of `file`, and keeps the chain of the longer file for
// the next append. 0; 3 when the file would pass 4 GiB; 18 past 65535
// pages; 22 for a fragment that is not such a file; -1 when a write or flush
// fails, with errno kept and the file as it was.
[[nodiscard]] int AppendTiffPages(plat::File& file, TiffChain chain, std::span<uint8_t> fragment);

#endif  // PELRITH_API_PAGE_CONTROL_TIFF_APPEND_H_
