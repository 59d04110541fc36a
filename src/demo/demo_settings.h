#pragma once
// The settings of a demo, read once from its Engine.ini: every front end
// (the player, author mode, velmor-render, velmor-capture, the checker, a
// web page) takes them from here, with the same defaults. Each setting
// keeps the line it stands on, so that the checker can point at it.

#include <cstdint>
#include <string>
#include <vector>

class IniFile;

// The settings file a demo folder holds.
constexpr const char* kSettingsFileName = "Engine.ini";

// Section and key names, compared exactly (case-sensitive).
constexpr const char* kOptionsSection = "[OPTIONS]";
constexpr const char* kShowInfosKey = "ShowInfos";
constexpr const char* kStartImageKey = "StartImage";
constexpr const char* kScriptSection = "[VLM_SCRIPT]";
constexpr const char* kMusicSection = "[VLM_ZIK]";
constexpr const char* kFileNameKey = "FileName";  // of the script and of the music
constexpr const char* kMusicTypeKey = "Type";
constexpr const char* kTempoKey = "BPM";

// "[VLM_ZIK]": what plays and, for a stream, the tempo its position is
// counted in (a module brings its own).
struct MusicSettings {
  int32_t type = 0;  // 1 a stream; anything else, or missing, a module
  std::string fileName;
  double tempo = 140.0;  // beats per minute
  bool isStream() const { return type == 1; }
};

// Where a setting stands in the file: its line from 1, 0 when missing.
struct SettingLines {
  int showInfos = 0;
  int startImage = 0;
  int scriptName = 0;
  int musicType = 0;
  int musicFile = 0;
  int tempo = 0;
};

struct DemoSettings {
  int32_t showInfos = 0;   // non-zero: frame rate and music position over the picture
  std::string startImage;  // JPEG shown and faded out before the demo; missing: ""
  std::string scriptName;  // the demo script; missing: ""
  MusicSettings music;
  SettingLines lines;
};

// Reads the settings from a file already read. A value that does not begin
// with a number leaves the number's default, as the reader's lookups do.
DemoSettings readDemoSettings(const IniFile& file);
// Reads `fileName` (relative to the current folder). A file that is missing
// or malformed ends the process with the reader's message and exit code 1.
DemoSettings readDemoSettings(const std::string& fileName = kSettingsFileName);

// The sections and keys above, as the engine reads them: any other section
// or key is passed over.
struct SettingsSection {
  const char* name;
  std::vector<std::string> keys;
};
const std::vector<SettingsSection>& settingsSections();
