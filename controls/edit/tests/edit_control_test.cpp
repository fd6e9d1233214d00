// The image edit control as a host meets it: registered by plat-regsvr,
// created by ProgID, its type information, its validated properties, the
// design-mode guard, persistence across versions, the property browser's
// predefined strings, and its window: the view over the client area, the
// events it fires, arrow keys and the notifications it takes over from the
// hidden callback window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dib_fixtures.h"
#include "edit_host.h"
#include "plat/oleaut/com.h"
#include "plat/oleaut/property_bag.h"
#include "plat/oleaut/typelib.h"
#include "plat/dialog.h"
#include "plat/user.h"
#include "test_site.h"

namespace ondavel::test {
namespace {

using namespace plat;
using plat::test::ModalContext;
using plat::test::SetModalResponder;

// The SCODE that every refused put in the validated-properties test must report;
// ExpectPutsAcceptedOrRefused receives it as the expected refusal.
constexpr SCODE kInvalidPropertyValue = static_cast<SCODE>(0x800A017C);
// The SCODE a read of image information reports while the site's UserMode ambient is false; it is
// checked through last_scode after each Get, where last_hr is DISP_E_EXCEPTION.
constexpr SCODE kGetNotSupported = static_cast<SCODE>(0x800A018A);

// While the module is registered, the ProgID resolves to the class id, and the created control
// describes itself through its dispatch type information, its class information with the event
// interface, and its type library's constants. The last step unregisters the module.
TEST_F(EditTest, RegisteredByRegsvrCreatedByProgIdWithItsTypeInformation) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("Ondavel.ImgEdit.1", &clsid), S_OK);
  EXPECT_EQ(clsid, kImageEditClsid);
  EditHost host;
  ASSERT_TRUE(host.Create());
  const InterfaceInfo* info = host.dispatch()->GetTypeInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "_DImageEdit");
  EXPECT_EQ(info->iid, kDImageEditIid);
  int properties = 0;
  int indexed = 0;
  // Members are counted by kind. The expected 54 in all, with 3 of them indexed, leaves 51 plain
  // properties; methods and other kinds count toward neither total.
  for (const MemberInfo& member : info->members) {
    if (member.kind == MemberKind::kProperty) ++properties;
    if (member.kind == MemberKind::kIndexedProperty) ++indexed;
  }
  EXPECT_EQ(properties + indexed, 54);
  EXPECT_EQ(indexed, 3);
  DISPID id = 0;
  // The name is asked for in lower case and must still give kDispInputFileName, so the lookup has
  // to ignore case.
  EXPECT_EQ(host.dispatch()->GetIDsOfNames("inputfilename", &id), S_OK);
  EXPECT_EQ(id, kDispInputFileName);
  // Refresh maps to the stock DISPID_REFRESH, not to a control-specific id.
  EXPECT_EQ(host.dispatch()->GetIDsOfNames("Refresh", &id), S_OK);
  EXPECT_EQ(id, DISPID_REFRESH);

  // The class information is reached by QueryInterface from the dispatch pointer. Its event
  // interface must list exactly 10 members, and a change to the events changes this count.
  ComPtr<IProvideClassInfo> class_info = ComPtr<IDispatch>(host.dispatch()).As<IProvideClassInfo>();
  const CoClassInfo* coclass = nullptr;
  ASSERT_EQ(class_info->GetClassInfo(&coclass), S_OK);
  EXPECT_EQ(coclass->name, "ImageEdit");
  ASSERT_NE(coclass->events, nullptr);
  EXPECT_EQ(coclass->events->iid, kDImageEditEventsIid);
  EXPECT_EQ(coclass->events->members.size(), 10u);

  // The library's own values beside the shared ones.
  const TypeLibInfo* lib = nullptr;
  {
    // The block ends the extra interface reference before the lookups. lib is read only while host
    // still holds the control, that is, before host.Release.
    ComPtr<IEmbeddedControl> embedded = ComPtr<IDispatch>(host.dispatch()).As<IEmbeddedControl>();
    lib = &dynamic_cast<COleControl*>(embedded.get())->GetTypeLib();
  }
  EXPECT_EQ(lib->name, "OndavelLib");
  struct Constant {
    const char* name;
    int32_t value;
  };
  // Each library constant is checked by name and value, and a failure prints the name.
  // qrvFileZoltra (107) appears here as a constant, yet a SaveMediaFormat put of 107 is refused in
  // the validation test.
  for (const Constant& c : {Constant{"qrvFileZoltra", 107}, Constant{"qrvSrcFile", 1}, Constant{"qrvColor32K", 10},
                            Constant{"qrvColor4", 2}, Constant{"qrvUnknown", -1}, Constant{"qrvHorzPosRight", 5},
                            Constant{"qrvCalcDifference", 12}, Constant{"qrvErrFileNotFound", 2110},
                            Constant{"qrvErrPcdLibNotFound", 9912}}) {
    int32_t value = 0;
    EXPECT_TRUE(lib->FindConstant(c.name, &value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  int32_t value = 0;
  // Absent names must make FindConstant return false rather than hand back a value.
  EXPECT_FALSE(lib->FindConstant("qrvColorDefault", &value)) << "not a value of this library's colour depths";
  EXPECT_FALSE(lib->FindConstant("qrvAcquireSuccess", &value));
  host.Release();

  // RunRegsvr with true on the module is expected to return 0, after which the ProgID must no
  // longer resolve. It therefore runs only after host.Release.
  ASSERT_EQ(RunRegsvr(OndavelModulePath(), true), 0);
  EXPECT_NE(CLSIDFromProgID("Ondavel.ImgEdit.1", &clsid), S_OK);
}

// The control writes, replaces and deletes files at paths its caller names:
// it claims no safety for untrusted callers or data, and refuses to be made so.
TEST_F(EditTest, ClaimsNoSafetyForUntrustedCallersOrData) {
  // GetInterfaceSafetyOptions must report no options for both interfaces, and
  // SetInterfaceSafetyOptions must refuse every nonzero mask while accepting an empty one.
  EditHost host;
  ASSERT_TRUE(host.Create());
  ComPtr<IObjectSafety> safety = ComPtr<IDispatch>(host.dispatch()).As<IObjectSafety>();
  ASSERT_TRUE(safety);
  for (const IID& iid : {IID_IDispatch, IPersistPropertyBag::kIid}) {
    // The seeds of 99 make sure the call actually writes both outputs; a call that left them
    // untouched would fail the zero checks.
    DWORD supported = 99;
    DWORD enabled = 99;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(iid, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
  }
  // Each option alone, and both together, must fail with E_FAIL. The only accepted request is the
  // empty mask checked below.
  for (DWORD mask : {INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                     INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA}) {
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, mask, mask), E_FAIL) << mask;
  }
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 0, 0), S_OK);
}

// The flags must be exactly these three together; an extra or missing flag fails the equality.
TEST_F(EditTest, ActivatesWithoutFlickerAndDrawsOptimised) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  EXPECT_EQ(host.object()->GetControlFlags(),
            kControlFlagClipPaintDC | kControlFlagNoFlickerActivate | kControlFlagCanOptimizeDraw);
}

// Each case names a DISPID, a value of the property's own VARIANT type and whether the put is
// accepted. A refused put must return kInvalidPropertyValue and leave the earlier value in place.
// For example, Zoom accepts 10000 but refuses 10001 and 0, and SaveMediaFormat accepts 106 but
// refuses 105 and 107.
TEST_F(EditTest, ValidatedPropertiesRefuseOutOfSetValuesAndKeepTheOldOne) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  const std::vector<plat::test::PutCase> cases = {
      {"HorzPos 2", kDispHorzPos, Variant(int32_t{2}), false},
      {"HorzPos 5", kDispHorzPos, Variant(int32_t{5}), true},
      {"VertPos 4", kDispVertPos, Variant(int32_t{4}), false},
      {"VertPos 3", kDispVertPos, Variant(int32_t{3}), true},
      {"SaveMediaFormat 105", kDispSaveMediaFormat, Variant(int32_t{105}), false},
      {"SaveMediaFormat 107", kDispSaveMediaFormat, Variant(int32_t{107}), false},
      {"SaveMediaFormat 106", kDispSaveMediaFormat, Variant(int32_t{106}), true},
      {"Zoom 10001", kDispZoom, Variant(int16_t{10001}), false},
      {"Zoom 0", kDispZoom, Variant(int16_t{0}), false},
      {"Zoom 10000", kDispZoom, Variant(int16_t{10000}), true},
      {"ImageSelectPage 0", kDispImageSelectPage, Variant(int16_t{0}), false},
      {"ImageSelectPage 3", kDispImageSelectPage, Variant(int16_t{3}), true},
      {"InputSrcLeft -0.5", kDispInputSrcLeft, Variant(-0.5f), false},
      {"InputSrcWidth 2.5", kDispInputSrcWidth, Variant(2.5f), true},
      {"InputSrcUnit 4", kDispInputSrcUnit, Variant(int32_t{4}), false},
      {"Interpolation 5", kDispInterpolation, Variant(int32_t{5}), false},
      {"Morphology 3", kDispMorphology, Variant(int32_t{3}), true},
      {"PcdSelectColorDepth 1", kDispPcdSelectColorDepth, Variant(int32_t{1}), false},
      {"PcdSelectColorDepth 9", kDispPcdSelectColorDepth, Variant(int32_t{9}), true},
      {"PcdSelectDataSize 8", kDispPcdSelectDataSize, Variant(int32_t{8}), false},
      {"PcdSelectImageNo 0", kDispPcdSelectImageNo, Variant(int16_t{0}), false},
      {"SaveCompression 102", kDispSaveCompression, Variant(int32_t{102}), false},
      {"SaveCompression 206", kDispSaveCompression, Variant(int32_t{206}), true},
      {"SaveInterlacedImage 3", kDispSaveInterlacedImage, Variant(int32_t{3}), false},
      {"SaveQuality 11", kDispSaveQuality, Variant(int16_t{11}), false},
      {"Threshold 256", kDispThreshold, Variant(int16_t{256}), false},
      {"Threshold 0", kDispThreshold, Variant(int16_t{0}), true},
      {"TwainColorDepth 2", kDispTwainColorDepth, Variant(int32_t{2}), false},
      {"TwainColorDepth 0", kDispTwainColorDepth, Variant(int32_t{0}), true},
      {"TwainPaperSize 17", kDispTwainPaperSize, Variant(int32_t{17}), false},
      {"TwainResolution -1", kDispTwainResolution, Variant(int16_t{-1}), false},
      {"InputSource 0", kDispInputSource, Variant(int32_t{0}), false},
      {"InputSource 3", kDispInputSource, Variant(int32_t{3}), true},
      {"ColorReduction 5", kDispColorReduction, Variant(int32_t{5}), false},
      {"SaveXResolution -1", kDispSaveXResolution, Variant(int16_t{-1}), false},
      {"SaveYResolution 300", kDispSaveYResolution, Variant(int16_t{300}), true},
      {"BorderStyle 2", DISPID_BORDERSTYLE, Variant(int16_t{2}), false},
  };
  // Accepted and refused cases run in list order on one control, so an accepted value is the old
  // value that a later refusal of the same property must keep.
  plat::test::ExpectPutsAcceptedOrRefused(host, cases, kInvalidPropertyValue);
  // Read-only properties refuse a put.
  EXPECT_EQ(host.Put(kDispImageWidth, Variant(int32_t{3})), DISP_E_EXCEPTION);
  // ImageSelectedPage is read-only even though ImageSelectPage above is writable.
  EXPECT_EQ(host.Put(kDispImageSelectedPage, Variant(int16_t{3})), DISP_E_EXCEPTION);
}

// Before any site is set, the information reads succeed and give zeros and -1 for the unknown
// fields. After a site reports UserMode false, each listed read fails with kGetNotSupported.
TEST_F(EditTest, ImageInformationCannotBeReadInDesignModeAndIsUnknownWithoutAnImage) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  EXPECT_EQ(ReadInfo(host), (LoadedInfo{0, 0, -1, -1, -1, -1, 0, 0, 0}));
  EXPECT_EQ(host.Get(kDispImageTotalPage), Variant(int16_t{0}));
  ComPtr<plat::test::TestSite> site = MakeCom<plat::test::TestSite>();
  site->ambients[DISPID_AMBIENT_USERMODE] = Variant::Bool(false);
  ComPtr<IEmbeddedControl> embedded = ComPtr<IDispatch>(host.dispatch()).As<IEmbeddedControl>();
  ASSERT_EQ(embedded->SetSite(site.get()), S_OK);
  for (DISPID id : {kDispImageWidth, kDispImageHeight, kDispColorDepth, kDispCompression, kDispMediaFormat,
                    kDispInterlacedImage, kDispImageSelectedPage, kDispXResolution, kDispYResolution,
                    kDispImageTotalPage, kDispTwainSourceCount, kDispPcdImageCount, kDispPcdColorDepthCount,
                    kDispPcdDataSizeCount}) {
    // SCOPED_TRACE labels any failure inside the loop with the DISPID being read.
    SCOPED_TRACE(id);
    host.Get(id);
    EXPECT_EQ(host.last_hr(), DISP_E_EXCEPTION);
    EXPECT_EQ(host.last_scode(), kGetNotSupported);
  }
  // Properties the host sets stay readable; loading from a scanner without
  // a window to receive the page fails with 9000.
  EXPECT_EQ(host.Get(kDispZoom), Variant(int16_t{100}));
  // Loading from the scanner source with no window fails, and the error is kept for GetErrorCode.
  host.PutLong(kDispInputSource, qrvSrcTwain);
  EXPECT_FALSE(host.Load());
  EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
  // The Photo CD source fails the same way and leaves the same error code.
  host.PutLong(kDispInputSource, qrvSrcPhotoCD);
  EXPECT_FALSE(host.Load());
  EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
  // Selecting a scanner source also fails under design mode, with the same code.
  EXPECT_FALSE(host.SelectTwainSource());
  EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
  // The ambient is changed on the site the control already holds, without a new SetSite. The read
  // then succeeding shows that the mode is queried on each call.
  site->ambients[DISPID_AMBIENT_USERMODE] = Variant::Bool(true);
  EXPECT_EQ(host.Get(kDispImageWidth), Variant(int32_t{0}));
  // The site is detached before the test ends, so the control holds no reference to it.
  embedded->SetSite(nullptr);
}

// Every persisted property with a value other than its default, in the
// stored order, with the name it is stored under.
std::vector<plat::test::PersistedValue> NonDefaultValues() {
  // The order follows the stored order, and the count of 34 is asserted by the persistence test.
  // The input file name mixes non-ASCII characters and a space so that string round-tripping is
  // exercised. AspectRatio is stored under the name hAspectRatio.
  return {
      {kDispSaveMediaFormat, "SaveMediaFormat", Variant(int32_t{102})},
      {kDispSaveCompression, "SaveCompression", Variant(int32_t{206})},
      {kDispSaveInterlacedImage, "SaveInterlacedImage", Variant(int32_t{2})},
      {kDispSaveQuality, "SaveQuality", Variant(int16_t{9})},
      {kDispHorzPos, "HorzPos", Variant(int32_t{5})},
      {kDispVertPos, "VertPos", Variant(int32_t{3})},
      {kDispAspectRatio, "hAspectRatio", Variant::Bool(false)},
      {kDispInterpolation, "Interpolation", Variant(int32_t{3})},
      {kDispMorphology, "Morphology", Variant(int32_t{2})},
      {kDispColorReduction, "ColorReduction", Variant(int32_t{4})},
      {kDispThreshold, "Threshold", Variant(int16_t{200})},
      {kDispFillingColor, "FillingColor", Variant(int32_t{0x0000FF})},
      {kDispShowUI, "ShowUI", Variant::Bool(false)},
      {kDispImageSelectPage, "ImageSelectPage", Variant(int16_t{3})},
      {kDispInputFileName, "InputFileName", Variant("/srv/画像/a b.tif")},
      {kDispInputSource, "InputSource", Variant(int32_t{2})},
      {kDispInputSrcUnit, "InputSrcUnit", Variant(int32_t{3})},
      {kDispInputSrcLeft, "InputSrcLeft", Variant(1.5f)},
      {kDispInputSrcTop, "InputSrcTop", Variant(2.25f)},
      {kDispInputSrcWidth, "InputSrcWidth", Variant(10.0f)},
      {kDispInputSrcHeight, "InputSrcHeight", Variant(20.5f)},
      {kDispTwainAutoFeeder, "TwainAutoFeeder", Variant::Bool(true)},
      {kDispTwainResolution, "TwainResolution", Variant(int16_t{300})},
      {kDispTwainColorDepth, "TwainColorDepth", Variant(int32_t{9})},
      {kDispTwainSelectSourceName, "TwainSelectSourceName", Variant("test:1")},
      {kDispTwainPaperSize, "TwainPaperSize", Variant(int32_t{4})},
      {kDispPcdSelectColorDepth, "PcdSelectColorDepth", Variant(int32_t{8})},
      {kDispPcdSelectDataSize, "PcdSelectDataSize", Variant(int32_t{1})},
      {kDispPcdPath, "PcdPath", Variant("/media/cdrom")},
      {kDispPcdSelectImageNo, "PcdSelectImageNo", Variant(int16_t{4})},
      {kDispAutoColorDecrease, "AutoColorDecrease", Variant::Bool(false)},
      {kDispZoom, "Zoom", Variant(int16_t{250})},
      {kDispSaveXResolution, "SaveXResolution", Variant(int16_t{200})},
      {kDispSaveYResolution, "SaveYResolution", Variant(int16_t{150})},
  };
}

// first saves every non-default value and second loads them back. The same bag is then relabelled
// as the older version to check what that version drops.
TEST_F(EditTest, PersistenceKeepsEveryPropertyAndVersionOneStreamsLoseTheSaveResolutions) {
  const std::vector<plat::test::PersistedValue> values = NonDefaultValues();
  // A value added to or removed from NonDefaultValues must update this count.
  ASSERT_EQ(values.size(), 34u);
  EditHost first;
  EditHost second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  // The stock properties are stored too, but are not among the values.
  const char* const stock[] = {"BackColor", "BorderStyle", "Appearance"};
  plat::test::SavedControl saved;
  // The saved stream must carry the version 0x00020000 along with the stock property names. saved
  // receives the bag and the defaults for the later checks.
  ASSERT_NO_FATAL_FAILURE(plat::test::ExpectSavedAndLoaded(first, second, values, 0x00020000, stock, saved));
  ComPtr<PropertyBag> bag = saved.bag;
  EXPECT_EQ(bag->Find("AspectRatio"), nullptr) << "stored only as hAspectRatio";

  // The same stream marked 1.1: the save resolutions load as 0; an
  // "AspectRatio" entry is not the property's.
  bag->Write("_Version", Variant(int32_t{0x00010001}));
  // The entry is written as true while the property must load as false, which shows that the
  // loader reads only hAspectRatio.
  bag->Write("AspectRatio", Variant::Bool(true));
  ComPtr<IPersistPropertyBag> loader = ComPtr<IDispatch>(second.dispatch()).As<IPersistPropertyBag>();
  ASSERT_EQ(loader->Load(bag.get()), S_OK);
  // Under the older version the save resolutions load as 0, not as the stored 200 and 150.
  EXPECT_EQ(second.Get(kDispSaveXResolution), Variant(int16_t{0}));
  EXPECT_EQ(second.Get(kDispSaveYResolution), Variant(int16_t{0}));
  EXPECT_EQ(second.Get(kDispAspectRatio), Variant::Bool(false));
  // Zoom keeps the saved 250, so properties other than the save resolutions still load from the
  // older stream.
  EXPECT_EQ(second.Get(kDispZoom), Variant(int16_t{250}));

  // Loading an empty bag must return every value to the default recorded in saved.defaults.
  plat::test::ExpectEmptyBagGivesDefaults(second, values, saved.defaults);
}

// Each predefined string reads "value - constant name". The cookies run parallel to the strings,
// and the value behind the last cookie is a VT_I2 equal to the leading number. For example, "12 -
// qrvColorRGB" parsed by stoi gives 12.
TEST_F(EditTest, PredefinedStringsNameTheConstantsAndGiveShortValues) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  ComPtr<IPerPropertyBrowsing> browsing = ComPtr<IDispatch>(host.dispatch()).As<IPerPropertyBrowsing>();
  ASSERT_TRUE(browsing);
  struct Case {
    DISPID id;
    std::vector<std::string> strings;
  };
  // The SaveMediaFormat list leaves out 105 and 107, matching the puts the validation test expects
  // to be refused.
  const std::vector<Case> cases = {
      {kDispPcdSelectColorDepth, {"4 - qrvColor16", "8 - qrvColor256", "9 - qrvColorGrayscale", "12 - qrvColorRGB"}},
      {kDispSaveMediaFormat,
       {"101 - qrvFileBMP", "102 - qrvFileTIFF", "103 - qrvFileJPEG", "104 - qrvFilePCX", "106 - qrvFilePNG"}},
      {kDispTwainColorDepth,
       {"0 - qrvColorDefault", "1 - qrvColorBitmap", "4 - qrvColor16", "8 - qrvColor256", "9 - qrvColorGrayscale",
        "12 - qrvColorRGB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> strings;
    std::vector<DWORD> cookies;
    ASSERT_EQ(browsing->GetPredefinedStrings(c.id, &strings, &cookies), S_OK);
    EXPECT_EQ(strings, c.strings);
    ASSERT_EQ(cookies.size(), strings.size());
    Variant value;
    ASSERT_EQ(browsing->GetPredefinedValue(c.id, cookies.back(), &value), S_OK);
    EXPECT_EQ(value.vt(), VT_I2);
    EXPECT_EQ(value.iVal(), std::stoi(c.strings.back()));
  }
  std::vector<std::string> strings;
  std::vector<DWORD> cookies;
  // Zoom offers no predefined strings, so any result other than S_OK passes.
  EXPECT_NE(browsing->GetPredefinedStrings(kDispZoom, &strings, &cookies), S_OK);
}

// ---- The window ----------------------------------------------------------------------------

TEST_F(EditTest, TheViewCoversTheClientAreaAndFollowsItsSize) {
  // The control creates its view as child id 1, titled EditView, filling the client area.
  EditHost host;
  ASSERT_TRUE(host.Create());
  // The rectangle from (10,10) to (330,250) gives a 320 by 240 client area, which the view's
  // client rectangle must match.
  ASSERT_TRUE(host.CreateWindow(CRect(10, 10, 330, 250)));
  HWND control = host.object()->m_hWnd;
  HWND view = GetDlgItem(control, 1);
  ASSERT_NE(view, nullptr);
  char text[32] = {};
  GetWindowText(view, text, sizeof text);
  EXPECT_STREQ(text, "EditView");
  EXPECT_TRUE(IsWindowVisible(view));
  RECT rect;
  GetClientRect(view, &rect);
  EXPECT_EQ(rect.right, 320);
  EXPECT_EQ(rect.bottom, 240);
  // The control is resized to 200 by 100. Pump lets the resize messages be processed before the
  // view's window rectangle is measured.
  MoveWindow(control, 10, 10, 200, 100, TRUE);
  plat::test::Pump();
  GetWindowRect(view, &rect);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_EQ(rect.bottom - rect.top, 100);
}

// The image is 100 by 80 and the zoom is 200, so view coordinates map to image coordinates by
// halving. Mouse events keep view coordinates, while the dragged rectangle is in image pixels.
TEST_F(EditTest, DragsFireTheOwnEventsInImagePixelsAndEachClearsTheErrorCode) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  ASSERT_TRUE(host.CreateWindow(CRect(0, 0, 200, 150)));
  HGLOBAL dib = MakeDib(Spec(100, 80, 24));
  ASSERT_TRUE(host.SetDIB(dib, true));
  host.PutShort(kDispZoom, 200);
  HWND view = GetDlgItem(host.object()->m_hWnd, 1);
  ASSERT_NE(view, nullptr);
  // An error left by a failed call is cleared by the next own event.
  EXPECT_FALSE(host.LoadFile("http://example.invalid/a.bmp"));
  EXPECT_EQ(host.GetErrorCode(), qrvErrFileNotFound);
  host.fired.clear();
  // The drag runs from (20,20) to (60,40) in view pixels. MouseDown and MouseUp must carry button
  // 1, shift 0 and those same view points.
  plat::test::Drag(view, POINT{20, 20}, POINT{60, 40}, 2);
  EXPECT_EQ(host.GetErrorCode(), 0);
  std::vector<Fired> dragged;
  bool has_dragging = false;
  bool has_mouse_down = false;
  bool has_mouse_up = false;
  for (const Fired& f : host.fired) {
    if (f.id == kEventNotifyDraggedRect) dragged.push_back(f);
    if (f.id == kEventNotifyDraggingRect) has_dragging = true;
    if (f.id == DISPID_MOUSEDOWN) has_mouse_down = f.args == std::vector<int32_t>{1, 0, 20, 20};
    if (f.id == DISPID_MOUSEUP) has_mouse_up = f.args == std::vector<int32_t>{1, 0, 60, 40};
  }
  EXPECT_TRUE(has_dragging);
  EXPECT_TRUE(has_mouse_down);
  EXPECT_TRUE(has_mouse_up);
  // The dragged event must fire exactly once per drag, while dragging events may fire any number
  // of times. At zoom 200 the rectangle (20,20)-(60,40) becomes (10,10)-(30,20).
  ASSERT_EQ(dragged.size(), 1u);
  EXPECT_EQ(dragged[0].args, (std::vector<int32_t>{10, 10, 30, 20})) << "zoom 200: view pixels halved";

  // A new image cancels the drag.
  host.fired.clear();
  // A failed load again leaves an error code. The new image must both clear it and fire the
  // cancel-drag event.
  EXPECT_FALSE(host.LoadFile("http://example.invalid/a.bmp"));
  HGLOBAL second = MakeDib(Spec(8, 8, 8));
  ASSERT_TRUE(host.SetDIB(second, true));
  EXPECT_EQ(host.GetErrorCode(), 0);
  bool has_cancel = false;
  for (const Fired& f : host.fired) has_cancel |= f.id == kEventNotifyCancelDrag;
  EXPECT_TRUE(has_cancel);
}

TEST_F(EditTest, ArrowKeysScrollTheViewOnceAndFireKeyDown) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  ASSERT_TRUE(host.CreateWindow(CRect(0, 0, 100, 80)));
  // A 400 by 300 image in a 100 by 80 window leaves room to scroll in both directions, and the
  // horizontal position starts at 0.
  ASSERT_TRUE(host.SetDIB(MakeDib(Spec(400, 300, 24)), true));
  HWND view = GetDlgItem(host.object()->m_hWnd, 1);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(GetScrollPos(view, SB_HORZ), 0);
  // As a host's loop does: the message goes through the pre-translation of
  // the windows from the focus up before it is dispatched.
  MSG msg{view, WM_KEYDOWN, VK_RIGHT, 1, 0, {}};
  host.fired.clear();
  // Returning true means the arrow key was consumed during pre-translation, before dispatch. The
  // scroll therefore happens once, and KeyDown fires with the key and shift 0.
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(GetParent(host.object()->m_hWnd), &msg));
  const int after_one = GetScrollPos(view, SB_HORZ);
  EXPECT_GT(after_one, 0);
  ASSERT_FALSE(host.fired.empty());
  EXPECT_EQ(host.fired.back(), (Fired{DISPID_KEYDOWN, {VK_RIGHT, 0}}));
  // The same message with VK_DOWN must scroll vertically and leave the horizontal position where
  // the first key put it.
  msg.wParam = VK_DOWN;
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(GetParent(host.object()->m_hWnd), &msg));
  EXPECT_GT(GetScrollPos(view, SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(view, SB_HORZ), after_one);
  // Other keys are not taken.
  msg.wParam = 'A';
  // Keys other than arrows pass through, so the host's loop would dispatch them normally.
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(GetParent(host.object()->m_hWnd), &msg));
}

TEST_F(EditTest, AMouseActivationGivesTheControlTheFocusAndTheAboutBoxIsModal) {
  EditHost host;
  ASSERT_TRUE(host.Create());
  ASSERT_TRUE(host.CreateWindow(CRect(0, 0, 120, 90)));
  HWND control = host.object()->m_hWnd;
  SetFocus(host.frame());
  // A left-button activation in the client area, sent while the frame holds the focus, must return
  // MA_ACTIVATE and move the focus to the control.
  EXPECT_EQ(SendMessage(control, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host.frame()),
                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_ACTIVATE);
  EXPECT_EQ(GetFocus(), control);

  std::string title;
  std::string version;
  // The responder runs while the about box is modal. It reads the title and the text of item 101,
  // then presses OK so that Invoke can return.
  SetModalResponder([&](ModalContext& modal) {
    title = modal.Title();
    char text[128] = {};
    GetDlgItemText(modal.modal(), 101, text, sizeof text);
    version = text;
    modal.Press(IDOK);
  });
  host.Invoke(kDispAboutBox);
  // The responder is cleared so that later modal windows are not answered by this lambda.
  SetModalResponder(nullptr);
  EXPECT_EQ(host.last_hr(), S_OK);
  EXPECT_EQ(title, "Ondavel ImageEdit のバージョン情報");
  // Only the version text is searched for, so other wording in item 101 may change.
  EXPECT_NE(version.find("Version 2.0.0.1"), std::string::npos) << version;
  // Refresh repaints without failing, with and without an image.
  host.Invoke(kDispRefresh);
  EXPECT_EQ(host.last_hr(), S_OK);
}

}  // namespace
}  // namespace ondavel::test
