/*
 * Keeps settings in a map and mirrors the whole map to one JSON file. Load fills the map through
 * ParseText and ReadEntry; SetAside moves a damaged file away, while an unreadable one blocks
 * writes. The setters meet in Set, which checks the text and calls Persist, as the deletes do.
 * Persist encodes the map, writes a temporary file and renames it over the path that WriteTarget
 * finds. dirty_ marks changes not yet on disk, so that Save can try again. Prefs forwards to one
 * shared PrefsStore.
 */
#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace kx {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kFormat = "korvex-settings";
constexpr int kVersion = 1;

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Decodes each character and checks its value: bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9,
// which is at least 0x80 and passes. Set relies on this because the JSON library throws on invalid
// UTF-8 when it writes, so one such entry would make saves fail for as long as it stayed.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence sits at i + extra, so a sequence cut off by the end of the
    // text is refused before the loop can read past it.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point allowed for each number of extra bytes. Bytes C0 80 decode to 0, below
    // 0x80, and are refused as an overlong form.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

json FloatToJson(float v) {
  // JSON has no numbers for these, so they are stored as text that ReadEntry turns back.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // A double holds every float exactly, and the library prints doubles so that they read back the same.
  return static_cast<double>(v);
}

// Reads one stored entry; an empty problem means it was fine.
std::string ReadEntry(const json& entry, PrefsStore::Value& out) {
  if (!entry.is_object() || entry.size() != 1)
    return "is not an object with exactly one of \"int\", \"float\" or \"string\"";
  auto it = entry.begin();
  const std::string& type = it.key();
  const json& v = it.value();
  if (type == "int") {
    // Tested first because is_number_integer also holds for unsigned numbers: 18446744073709551615
    // read as int64_t would become -1 and pass the range check.
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return "holds an int out of range";
      out = static_cast<int>(u);
      return {};
    }
    if (v.is_number_integer()) {
      auto i = v.get<int64_t>();
      if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return "holds an int out of range";
      out = static_cast<int>(i);
      return {};
    }
    return "has an \"int\" that is not a whole number";
  }
  if (type == "float") {
    // Whole numbers are accepted too. The range is checked before the cast: 1e39 is above FLT_MAX,
    // about 3.4e38, and is refused.
    if (v.is_number()) {
      double d = v.get<double>();
      if (std::fabs(d) > static_cast<double>(FLT_MAX)) return "holds a float out of range";
      out = static_cast<float>(d);
      return {};
    }
    if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      if (s == "NaN")
        out = std::numeric_limits<float>::quiet_NaN();
      else if (s == "Infinity")
        out = std::numeric_limits<float>::infinity();
      else if (s == "-Infinity")
        out = -std::numeric_limits<float>::infinity();
      else
        return "has a \"float\" that is not a number";
      return {};
    }
    return "has a \"float\" that is not a number";
  }
  if (type == "string") {
    if (!v.is_string()) return "has a \"string\" that is not text";
    out = v.get<std::string>();
    return {};
  }
  return "has the unknown type " + Quoted(type);
}

// Bitwise for floats, so that -0 replaces 0 and NaN is seen as unchanged.
bool SameValue(const PrefsStore::Value& a, const PrefsStore::Value& b) {
  const float* fa = std::get_if<float>(&a);
  const float* fb = std::get_if<float>(&b);
  if (fa && fb) return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(*fb);
  // Different types compare unequal, so setting float 1 over int 1 counts as a change.
  return a == b;
}

std::string ErrnoText(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Writes all of `text` to a new file and syncs it; an empty result means success.
std::string WriteSynced(const fs::path& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoText("cannot create the temporary file");
  const char* p = text.data();
  size_t left = text.size();
  // write may accept only part of the text: if it takes 60 of 100 bytes, p moves on by 60 and 40
  // are left for the next round.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Built before close, which may change errno.
      std::string err = ErrnoText("cannot write the temporary file");
      ::close(fd);
      return err;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must be on disk before Persist renames the file, or a crash could leave the final
  // name on incomplete contents.
  if (::fsync(fd) != 0) {
    std::string err = ErrnoText("cannot sync the temporary file");
    ::close(fd);
    return err;
  }
  if (::close(fd) != 0) return ErrnoText("cannot close the temporary file");
  return {};
}

// Makes a changed name in the folder survive a crash, which syncing the file alone does not
// ensure.
void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems refuse to sync a directory
  ::close(fd);
}

fs::path TempPath(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

}  // namespace

PrefsStore::PrefsStore(fs::path directory) : directory_(std::move(directory)) { Load(); }

fs::path PrefsStore::FilePath() const { return directory_.empty() ? fs::path() : directory_ / kFileName; }

void PrefsStore::SetDirectory(fs::path directory) {
  directory_ = std::move(directory);
  Load();
}

void PrefsStore::Reload() { Load(); }

// Resets everything but the folder first, so unsaved changes are dropped and an earlier block on
// writes is lifted. An unreadable file then stays in place and blocks writes, so that defaults
// cannot replace it; a damaged one is moved away and writes go on.
void PrefsStore::Load() {
  values_.clear();
  writeBlocked_ = false;
  dirty_ = false;
  writeFailureReported_ = false;
  loadProblem_.clear();
  damagedCopy_.clear();
  if (directory_.empty()) return;

  fs::path file = FilePath();
  std::error_code ec;
  // Left by a write that never reached its rename; the file itself still holds the last good values.
  fs::remove(TempPath(file), ec);

  // exists follows links, so a link whose target is not written yet also ends here, with writes
  // still allowed.
  if (!fs::exists(file, ec)) {
    if (ec) {
      Log::Error("Prefs: cannot look for the settings file '" + file.string() + "': " + ec.message() +
                 "; changes are kept in memory only");
      writeBlocked_ = true;
    }
    return;
  }
  std::error_code lec;
  if (fs::is_symlink(fs::symlink_status(file, lec))) {
    fs::path target = WriteTarget();
    if (target.empty()) {
      Log::Error("Prefs: the settings file '" + file.string() +
                 "' is a symbolic link that cannot be followed; changes are kept in memory only");
      writeBlocked_ = true;
      return;
    }
    Log::Info("Prefs: the settings file '" + file.string() + "' links to '" + target.string() +
              "'; settings are written there");
  }
  std::string text, why;
  if (!ReadRegularFile(file.string(), text, why, 16u * 1024u * 1024u)) {
    Log::Error("Prefs: cannot read the settings file: " + why + "; changes are kept in memory only");
    writeBlocked_ = true;
    return;
  }

  ValueMap loaded;
  std::string problem = ParseText(text, loaded);
  if (!problem.empty()) {
    SetAside(file, problem);
    return;
  }
  values_ = std::move(loaded);
}

std::string PrefsStore::ParseText(const std::string& text, ValueMap& loaded) {
  loaded.clear();
  if (text.empty()) return "the file is empty";
  json doc;
  JsonTextError perr;
  if (!ParseJsonText(text, doc, perr))
    return "not valid JSON at line " + std::to_string(perr.line) + ", column " + std::to_string(perr.column) +
           ": " + perr.message;
  if (!doc.is_object()) return "the top level is not an object";
  // contains comes first because operator[] would add a missing key to the document.
  if (!doc.contains("format") || doc["format"] != kFormat)
    return "\"format\" is not \"" + std::string(kFormat) + "\"";
  if (!doc.contains("version") || !doc["version"].is_number_integer())
    return "\"version\" is missing or not a whole number";
  // Another version is handled like damage: version 2 is refused here, and Load then sets the file
  // aside.
  if (doc["version"].is_number_unsigned() ? doc["version"].get<uint64_t>() != static_cast<uint64_t>(kVersion)
                                          : doc["version"].get<int64_t>() != kVersion)
    return "version " + doc["version"].dump() + " is not supported (this game reads version " +
           std::to_string(kVersion) + ")";
  if (!doc.contains("values") || !doc["values"].is_object()) return "\"values\" is missing or not an object";
  for (auto& [key, entry] : doc["values"].items()) {
    Value v;
    std::string bad = ReadEntry(entry, v);
    // One bad entry rejects the whole file, so the caller gets all the values or none.
    if (!bad.empty()) {
      loaded.clear();
      return "the value of key " + Quoted(key) + " " + bad;
    }
    loaded.emplace(key, std::move(v));
  }
  return {};
}

// Empty when a link cannot be read or the chain is too long: 16 checks allow for at most 15 links
// in a row.
fs::path PrefsStore::WriteTarget() const {
  fs::path file = FilePath();
  std::error_code ec;
  fs::path at = file;
  // Follows a chain of links by hand, so that a link to a file not yet written still works.
  for (int hops = 0; hops < 16; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;  // a file, or none yet
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return {};
    // A relative target counts from the link's own folder: a link in /a/b to ../c/s.json gives
    // /a/b/../c/s.json.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return {};  // a loop
}

// Tries .damaged-1, .damaged-2 and so on until a name is free. If .damaged-1 exists, link fails
// with EEXIST and the loop moves on to 2.
void PrefsStore::SetAside(const fs::path& file, const std::string& problem) {
  loadProblem_ = problem;
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    fs::path aside(file.string() + ".damaged-" + std::to_string(n));
    // A hard link fails rather than replace an older damaged copy.
    if (::link(file.c_str(), aside.c_str()) == 0) {
      ::unlink(file.c_str());
    } else if (errno == EEXIST) {
      continue;
    } else if (!fs::exists(aside, ec)) {
      // Reached when link failed for another reason, such as a file system without hard links.
      // rename would replace an existing file, hence the exists check before it.
      fs::rename(file, aside, ec);
      if (ec) break;
    } else {
      continue;
    }
    SyncDirectory(directory_);
    damagedCopy_ = aside;
    Log::Error("Prefs: the settings file '" + file.string() + "' is damaged (" + problem +
               "); it is kept as '" + aside.string() + "' and the game goes on with default settings");
    return;
  }
  // The damaged file is still in its place, so writes are blocked to keep it from being replaced.
  writeBlocked_ = true;
  Log::Error("Prefs: the settings file '" + file.string() + "' is damaged (" + problem +
             ") and could not be set aside; default settings are used and changes are kept in memory only");
}

bool PrefsStore::Persist() {
  // Set before anything can fail, so that each early return leaves the change marked as unsaved.
  dirty_ = true;
  if (directory_.empty() || writeBlocked_) return false;
  // A settings file that is a link is replaced where it points, and the link stays.
  fs::path file = WriteTarget();
  std::string failure;
  if (file.empty()) {
    failure = "it is a symbolic link that cannot be followed";
    // Gives the temporary path and the error message a name to use; with failure set, no file is
    // written.
    file = FilePath();
  }
  fs::path tmp = TempPath(file);

  std::error_code ec;
  fs::create_directories(directory_, ec);
  if (ec) failure = "cannot create the folder: " + ec.message();

  std::string text;
  if (failure.empty()) {
    json values = json::object();
    for (const auto& [key, value] : values_) {
      // The double braces make an object with one member, such as {"int": 5}, the shape ReadEntry
      // expects.
      if (const int* i = std::get_if<int>(&value))
        values[key] = {{"int", *i}};
      else if (const float* f = std::get_if<float>(&value))
        values[key] = {{"float", FloatToJson(*f)}};
      else
        values[key] = {{"string", std::get<std::string>(value)}};
    }
    json doc = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(values)}};
    try {
      text = doc.dump(2) + "\n";
    } catch (const json::exception& e) {
      failure = std::string("cannot encode the values: ") + e.what();
    }
  }
  // From here each step runs only if those before it succeeded, so the old file is replaced only
  // by one that is fully written and synced.
  if (failure.empty()) failure = WriteSynced(tmp, text);
  if (failure.empty() && ::rename(tmp.c_str(), file.c_str()) != 0)
    failure = ErrnoText("cannot replace the settings file");
  // A link may lead to another folder, and the rename took place there.
  if (failure.empty() && file != FilePath()) SyncDirectory(file.parent_path());
  if (!failure.empty()) {
    ::unlink(tmp.c_str());
    // Logged once per run of failures; a successful save or a Load arms the message again.
    if (!writeFailureReported_)
      Log::Error("Prefs: cannot save settings to '" + file.string() + "' (" + failure +
                 "); values are kept in memory");
    writeFailureReported_ = true;
    return false;
  }
  SyncDirectory(directory_);
  dirty_ = false;
  writeFailureReported_ = false;
  return true;
}

// With nothing unsaved no file is written, and the answer is just whether writes are possible.
bool PrefsStore::Save() { return dirty_ ? Persist() : WritesToDisk(); }

// Refused text leaves memory and disk as they were; op only names the caller in the log.
void PrefsStore::Set(std::string_view key, Value value, const char* op) {
  if (!ValidUtf8(key)) {
    Log::Error(std::string("Prefs: ") + op + ": the key is not valid UTF-8 text; nothing stored");
    return;
  }
  if (const auto* s = std::get_if<std::string>(&value); s && !ValidUtf8(*s)) {
    Log::Error(std::string("Prefs: ") + op + ": the value for key " + Quoted(key) +
               " is not valid UTF-8 text; nothing stored");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    // An equal value is skipped only when nothing is unsaved, so setting it again after a failed
    // write retries that write.
    if (SameValue(it->second, value) && !dirty_) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  Persist();
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

// Returns a copy, which stays valid when the key is later changed or deleted.
std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int value) { Set(key, value, "SetInt"); }
void PrefsStore::SetFloat(std::string_view key, float value) { Set(key, value, "SetFloat"); }
void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value), "SetString");
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Returns before Persist, so deleting a missing key does not retry an earlier failed write.
  if (it == values_.end()) return;
  values_.erase(it);
  Persist();
}

void PrefsStore::DeleteAll() {
  // An empty map still needs writing when an earlier delete did not reach the disk.
  if (values_.empty() && !dirty_) return;
  values_.clear();
  Persist();
}

// ---- the process-wide store ----

std::optional<fs::path> Prefs::DefaultDirectory() {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
  };
  // An empty variable counts as unset, here and below.
  if (std::string dir = env("KORVEX_DATA_DIR"); !dir.empty()) return fs::path(dir);
  // Relative values of XDG_DATA_HOME are invalid and must be ignored.
  if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return fs::path(xdg) / "korvex";
  if (std::string home = env("HOME"); !home.empty()) return fs::path(home) / ".local" / "share" / "korvex";
  return std::nullopt;
}

// The first call builds the store and loads the default folder, even when that call comes from
// SetDirectory, which switches folders only afterwards.
PrefsStore& Prefs::Store() {
  static std::unique_ptr<PrefsStore> store;
  if (!store) {
    std::optional<fs::path> dir = DefaultDirectory();
    if (!dir)
      Log::Error(
          "Prefs: no data folder (KORVEX_DATA_DIR, XDG_DATA_HOME and HOME are unset); settings last until "
          "exit");
    store = std::make_unique<PrefsStore>(dir.value_or(fs::path()));
  }
  return *store;
}

int Prefs::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
bool Prefs::Save() { return Store().Save(); }
void Prefs::Reload() { Store().Reload(); }
void Prefs::SetDirectory(const fs::path& directory) { Store().SetDirectory(directory); }

}  // namespace kx
