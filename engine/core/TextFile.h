#pragma once
// Reading the game's own text files safely: only readable regular files, of a bounded size, and JSON
// parsed without exceptions escaping, with the line and column of every failure.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kx {

// Files larger than this are refused rather than read into memory.
constexpr size_t kMaxTextFileBytes = 64u * 1024u * 1024u;

// Reads a whole regular file. False with a reason naming the path when it is missing, a folder, a
// device, a symbolic link loop, unreadable or larger than `maxBytes`. The reason of a missing file
// starts with "file not found: ".
bool ReadRegularFile(const std::string& path, std::string& out, std::string& why,
                     size_t maxBytes = kMaxTextFileBytes);

// Why `path` cannot be read as a regular file, or empty when it can be opened (it is not read).
std::string RegularFileProblem(const std::string& path);

// Writes `data` as the whole of `path` (created or truncated), checking every write, the flush to
// the disk and the close: false with a reason naming the path on any failure (a missing folder, a
// full disk), and then a regular file is removed rather than left half written.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string& why);

// Nesting deeper than this is refused before parsing: every reader of parsed trees may recurse.
constexpr int kMaxJsonDepth = 512;

struct JsonTextError {
  int line = 0;
  int column = 0;
  std::string message;  // "malformed JSON: ..." with the library's reason
};

// Parses `text`; on any failure (syntax, a number out of range, nesting too deep) fills `error` and
// returns false. Never throws a library exception.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error,
                   int maxDepth = kMaxJsonDepth);

// The 1-based line and column of a byte offset in `text`.
void LineAndColumn(std::string_view text, size_t byte, int& line, int& column);

}  // namespace kx
