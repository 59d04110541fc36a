#pragma once
// The author mode's timeline and inspection: the strip below the picture
// (timeline_strip.h), what the mouse does in it (scrub, select a loop range,
// zoom, set tracker steps), the tracker table being edited (Tab, + / -,
// Ctrl+Z), the surface shown instead of the screen (S) and the wiring lines
// muted or played solo (M, Shift+M). What it changes is only what author
// mode shows, except a tracker step, which is written into the script.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "author/timeline_strip.h"
#include "author/tracker_tables.h"
#include "timing/ModuleTimeline.h"
#include "timing/audio_summary.h"

class AuthorSession;
class VLM_Surface;
struct WindowMessage;

// What the author mode must do after a message.
struct TimelineRequest {
  bool seek = false;
  double seekTime = 0.0;
  bool loopChanged = false;
  bool looping = false;
  double loopStart = 0.0;
  double loopEnd = 0.0;
  bool reload = false;    // a tracker table was written
  bool redraw = false;    // lines muted or shown again: seek to now
  bool resized = false;   // the strip was shown or hidden
  std::string note;       // a line for standard error
};

class AuthorTimeline {
 public:
  AuthorTimeline();
  ~AuthorTimeline();

  // After every load that succeeded: the lanes, the ruler, the sound (read
  // again only when the music changed) and the tracker tables.
  void loaded(AuthorSession& session, double time);

  bool visible() const { return visible_; }
  int32_t pictureHeight() const { return kFrameRows + (visible_ ? kStripHeight : 0); }
  static constexpr int32_t kFrameRows = 256;

  // Handles a key or mouse message meant for the timeline; false when it
  // is not one.
  bool handle(const WindowMessage& message, AuthorSession& session, TimelineRequest& request);

  // The screen, or the surface picked with S.
  const VLM_Surface& shownPicture(const AuthorSession& session);
  // What the overlay says of the inspection: the tracker and its value, the
  // surface shown, the lane under the mouse. Empty when there is nothing.
  std::string inspectLine(const AuthorSession& session) const;
  // The 512 x 256 frame (overlay drawn) with the inspect line at its foot,
  // and the strip below it.
  void compose(const std::vector<uint32_t>& frame, const std::string& inspect, double time, bool looping,
               double loopStart, double loopEnd, std::vector<uint32_t>& picture);
  double length() const { return length_; }

 private:
  void readSound(const AuthorSession& session);
  void readTables(const AuthorSession& session);
  void selectTracker(int32_t direction);
  bool setStep(AuthorSession& session, int32_t step, int32_t level, TimelineRequest& request);
  void updateShownLines(AuthorSession& session, TimelineRequest& request);
  int32_t stripY(int32_t y) const { return y - kFrameRows; }
  // The 64 rows around `time`: a module's order position, a stream's pattern.
  void patternAround(double time, double& start, double& end) const;

  bool visible_ = true;
  double length_ = 60.0;
  std::string soundOf_;  // the music file (and kind) the sound was read from
  AudioSummary sound_;
  bool hasSound_ = false;
  RulerMarks ruler_;
  ModuleTimeline timeline_;  // a module's, for its patterns
  double streamTempo_ = 0.0;
  std::vector<WiringLane> lanes_;
  TimelineView view_;

  std::unique_ptr<TrackerTableEditor> editor_;
  std::vector<TrackerTable> tables_;
  int32_t tracker_ = -1;  // index into tables_
  std::string trackerName_;
  std::string readOnly_;  // why the script cannot be edited
  int32_t playingStep_ = -1;
  std::string lastRefusal_;  // why the last step could not be written

  int32_t surface_ = -1;  // -1: the screen
  std::string surfaceName_;
  std::unique_ptr<VLM_Surface> surfaceView_;

  std::vector<uint8_t> muted_;
  int32_t solo_ = -1;
  int32_t hoveredLane_ = -1;

  enum class Drag { None, Scrub, Loop, Steps };
  Drag drag_ = Drag::None;
  double dragFrom_ = 0.0;
  int32_t dragFromX_ = 0;
  int32_t dragToX_ = 0;
};
