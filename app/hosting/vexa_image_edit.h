// TVexaImageEdit: the image edit control hosted on a form, with a typed
// setter for each property it lets a host set (and a getter for its image
// information), its methods, and its three own events as class-library
// events. Values travel with the automation types the control declares:
// enumerations, longs, colours and handles as 32-bit integers, shorts as
// 16-bit integers, BOOL as the automation boolean, the source area as
// 32-bit floats. A failed call raises EOleException; methods report their
// own failures by their result and GetErrorCode.
#ifndef APP_HOSTING_VEXA_IMAGE_EDIT_H_
#define APP_HOSTING_VEXA_IMAGE_EDIT_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "Ondavel.h"
#include "plat/forms/olectrls.h"

namespace quorvel_k {

using TNotifyRectEvent = std::function<void(plat::TObject* sender, int32_t left, int32_t top, int32_t right, int32_t bottom)>;

class TVexaImageEdit : public plat::TOleControl {
 public:
  explicit TVexaImageEdit(plat::TComponent* owner) : plat::TOleControl(owner, ondavel::kImageEditClsid) {}

  // ---- Properties --------------------------------------------------------------------------
  void SetShowUI(bool value) { SetWordBoolProp(ondavel::kDispShowUI, value); }
  void SetTwainAutoFeeder(bool value) { SetWordBoolProp(ondavel::kDispTwainAutoFeeder, value); }
  void SetTwainSelectSourceName(const std::string& value) { SetStringProp(ondavel::kDispTwainSelectSourceName, value); }
  void SetPcdPath(const std::string& value) { SetStringProp(ondavel::kDispPcdPath, value); }
  void SetFillingColor(plat::TColor value) { SetColorProp(ondavel::kDispFillingColor, value); }
  void SetAspectRatio(bool value) { SetWordBoolProp(ondavel::kDispAspectRatio, value); }
  std::string InputFileName() { return GetStringProp(ondavel::kDispInputFileName); }
  void SetInputFileName(const std::string& value) { SetStringProp(ondavel::kDispInputFileName, value); }
  void SetAutoColorDecrease(bool value) { SetWordBoolProp(ondavel::kDispAutoColorDecrease, value); }
  int16_t ImageTotalPage() { return GetSmallintProp(ondavel::kDispImageTotalPage); }
  int16_t TwainSourceCount() { return GetSmallintProp(ondavel::kDispTwainSourceCount); }
  int16_t PcdImageCount() { return GetSmallintProp(ondavel::kDispPcdImageCount); }
  int16_t PcdColorDepthCount() { return GetSmallintProp(ondavel::kDispPcdColorDepthCount); }
  int16_t PcdDataSizeCount() { return GetSmallintProp(ondavel::kDispPcdDataSizeCount); }
  void SetHorzPos(int32_t value) { SetIntegerProp(ondavel::kDispHorzPos, value); }
  void SetImageSelectPage(int16_t value) { SetSmallintProp(ondavel::kDispImageSelectPage, value); }
  void SetInputSrcHeight(float value) { SetProperty(ondavel::kDispInputSrcHeight, plat::Variant(value)); }
  void SetInputSrcLeft(float value) { SetProperty(ondavel::kDispInputSrcLeft, plat::Variant(value)); }
  void SetInputSrcTop(float value) { SetProperty(ondavel::kDispInputSrcTop, plat::Variant(value)); }
  void SetInputSrcUnit(int32_t value) { SetIntegerProp(ondavel::kDispInputSrcUnit, value); }
  void SetInputSrcWidth(float value) { SetProperty(ondavel::kDispInputSrcWidth, plat::Variant(value)); }
  void SetInterpolation(int32_t value) { SetIntegerProp(ondavel::kDispInterpolation, value); }
  void SetMorphology(int32_t value) { SetIntegerProp(ondavel::kDispMorphology, value); }
  void SetPcdSelectColorDepth(int32_t value) { SetIntegerProp(ondavel::kDispPcdSelectColorDepth, value); }
  void SetPcdSelectDataSize(int32_t value) { SetIntegerProp(ondavel::kDispPcdSelectDataSize, value); }
  void SetPcdSelectImageNo(int16_t value) { SetSmallintProp(ondavel::kDispPcdSelectImageNo, value); }
  void SetSaveCompression(int32_t value) { SetIntegerProp(ondavel::kDispSaveCompression, value); }
  void SetSaveInterlacedImage(int32_t value) { SetIntegerProp(ondavel::kDispSaveInterlacedImage, value); }
  void SetSaveMediaFormat(int32_t value) { SetIntegerProp(ondavel::kDispSaveMediaFormat, value); }
  void SetSaveQuality(int16_t value) { SetSmallintProp(ondavel::kDispSaveQuality, value); }
  void SetThreshold(int16_t value) { SetSmallintProp(ondavel::kDispThreshold, value); }
  void SetTwainColorDepth(int32_t value) { SetIntegerProp(ondavel::kDispTwainColorDepth, value); }
  void SetTwainPaperSize(int32_t value) { SetIntegerProp(ondavel::kDispTwainPaperSize, value); }
  void SetTwainResolution(int16_t value) { SetSmallintProp(ondavel::kDispTwainResolution, value); }
  int16_t Zoom() { return GetSmallintProp(ondavel::kDispZoom); }
  void SetZoom(int16_t value) { SetSmallintProp(ondavel::kDispZoom, value); }
  void SetVertPos(int32_t value) { SetIntegerProp(ondavel::kDispVertPos, value); }
  void SetInputSource(int32_t value) { SetIntegerProp(ondavel::kDispInputSource, value); }
  int32_t ImageWidth() { return GetIntegerProp(ondavel::kDispImageWidth); }
  int32_t ImageHeight() { return GetIntegerProp(ondavel::kDispImageHeight); }
  int32_t ColorDepth() { return GetIntegerProp(ondavel::kDispColorDepth); }
  int32_t Compression() { return GetIntegerProp(ondavel::kDispCompression); }
  int32_t MediaFormat() { return GetIntegerProp(ondavel::kDispMediaFormat); }
  int32_t InterlacedImage() { return GetIntegerProp(ondavel::kDispInterlacedImage); }
  void SetColorReduction(int32_t value) { SetIntegerProp(ondavel::kDispColorReduction, value); }
  int16_t ImageSelectedPage() { return GetSmallintProp(ondavel::kDispImageSelectedPage); }
  int16_t XResolution() { return GetSmallintProp(ondavel::kDispXResolution); }
  int16_t YResolution() { return GetSmallintProp(ondavel::kDispYResolution); }
  void SetSaveXResolution(int16_t value) { SetSmallintProp(ondavel::kDispSaveXResolution, value); }
  void SetSaveYResolution(int16_t value) { SetSmallintProp(ondavel::kDispSaveYResolution, value); }

  // ---- Methods (TRUE on success; GetErrorCode tells why not) -------------------------------
  bool Load() { return Call(ondavel::kDispLoad, {}); }
  bool Save(const std::string& file_name) { return Call(ondavel::kDispSave, {plat::Variant(file_name)}); }
  bool Delete() { return Call(ondavel::kDispDelete, {}); }
  bool ResizeImage(int32_t width, int32_t height) { return Call(ondavel::kDispResizeImage, {width, height}); }
  bool RotateArbitrary(int16_t angle) { return Call(ondavel::kDispRotateArbitrary, {angle}); }
  bool Rotate(int16_t angle) { return Call(ondavel::kDispRotate, {angle}); }
  bool Flip(int16_t direction) { return Call(ondavel::kDispFlip, {direction}); }
  bool DistortSkew(int16_t axis, int16_t angle) { return Call(ondavel::kDispDistortSkew, {axis, angle}); }
  bool DistortPinch(int16_t ratio) { return Call(ondavel::kDispDistortPinch, {ratio}); }
  bool DistortSphere(int16_t direction, int16_t ratio) { return Call(ondavel::kDispDistortSphere, {direction, ratio}); }
  bool ClipRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    return Call(ondavel::kDispClipRect, {left, top, width, height});
  }
  bool FillRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    return Call(ondavel::kDispFillRect, {left, top, width, height});
  }
  bool ChangeColorDepth(int16_t color_depth) { return Call(ondavel::kDispChangeColorDepth, {color_depth}); }
  bool Invert() { return Call(ondavel::kDispInvert, {}); }
  bool AdjustBrightness(int16_t brightness, int16_t contrast) {
    return Call(ondavel::kDispAdjustBrightness, {brightness, contrast});
  }
  bool AdjustColorBalance(int16_t red, int16_t green, int16_t blue) {
    return Call(ondavel::kDispAdjustColorBalance, {red, green, blue});
  }
  bool AdjustHue(int16_t hue, int16_t saturation, int16_t lightness) {
    return Call(ondavel::kDispAdjustHue, {hue, saturation, lightness});
  }
  bool AdjustGamma(int16_t gamma) { return Call(ondavel::kDispAdjustGamma, {gamma}); }
  bool Solarize() { return Call(ondavel::kDispSolarize, {}); }
  bool Equalize() { return Call(ondavel::kDispEqualize, {}); }
  bool Blur() { return Call(ondavel::kDispBlur, {}); }
  bool Sharpen() { return Call(ondavel::kDispSharpen, {}); }
  bool Median() { return Call(ondavel::kDispMedian, {}); }
  bool Emboss() { return Call(ondavel::kDispEmboss, {}); }
  bool SelectTwainSource() { return Call(ondavel::kDispSelectTwainSource, {}); }
  bool Undo() { return Call(ondavel::kDispUndo, {}); }
  bool Reset() { return Call(ondavel::kDispReset, {}); }
  void ClearRubberBand() { InvokeMethod(ondavel::kDispClearRubberBand, {}); }
  bool SetRubberBand(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Call(ondavel::kDispSetRubberBand, {left, top, right, bottom});
  }
  int16_t GetErrorCode();
  bool Blend(int16_t ratio, int32_t dst_left, int32_t dst_top, int32_t dst_width, int32_t dst_height,
             const std::string& src_file_name, int32_t src_left, int32_t src_top) {
    return Call(ondavel::kDispBlend,
                {ratio, dst_left, dst_top, dst_width, dst_height, plat::Variant(src_file_name), src_left, src_top});
  }
  bool Calculate(int16_t calc_option, int32_t dst_left, int32_t dst_top, int32_t dst_width, int32_t dst_height,
                 const std::string& src_file_name, int32_t src_left, int32_t src_top) {
    return Call(ondavel::kDispCalculate,
                {calc_option, dst_left, dst_top, dst_width, dst_height, plat::Variant(src_file_name), src_left, src_top});
  }
  bool FindEdges() { return Call(ondavel::kDispFindEdges, {}); }
  bool EnhanceEdges() { return Call(ondavel::kDispEnhanceEdges, {}); }
  bool SetMemHandle(int32_t mem_handle, int32_t mem_size) { return Call(ondavel::kDispSetMemHandle, {mem_handle, mem_size}); }
  bool GetMemHandle(int32_t* mem_handle, int32_t* mem_size) {
    return Call(ondavel::kDispGetMemHandle, {plat::Variant::ByRef(mem_handle), plat::Variant::ByRef(mem_size)});
  }
  bool DeletePage() { return Call(ondavel::kDispDeletePage, {}); }
  bool ReplacePage() { return Call(ondavel::kDispReplacePage, {}); }
  bool InsertPage(const std::string& file_name, int16_t page) {
    return Call(ondavel::kDispInsertPage, {plat::Variant(file_name), page});
  }
  bool AddPage(const std::string& file_name) { return Call(ondavel::kDispAddPage, {plat::Variant(file_name)}); }
  int16_t GetPageCount(const std::string& file_name);
  bool CopyToClipboard(int32_t left, int32_t top, int32_t width, int32_t height) {
    return Call(ondavel::kDispCopyToClipboard, {left, top, width, height});
  }
  bool PasteFromClipboard(int32_t left, int32_t top) { return Call(ondavel::kDispPasteFromClipboard, {left, top}); }
  bool CreateFromClipboard() { return Call(ondavel::kDispCreateFromClipboard, {}); }
  int32_t GetDIB();
  bool SetDIB(int32_t dib, bool is_owner) { return Call(ondavel::kDispSetDIB, {dib, plat::Variant::Bool(is_owner)}); }
  void Refresh() { InvokeMethod(ondavel::kDispRefresh, {}); }
  void AboutBox() { InvokeMethod(ondavel::kDispAboutBox, {}); }

  // ---- Events (synchronous) ---------------------------------------------------------------
  TNotifyRectEvent OnNotifyDraggedRect;
  TNotifyRectEvent OnNotifyDraggingRect;
  plat::TNotifyEvent OnNotifyCancelDrag;

 protected:
  void InvokeEvent(plat::DISPID id, std::span<plat::Variant> args) override;

 private:
  // Invokes a method with a BOOL result.
  bool Call(plat::DISPID id, std::initializer_list<plat::Variant> args);
};

}  // namespace quorvel_k

#endif  // APP_HOSTING_VEXA_IMAGE_EDIT_H_
