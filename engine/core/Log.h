#pragma once
// The error log: info and error entries, and exception records logged without throwing.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
  LogLevel level;
  std::string message;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
// Records an exception as an error entry; the caller goes on.
void Exception(const std::exception& e);

const std::vector<LogEntry>& Entries();
void Clear();
// Whether entries are echoed to stderr (on by default; tests turn it off).
void SetEcho(bool echo);
size_t ErrorCount();
bool Contains(std::string_view fragment);
}  // namespace Log

// The error an operation throws when it is not supported on that object.
class NotImplementedException : public std::logic_error {
 public:
  explicit NotImplementedException(const std::string& what) : std::logic_error(what) {}
};

}  // namespace kx
