// Loading the control modules and registering their class objects.
#include "program/control_modules.h"

#include "Mirrask.h"
#include "Ondavel.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/forms/sysutils.h"
#include "plat/last_error.h"
#include "plat/modules.h"
#include "plat/oleaut/com.h"

namespace quorvel_k {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw plat::Exception("The control module " + path + " " + what + ".");
}

std::string LoadFailure(plat::DWORD error) {
  if (error == plat::ERROR_MOD_NOT_FOUND) return "is missing";
  if (error == plat::ERROR_BAD_EXE_FORMAT) return "cannot be loaded (not a module of this system, or a library it needs is missing)";
  return "cannot be loaded (error " + std::to_string(error) + ")";
}

}  // namespace

std::string ControlModuleFolder() {
  const std::string program_folder = plat::ExtractFileDir(plat::Application->ExeName());
  return plat::IncludeTrailingPathDelimiter(program_folder) + "../lib";
}

ControlModules::ControlModules(const std::string& folder) {
  try {
    Register(plat::IncludeTrailingPathDelimiter(folder) + mirrask::kMirraskModuleName, mirrask::kImageAcquireClsid);
    Register(plat::IncludeTrailingPathDelimiter(folder) + ondavel::kOndavelModuleName, ondavel::kImageEditClsid);
  } catch (...) {
    for (plat::DWORD cookie : cookies_) plat::CoRevokeClassObject(cookie);
    throw;
  }
}

ControlModules::~ControlModules() {
  for (plat::DWORD cookie : cookies_) plat::CoRevokeClassObject(cookie);
}

void ControlModules::Register(const std::string& path, const plat::CLSID& clsid) {
  plat::HMODULE module = plat::LoadLibrary(path.c_str());
  if (module == nullptr) Fail(path, LoadFailure(plat::GetLastError()));
  auto main = reinterpret_cast<plat::DllMainFunction>(plat::GetProcAddress(module, "DllMain"));
  auto get_class_object =
      reinterpret_cast<plat::DllGetClassObjectFunction>(plat::GetProcAddress(module, "DllGetClassObject"));
  if (main == nullptr || get_class_object == nullptr) Fail(path, "is not a control module");
  // The module's start-up runs once, whatever the number of calls.
  if (!main(module, plat::DLL_PROCESS_ATTACH, nullptr)) Fail(path, "refused to start");
  plat::IClassFactory* factory = nullptr;
  if (get_class_object(clsid, plat::IClassFactory::kIid, reinterpret_cast<void**>(&factory)) != plat::S_OK ||
      factory == nullptr) {
    Fail(path, "does not make its control");
  }
  plat::DWORD cookie = 0;
  const plat::HRESULT registered =
      plat::CoRegisterClassObject(clsid, factory, plat::CLSCTX_INPROC_SERVER, plat::REGCLS_MULTIPLEUSE, &cookie);
  factory->Release();
  if (registered != plat::S_OK) Fail(path, "could not be registered");
  cookies_.push_back(cookie);
}

}  // namespace quorvel_k
