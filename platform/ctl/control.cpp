// The control base: automation through the derived table, events, stock
// properties, ambients, persistence and safety.
#include "plat/ctl/control.h"

#include <atomic>

#include "plat/ctl/property_page.h"
#include "plat/oleaut/color.h"

namespace plat {
namespace {

std::atomic<long> g_live_controls{0};

// System-colour references: the window and window-text colours.
constexpr OLE_COLOR kSystemWindowColor = 0x80000005;
constexpr OLE_COLOR kSystemWindowTextColor = 0x80000008;

}  // namespace

// Returns a snapshot of the counter; another thread may change it right after the read.
long COleControl::LiveCount() { return g_live_controls.load(); }

COleControl::COleControl()
    // The event point learns its interface from the type library when a host
    // first looks for it: the derived class is not built yet here.
    : events_(GetUnknown(), GUID_NULL),
      notify_(GetUnknown(), IPropertyNotifySink::kIid),
      back_color_(kSystemWindowColor),
      fore_color_(kSystemWindowTextColor) {
  // Incremented only after every member initializer has succeeded; if one throws, the destructor
  // never runs, so the count stays balanced.
  ++g_live_controls;
}

COleControl::~COleControl() { --g_live_controls; }

// Looks the coclass up in the type library by the registered CLSID on each call and yields nullptr
// when the library holds no such coclass; EventInfo, QueryExtra and GetClassInfo all treat that as
// having nothing to offer.
const CoClassInfo* COleControl::CoClass() const { return GetTypeLib().FindCoClass(GetControlRegistration().clsid); }

// Yields nullptr both when the coclass is missing and when it declares no event interface;
// FindConnectionPoint relies on this to recognise the event IID.
const InterfaceInfo* COleControl::EventInfo() const {
  const CoClassInfo* coclass = CoClass();
  return coclass ? coclass->events : nullptr;
}

void* COleControl::QueryExtra(const IID& iid) {
  // The dispatch interface is also answered under its own identifier.
  if (const CoClassInfo* coclass = CoClass(); coclass && coclass->dispatch && iid == coclass->dispatch->iid) {
    return static_cast<IDispatch*>(this);
  }
  // Any other IID lands here, and so does every IID when the coclass cannot be found or declares
  // no dispatch interface.
  return nullptr;
}

// ---- Automation -------------------------------------------------------------------

HRESULT COleControl::GetIDsOfNames(std::string_view name, DISPID* id) {
  // Name lookup goes straight to the binding's member map, so the result for an unknown name is
  // whatever that map returns.
  return GetDispatchBinding().map().GetIDsOfNames(name, id);
}

HRESULT COleControl::Invoke(DISPID id, InvokeKind kind, std::span<Variant> args, Variant* result, EXCEPINFO* excep,
                            UINT* arg_err) {
  // Holds a reference for the whole dispatch so that a member which drops the host's last
  // reference cannot destroy the object in the middle of the call.
  ComPtr<IUnknown> hold = KeepAlive();
  // The prog_id is passed to the binding as the source name; a null prog_id becomes an empty
  // string.
  const char* source = GetControlRegistration().prog_id;
  const DispatchBinding binding = GetDispatchBinding();
  const HRESULT hr = binding.Invoke(source ? source : "", id, kind, args, result, excep, arg_err);
  // Every other result, success or failure, is returned unchanged.
  if (hr != E_OUTOFMEMORY) return hr;
  // A method that ran out of memory: a control that reports failures by its
  // result and error code answers with its type's failure value.
  const MemberInfo* member = binding.map().Info().Find(id);
  // Properties, unknown DISPIDs and controls whose OnMethodOutOfMemory returns false keep
  // E_OUTOFMEMORY. For example, in a control that opts in, a method declared VT_BOOL returns S_OK
  // with a result of false.
  if (member == nullptr || member->kind == MemberKind::kProperty || !OnMethodOutOfMemory()) return hr;
  if (result != nullptr) *result = FailureValue(member->vt);
  return S_OK;
}

// Maps a declared return type to its zero value: VT_I4 gives 0 and VT_BSTR gives an empty string.
// Any other type, VT_EMPTY included, gives an empty Variant.
Variant COleControl::FailureValue(VARTYPE vt) {
  switch (vt) {
    case VT_BOOL: return Variant::Bool(false);
    case VT_I2: return Variant(int16_t{0});
    case VT_I4: return Variant(int32_t{0});
    case VT_R4: return Variant(0.0f);
    case VT_BSTR: return Variant(std::string());
    default: return Variant();
  }
}

// Describes the dispatch interface from the binding's member map, not from the type library's
// coclass.
const InterfaceInfo* COleControl::GetTypeInfo() { return &GetDispatchBinding().map().Info(); }

HRESULT COleControl::GetClassInfo(const CoClassInfo** out) {
  if (!out) return E_POINTER;
  *out = CoClass();
  // *out has already been written, so on E_FAIL the caller gets a null pointer rather than a stale
  // one.
  return *out ? S_OK : E_FAIL;
}

// Reports errors by throwing ControlError, so this never returns; a null description becomes an
// empty string.
void COleControl::ThrowError(SCODE scode, const char* description) {
  throw ControlError(scode, description ? description : "");
}

// Both helpers always throw, so code after a call to either one does not run.
void COleControl::GetNotSupported() { ThrowError(CTL_E_GETNOTSUPPORTED); }

void COleControl::SetNotSupported() { ThrowError(CTL_E_SETNOTSUPPORTED); }

// ---- Events and notification --------------------------------------------------------------

HRESULT COleControl::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
  // *out is untouched when it is null; otherwise it is cleared first, so every failure path leaves
  // it null.
  if (!out) return E_POINTER;
  *out = nullptr;
  ConnectionPoint* point = nullptr;
  if (iid == IPropertyNotifySink::kIid) {
    point = &notify_;
  } else if (const InterfaceInfo* events = EventInfo(); events && iid == events->iid) {
    // The event point was built with GUID_NULL, so it only gets its real IID here, the first time
    // a host asks for it, and it is set again on each later lookup.
    events_.set_iid(events->iid);
    point = &events_;
  }
  // Any other IID gives CONNECT_E_NOCONNECTION. That includes the event IID when the type library
  // has no coclass or the coclass has no event interface.
  if (!point) return CONNECT_E_NOCONNECTION;
  // The reference added here belongs to the caller.
  point->AddRef();
  *out = point;
  return S_OK;
}

// Every stock Fire helper routes through here, and events_ delivers the call to the connected
// event sinks.
void COleControl::FireEventV(DISPID id, std::span<Variant> args) {
  events_.Fire(id, args);
}

void COleControl::FireClick() { FireEventV(DISPID_CLICK, {}); }
void COleControl::FireDblClick() { FireEventV(DISPID_DBLCLICK, {}); }

void COleControl::FireKeyDown(short* key_code, short shift) {
  // KeyCode is passed by reference, matching StockKeyDown's VT_I2 | VT_BYREF parameter, so a
  // handler can rewrite *key_code before the control reads it back; Shift goes by value.
  Variant args[] = {Variant::ByRef(key_code), Variant(shift)};
  FireEventV(DISPID_KEYDOWN, args);
}

void COleControl::FireKeyUp(short* key_code, short shift) {
  Variant args[] = {Variant::ByRef(key_code), Variant(shift)};
  FireEventV(DISPID_KEYUP, args);
}

void COleControl::FireKeyPress(short* key_ascii) {
  Variant args[] = {Variant::ByRef(key_ascii)};
  FireEventV(DISPID_KEYPRESS, args);
}

void COleControl::FireMouseDown(short button, short shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
  // The order Button, Shift, x, y must match the StockMouse* descriptions below; changing one side
  // alone would misalign the parameters sinks receive.
  Variant args[] = {Variant(button), Variant(shift), Variant(x), Variant(y)};
  FireEventV(DISPID_MOUSEDOWN, args);
}

void COleControl::FireMouseMove(short button, short shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
  Variant args[] = {Variant(button), Variant(shift), Variant(x), Variant(y)};
  FireEventV(DISPID_MOUSEMOVE, args);
}

void COleControl::FireMouseUp(short button, short shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
  Variant args[] = {Variant(button), Variant(shift), Variant(x), Variant(y)};
  FireEventV(DISPID_MOUSEUP, args);
}

// Load passes DISPID_UNKNOWN here to tell property-notify sinks that any property may have
// changed.
void COleControl::BoundPropertyChanged(DISPID id) { notify_.NotifyChanged(id); }

BOOL COleControl::BoundPropertyRequestEdit(DISPID id) { return notify_.RequestEdit(id) ? TRUE : FALSE; }

// ---- Ambients and the site ---------------------------------------------------------------

BOOL COleControl::GetAmbientProperty(DISPID id, VARTYPE vt, Variant* value) {
  // Without a site, or with a null output, every ambient reads as absent, and each Ambient* getter
  // then falls back to its own default.
  if (!site_ || !value) return FALSE;
  // Copies site_ into a local so the site stays referenced for the call even if the host calls
  // SetSite meanwhile.
  ComPtr<IControlSite> site = site_;
  Variant raw;
  if (FAILED(site->GetAmbientProperty(id, &raw))) return FALSE;
  // The host's raw value is converted to the requested type; a value that cannot be converted
  // counts as absent.
  return SUCCEEDED(VariantChangeType(*value, raw, vt)) ? TRUE : FALSE;
}

BOOL COleControl::AmbientUserMode() {
  Variant v;
  // An unanswered query reads as user mode (TRUE), so a control without a site behaves as running
  // rather than being designed.
  return GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &v) ? (v.boolVal() != 0 ? TRUE : FALSE) : TRUE;
}

BOOL COleControl::AmbientUIDead() {
  Variant v;
  // Unlike user mode, an unanswered UIDead query reads as FALSE.
  return GetAmbientProperty(DISPID_AMBIENT_UIDEAD, VT_BOOL, &v) && v.boolVal() != 0 ? TRUE : FALSE;
}

OLE_COLOR COleControl::AmbientBackColor() {
  Variant v;
  // Falls back to the same system colour the constructor uses for back_color_; AmbientForeColor
  // does the same for the text colour.
  return GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_I4, &v) ? static_cast<OLE_COLOR>(v.lVal())
                                                                 : kSystemWindowColor;
}

OLE_COLOR COleControl::AmbientForeColor() {
  Variant v;
  return GetAmbientProperty(DISPID_AMBIENT_FORECOLOR, VT_I4, &v) ? static_cast<OLE_COLOR>(v.lVal())
                                                                 : kSystemWindowTextColor;
}

CString COleControl::AmbientDisplayName() {
  Variant v;
  // An empty result makes OnProperties use the registered control name as the frame caption.
  return GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &v) ? CString(v.bstrVal()) : CString();
}

short COleControl::AmbientAppearance() {
  Variant v;
  return GetAmbientProperty(DISPID_AMBIENT_APPEARANCE, VT_I2, &v) ? v.iVal() : 0;
}

HPALETTE COleControl::AmbientPalette() {
  Variant v;
  if (!GetAmbientProperty(DISPID_AMBIENT_PALETTE, VT_I4, &v)) return nullptr;
  // The host reports the palette as a 32-bit id, which HandleFromId turns into a handle; a missing
  // ambient gives nullptr.
  return HandleFromId<HPALETTE>(static_cast<uint32_t>(v.lVal()));
}

HRESULT COleControl::SetSite(IControlSite* site) {
  // A null site detaches the control. OnSetClientSite runs after site_ is updated, so derived code
  // sees the new site.
  site_ = site;
  OnSetClientSite();
  return S_OK;
}

HRESULT COleControl::GetSite(IControlSite** site) {
  if (!site) return E_POINTER;
  *site = site_.get();
  // The caller owns the added reference; with no site this returns S_OK with a null pointer.
  if (*site) (*site)->AddRef();
  return S_OK;
}

HRESULT COleControl::AmbientPropertyChanged(DISPID id) {
  // The hook may call back into the host, so the control is kept alive until it returns.
  ComPtr<IUnknown> hold = KeepAlive();
  OnAmbientPropertyChange(id);
  return S_OK;
}

HRESULT COleControl::GetExtent(SIZE* size_px) {
  if (!size_px) return E_POINTER;
  *size_px = extent_;
  return S_OK;
}

HRESULT COleControl::SetExtent(const SIZE& size_px) {
  // Zero sizes are accepted and negative ones rejected. The extent is stored even without a
  // window; with a window, a size of 100 by 0 resizes it to 100 by 0 without moving it.
  if (size_px.cx < 0 || size_px.cy < 0) return E_INVALIDARG;
  extent_ = size_px;
  if (m_hWnd != nullptr) SetWindowPos(nullptr, 0, 0, size_px.cx, size_px.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

HRESULT COleControl::DoVerb(LONG verb, HWND parent) {
  // Only the properties verb is handled, and a frame that cannot be shown becomes E_FAIL.
  if (verb != OLEIVERB_PROPERTIES) return E_NOTIMPL;
  return OnProperties(parent) ? S_OK : E_FAIL;
}

BOOL COleControl::OnProperties(HWND parent) {
  const std::vector<CLSID> pages = GetPropPageIDs();
  // A control with no property pages reports FALSE, so DoVerb answers E_FAIL.
  if (pages.empty()) return FALSE;
  // The frame is modal: the control stays alive until it closes.
  ComPtr<IUnknown> hold = KeepAlive();
  CString caption = AmbientDisplayName();
  if (caption.empty()) caption = GetControlRegistration().name;
  IDispatch* self = this;
  // The frame is given exactly one object, this control's dispatch interface.
  return SUCCEEDED(OleCreatePropertyFrame(parent, 0, 0, caption.c_str(), std::span<IDispatch* const>(&self, 1), pages,
                                          0, 0, nullptr))
             ? TRUE
             : FALSE;
}

// ---- Stock properties ----------------------------------------------------------------------

void COleControl::SetBackColor(OLE_COLOR color) {
  // Each stock setter follows the same order: store the value, mark the object dirty, notify
  // sinks, run the derived hook, then repaint. The hook therefore already sees the new value.
  back_color_ = color;
  SetModifiedFlag();
  BoundPropertyChanged(DISPID_BACKCOLOR);
  OnBackColorChanged();
  InvalidateControl();
}

void COleControl::SetForeColor(OLE_COLOR color) {
  fore_color_ = color;
  SetModifiedFlag();
  BoundPropertyChanged(DISPID_FORECOLOR);
  OnForeColorChanged();
  InvalidateControl();
}

void COleControl::SetEnabled(BOOL enabled) {
  // Any nonzero BOOL is stored as true.
  is_enabled_ = enabled != FALSE;
  SetModifiedFlag();
  BoundPropertyChanged(DISPID_ENABLED);
  if (m_hWnd != nullptr) EnableWindow(is_enabled_ ? TRUE : FALSE);
  OnEnabledChanged();
}

void COleControl::SetBorderStyle(short style) {
  // Values other than 0 or 1 throw before any state changes; setting BorderStyle to 2 through
  // Invoke leaves the old style in place.
  if (style != 0 && style != 1) ThrowError(CTL_E_INVALIDPROPERTYVALUE);
  border_style_ = style;
  SetModifiedFlag();
  BoundPropertyChanged(DISPID_BORDERSTYLE);
  OnBorderStyleChanged();
  InvalidateControl();
}

void COleControl::SetAppearance(short appearance) {
  if (appearance != 0 && appearance != 1) ThrowError(CTL_E_INVALIDPROPERTYVALUE);
  appearance_ = appearance;
  SetModifiedFlag();
  BoundPropertyChanged(DISPID_APPEARANCE);
  OnAppearanceChanged();
  InvalidateControl();
}

void COleControl::OnRefresh() {
  // With no window there is nothing to repaint, so Refresh does nothing.
  if (m_hWnd == nullptr) return;
  InvalidateControl();
  UpdateWindow();
}

COLORREF COleControl::TranslateColor(OLE_COLOR color, HPALETTE palette) const {
  COLORREF out = RGB(0, 0, 0);
  // A colour that cannot be translated, such as a bad system index, is drawn as black.
  if (FAILED(OleTranslateColor(color, palette, &out))) return RGB(0, 0, 0);
  return out;
}

// Dispatch-table entries a control adds for each stock member it exposes. ExchangeStockProps
// persists a stock property only when its DISPID appears in the control's map.
TypedEntry<COleControl> StockBackColor() {
  return Property(DISPID_BACKCOLOR, "BackColor", VT_I4, &COleControl::GetBackColor, &COleControl::SetBackColor);
}
TypedEntry<COleControl> StockForeColor() {
  return Property(DISPID_FORECOLOR, "ForeColor", VT_I4, &COleControl::GetForeColor, &COleControl::SetForeColor);
}
TypedEntry<COleControl> StockEnabled() {
  return Property(DISPID_ENABLED, "Enabled", VT_BOOL, &COleControl::GetEnabled, &COleControl::SetEnabled);
}
TypedEntry<COleControl> StockBorderStyle() {
  return Property(DISPID_BORDERSTYLE, "BorderStyle", VT_I2, &COleControl::GetBorderStyle,
                  &COleControl::SetBorderStyle);
}
TypedEntry<COleControl> StockAppearance() {
  return Property(DISPID_APPEARANCE, "Appearance", VT_I2, &COleControl::GetAppearance, &COleControl::SetAppearance);
}
TypedEntry<COleControl> StockRefresh() { return Method(DISPID_REFRESH, "Refresh", VT_EMPTY, {}, &COleControl::Refresh); }
TypedEntry<COleControl> StockAboutBox() {
  return Method(DISPID_ABOUTBOX, "AboutBox", VT_EMPTY, {}, &COleControl::AboutBox);
}

// Event descriptions whose parameter types and order match the arguments the Fire helpers above
// build.
MemberInfo StockClick() { return Event(DISPID_CLICK, "Click"); }
MemberInfo StockDblClick() { return Event(DISPID_DBLCLICK, "DblClick"); }
MemberInfo StockKeyDown() {
  return Event(DISPID_KEYDOWN, "KeyDown", {{VT_I2 | VT_BYREF, "KeyCode"}, {VT_I2, "Shift"}});
}
MemberInfo StockKeyUp() { return Event(DISPID_KEYUP, "KeyUp", {{VT_I2 | VT_BYREF, "KeyCode"}, {VT_I2, "Shift"}}); }
MemberInfo StockKeyPress() { return Event(DISPID_KEYPRESS, "KeyPress", {{VT_I2 | VT_BYREF, "KeyAscii"}}); }
MemberInfo StockMouseDown() {
  return Event(DISPID_MOUSEDOWN, "MouseDown", {{VT_I2, "Button"}, {VT_I2, "Shift"}, {VT_I4, "x"}, {VT_I4, "y"}});
}
MemberInfo StockMouseMove() {
  return Event(DISPID_MOUSEMOVE, "MouseMove", {{VT_I2, "Button"}, {VT_I2, "Shift"}, {VT_I4, "x"}, {VT_I4, "y"}});
}
MemberInfo StockMouseUp() {
  return Event(DISPID_MOUSEUP, "MouseUp", {{VT_I2, "Button"}, {VT_I2, "Shift"}, {VT_I4, "x"}, {VT_I4, "y"}});
}

// ---- Persistence ------------------------------------------------------------------------------

void COleControl::ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert) {
  DWORD loaded = version;
  px->ExchangeVersion(loaded, version, convert);
}

void COleControl::ExchangeStockProps(CPropExchange* px) {
  // Only stock properties present in the dispatch map are exchanged; a control that does not
  // expose BackColor neither saves nor loads it.
  const InterfaceInfo& info = GetDispatchBinding().map().Info();
  const bool is_loading = px->IsLoading() != FALSE;
  if (info.Find(DISPID_BACKCOLOR)) {
    // Each property is exchanged through a copy that is written back only when loading; the
    // default for BackColor is the current ambient colour, read at exchange time.
    OLE_COLOR color = back_color_;
    PX_Color(px, "BackColor", color, AmbientBackColor());
    if (is_loading) back_color_ = color;
  }
  if (info.Find(DISPID_FORECOLOR)) {
    OLE_COLOR color = fore_color_;
    PX_Color(px, "ForeColor", color, AmbientForeColor());
    if (is_loading) fore_color_ = color;
  }
  if (info.Find(DISPID_ENABLED)) {
    BOOL enabled = is_enabled_ ? TRUE : FALSE;
    PX_Bool(px, "Enabled", enabled, TRUE);
    if (is_loading) is_enabled_ = enabled != FALSE;
  }
  if (info.Find(DISPID_BORDERSTYLE)) {
    short style = border_style_;
    PX_Short(px, "BorderStyle", style, 0);
    // An out-of-range stored style falls back to 0 instead of throwing as SetBorderStyle does;
    // Appearance below is treated the same way.
    if (is_loading) border_style_ = (style == 0 || style == 1) ? style : 0;
  }
  if (info.Find(DISPID_APPEARANCE)) {
    short appearance = appearance_;
    PX_Short(px, "Appearance", appearance, AmbientAppearance());
    if (is_loading) appearance_ = (appearance == 0 || appearance == 1) ? appearance : 0;
  }
}

void COleControl::DoPropExchange(CPropExchange* px) {
  // Version 1.0 is exchanged before the stock properties.
  ExchangeVersion(px, MakeVersion(1, 0));
  ExchangeStockProps(px);
}

void COleControl::OnResetState() {
  // Reuses DoPropExchange's loading path with a null bag.
  CPropbagPropExchange px(nullptr, TRUE);
  DoPropExchange(&px);
}

HRESULT COleControl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GetControlRegistration().clsid;
  return S_OK;
}

HRESULT COleControl::InitNew() {
  ComPtr<IUnknown> hold = KeepAlive();
  // Any std::exception from the exchange becomes E_FAIL, and the dirty flag is cleared only when
  // the exchange succeeds.
  try {
    OnResetState();
  } catch (const std::exception&) {
    return E_FAIL;
  }
  SetModifiedFlag(FALSE);
  return S_OK;
}

HRESULT COleControl::Load(IPropertyBag* bag) {
  if (!bag) return E_POINTER;
  ComPtr<IUnknown> hold = KeepAlive();
  try {
    CPropbagPropExchange px(bag, TRUE);
    DoPropExchange(&px);
  } catch (const std::exception&) {
    return E_FAIL;
  }
  SetModifiedFlag(FALSE);
  // After a successful load, DISPID_UNKNOWN tells sinks that any property may have changed.
  BoundPropertyChanged(DISPID_UNKNOWN);
  return S_OK;
}

HRESULT COleControl::Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) {
  if (!bag) return E_POINTER;
  ComPtr<IUnknown> hold = KeepAlive();
  try {
    CPropbagPropExchange px(bag, FALSE, save_all);
    DoPropExchange(&px);
  } catch (const std::exception&) {
    return E_FAIL;
  }
  // The dirty flag is cleared only when the caller asks for it, so a copy-save leaves the object
  // modified.
  if (clear_dirty) SetModifiedFlag(FALSE);
  return S_OK;
}

// ---- Safety and property browsing ----------------------------------------------------------

HRESULT COleControl::GetInterfaceSafetyOptions(const IID& iid, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  ComPtr<IUnknown> probe;
  // QueryInterface serves only to test whether the IID is supported. An unsupported IID zeroes
  // both outputs.
  if (FAILED(QueryInterface(iid, probe.put_void()))) {
    *supported = *enabled = 0;
    return E_NOINTERFACE;
  }
  *supported = GetSafetyOptions();
  *enabled = GetSafetyOptions();
  return S_OK;
}

HRESULT COleControl::SetInterfaceSafetyOptions(const IID& iid, DWORD mask, DWORD enabled) {
  ComPtr<IUnknown> probe;
  if (FAILED(QueryInterface(iid, probe.put_void()))) return E_NOINTERFACE;
  // Only supported bits may be asked for, and every asked bit must be set.
  if ((mask & ~GetSafetyOptions()) != 0 || (mask & ~enabled) != 0) return E_FAIL;
  // Only bits in mask change, and the rest of safety_enabled_ is kept. With supported bits 0b11,
  // current state 0b01, mask 0b10 and enabled 0b10, the result is 0b11.
  safety_enabled_ = (safety_enabled_ & ~mask) | (enabled & mask);
  return S_OK;
}

HRESULT COleControl::GetPredefinedStrings(DISPID id, std::vector<std::string>* strings, std::vector<DWORD>* cookies) {
  if (!strings || !cookies) return E_POINTER;
  std::vector<CString> names;
  std::vector<DWORD> values;
  // A hook that declines, or that returns lists of different lengths, gives E_NOTIMPL and leaves
  // both outputs untouched.
  if (!OnGetPredefinedStrings(id, &names, &values) || names.size() != values.size()) return E_NOTIMPL;
  // Each CString is converted element by element into the caller's string list, and the cookies
  // keep the same order, so index i pairs a string with its cookie.
  strings->assign(names.begin(), names.end());
  *cookies = std::move(values);
  return S_OK;
}

HRESULT COleControl::GetPredefinedValue(DISPID id, DWORD cookie, Variant* value) {
  if (!value) return E_POINTER;
  // The cookie is one of those handed out by GetPredefinedStrings; the hook decides what value it
  // maps to, and a declined cookie gives E_NOTIMPL.
  return OnGetPredefinedValue(id, cookie, value) ? S_OK : E_NOTIMPL;
}

}  // namespace plat
