// TVexaImageAcquire: the auto-acquire control hosted on a form, with a typed
// setter for each of its properties (each put by dispatch id with the
// automation type the control declares: enumerations and longs as 32-bit
// integers, shorts as 16-bit integers, BOOL as the automation boolean),
// its methods, and its two events as class-library events. The control is
// made from its class identifier; a failed call raises EOleException.
#ifndef APP_HOSTING_VEXA_IMAGE_ACQUIRE_H_
#define APP_HOSTING_VEXA_IMAGE_ACQUIRE_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Mirrask.h"
#include "plat/forms/olectrls.h"

namespace quorvel_k {

using TAcquireNotifyEvent = std::function<void(plat::TObject* sender, int32_t data_no, int16_t status)>;
using TFileSaveNotifyEvent =
    std::function<void(plat::TObject* sender, int32_t data_no, const std::string& file_name, bool success)>;

class TVexaImageAcquire : public plat::TOleControl {
 public:
  explicit TVexaImageAcquire(plat::TComponent* owner) : plat::TOleControl(owner, mirrask::kImageAcquireClsid) {}

  // ---- Properties --------------------------------------------------------------------------
  void SetAspectRatio(bool value) { SetWordBoolProp(mirrask::kDispAspectRatio, value); }
  void SetFillingColor(plat::TColor value) { SetColorProp(mirrask::kDispFillingColor, value); }
  void SetSaveDataPath(const std::string& value) { SetStringProp(mirrask::kDispSaveDataPath, value); }
  void SetShowUI(bool value) { SetWordBoolProp(mirrask::kDispShowUI, value); }
  void SetTwainAutoFeeder(bool value) { SetWordBoolProp(mirrask::kDispTwainAutoFeeder, value); }
  std::string TwainSourceName() { return GetStringProp(mirrask::kDispTwainSourceName); }
  void SetTwainSourceName(const std::string& value) { SetStringProp(mirrask::kDispTwainSourceName, value); }
  void SetPcdPath(const std::string& value) { SetStringProp(mirrask::kDispPcdPath, value); }
  void SetFileNameFormat(const std::string& value) { SetStringProp(mirrask::kDispFileNameFormat, value); }
  void SetAutoSave(bool value) { SetWordBoolProp(mirrask::kDispAutoSave, value); }
  void SetColorDepth(int32_t value) { SetIntegerProp(mirrask::kDispColorDepth, value); }
  void SetCompression(int32_t value) { SetIntegerProp(mirrask::kDispCompression, value); }
  void SetImageHeight(int32_t value) { SetIntegerProp(mirrask::kDispImageHeight, value); }
  void SetImageWidth(int32_t value) { SetIntegerProp(mirrask::kDispImageWidth, value); }
  void SetInputSource(int32_t value) { SetIntegerProp(mirrask::kDispInputSource, value); }
  void SetMediaFormat(int32_t value) { SetIntegerProp(mirrask::kDispMediaFormat, value); }
  void SetQuality(int16_t value) { SetSmallintProp(mirrask::kDispQuality, value); }
  void SetRotation(int32_t value) { SetIntegerProp(mirrask::kDispRotation, value); }
  void SetInterlacedImage(int32_t value) { SetIntegerProp(mirrask::kDispInterlacedImage, value); }
  void SetPcdDataSize(int32_t value) { SetIntegerProp(mirrask::kDispPcdDataSize, value); }
  void SetSrcRectUnit(int32_t value) { SetIntegerProp(mirrask::kDispSrcRectUnit, value); }
  void SetSrcLeft(float value) { SetProperty(mirrask::kDispSrcLeft, plat::Variant(value)); }
  void SetSrcTop(float value) { SetProperty(mirrask::kDispSrcTop, plat::Variant(value)); }
  void SetSrcWidth(float value) { SetProperty(mirrask::kDispSrcWidth, plat::Variant(value)); }
  void SetSrcHeight(float value) { SetProperty(mirrask::kDispSrcHeight, plat::Variant(value)); }
  void SetTwainPaperSize(int32_t value) { SetIntegerProp(mirrask::kDispTwainPaperSize, value); }
  void SetInitialNumber(int32_t value) { SetIntegerProp(mirrask::kDispInitialNumber, value); }
  void SetAcquireCount(int32_t value) { SetIntegerProp(mirrask::kDispAcquireCount, value); }
  void SetAcquireStartNo(int32_t value) { SetIntegerProp(mirrask::kDispAcquireStartNo, value); }
  int32_t AcquiredCount() { return GetIntegerProp(mirrask::kDispAcquiredCount); }
  void SetTwainResolution(int16_t value) { SetSmallintProp(mirrask::kDispTwainResolution, value); }
  void SetMultiPage(bool value) { SetWordBoolProp(mirrask::kDispMultiPage, value); }
  void SetXResolution(int16_t value) { SetSmallintProp(mirrask::kDispXResolution, value); }
  void SetYResolution(int16_t value) { SetSmallintProp(mirrask::kDispYResolution, value); }

  // ---- Methods ------------------------------------------------------------------------------
  bool SelectTwainSource();
  void Cancel() { InvokeMethod(mirrask::kDispCancel, {}); }
  bool AcquireImages();
  int16_t GetErrorCode();
  void AboutBox() { InvokeMethod(mirrask::kDispAboutBox, {}); }

  // ---- Events (synchronous, inside the method that fires them) -------------------------------
  TAcquireNotifyEvent OnAcquireNotify;
  TFileSaveNotifyEvent OnFileSaveNotify;

 protected:
  void InvokeEvent(plat::DISPID id, std::span<plat::Variant> args) override;
};

}  // namespace quorvel_k

#endif  // APP_HOSTING_VEXA_IMAGE_ACQUIRE_H_
