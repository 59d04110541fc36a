/*
 * Copies the engine's settings out of an IniFile into a DemoSettings, pairing each value with the
 * line it stands on. The helpers look a key up twice, once for the value and once for the line.
 * settingsSections repeats the same keys as data, so a key added to the reading must be added
 * there too.
 */
#include "demo/demo_settings.h"

#include "script/IniFile.h"

namespace {

// `value` arrives holding the default from DemoSettings; a lookup that finds no number leaves it
// as it was.
void readInt(const IniFile& file, const char* section, const char* key, int32_t& value, int& line) {
  file.getInt(section, key, value);
  line = file.lineOf(section, key);
}

void readDouble(const IniFile& file, const char* section, const char* key, double& value, int& line) {
  file.getDouble(section, key, value);
  line = file.lineOf(section, key);
}

void readString(const IniFile& file, const char* section, const char* key, std::string& value, int& line) {
  file.getString(section, key, value);
  line = file.lineOf(section, key);
}

}  // namespace

DemoSettings readDemoSettings(const IniFile& file) {
  DemoSettings settings;
  SettingLines& lines = settings.lines;
  readInt(file, kOptionsSection, kShowInfosKey, settings.showInfos, lines.showInfos);
  readString(file, kOptionsSection, kStartImageKey, settings.startImage, lines.startImage);
  readString(file, kScriptSection, kFileNameKey, settings.scriptName, lines.scriptName);
  readInt(file, kMusicSection, kMusicTypeKey, settings.music.type, lines.musicType);
  // The script's file uses the same key, so only the section tells the two apart.
  readString(file, kMusicSection, kFileNameKey, settings.music.fileName, lines.musicFile);
  readDouble(file, kMusicSection, kTempoKey, settings.music.tempo, lines.tempo);
  return settings;
}

DemoSettings readDemoSettings(const std::string& fileName) { return readDemoSettings(IniFile(fileName)); }

const std::vector<SettingsSection>& settingsSections() {
  static const std::vector<SettingsSection> sections = {
      {kOptionsSection, {kShowInfosKey, kStartImageKey}},
      {kScriptSection, {kFileNameKey}},
      {kMusicSection, {kMusicTypeKey, kFileNameKey, kTempoKey}},
  };
  return sections;
}
