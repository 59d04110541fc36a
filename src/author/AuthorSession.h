#pragma once
// The demo as the author mode runs it: Engine.ini, the music's timing and
// the script, loaded again from disk on every save and on every seek (a
// fresh script replayed to the time, see seek_replay.h). A load that fails
// leaves the running script as it was and says why in findings(). No
// window and no sound here: the application plays the music alongside.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "author/engine_messages.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "timing/MusicSource.h"

class AuthorSession {
 public:
  // `sink` must be the installed message sink while the session works.
  explicit AuthorSession(AuthorMessageSink& sink);
  ~AuthorSession();

  // Reads Engine.ini and the music's timing again, then loads the script
  // and brings it to `time`. False when any of that fails.
  bool reload(double time);
  // A fresh script at `time` from the running script's text and settings
  // (a broken save on disk does not stop seeking in the last good one).
  bool seek(double time);
  // One frame at `time`; false when the frame stopped on an engine message.
  bool frame(double time);

  bool hasScript() const { return script_ != nullptr; }
  // The running script and the clock its frames read, for the timeline.
  VLM_Script* script() const { return script_.get(); }
  MusicSource* musicClock() const { return clock_.get(); }
  const std::string& scriptName() const { return scriptName_; }
  // Frames from now on run only the wiring lines shown (see frameShowing);
  // empty: all of them. Earlier frames of a seek are replayed in full.
  void showOnly(std::vector<uint8_t> lines) { shownLines_ = std::move(lines); }
  const VLM_Surface& screen() const { return *screen_; }
  // What the checker says of the demo after the last load (errors first),
  // or why the last load or frame failed.
  const std::vector<std::string>& findings() const { return findings_.lines; }
  const OverlayFindings& overlayFindings() const { return findings_; }
  std::vector<std::string> watchedFiles() const;
  // What the last good load found in Engine.ini.
  bool moduleMusic() const { return streamTempo_ <= 0.0; }
  double streamTempo() const { return streamTempo_; }
  const std::string& musicFile() const { return musicFile_; }
  // The replay of the last successful seek or reload, for the curious.
  int64_t replayedFrames() const { return replayedFrames_; }

  // Where Up / Down and L go: a module's order positions (runs of rows in
  // one order entry), a stream's bars of 4 beats at the tempo.
  double previousSection(double time) const;
  double nextSection(double time) const;
  void sectionAround(double time, double& start, double& end) const;

 private:
  bool readSettings();
  bool build(double time, const std::string& text);

  AuthorMessageSink& sink_;
  std::unique_ptr<VLM_Surface> screen_;
  std::unique_ptr<VLM_Script> script_;
  std::unique_ptr<MusicSource> clock_;  // the position from the demo time
  std::string scriptName_;
  std::string scriptText_;  // as last read from disk
  std::string goodText_;    // of the script running now: seeks load it again
  std::string musicFile_;
  double streamTempo_ = 0.0;
  OverlayFindings findings_;
  std::vector<std::string> parameterErrors_;  // of the last good build
  int64_t replayedFrames_ = 0;
  std::vector<uint8_t> shownLines_;
};
