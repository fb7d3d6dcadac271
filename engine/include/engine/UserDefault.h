// Stored settings by key (booleans, integers, strings), kept in memory and written to
// "UserDefault.xml" in the writable path by flush(). Loaded on first use. Main thread only.
#pragma once

#include <map>
#include <string>

namespace engine {

class UserDefault {
 public:
  static UserDefault* getInstance();

  bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
  void setBoolForKey(const std::string& key, bool value);
  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  void setIntegerForKey(const std::string& key, int value);
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
  void setStringForKey(const std::string& key, const std::string& value);
  void deleteValueForKey(const std::string& key);

  // Writes every setting to the file. False when it cannot be written: the failure is logged once
  // per path, `why` (when given) gets errno's words, and the settings stay in memory.
  bool flush(std::string* why = nullptr);
  // Full path of the settings file in the current writable path.
  std::string getFilePath() const;

  // Forgets everything in memory; the next use loads the file again (tests, writable path change).
  void reset();

 private:
  UserDefault() = default;
  struct Value {
    enum class Kind { Bool, Integer, String } kind;
    std::string text;  // "true"/"false", decimal, or the string
  };
  mutable std::map<std::string, Value> values_;
  mutable bool loaded_ = false;
  mutable std::string loadedFrom_;
  mutable bool refused_ = false;  // the file is not a regular file: neither read nor replaced
  std::string failedPath_;        // the path whose write failure was already logged
  void ensureLoaded() const;
  const Value* find(const std::string& key, Value::Kind kind) const;
};

}  // namespace engine
