// Log appends: O_APPEND keeps concurrent writers from overwriting each other.
#include "plat/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fault_hook.h"
#include "plat/clock.h"
#include "plat/user_folder.h"

namespace plat {

bool AppendLine(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  if (internal::ShouldFailWrite()) {
    errno = ENOSPC;
    ok = false;
  }
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  int saved = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok && saved != 0) errno = saved;
  return ok;
}

std::string EventLogPath() { return UserFolder() + "/events.log"; }

void LogEvent(std::string_view source, std::string_view text) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02uZ ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  std::string line = stamp;
  line.append(source).append(": ").append(text).append("\n");
  (void)AppendLine(EventLogPath(), line);
}

}  // namespace plat
