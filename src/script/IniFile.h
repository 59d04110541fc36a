#pragma once
// Reader of a sectioned key/value file (Engine.ini). Read once by the
// constructor; a missing file or a bad section header ends the process with
// an "ERREUR" message and exit code 1.

#include <cstdint>
#include <memory>
#include <string>

// Longest name, key or value kept; longer ones are cut.
constexpr size_t kIniMaxText = 255;

class IniEntry {
 public:
  virtual ~IniEntry() = default;
  std::string key;
  std::string value;
  int line = 0;  // from 1, for a checker's messages
  std::unique_ptr<IniEntry> next;
};

class IniSection {
 public:
  virtual ~IniSection() = default;
  std::string name;  // with its brackets
  int line = 0;  // from 1, for a checker's messages
  std::unique_ptr<IniSection> next;
  std::unique_ptr<IniEntry> entries;  // newest first
};

class IniFile {
 public:
  explicit IniFile(const std::string& fileName);
  virtual ~IniFile();

  // 0 when the entry exists (out may stay unchanged if the value does not
  // begin with a number), 1 when it does not (out untouched).
  int32_t getInt(const std::string& section, const std::string& key, int32_t& out) const;
  int32_t getDouble(const std::string& section, const std::string& key, double& out) const;
  // Copies the value (at most 255 characters) into out.
  int32_t getString(const std::string& section, const std::string& key, std::string& out) const;
  // The line (from 1) of the entry a lookup finds; 0 when there is none.
  int lineOf(const std::string& section, const std::string& key) const {
    const IniEntry* entry = find(section, key);
    return entry != nullptr ? entry->line : 0;
  }
  // Every section read, the last one in the file first.
  const IniSection* sections() const { return sections_.get(); }

 private:
  const IniEntry* find(const std::string& section, const std::string& key) const;
  std::string fileName_;
  std::unique_ptr<IniSection> sections_;  // newest first
};
