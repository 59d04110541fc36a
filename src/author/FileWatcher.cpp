/*
 * Detects edits to a demo's files by polling. watch() records whether each file exists, its
 * modification time and its size; changed() compares the disk with that record and updates it, so
 * the same change is not reported twice. demoFiles() supplies names to watch, partly by picking
 * words out of the script text.
 */
#include "author/FileWatcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

void FileWatcher::watch(const std::vector<std::string>& fileNames) {
  names_ = fileNames;
  seen_.clear();
  for (const std::string& name : fileNames) seen_.push_back(look(name));
}

FileWatcher::Seen FileWatcher::look(const std::string& name) {
  Seen seen;
  seen.name = name;
  // A failed stat leaves the defaults, so a file that vanishes or appears counts as a change.
  struct stat status {};
  if (stat(name.c_str(), &status) == 0) {
    seen.exists = true;
    seen.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    seen.size = static_cast<int64_t>(status.st_size);
  }
  return seen;
}

bool FileWatcher::changed() {
  bool any = false;
  for (Seen& seen : seen_) {
    const Seen now = look(seen.name);
    if (now.exists != seen.exists || now.modified != seen.modified || now.size != seen.size) {
      seen = now;
      // No early return: the remaining records must be refreshed too, or files saved together
      // would be reported over several calls.
      any = true;
    }
  }
  return any;
}

const std::vector<std::string>& FileWatcher::files() const { return names_; }

std::vector<std::string> demoFiles(const std::string& iniName, const std::string& scriptName,
                                   const std::string& musicName, std::string_view scriptText) {
  std::vector<std::string> files{iniName};
  for (const std::string& name : {scriptName, musicName}) {
    if (!name.empty()) files.push_back(name);
  }
  size_t at = 0;
  while (at < scriptText.size()) {
    while (at < scriptText.size() && std::isspace(static_cast<unsigned char>(scriptText[at]))) ++at;
    size_t end = at;
    while (end < scriptText.size() && !std::isspace(static_cast<unsigned char>(scriptText[end]))) ++end;
    std::string word(scriptText.substr(at, end - at));
    at = end;
    word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
    const size_t dot = word.rfind('.');
    // The last dot needs text on both sides: "sky.bmp" passes, ".bmp" and "end." do not.
    if (word.empty() || dot == std::string::npos || dot == 0 || dot + 1 >= word.size()) continue;
    // A number such as 0.35 is no file name.
    if (std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-'; })) {
      continue;
    }
    if (std::find(files.begin(), files.end(), word) == files.end()) files.push_back(word);
  }
  return files;
}

bool readWholeFile(const std::string& fileName, std::string& text) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  text = bytes.str();
  // An empty file succeeds with empty text; one that cannot be opened leaves text untouched.
  return !file.bad();
}
