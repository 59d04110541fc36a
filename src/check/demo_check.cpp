/*
 * Checks a demo folder or a lone script by running the engine's own loaders over it, gathers what
 * goes wrong as findings and formats them for printing. A folder check has two stages, each with
 * its own listener and session: the settings with their start image and music, then the script
 * they name, reached only if that script opens. Loaders report through the registered listener or
 * by throwing an engine stop, and both become findings. Each stage enters the folder first, so
 * that relative names resolve as the engine would resolve them, and the session's destructor
 * undoes the change.
 */
#include "check/demo_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include <unistd.h>

#include "check/script_checker.h"
#include "raster/VLM_Surface.h"
#include "raster/jpeg_errors.h"
#include "demo/demo_opener.h"
#include "script/IniFile.h"
#include "script/shared_state.h"

namespace {

// The checker runs the engine's loaders, which read files relative to the
// current directory and change the shared random state: both are put back.
class CheckSession {
 public:
  // The listener must outlive the session: callers declare it first, so it is destroyed only after
  // the destructor here has unregistered it.
  explicit CheckSession(CheckListener* listener) : saved_(saveSharedState()) {
    char buffer[4096];
    // When the path does not fit the buffer, `startFolder_` stays empty and the destructor leaves
    // the current directory alone.
    if (getcwd(buffer, sizeof buffer) != nullptr) startFolder_ = buffer;
    setCheckListener(listener);
  }
  ~CheckSession() {
    // This registers no listener rather than the previous one, so sessions must follow one another
    // and not nest.
    setCheckListener(nullptr);
    if (!startFolder_.empty() && chdir(startFolder_.c_str()) != 0) {
      // Nothing sensible is left to do; the next check starts from here.
    }
    restoreSharedState(saved_);
  }
  // A copy would put the shared state back a second time, at the end of its own life.
  CheckSession(const CheckSession&) = delete;
  CheckSession& operator=(const CheckSession&) = delete;

 private:
  SharedStateSnapshot saved_;
  std::string startFolder_;
};

// Builds the name shown in findings; the files themselves are opened by their bare names from
// inside the folder. `demos` and `a.txt` give `demos/a.txt`, `demos/` gets no second slash, and an
// absolute name is kept as it is.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == "." || (!name.empty() && name.front() == '/')) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// An empty folder means staying where we are and succeeds. Call it only while a CheckSession is
// alive, since nothing else takes the directory change back.
bool enterFolder(const std::string& folder, const std::string& shownAs, std::vector<Finding>& findings) {
  if (folder.empty() || chdir(folder.c_str()) == 0) return true;
  findings.push_back({shownAs, 0, 0, Severity::Error, "cannot enter the folder `" + folder + "`"});
  return false;
}

// Engine.ini and the files it names other than the script.
class SettingsChecker : public CheckListener {
 public:
  SettingsChecker(std::string shownAs, std::vector<Finding>& findings)
      : shownAs_(std::move(shownAs)), findings_(findings) {}

  void engineMessage(const std::string&, const std::string&) override {}
  // Only the first explanation since the last clearing is kept, together with its line; later ones
  // are dropped.
  void explain(const std::string& why, int line) override {
    if (why_.empty()) {
      why_ = why;
      whyLine_ = line;
    }
  }
  // What the engine accepts while it reads the file named on `line` (a
  // damaged start image, say) is reported at that line.
  void problem(Severity severity, const std::string& text) override { add(problemLine_, severity, text); }
  void setProblemLine(int line) { problemLine_ = line; }

  void add(int line, Severity severity, const std::string& text) {
    findings_.push_back({shownAs_, line, line > 0 ? 1 : 0, severity, text});
  }
  // The explanation given before an engine stop, then the stop itself.
  void addStop(int line, const EngineStop& stop, const std::string& fallback) {
    // The line given with the explanation is closer to the cause than the caller's, so it wins
    // when there is one.
    const int at = whyLine_ > 0 ? whyLine_ : line;
    add(at, Severity::Error, (why_.empty() ? fallback : why_) + " " + describeStop(stop));
    why_.clear();
    whyLine_ = 0;
  }
  // Call this after a step that succeeded: a reason left behind would otherwise be attached to the
  // next, unrelated stop.
  void clearExplanation() {
    why_.clear();
    whyLine_ = 0;
  }

 private:
  std::string shownAs_;
  std::vector<Finding>& findings_;
  std::string why_;
  int whyLine_ = 0;
  int problemLine_ = 0;
};

// The name is looked up from the current directory, so the folder must have been entered. An empty
// name does not open, which lets callers treat a missing setting as a missing file.
bool fileOpens(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Sections and keys the engine never reads, misspelt ones most of all
// (names are case-sensitive).
void checkNames(const IniFile& file, SettingsChecker& report) {
  const std::vector<SettingsSection>& known = settingsSections();
  std::vector<std::string> sectionNames;
  for (const SettingsSection& section : known) sectionNames.emplace_back(section.name);
  std::vector<std::pair<int, std::string>> unknown;
  for (const IniSection* section = file.sections(); section != nullptr; section = section->next.get()) {
    const auto match = std::find_if(known.begin(), known.end(),
                                    [&](const SettingsSection& k) { return section->name == k.name; });
    if (match == known.end()) {
      const std::string near = nearestName(section->name, sectionNames);
      unknown.emplace_back(section->line, "the engine reads no section `" + section->name + "`" +
                                              (near.empty() ? "" : "; did you mean `" + near + "`?") +
                                              " (names are case-sensitive)");
      // The keys of an unknown section are not checked, as there is no list to compare them with.
      continue;
    }
    for (const IniEntry* entry = section->entries.get(); entry != nullptr; entry = entry->next.get()) {
      if (std::find(match->keys.begin(), match->keys.end(), entry->key) != match->keys.end()) continue;
      const std::string near = nearestName(entry->key, match->keys);
      unknown.emplace_back(entry->line, "the engine reads no key `" + entry->key + "` in `" + section->name + "`" +
                                            (near.empty() ? "" : "; did you mean `" + near + "`?") +
                                            " (names are case-sensitive)");
    }
  }
  // The pairs sort by line and then by text, so the warnings follow the file whatever the order of
  // the linked lists.
  std::sort(unknown.begin(), unknown.end());
  for (const auto& [line, text] : unknown) report.add(line, Severity::Warning, text);
}

// Loading can fail in two ways, by a nonzero result or by a thrown stop. The first gets a stop
// built here from the engine's caption, message and exit code, so both are reported through
// addStop.
void checkStartImage(const DemoSettings& settings, SettingsChecker& report) {
  const std::string& name = settings.startImage;
  const int line = settings.lines.startImage;
  VLM_Surface image;
  report.setProblemLine(line);
  try {
    if (image.loadJpeg(name) != 0) {
      // Without a name, the loader's reason would hide the real cause, so it is dropped and the
      // fallback about the missing setting is used.
      if (name.empty()) report.clearExplanation();
      report.addStop(line, EngineStop{kFatalCaption, formatMessage(kCannotLoadFileFormat, name.c_str()), kExitFatal},
                     name.empty() ? "no `StartImage` in `[OPTIONS]`" : "start image `" + name + "` cannot be read");
      return;
    }
  } catch (const EngineStop& stop) {
    report.addStop(line, stop, "start image `" + name + "` cannot be decoded");
    return;
  }
  report.clearExplanation();
  if (!image.hasSize(kScreenWidth, kScreenHeight)) {
    report.add(line, Severity::Warning,
               formatMessage("start image `%s` is %d x %d: the engine copies it onto the 512 x 256 screen as it is",
                             name.c_str(), image.width, image.height));
  }
}

void checkMusic(const MusicSettings& music, int line, const MusicProbe& probeMusic, SettingsChecker& report) {
  const std::string& name = music.fileName;
  std::string problem;
  // The probe is asked only about a file that opens; without a probe, opening is the whole test.
  if (!fileOpens(name)) {
    problem = name.empty() ? std::string("no music `FileName` in `[VLM_ZIK]`")
                           : "music file `" + name + "` cannot be opened";
  } else if (probeMusic) {
    // The probe's answer continues the sentence begun by the file name, so it must read as its
    // predicate.
    const std::string why = probeMusic(music.type, name);
    if (!why.empty()) problem = "music file `" + name + "` " + why;
  }
  if (problem.empty()) return;
  const char* engineMessage = music.isStream() ? kCannotCreateStreamMessage : kCannotLoadMusicMessage;
  report.add(line, Severity::Error,
             problem + " (the engine stops when the music starts: \"" + std::string(engineMessage) + "\")");
}

}  // namespace

std::string describeStop(const EngineStop& stop) {
  // Concatenated rather than formatted: a message may hold a NUL byte.
  const std::string code = std::to_string(stop.exitCode);
  // The order of the cases matters: an empty message is settled first, so the later cases have
  // something to quote, and an empty caption means printed text rather than a message box.
  if (stop.message.empty()) return "(the engine ends with exit code " + code + ")";
  if (stop.caption == kJpegLibraryCaption) {
    return "(the engine ends with the JPEG library's \"" + stop.message + "\", exit code " + code + ")";
  }
  if (stop.caption.empty()) return "(the engine prints \"" + stop.message + "\" and ends with exit code " + code + ")";
  return engineStopsWith(stop.message);
}

std::string engineStopsWith(const std::string& message) { return "(the engine stops: \"" + message + "\")"; }

std::vector<Finding> checkScriptFile(const std::string& path) {
  std::vector<Finding> findings;
  ScriptChecker checker(path, findings);
  CheckSession session(&checker);
  const size_t slash = path.find_last_of('/');
  // The slash stays with the folder: `demos/a.txt` splits into `demos/` and `a.txt`, and `/a.txt`
  // gives `/`, where dropping the slash would give an empty folder.
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  if (!enterFolder(folder, path, findings)) return findings;
  checker.run(slash == std::string::npos ? path : path.substr(slash + 1));
  return findings;
}

std::vector<Finding> checkDemoFolder(const std::string& folder, const MusicProbe& probeMusic) {
  std::vector<Finding> findings;
  const std::string settingsName = joinPath(folder, kSettingsFileName);
  std::string scriptName;
  {
    // This block ends the settings session before the script's begins. Its end returns to the
    // starting directory, which is why the folder is entered again below.
    SettingsChecker report(settingsName, findings);
    CheckSession session(&report);
    if (!enterFolder(folder, settingsName, findings)) return findings;
    std::unique_ptr<IniFile> file;
    try {
      file = std::make_unique<IniFile>(kSettingsFileName);
    } catch (const EngineStop& stop) {
      report.addStop(0, stop, "`Engine.ini` cannot be read");
      return findings;
    }
    const DemoSettings settings = readDemoSettings(*file);
    checkNames(*file, report);
    checkStartImage(settings, report);
    // The image's line no longer applies; problems reported from here on concern the whole file.
    report.setProblemLine(0);
    checkMusic(settings.music, settings.lines.musicFile, probeMusic, report);
    scriptName = settings.scriptName;
    if (scriptName.empty()) {
      report.add(settings.lines.scriptName, Severity::Error,
                 "no script `FileName` in `[VLM_SCRIPT]` " + engineStopsWith(loadFailureMessage(kScriptNotFound)));
      return findings;
    }
    // A script that is not there is Engine.ini's mistake: it names it.
    if (!fileOpens(scriptName)) {
      report.add(settings.lines.scriptName, Severity::Error,
                 "script `" + scriptName + "` cannot be opened " + engineStopsWith(loadFailureMessage(kScriptNotFound)));
      return findings;
    }
  }
  ScriptChecker checker(joinPath(folder, scriptName), findings);
  CheckSession session(&checker);
  if (!enterFolder(folder, settingsName, findings)) return findings;
  checker.run(scriptName);
  return findings;
}

// A line end becomes `\x0A`, so each finding stays on one output line. Bytes from 0x80 up pass
// unchanged, which keeps UTF-8 names readable.
std::string escapeControls(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20u || byte == 0x7Fu) {
      shown += c == '\t' ? std::string("\\t") : formatMessage("\\x%02X", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string formatFinding(const Finding& finding) {
  std::string place = escapeControls(finding.file);
  if (finding.line > 0) place += ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column);
  return place + (finding.severity == Severity::Error ? ": error: " : ": warning: ") + escapeControls(finding.text);
}

bool hasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.severity == Severity::Error; });
}
