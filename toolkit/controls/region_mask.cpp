// The region mask. Region data from a stream is checked against the bytes
// the stream holds and by the region validator before it is kept.
#include "zlk/region_mask.h"

#include "common/checked_reads.h"
#include "plat/forms/exceptions.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

constexpr int64_t kRegionHeaderBytes = sizeof(plat::RGNDATAHEADER);

// Valid region data: the validator makes a region of it.
bool IsValidRegionData(const std::vector<uint8_t>& data) {
  if (static_cast<int64_t>(data.size()) < kRegionHeaderBytes) return false;
  const plat::HRGN region =
      plat::ExtCreateRegion(nullptr, static_cast<plat::DWORD>(data.size()), reinterpret_cast<const plat::RGNDATA*>(data.data()));
  if (region == nullptr) return false;
  plat::DeleteObject(region);
  return true;
}

}  // namespace

TZLKRegionMask::TZLKRegionMask() {
  for (auto& bitmap : bitmaps_) bitmap = std::make_unique<plat::TBitmap>();
}

TZLKRegionMask::~TZLKRegionMask() = default;

plat::HRGN TZLKRegionMask::CreateRegion() const {
  if (region_data_.empty()) return nullptr;
  return plat::ExtCreateRegion(nullptr, static_cast<plat::DWORD>(region_data_.size()),
                               reinterpret_cast<const plat::RGNDATA*>(region_data_.data()));
}

bool TZLKRegionMask::GetRegionData(plat::HRGN region) {
  // Asked for the size first: a region larger than the old block fits.
  const plat::DWORD size = plat::GetRegionData(region, 0, nullptr);
  if (size == 0) return false;
  std::vector<uint8_t> data(size);
  if (plat::GetRegionData(region, size, reinterpret_cast<plat::RGNDATA*>(data.data())) == 0) return false;
  region_data_ = std::move(data);
  Change();
  return true;
}

void TZLKRegionMask::SetBorderBmp(int index, const plat::TBitmap* bitmap) {
  if (index < kBorderBmp || index > kBorderDnBmp) return;
  bitmaps_[static_cast<size_t>(index)]->Assign(bitmap);
  Change();
}

void TZLKRegionMask::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKRegionMask*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  region_data_ = other->region_data_;
  for (size_t i = 0; i < 3; ++i) bitmaps_[i]->Assign(other->bitmaps_[i].get());
  compressed_ = other->compressed_;
  pixel_format_ = other->pixel_format_;
  Change();
}

int TZLKRegionMask::DepthCode() const {
  switch (pixel_format_) {
    case plat::TPixelFormat::pf1bit:
      return 2;
    case plat::TPixelFormat::pf4bit:
      return 16;
    case plat::TPixelFormat::pf8bit:
      return 256;
    default:
      return kZLKDepthOwnStream;
  }
}

void TZLKRegionMask::WriteRegionData(plat::TStream& stream) const {
  if (!region_data_.empty()) stream.WriteBuffer(region_data_.data(), static_cast<int64_t>(region_data_.size()));
}

void TZLKRegionMask::ReadRegionData(plat::TStream& stream, int64_t length) {
  if (length < kRegionHeaderBytes || length > BytesRemaining(stream)) {
    throw plat::EReadError("Region data of " + std::to_string(length) + " bytes does not fit the stream");
  }
  std::vector<uint8_t> data(static_cast<size_t>(length));
  stream.ReadBuffer(data.data(), length);
  if (!IsValidRegionData(data)) throw plat::EReadError("The region data is no valid region");
  region_data_ = std::move(data);
  Change();
}

void TZLKRegionMask::WriteBorderBmp(int index, plat::TStream& stream) const {
  const uint8_t compressed = compressed_;
  stream.WriteBuffer(&compressed, 1);
  stWriteBitmap(stream, *BorderBmp(index), compressed_ != 0, DepthCode());
}

void TZLKRegionMask::ReadBorderBmp(int index, plat::TStream& stream) {
  uint8_t compressed = 0;
  stream.ReadBuffer(&compressed, 1);
  compressed_ = compressed;
  stReadBitmap(stream, *bitmaps_[static_cast<size_t>(index)], compressed_ != 0);
  Change();
}

}  // namespace zlk
