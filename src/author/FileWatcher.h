#pragma once
// Notices when any of a set of files is saved: polled, it compares each
// file's modification time, size and existence with what it saw last.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FileWatcher {
 public:
  // Watches these files from now on (the current state is the reference).
  void watch(const std::vector<std::string>& fileNames);
  // True when a watched file changed since the last call (or since watch).
  bool changed();
  const std::vector<std::string>& files() const;

 private:
  struct Seen {
    std::string name;
    bool exists = false;
    int64_t modified = 0;  // nanoseconds
    int64_t size = 0;
  };
  static Seen look(const std::string& name);
  std::vector<Seen> seen_;
  std::vector<std::string> names_;
};

// The files a demo depends on: Engine.ini, the script, the music, and every
// word of the script's text (quotes taken off) that looks like a file name
// here: one with a dot that names a file, or an extension after the dot.
std::vector<std::string> demoFiles(const std::string& iniName, const std::string& scriptName,
                                   const std::string& musicName, std::string_view scriptText);

// The whole file's bytes as they are on disk; false when it cannot be read.
bool readWholeFile(const std::string& fileName, std::string& text);
