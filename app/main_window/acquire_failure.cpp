// The control's error codes and the program's messages.
#include "main_window/acquire_failure.h"

#include "common/messages.h"
#include "plat/acquire/acquire_constants.h"

namespace quorvel_k {

std::string AcquireFailureMessage(int16_t error_code) {
  switch (error_code) {
    case plat::qrvErrUserAbort:
      return {};
    case plat::qrvErrInvalidParam:
      return messages::kBadFileName;
    case plat::qrvErrInvalidCompression:
    case plat::qrvErrInvalidColorDepth:
    case plat::qrvErrInvalidSaveFormat:
      return messages::kFormatAndColours;
    case plat::qrvErrPathNotFound:
      return messages::kFolderUnusable;
    case plat::qrvErrFileIOError:
      return messages::kWriteFailed;
    case plat::qrvErrDiskFull:
      return messages::kDiskFull;
    case plat::qrvErrOutofMemory:
      return messages::kOutOfMemory;
    case plat::qrvErrDeviceBusy:
      return messages::kScannerBusy;
    case plat::qrvErrUnsetMediaData:
      return messages::kNoDocuments;
    case plat::qrvErrAcquireNotComplete:
      return messages::kPageCutShort;
    case plat::qrvErrInvalidRectValue:
      return messages::kAreaOffTheBed;
    case plat::qrvErrDeviceError:
    case plat::qrvErrDeviceNotFound:
    case plat::qrvErrDeviceNotInstall:
    case plat::qrvErrCDDriveNotFound:
    case plat::qrvErrTwainDllNotFound:
    case plat::qrvErrPcdLibNotFound:
      return messages::kScannerError;
    default:
      return messages::kFailedWithCode + std::to_string(error_code);
  }
}

bool IsCauseBeyondNotSaved(int16_t error_code) {
  return error_code == plat::qrvErrDiskFull || error_code == plat::qrvErrOutofMemory;
}

}  // namespace quorvel_k
