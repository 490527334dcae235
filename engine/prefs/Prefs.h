#pragma once
// Stored settings: int, float and string values by key, kept in one JSON file per user.
//
// Every change is written at once, atomically: a temporary file in the same folder is written and
// synced, then renamed over settings.json, so a crash mid-write leaves the last good file. A file
// that cannot be read as settings is reported once, kept aside as settings.json.damaged-<n> (never
// overwritten) and the game goes on with defaults. When the folder cannot be written, one error is
// logged and values live on in memory.
//
// Each value keeps the type it was set with. A read with another type gives the caller's default,
// as a missing key does: GetFloat on an int key does not convert.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kx {

class PrefsStore {
 public:
  using Value = std::variant<int, float, std::string>;

  static constexpr const char* kFileName = "settings.json";

  // Loads <directory>/settings.json. An empty directory keeps values in memory only.
  explicit PrefsStore(std::filesystem::path directory = {});

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes now. Changes are already written as they are made, so this only matters after a
  // failed write; returns whether the file on disk holds every value.
  bool Save();
  // Drops what is in memory and reads the file again.
  void Reload();
  // Switches to another folder and loads from it.
  void SetDirectory(std::filesystem::path directory);

  const std::filesystem::path& Directory() const { return directory_; }
  std::filesystem::path FilePath() const;
  // Whether changes still reach the disk (false after an unreadable file or without a folder).
  bool WritesToDisk() const { return !directory_.empty() && !writeBlocked_; }
  size_t Count() const { return values_.size(); }
  // What was wrong with the settings file at the last read, empty after a good read, and where the
  // damaged file was kept (empty when it could not be set aside).
  const std::string& LoadProblem() const { return loadProblem_; }
  const std::filesystem::path& DamagedCopy() const { return damagedCopy_; }

  using ValueMap = std::map<std::string, Value, std::less<>>;
  // Reads the text of a settings file: empty on success, else what is wrong with it.
  static std::string ParseText(const std::string& text, ValueMap& out);

 private:
  void Load();
  void Set(std::string_view key, Value value, const char* op);
  bool Persist();
  void SetAside(const std::filesystem::path& file, const std::string& problem);
  // The file that writes replace: the settings file, or where it links to.
  std::filesystem::path WriteTarget() const;

  std::filesystem::path directory_;
  std::map<std::string, Value, std::less<>> values_;
  bool writeBlocked_ = false;  // the file on disk must not be replaced
  bool dirty_ = false;
  bool writeFailureReported_ = false;
  std::string loadProblem_;
  std::filesystem::path damagedCopy_;
};

// The process-wide store, as game code uses it.
class Prefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
  static void Reload();
  // Points the store at another folder (tests); loads from it.
  static void SetDirectory(const std::filesystem::path& directory);

  // $KORVEX_DATA_DIR, else $XDG_DATA_HOME/korvex, else $HOME/.local/share/korvex; none without any.
  static std::optional<std::filesystem::path> DefaultDirectory();
  static PrefsStore& Store();
};

}  // namespace kx
