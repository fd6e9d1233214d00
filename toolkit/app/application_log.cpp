// The application's log file. One LogWrite builds everything it writes
// (header, line) in memory and hands it over in one piece: appended with
// AppendLine, or, for a new file, written beside the log and renamed over
// it. The log is backed up by a rename; when that fails the old log keeps
// its lines and is appended to. No message is handled inside LogWrite, so
// a timer that logs cannot re-enter it.
#include <exception>
#include <string>
#include <vector>

#include "plat/files.h"
#include "plat/forms/dates.h"
#include "plat/forms/format.h"
#include "plat/forms/forms.h"
#include "plat/forms/streams.h"
#include "plat/forms/sysutils.h"
#include "plat/log_file.h"
#include "plat/modules.h"
#include "zlk/application.h"

namespace zlk {

namespace {

constexpr int kRuleWidth = 80;
constexpr const char* kCommandCr = "#CR";
constexpr const char* kCommandHeader = "#Header";
constexpr const char* kCommandLine = "#Line";

std::string Rule() { return std::string(kRuleWidth, '*'); }

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Writes `text` as the whole new content of `path`; false when it cannot.
bool WriteNewFile(const std::string& path, const std::string& text) {
  try {
    plat::TFileStream stream(path, plat::fmCreate);
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    stream.Close();
    return true;
  } catch (const plat::Exception&) {
    return false;
  }
}

// The first "<log>.l0", "<log>.l1"... that does not exist.
std::string FreeBackupName(const std::string& log_name) {
  for (int n = 0;; ++n) {
    std::string name = plat::ChangeFileExt(log_name, ".l" + plat::IntToStr(n));
    if (!plat::FileExists(name)) return name;
  }
}

}  // namespace

void TZLKApplication::SetLogPrefix(TZLKPathPrefix prefix) {
  if (prefix == log_prefix_) return;
  log_prefix_ = prefix;
  SetLogName(log_name_);
}

void TZLKApplication::SetLogName(const std::string& name) {
  std::string file = name.empty() ? plat::ChangeFileExt(ZLKProgramPath(), ".LOG") : name;
  if (plat::ExtractFileExt(file).empty()) file += ".LOG";
  log_name_ = log_prefix_ == ppFixed ? file : ZLKCreatePathPrefix(log_prefix_, true) + plat::ExtractFileName(file);
}

std::vector<std::string> TZLKApplication::HeaderLines() {
  const plat::TDateTime now = plat::Now();
  std::vector<std::string> lines{
      "",
      "LogFile started: " + plat::DateToStr(now) + " " + plat::TimeToStr(now),
      "Application    : " + (plat::Application != nullptr ? plat::Application->Title() : std::string()),
      "Path/ExeName   : " + ZLKProgramPath(),
  };
  if (!version_.empty()) lines.push_back("Version        : " + version_);
  if (OnHeaderWrite) OnHeaderWrite(this, lines);
  lines.push_back(Rule());
  lines.push_back("");
  lines.push_back("Entries:");
  return lines;
}

TZLKApplication::SizeVerdict TZLKApplication::CheckLogSize() {
  if (log_max_size_ <= kLogSizeCheckFloor) return SizeVerdict::kAppend;
  const int64_t size = plat::FileSizeOf(plat::ExpandFileName(log_name_));
  if (size <= log_max_size_) return SizeVerdict::kAppend;
  bool cancel = false;
  if (OnMaxLogSize) OnMaxLogSize(this, log_name_, cancel);
  if (cancel) return SizeVerdict::kSkip;
  switch (log_action_) {
    case laClearLog: return SizeVerdict::kNewFile;
    case laBackupLog:
      return plat::RenameFile(log_name_, FreeBackupName(log_name_)) ? SizeVerdict::kNewFile : SizeVerdict::kAppend;
    case laNone: break;
  }
  return SizeVerdict::kAppend;
}

void TZLKApplication::LogWrite(const std::string& text) {
  const SizeVerdict verdict = CheckLogSize();
  if (verdict == SizeVerdict::kSkip) return;
  const bool is_new_file = verdict == SizeVerdict::kNewFile;
  const bool is_rewrite =
      is_new_file || !plat::FileExists(log_name_) || (options_.Contains(aoLogAlwaysClear) && !is_log_updated_);
  const bool has_header = is_new_file || (!is_log_updated_ && options_.Contains(aoLogHeader));

  std::vector<std::string> lines;
  if (has_header) lines = HeaderLines();
  int32_t counter = counter_;
  if (text == kCommandCr) {
    lines.push_back("");
  } else if (text == kCommandHeader) {
    for (std::string& line : HeaderLines()) lines.push_back(std::move(line));
  } else if (text == kCommandLine) {
    lines.push_back(Rule());
  } else {
    counter = counter == INT32_MAX ? 0 : counter + 1;
    std::string line;
    for (char field : mask_) {
      switch (field) {
        case '#':
          if (options_.Contains(aoLogNr)) line += plat::Format("%.5d", {counter}) + ": ";
          break;
        case 't':
          if (options_.Contains(aoLogTime)) line += " [" + plat::TimeToStr(plat::Now()) + "]";
          break;
        case 'd':
          if (options_.Contains(aoLogDate)) line += " [" + plat::DateToStr(plat::Now()) + "]";
          break;
        case 'l': line += text; break;
        default: break;
      }
    }
    lines.push_back(std::move(line));
  }

  const std::string block = JoinLines(lines);
  const bool is_written = is_rewrite ? WriteNewFile(log_name_, block) : plat::AppendLine(log_name_, block);
  if (!is_written) return;  // nothing was written, so nothing was counted
  counter_ = counter;
  is_log_updated_ = true;
}

namespace {

// "<class> (Name: <name>): <message>, Address: <address>", or without the
// name part. No code address is known for a C++ exception: it reads as null.
std::string ExceptionLine(plat::TObject* sender, const std::string& exception_class, const std::string& message) {
  const std::string text = plat::Format("%s, Address: %p", {message, static_cast<const void*>(nullptr)});
  const auto* component = dynamic_cast<plat::TComponent*>(sender);
  const std::string class_name = sender != nullptr ? sender->ClassName() : exception_class;
  if (component != nullptr && !component->Name().empty()) {
    return class_name + " (Name: " + component->Name() + "): " + text;
  }
  return class_name + ": " + text;
}

}  // namespace

void TZLKApplication::LogException(plat::TObject* sender) {
  const std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    LogWrite(ExceptionLine(sender, plat::ClassNameOf(typeid(e)), e.what()));
  } catch (...) {
    LogWrite(ExceptionLine(sender, "Exception", "Unknown exception"));
  }
}

void TZLKApplication::HandleException(plat::TObject* sender, const std::exception& e) {
  bool cancel = false;
  if (OnException) OnException(sender, e, cancel);
  if (cancel) return;
  if (options_.Contains(aoLogException)) LogWrite(ExceptionLine(sender, plat::ClassNameOf(typeid(e)), e.what()));
  if (plat::Application != nullptr) plat::Application->ShowException(e);
}

}  // namespace zlk
