// A whole-process benchmark host: drives the auto-acquire control through
// automation as the scanning program does, against SANE's test device as the
// environment configures it, and scans feeder batches to files. The control is
// created by ProgID (registered beforehand with plat-regsvr).
//
//   acquire_batch_host FOLDER JOB DPI PAGES [PAPER]
//
// JOB is "g4" (black and white, one TIFF G4 file a page), "jpeg" (colour,
// one JPEG file a page at quality 82) or "g4-multi" (black and white, every
// page appended to FOLDER/book.tif); PAPER is "a4" (default) or "a3". The
// feeder gives at most 10 pages a run, so PAGES are scanned in runs of 10.
// Exit status 0 when every page was saved.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Mirrask.h"
#include "plat/oleaut/com.h"
#include "plat/oleaut/variant.h"

namespace {

using namespace plat;
using namespace mirrask;

constexpr int kFeederPages = 10;

class Control {
 public:
  bool Create() {
    CLSID clsid;
    return CLSIDFromProgID(kImageAcquireProgId, &clsid) == S_OK &&
           CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, dispatch_.put_void()) == S_OK;
  }
  bool Put(DISPID id, Variant value) {
    Variant args[] = {std::move(value)};
    return Call(id, InvokeKind::kPropertyPut, args, nullptr);
  }
  Variant Invoke(DISPID id) {
    Variant result;
    Call(id, InvokeKind::kMethod, {}, &result);
    return result;
  }
  Variant Get(DISPID id) {
    Variant result;
    Call(id, InvokeKind::kPropertyGet, {}, &result);
    return result;
  }

 private:
  bool Call(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result) {
    EXCEPINFO excep;
    return dispatch_->Invoke(id, kind, args, result, &excep, nullptr) == S_OK;
  }
  ComPtr<IDispatch> dispatch_;
};

int Usage() {
  std::fprintf(stderr, "usage: acquire_batch_host FOLDER g4|jpeg|g4-multi DPI PAGES [a4|a3]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) return Usage();
  const std::string folder = argv[1];
  const std::string job = argv[2];
  const int dpi = std::atoi(argv[3]);
  const int pages = std::atoi(argv[4]);
  const std::string paper = argc == 6 ? argv[5] : "a4";
  const bool is_colour = job == "jpeg";
  const bool is_multi_page = job == "g4-multi";
  if ((!is_colour && job != "g4" && !is_multi_page) || dpi <= 0 || pages <= 0 || (paper != "a4" && paper != "a3")) {
    return Usage();
  }

  Control control;
  if (!control.Create()) {
    std::fprintf(stderr, "acquire_batch_host: the control %s is not registered\n", kImageAcquireProgId);
    return 1;
  }
  bool ok = control.Put(kDispTwainSourceName, Variant("test:0")) &&
            control.Put(kDispShowUI, Variant::Bool(false)) &&
            control.Put(kDispTwainAutoFeeder, Variant::Bool(true)) &&
            control.Put(kDispTwainResolution, Variant(static_cast<int16_t>(dpi))) &&
            control.Put(kDispTwainPaperSize, Variant(int32_t{paper == "a4" ? qrvSizePortA4 : qrvSizePortA3})) &&
            control.Put(kDispSaveDataPath, Variant(folder)) &&
            control.Put(kDispFileNameFormat, Variant(is_multi_page ? "book.<ext>" : "page<number:4>.<ext>")) &&
            control.Put(kDispMediaFormat, Variant(int32_t{is_colour ? qrvFileJPEG : qrvFileTIFF})) &&
            control.Put(kDispCompression, Variant(int32_t{is_colour ? qrvCompNone : qrvCompMMR})) &&
            control.Put(kDispQuality, Variant(int16_t{4})) &&  // quality 82
            control.Put(kDispColorDepth, Variant(int32_t{is_colour ? qrvColorRGB : qrvColorBitmap})) &&
            control.Put(kDispMultiPage, Variant::Bool(is_multi_page));
  int saved = 0;
  for (int left = pages; ok && left > 0; left -= kFeederPages) {
    const int run = left < kFeederPages ? left : kFeederPages;
    ok = control.Put(kDispInitialNumber, Variant(int32_t{saved + 1})) &&
         control.Put(kDispAcquireCount, Variant(int32_t{run}));
    ok = ok && control.Invoke(kDispAcquireImages).boolVal() != 0;
    const int32_t count = control.Get(kDispAcquiredCount).lVal();
    saved += count;
    ok = ok && count == run;
  }
  if (!ok) {
    std::fprintf(stderr, "acquire_batch_host: %d of %d pages saved, error %d\n", saved, pages,
                 control.Invoke(kDispGetErrorCode).iVal());
    return 1;
  }
  return 0;
}
