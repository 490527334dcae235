/*
 * Collects log entries in one process-wide list and, while echo is on, prints them to stderr too.
 * The level functions all go through Add, which trims the list before it appends, and the queries
 * scan that same list. The list and the echo flag are function-local statics, built on first use,
 * so logging from another static's constructor works.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace kx::Log {
namespace {
std::vector<LogEntry>& Store() {
  static std::vector<LogEntry> entries;
  return entries;
}
bool& Echo() {
  static bool echo = true;
  return echo;
}
// The log keeps the most recent entries only, so a long run cannot grow it without bound.
constexpr size_t kMaxEntries = 10000;

void Add(LogLevel level, std::string_view message) {
  auto& s = Store();
  // Dropping the older half in one go, 5000 of 10000 entries, makes the shifting of the rest rare.
  // References to single entries do not survive it.
  if (s.size() >= kMaxEntries) s.erase(s.begin(), s.begin() + kMaxEntries / 2);
  s.push_back({level, std::string(message)});
  if (Echo()) {
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
  }
}
}  // namespace

void Info(std::string_view m) { Add(LogLevel::Info, m); }
void Warning(std::string_view m) { Add(LogLevel::Warning, m); }
void Error(std::string_view m) { Add(LogLevel::Error, m); }
void Exception(const std::exception& e) { Add(LogLevel::Exception, e.what()); }
const std::vector<LogEntry>& Entries() { return Store(); }
void Clear() { Store().clear(); }
void SetEcho(bool echo) { Echo() = echo; }
size_t ErrorCount() {
  size_t n = 0;
  for (auto& e : Store())
    if (e.level == LogLevel::Error || e.level == LogLevel::Exception) ++n;
  return n;
}
bool Contains(std::string_view fragment) {
  for (auto& e : Store())
    if (e.message.find(fragment) != std::string::npos) return true;
  return false;
}
}  // namespace kx::Log
