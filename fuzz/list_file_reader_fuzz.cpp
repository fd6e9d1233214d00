// The toolkit's list-file reader on any bytes: a file with a known magic is
// read as indexed data, anything else as the stream form of the kind the
// last byte picks; the records then become items. A damaged file is an
// exception with the container still empty, never an overrun, a hang or an
// allocation sized by a damaged length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "plat/forms/exceptions.h"
#include "plat/forms/streams.h"
#include "zlk/containers.h"
#include "zlk/list_file.h"

namespace {

std::unique_ptr<zlk::TZLKCustomContainer> ContainerOf(zlk::TZLKListItemClassType kind) {
  switch (kind) {
    case zlk::icImageList: return std::make_unique<zlk::TZLKImageList>(nullptr);
    case zlk::icBitmap: return std::make_unique<zlk::TZLKBitmapList>(nullptr);
    case zlk::icWave: return std::make_unique<zlk::TZLKWaveList>(nullptr);
    case zlk::icStringList: return std::make_unique<zlk::TZLKStringList>(nullptr);
    default: return std::make_unique<zlk::TZLKGenericList>(nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  zlk::TZLKListItemClassType kind = zlk::ZLKReadListMagic(stream);
  const bool is_file = kind != zlk::icInvalid && kind != zlk::icRTF;
  if (!is_file) {
    kind = static_cast<zlk::TZLKListItemClassType>(size > 0 ? data[size - 1] % 5 : 0);
    stream.SetPosition(0);
  }
  auto container = ContainerOf(kind);
  try {
    if (is_file) {
      container->ReadData(stream);
    } else {
      container->LoadFromStream(stream);
    }
  } catch (const plat::Exception&) {
    if (container->GetCount() != 0) std::abort();
  }
  return 0;
}
