/*
 * Reads and writes whole files through POSIX descriptors and parses JSON text, reporting failure
 * by a false return or a reason string. A read opens the file first and then examines the open
 * descriptor, so the checks apply to the very file that is read. Parsing scans the nesting depth
 * before the recursive structure is built, then feeds a handler that stores the first error
 * instead of throwing. A failed parse turns its byte offset into a line and column and leaves a
 * null value in the output.
 */
#include "engine/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kx {

namespace {
std::string StatProblem(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return path + " is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file (a device, pipe or socket)";
  return {};
}

// ENOTDIR counts as missing too: it means that a parent in the path is not a folder. The error
// number comes in as an argument because later calls may overwrite errno.
std::string OpenProblem(const std::string& path, int err) {
  if (err == ENOENT || err == ENOTDIR) return "file not found: " + path;
  if (err == ELOOP) return path + " is a symbolic link that leads to itself";
  return "cannot open " + path + ": " + std::strerror(err);
}
}  // namespace

std::string RegularFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OpenProblem(path, errno);
  if (std::string p = StatProblem(path, st); !p.empty()) return p;
  if (::access(path.c_str(), R_OK) != 0) return OpenProblem(path, errno);
  return {};
}

// On failure the output is empty, never a partial read. Each reason is built before the descriptor
// is closed, since close may change errno.
bool ReadRegularFile(const std::string& path, std::string& out, std::string& why, size_t maxBytes) {
  out.clear();
  // Non-blocking, so that opening a pipe never waits for a writer; it is refused below anyway.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = OpenProblem(path, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = OpenProblem(path, errno);
    ::close(fd);
    return false;
  }
  if (std::string p = StatProblem(path, st); !p.empty()) {
    why = p;
    ::close(fd);
    return false;
  }
  // The size is checked before any memory is reserved for it. The loop below checks again against
  // the bytes that really arrive.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    why = path + " is too large (" + std::to_string(st.st_size) + " bytes; at most " +
          std::to_string(maxBytes) + " are read)";
    ::close(fd);
    return false;
  }
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  // A read may return fewer bytes than asked, so the loop runs until it returns 0, the end of the
  // file. EINTR means a signal came first, and the read is simply repeated.
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > maxBytes) {  // grew while being read
      why = path + " is too large (more than " + std::to_string(maxBytes) + " bytes)";
      ::close(fd);
      out.clear();
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Opening truncates, so the earlier content is gone from that moment, and a later failure leaves
// no regular file at all. Empty data is valid and gives an empty file.
bool WriteWholeFile(const std::string& path, std::string_view data, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A regular file that could not be written whole is removed rather than left half written; a
  // device or pipe is left as it is.
  auto fail = [&](std::string problem) {
    why = std::move(problem);
    if (fd >= 0) ::close(fd);
    if (regular) ::unlink(path.c_str());
    return false;
  };
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so EIO stands in for the reason. A short write is
    // no failure: the pointer and the count move on by what was taken.
    if (n <= 0) return fail("cannot write " + path + ": " + std::strerror(n < 0 ? errno : EIO));
    p += n;
    left -= static_cast<size_t>(n);
  }
  // A full disk may only show when the data reaches it.
  if (regular && ::fsync(fd) != 0) return fail("cannot write " + path + ": " + std::strerror(errno));
  int closed = ::close(fd);
  // The descriptor is given up even when close reports an error. Marking it here keeps the fail
  // lambda from closing the number a second time.
  fd = -1;
  if (closed != 0) return fail("cannot finish writing " + path + ": " + std::strerror(errno));
  return true;
}

void LineAndColumn(std::string_view text, size_t byte, int& line, int& column) {
  byte = std::min(byte, text.size());
  line = 1;
  column = 1;
  for (size_t i = 0; i < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

namespace {
using Json = nlohmann::json;

// Builds the tree like the library's own reader but records the first failure instead of throwing.
class SafeSax {
 public:
  explicit SafeSax(Json& root) : dom_(root, false) {}
  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return dom_.start_object(n); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& ex) {
    failed = true;
    // The library's position counts the bytes consumed, so the last one read is at position - 1.
    // For "[1e999]" the overflow is raised at position 6 with a token of 5 bytes, which gives
    // offset 1, the start of the number.
    byte = position > 0 ? position - 1 : 0;
    // A number out of range is named where it starts.
    if (ex.id == 406 && lastToken.size() <= position) byte = position - lastToken.size();
    what = ex.what();
    return false;
  }
  bool failed = false;
  size_t byte = 0;
  std::string what;

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
};

// The byte where nesting first goes deeper than `maxDepth`, or npos.
size_t TooDeepAt(std::string_view text, int maxDepth) {
  // Brackets inside strings do not count, and a backslash skips the next byte so that an escaped
  // quote does not end the string. With a limit of 2, "[[[" returns offset 2. Unbalanced closers
  // are left for the parser to report.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}
}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error, int maxDepth) {
  error = {};
  out = Json();
  if (size_t at = TooDeepAt(text, maxDepth); at != std::string_view::npos) {
    LineAndColumn(text, at, error.line, error.column);
    error.message =
        "malformed JSON: lists and objects are nested deeper than " + std::to_string(maxDepth) + " levels";
    return false;
  }
  // The handler writes straight into the caller's value, so a failed parse can leave a partial
  // tree there. The reset after the failure discards it.
  SafeSax sax(out);
  bool ok = false;
  try {
    ok = Json::sax_parse(text, &sax);
  } catch (const Json::exception& e) {  // not expected with exceptions off; kept as a backstop
    sax.failed = true;
    sax.what = e.what();
  }
  if (ok && !sax.failed) return true;
  out = Json();
  // Cuts the library's prefix from the reason. A syntax error keeps the text from "syntax error"
  // on, while "[json.exception.out_of_range.406] number overflow" loses just the bracketed part.
  std::string what = sax.what;
  if (size_t s = what.find("syntax error"); s != std::string::npos)
    what = what.substr(s);
  else if (size_t b = what.find("] "); what.rfind("[json.exception", 0) == 0 && b != std::string::npos)
    what = what.substr(b + 2);
  if (what.empty()) what = "the text is not one JSON value";
  LineAndColumn(text, sax.byte, error.line, error.column);
  error.message = "malformed JSON: " + what;
  return false;
}

}  // namespace kx
