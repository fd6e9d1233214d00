// Appending lines to a log file, and the platform's own log of events.
#ifndef PLAT_LOG_FILE_H_
#define PLAT_LOG_FILE_H_

#include <string>
#include <string_view>

namespace plat {

// Appends `bytes` at the end of the file, creating it when it is missing.
// False (with errno) when the file cannot be opened or written.
[[nodiscard]] bool AppendLine(const std::string& path, std::string_view bytes);

// The platform's log: what a person should learn of though no caller is
// told (a damaged store read in part, ...). Each event is one line,
// "<UTC time> <source>: <text>", appended to "events.log" in the per-user
// folder; a log that cannot be written loses the line and nothing else.
void LogEvent(std::string_view source, std::string_view text);
// The file LogEvent appends to.
std::string EventLogPath();

}  // namespace plat

#endif  // PLAT_LOG_FILE_H_
