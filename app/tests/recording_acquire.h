// A stand-in for the auto-acquire control that records every automation
// call the program makes, with the exact automation type of each value, so
// a test sees what the program sends ("put 16 VT_I2 4"). Registered in the
// process's class-object table under Mirrask's class before the program's
// windows are made; the first registration of a class wins. AcquireImages
// and SelectTwainSource answer TRUE, GetErrorCode 0.
#ifndef APP_TESTS_RECORDING_ACQUIRE_H_
#define APP_TESTS_RECORDING_ACQUIRE_H_

#include <string>
#include <vector>

#include "plat/types.h"

namespace quorvel_k::test {

class RecordingAcquire {
 public:
  RecordingAcquire();   // registers the class object
  ~RecordingAcquire();  // revokes it
  RecordingAcquire(const RecordingAcquire&) = delete;
  RecordingAcquire& operator=(const RecordingAcquire&) = delete;

  // The calls since the last TakeLog, one line each.
  static std::vector<std::string> TakeLog();

 private:
  plat::DWORD cookie_ = 0;
};

}  // namespace quorvel_k::test

#endif  // APP_TESTS_RECORDING_ACQUIRE_H_
