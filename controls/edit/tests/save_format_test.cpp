// The table of save format, compression and depth combinations.
#include "save_format.h"

#include <gtest/gtest.h>

#include "edit_constants.h"

namespace ondavel {
namespace {

using namespace plat;

// The table of the save rules written out: for each format and compression
// whether depths 0 (as the image), 1, 4, 8, 9 (grey), 12 (full colour) and
// -1 (no image) are allowed ("Y") or refused with 1012 (".").
struct Row {
  int16_t format;
  int16_t compression;
  const char* allowed;  // one letter per depth of kDepths
};

constexpr int16_t kDepths[] = {0, 1, 4, 8, 9, 12, -1};

TEST(CheckSaveFormat, FormatCompressionAndDepthGoTogether) {
  const Row rows[] = {
      {qrvFileBMP, qrvCompNone, "YYYYYYY"},     {qrvFileBMP, qrvCompRLE, "Y.YYY.."},
      {qrvFileBMP, qrvCompPackbits, "......."}, {qrvFileBMP, qrvCompMH, "......."},
      {qrvFileTIFF, qrvCompNone, "YYYYYYY"},    {qrvFileTIFF, qrvCompPackbits, "YYYYYYY"},
      {qrvFileTIFF, qrvCompHuffman, "YY....."}, {qrvFileTIFF, qrvCompMH, "YY....."},
      {qrvFileTIFF, qrvCompMR, "YY....."},      {qrvFileTIFF, qrvCompMMR, "YY....."},
      {qrvFileTIFF, qrvCompRLE, "......."},     {qrvFileJPEG, qrvCompNone, "Y...YY."},
      {qrvFileJPEG, qrvCompRLE, "Y...YY."},     {qrvFileJPEG, qrvCompMMR, "Y...YY."},
      {qrvFilePCX, qrvCompNone, "YY.YYY."},     {qrvFilePCX, qrvCompMMR, "YY.YYY."},
      {qrvFilePNG, qrvCompNone, "YYYYYY."},     {qrvFilePNG, qrvCompRLE, "YYYYYY."},
      // Formats without a rule are left to the library.
      {105, qrvCompNone, "YYYYYYY"},            {qrvFileZoltra, 999, "YYYYYYY"},
  };
  for (const Row& row : rows) {
    for (size_t d = 0; d < std::size(kDepths); ++d) {
      SCOPED_TRACE(testing::Message() << "format " << row.format << " compression " << row.compression << " depth "
                                      << kDepths[d]);
      const bool is_allowed = row.allowed[d] == 'Y';
      EXPECT_EQ(CheckSaveFormat(row.format, row.compression, kDepths[d]), is_allowed ? 0 : qrvErrInvalidSaveFormat);
    }
  }
}

}  // namespace
}  // namespace ondavel
