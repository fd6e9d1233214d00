// The two control modules the program hosts, made in this process without
// the registry: each module is loaded from the program's library folder,
// started once (DllMain), and its class object is put into the process's
// table of class objects, which CoCreateInstance asks first. The program
// links neither module.
#ifndef APP_PROGRAM_CONTROL_MODULES_H_
#define APP_PROGRAM_CONTROL_MODULES_H_

#include <string>
#include <vector>

#include "plat/oleaut/guid.h"
#include "plat/types.h"

namespace quorvel_k {

// <program folder>/../lib, where the installed (and the build tree's) modules lie.
std::string ControlModuleFolder();

class ControlModules {
 public:
  // Loads libMirrask.so and libOndavel.so from `folder` and registers their
  // classes. Raises plat::Exception naming the module and what failed.
  explicit ControlModules(const std::string& folder);
  // Takes the class objects out of the table again (the modules stay loaded).
  ~ControlModules();
  ControlModules(const ControlModules&) = delete;
  ControlModules& operator=(const ControlModules&) = delete;

 private:
  void Register(const std::string& path, const plat::CLSID& clsid);

  std::vector<plat::DWORD> cookies_;
};

}  // namespace quorvel_k

#endif  // APP_PROGRAM_CONTROL_MODULES_H_
