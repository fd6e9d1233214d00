// Appending pages to a TIFF file in place, so that a batch of n pages writes
// O(n) bytes. The new pages, written as a TIFF file of their own, are moved
// behind the end of the file (their offsets moved with them) and flushed;
// then the page counts of earlier pages and the last directory's link are
// patched and flushed. At every moment the file is the earlier one (with
// unreferenced bytes at its end) or the new one; a failed step puts back
// what was patched and cuts the file to its old length.
#ifndef PELRITH_API_PAGE_CONTROL_TIFF_APPEND_H_
#define PELRITH_API_PAGE_CONTROL_TIFF_APPEND_H_

#include <cstdint>
#include <vector>

#include "interchange/io/byte_reader.h"
#include "plat/files.h"
#include "plat/kept_blocks.h"

// A file's chain of directories as an append extends it.
struct TiffChain {
  ByteOrder byte_order = ByteOrder::kLittleEndian;
  uint64_t file_bytes = 0;
  std::vector<uint32_t> directories;  // their offsets, first to last
};

// Reads the chain of `file`. False when the file is not one an append can
// extend in place: no TIFF header, no directory, a directory outside the
// file or at an odd offset, a loop, a chain past the page cap. Such a file
// takes the road of a rewrite, which says what is wrong with it.
[[nodiscard]] bool ReadTiffChain(plat::File& file, TiffChain* chain);

// Appends the pages of `fragment` (a whole TIFF file of the new pages in the
// chain's byte order, as the library's writer makes it) behind the end of
// `file`. 0; 3 when the file would pass 4 GiB; 18 past 65535 pages; 22 for a
// fragment that is not such a file; -1 when a write or flush fails, with
// errno kept and the file as it was.
[[nodiscard]] int AppendTiffPages(plat::File& file, const TiffChain& chain, plat::KeptBytes fragment);

#endif  // PELRITH_API_PAGE_CONTROL_TIFF_APPEND_H_
