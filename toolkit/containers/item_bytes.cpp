// Payload bytes of list items.
#include "containers/item_bytes.h"

#include "zlk/stream_utils.h"

namespace zlk {

int ZLKDepthCodeOf(TZLKSavePixelFormat format) {
  switch (format) {
    case spfMono: return kZLKDepth2;
    case spf4bit: return kZLKDepth16;
    case spf8bit: return kZLKDepth256;
    default: return kZLKDepthOwnStream;
  }
}

std::vector<uint8_t> ZLKImageBytes(plat::TBitmap& bitmap, int depth_code) {
  plat::TMemoryStream stream;
  if (depth_code == kZLKDepthOwnStream) {
    bitmap.SaveToStream(stream);
  } else {
    ZLKBmpSaveDIBStream(stream, bitmap, depth_code);
  }
  return ZLKStreamBytes(stream);
}

std::unique_ptr<plat::TBitmap> ZLKBitmapFromBytes(const std::vector<uint8_t>& bytes) {
  plat::TMemoryStream stream;
  ZLKFillStream(stream, bytes);
  auto bitmap = std::make_unique<plat::TBitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}

std::vector<uint8_t> ZLKStreamBytes(const plat::TMemoryStream& stream) {
  return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.Length());
}

void ZLKFillStream(plat::TMemoryStream& stream, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
}

std::string ZLKBareName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace zlk
