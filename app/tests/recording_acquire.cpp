// The recording stand-in: a control of the framework whose Invoke logs each
// call before answering it.
#include "recording_acquire.h"

#include <cstdio>

#include "Mirrask.h"
#include "plat/ctl/control.h"
#include "plat/oleaut/com.h"

namespace quorvel_k::test {
namespace {

// The log is heap-allocated and never freed, so it outlives static destruction; every control
// instance appends to it and TakeLog drains it.
std::vector<std::string>& Log() {
  static auto* log = new std::vector<std::string>;
  return *log;
}

// Any type outside these five is logged as "VT_" followed by its number.
std::string TypeName(plat::VARTYPE vt) {
  switch (vt) {
    case plat::VT_I2: return "VT_I2";
    case plat::VT_I4: return "VT_I4";
    case plat::VT_BOOL: return "VT_BOOL";
    case plat::VT_BSTR: return "VT_BSTR";
    case plat::VT_R4: return "VT_R4";
    default: return "VT_" + std::to_string(vt);
  }
}

// A VT_BOOL logs its raw value, so true appears as -1 (as in "put 4 VT_BOOL -1"); strings are
// quoted, and every other type, VT_R4 included, logs "?".
std::string ValueText(const plat::Variant& value) {
  switch (value.vt()) {
    case plat::VT_I2: return std::to_string(value.iVal());
    case plat::VT_I4: return std::to_string(value.lVal());
    case plat::VT_BOOL: return std::to_string(value.boolVal());
    case plat::VT_BSTR: return "\"" + value.bstrVal() + "\"";
    default: return "?";
  }
}

const plat::InterfaceInfo& EventTable() {
  static const plat::InterfaceInfo events{
      "_DImageAcquireEvents",
      mirrask::kDImageAcquireEventsIid,
      {plat::Event(mirrask::kEventAcquireNotify, "AcquireNotify", {{plat::VT_I4, "DataNo"}, {plat::VT_I2, "Status"}}),
       plat::Event(mirrask::kEventFileSaveNotify, "FileSaveNotify",
                   {{plat::VT_I4, "DataNo"}, {plat::VT_BSTR, "FileName"}, {plat::VT_BOOL, "Success"}})}};
  return events;
}

// Declared ahead because the control returns them, while TypeLib in turn needs the control's
// dispatch map.
const plat::TypeLibInfo& TypeLib();
const plat::ControlRegistration& Registration();

class CRecordingAcquireCtl : public plat::COleControl {
 public:
  CRecordingAcquireCtl() { SetInitialSize(28, 28); }

  // TwainSourceName is a stored string property in source_. SelectTwainSource and AcquireImages
  // both dispatch to Answer, and GetErrorCode dispatches to NoError.
  static const plat::DispatchMap<CRecordingAcquireCtl>& Map() {
    static const plat::DispatchMap<CRecordingAcquireCtl> map{
        "_DImageAcquire",
        mirrask::kDImageAcquireIid,
        {plat::Member(mirrask::kDispTwainSourceName, "TwainSourceName", plat::VT_BSTR, &CRecordingAcquireCtl::source_),
         plat::Method(mirrask::kDispSelectTwainSource, "SelectTwainSource", plat::VT_BOOL, {},
                      &CRecordingAcquireCtl::Answer),
         plat::Method(mirrask::kDispAcquireImages, "AcquireImages", plat::VT_BOOL, {}, &CRecordingAcquireCtl::Answer),
         plat::Method(mirrask::kDispGetErrorCode, "GetErrorCode", plat::VT_I2, {}, &CRecordingAcquireCtl::NoError)}};
    return map;
  }
  plat::DispatchBinding GetDispatchBinding() override { return {Map(), this}; }
  const plat::ControlRegistration& GetControlRegistration() const override { return Registration(); }
  const plat::TypeLibInfo& GetTypeLib() const override { return TypeLib(); }

  // Property puts are logged with their id and each argument's type and value. Method calls are
  // logged as "call <id>", except GetErrorCode, which the program may poll. Property gets are not
  // logged.
  plat::HRESULT Invoke(plat::DISPID id, plat::InvokeKind kind, std::span<plat::Variant> args, plat::Variant* result,
                       plat::EXCEPINFO* excep, plat::UINT* arg_err) override {
    if (kind == plat::InvokeKind::kPropertyPut) {
      std::string line = "put " + std::to_string(id);
      for (const plat::Variant& arg : args) line += " " + TypeName(arg.vt()) + " " + ValueText(arg);
      Log().push_back(line);
      // Only the source name is stored by the base class; any other put is acknowledged without
      // reaching it.
      if (id != mirrask::kDispTwainSourceName) return plat::S_OK;
    } else if (kind == plat::InvokeKind::kMethod && id != mirrask::kDispGetErrorCode) {
      Log().push_back("call " + std::to_string(id));
    }
    // Everything not returned above, including method calls and gets, is answered by the base
    // class through Map().
    return plat::COleControl::Invoke(id, kind, args, result, excep, arg_err);
  }

 private:
  plat::BOOL Answer() { return TRUE; }
  short NoError() { return 0; }

  plat::CString source_;
};

// Version 1.0, with one coclass pairing the dispatch map with the event table.
const plat::TypeLibInfo& TypeLib() {
  static const plat::TypeLibInfo lib{"MirraskLib",
                                     mirrask::kMirraskLibId,
                                     1,
                                     0,
                                     "Recording stand-in",
                                     {plat::CoClassInfo{"ImageAcquire", mirrask::kImageAcquireClsid,
                                                        &CRecordingAcquireCtl::Map().Info(), &EventTable()}},
                                     {}};
  return lib;
}

const plat::ControlRegistration& Registration() {
  static const plat::ControlRegistration registration{mirrask::kImageAcquireClsid, "QuorvelTest.RecordingAcquire.1",
                                                      "Recording stand-in", 0x20181,
                                                      &plat::CreateControl<CRecordingAcquireCtl>};
  return registration;
}

// Hands out new controls for CoRegisterClassObject and refuses aggregation.
class Factory : public plat::ComObject<plat::IClassFactory> {
 public:
  plat::HRESULT CreateInstance(plat::IUnknown* outer, const plat::IID& iid, void** out) override {
    if (outer != nullptr) return plat::CLASS_E_NOAGGREGATION;
    return plat::CreateControl<CRecordingAcquireCtl>(iid, out);
  }
  plat::HRESULT LockServer(plat::BOOL) override { return plat::S_OK; }
};

}  // namespace

// Registered as a multiple-use in-process server, so every control the program creates for this
// class comes from this factory. The cookie is kept for the destructor's revoke, and the log is
// cleared so each test starts empty.
RecordingAcquire::RecordingAcquire() {
  plat::ComPtr<Factory> factory = plat::MakeCom<Factory>();
  plat::CoRegisterClassObject(mirrask::kImageAcquireClsid, factory.get(), plat::CLSCTX_INPROC_SERVER,
                              plat::REGCLS_MULTIPLEUSE, &cookie_);
  Log().clear();
}

RecordingAcquire::~RecordingAcquire() { plat::CoRevokeClassObject(cookie_); }

// The vector is cleared after the move because a moved-from vector is only guaranteed to be valid,
// not empty.
std::vector<std::string> RecordingAcquire::TakeLog() {
  std::vector<std::string> log = std::move(Log());
  Log().clear();
  return log;
}

}  // namespace quorvel_k::test
