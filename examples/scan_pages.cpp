// A host of the auto-acquire control: creates it by its ProgID (registered
// with plat-regsvr), sets what a scan needs by dispatch id, listens for its
// file-saved event and scans three pages through the device's document
// feeder into a folder, printing the name of each file saved.
//
//   scan_pages <folder> [<SANE device name>]
#include <Mirrask.h>
#include <plat/oleaut/com.h>
#include <plat/oleaut/connection.h>

#include <cstdio>
#include <string>

namespace {


// Puts one property; false when the control refused it.
bool Put(plat::IDispatch* control, plat::DISPID id, plat::Variant value) {
  plat::Variant args[] = {std::move(value)};
  plat::EXCEPINFO excep;
  return control->Invoke(id, plat::InvokeKind::kPropertyPut, args, nullptr, &excep, nullptr) == plat::S_OK;
}

plat::Variant Call(plat::IDispatch* control, plat::DISPID id) {
  plat::Variant result;
  plat::EXCEPINFO excep;
  control->Invoke(id, plat::InvokeKind::kMethod, {}, &result, &excep, nullptr);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <folder> [<SANE device name>]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string device = argc == 3 ? argv[2] : "test:0";

  plat::CLSID clsid;
  if (plat::CLSIDFromProgID(mirrask::kImageAcquireProgId, &clsid) != plat::S_OK) {
    std::fprintf(stderr, "%s is not registered: run plat-regsvr on libMirrask.so first\n",
                 mirrask::kImageAcquireProgId);
    return 1;
  }
  plat::ComPtr<plat::IDispatch> control;
  if (plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_INPROC_SERVER, plat::IID_IDispatch, control.put_void()) !=
      plat::S_OK) {
    std::fprintf(stderr, "the control could not be created\n");
    return 1;
  }

  // FileSaveNotify(DataNo, FileName, Success): an empty name when a page failed.
  plat::ComPtr<plat::EventSink> sink = plat::EventSink::Create(mirrask::kDImageAcquireEventsIid);
  sink->On(mirrask::kEventFileSaveNotify, [](std::span<plat::Variant> args) {
    if (args[2].boolVal() != 0) {
      std::printf("page %d: %s\n", static_cast<int>(args[0].lVal()), args[1].bstrVal().c_str());
    } else {
      std::printf("page %d: not saved\n", static_cast<int>(args[0].lVal()));
    }
  });
  sink->Advise(control.get());

  plat::IDispatch* c = control.get();
  const bool is_set = Put(c, mirrask::kDispTwainSourceName, plat::Variant(device)) &&
                      Put(c, mirrask::kDispShowUI, plat::Variant::Bool(false)) &&
                      Put(c, mirrask::kDispTwainAutoFeeder, plat::Variant::Bool(true)) &&
                      Put(c, mirrask::kDispAcquireCount, plat::Variant(int32_t{3})) &&
                      Put(c, mirrask::kDispSaveDataPath, plat::Variant(folder)) &&
                      Put(c, mirrask::kDispFileNameFormat, plat::Variant("page<number:2>.<ext>")) &&
                      Put(c, mirrask::kDispMediaFormat, plat::Variant(int32_t{plat::qrvFilePNG}));
  const bool is_scanned = is_set && Call(c, mirrask::kDispAcquireImages).boolVal() != 0;
  const int error = Call(c, mirrask::kDispGetErrorCode).iVal();
  sink->Unadvise();
  control = nullptr;
  if (!is_scanned) {
    std::fprintf(stderr, "the scan failed with error %d\n", error);
    return 1;
  }
  return 0;
}
