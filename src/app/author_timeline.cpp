/*
 * Keeps what the timeline strip shows and turns keys and pointer events into edits and requests.
 * loaded() gathers the sound summary, the tracker tables and the lanes after a script load;
 * handle() changes selection, view and drag state and fills a TimelineRequest for the caller;
 * compose() joins the frame, the inspect line and the strip into one picture. An index of -1
 * stands for nothing selected, be it tracker, surface, solo or hovered lane. Mutes and solo refer
 * to lanes by index, so they are valid only for the present list of lanes.
 */
#include "app/author_timeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "author/AuthorSession.h"
#include "author/inspect.h"
#include "platform/bitmap_font.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/stream_summary.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/module_timing.h"

namespace {

constexpr double kZoomStep = 0.8;
constexpr int32_t kClickSlop = 3;  // pixels a click may move and stay a click
constexpr uint32_t kInspectInk = 0x00FFC060u;
// Length given to the strip when no music could be read, so that it still has a span to show.
constexpr double kNoMusicSeconds = 60.0;

// The music file as the sound was read from it: kind, name, size, time.
std::string musicIdentity(const AuthorSession& session) {
  struct stat status{};
  // A missing file gets size -1, so its identity changes once it appears and the sound is then
  // read.
  const bool found = stat(session.musicFile().c_str(), &status) == 0;
  char identity[64];
  std::snprintf(identity, sizeof identity, "%c %lld %lld ", session.moduleMusic() ? 'm' : 's',
                found ? static_cast<long long>(status.st_size) : -1LL,
                found ? static_cast<long long>(status.st_mtim.tv_sec) : 0LL);
  return identity + session.musicFile();
}

int32_t stepOfRow(int32_t row) {
  const int32_t step = row % kTrackerSteps;
  // The remainder of a negative row is negative in C++: row -1 becomes kTrackerSteps - 1, the last
  // step.
  return step < 0 ? step + kTrackerSteps : step;
}

}  // namespace

AuthorTimeline::AuthorTimeline() : surfaceView_(std::make_unique<VLM_Surface>(512, 256)) {}
AuthorTimeline::~AuthorTimeline() = default;

// The music is summarised again only when its identity changed, so saving the script alone neither
// reads the whole file again nor resets the zoom.
void AuthorTimeline::readSound(const AuthorSession& session) {
  const std::string identity = musicIdentity(session);
  if (identity != soundOf_) {
    // Stored before reading, so a file that fails is not tried again at each reload until it
    // changes.
    soundOf_ = identity;
    hasSound_ = false;
    // The defaults for no music are set first; a failed read then leaves a consistent state
    // behind.
    length_ = kNoMusicSeconds;
    timeline_.clear();
    if (session.moduleMusic()) {
      if (buildModuleTimelineFromFile(session.musicFile(), timeline_, &sound_)) {
        hasSound_ = true;
        length_ = static_cast<double>(timeline_.frames()) / ModuleTimeline::kSampleRate;
        ruler_ = moduleRuler(timeline_);
      }
    } else {
      double seconds = 0.0;
      if (summarizeStream(session.musicFile(), sound_, seconds)) {
        hasSound_ = true;
        length_ = seconds;
      }
    }
    view_.showAll(length_);
  }
  // The tempo can change without the music file changing, so it is taken on every load. Zero marks
  // a module and sends patternAround() to the module's own timeline.
  streamTempo_ = session.moduleMusic() ? 0.0 : session.streamTempo();
  if (!session.moduleMusic()) ruler_ = streamRuler(streamTempo_);
}

// Gives the bounds of the pattern being played, or 0 and 0 when there is neither a tempo nor a
// module timeline.
void AuthorTimeline::patternAround(double time, double& start, double& end) const {
  start = 0.0;
  end = 0.0;
  if (streamTempo_ > 0.0) {
    // 64 rows at 8 rows a beat.
    const double pattern = 64.0 / 8.0 * 60.0 / streamTempo_;
    // At 125 BPM a pattern lasts 64 / 8 * 60 / 125 = 3.84 s; time 10 lies in the third one, from
    // 7.68 to 11.52 s.
    start = std::floor(std::max(time, 0.0) / pattern) * pattern;
    end = start + pattern;
  } else if (!timeline_.empty()) {
    const int64_t frame = moduleFrameAtSeconds(std::max(time, 0.0));
    // A module's patterns need not last equally long, so the bounds come from the order run that
    // holds this frame.
    start = static_cast<double>(timeline_.orderRunStart(frame)) / ModuleTimeline::kSampleRate;
    end = static_cast<double>(timeline_.orderRunEnd(frame)) / ModuleTimeline::kSampleRate;
  }
}

void AuthorTimeline::readTables(const AuthorSession& session) {
  // The editor is kept across reloads while the script name stays the same, because Ctrl+Z asks
  // this object to undo.
  if (editor_ == nullptr || editor_->fileName() != session.scriptName()) {
    editor_ = std::make_unique<TrackerTableEditor>(session.scriptName());
  }
  std::string error;
  tables_.clear();
  editor_->read(tables_, error);
  readOnly_ = editor_->whyReadOnly();
  // The same tracker stays selected, found by its name.
  tracker_ = -1;
  for (size_t i = 0; i < tables_.size(); ++i) {
    // Indices may shift when the script is edited, so the name decides. If two tables share it,
    // the later one is selected.
    if (tables_[i].name == trackerName_) tracker_ = static_cast<int32_t>(i);
  }
  if (tracker_ < 0) trackerName_.clear();
}

// The sound comes first because computeLanes() needs length_. Without a script or a clock the
// former lanes stay as they are.
void AuthorTimeline::loaded(AuthorSession& session, double time) {
  readSound(session);
  readTables(session);
  VLM_Script* script = session.script();
  MusicSource* clock = session.musicClock();
  if (script == nullptr || clock == nullptr) return;
  VLM_Surface screen;  // stands for OUT; nothing is drawn
  std::vector<WiringLane> lanes = computeLanes(*script, screen, *clock, length_);
  // The functions and the position as they were at `time`.
  refreshMusicPosition(*clock, time);
  script->beginFrame(static_cast<float>(time), nullptr);
  bool sameLines = lanes.size() == lanes_.size();
  // Lanes count as unchanged when the same lines stand in the same places; only then do the
  // indices in muted_ and solo_ still point to the lanes the user chose.
  for (size_t i = 0; sameLines && i < lanes.size(); ++i) sameLines = lanes[i].line == lanes_[i].line;
  lanes_ = std::move(lanes);
  if (!sameLines) {
    // One entry per lane: handle() and compose() index muted_ by lane without checking its size.
    muted_.assign(lanes_.size(), 0);
    solo_ = -1;
    session.showOnly({});
  }
  if (surface_ >= static_cast<int32_t>(script->surfaceCount())) surface_ = -1;
}

// Steps through the tables with "none" as one more stop. With three tables, going forward from 2
// gives 3 and so -1; going back from -1 gives -2 and so 2.
void AuthorTimeline::selectTracker(int32_t direction) {
  const auto count = static_cast<int32_t>(tables_.size());
  if (count == 0) return;
  // Past the last one: none selected.
  int32_t next = tracker_ + direction;
  if (next < -1) next = count - 1;
  if (next >= count) next = -1;
  tracker_ = next;
  trackerName_ = tracker_ >= 0 ? tables_[static_cast<size_t>(tracker_)].name : "";
}

// Writes one step to the script file and returns true only if the file was changed. The caller
// learns of it through the request's reload flag and note.
bool AuthorTimeline::setStep(AuthorSession& session, int32_t step, int32_t level, TimelineRequest& request) {
  if (tracker_ < 0 || editor_ == nullptr) return false;
  TrackerTable& table = tables_[static_cast<size_t>(tracker_)];
  // A drag reports the same step many times; without this check each report would write the file
  // and ask for a reload.
  if (table.valid() && table.level(step) == level) return false;
  std::string error;
  if (!editor_->setStep(static_cast<size_t>(tracker_), table.name, step, level, error)) {
    // Said once, not at every step of a drag.
    if (error != lastRefusal_) request.note = error;
    lastRefusal_ = error;
    return false;
  }
  lastRefusal_.clear();
  // The copy in memory follows at once, so the next move of the drag compares with the new level
  // and the strip shows it before the reload.
  table.digits = digitsWithStep(table, step, level);
  request.reload = true;
  char note[96];
  std::snprintf(note, sizeof note, "tracker %s step %d set to %d in %s", table.name.c_str(), step, level,
                session.scriptName().c_str());
  request.note = note;
  return true;
}

void AuthorTimeline::updateShownLines(AuthorSession& session, TimelineRequest& request) {
  std::vector<uint8_t> shown(lanes_.size(), 1);
  bool all = true;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Solo outranks mute. Of three lanes with lane 1 muted, the result is 1, 0, 1; with lane 2
    // solo it is 0, 0, 1 whatever is muted.
    shown[i] = solo_ >= 0 ? (static_cast<int32_t>(i) == solo_ ? 1 : 0) : (muted_[i] != 0 ? 0 : 1);
    all = all && shown[i] != 0;
  }
  // An empty list stands for no restriction, as in loaded().
  session.showOnly(all ? std::vector<uint8_t>{} : shown);
  request.redraw = true;
}

// Returns true when the message was used up; on false the caller may give the key a meaning of its
// own.
bool AuthorTimeline::handle(const WindowMessage& message, AuthorSession& session, TimelineRequest& request) {
  if (message.kind == WindowMessageKind::KeyDown) {
    switch (message.named) {
      case NamedKey::T:
        visible_ = !visible_;
        hoveredLane_ = -1;
        // A hidden strip receives no pointer events, so the release that would end a drag would be
        // missed.
        drag_ = Drag::None;
        request.resized = true;
        return true;
      case NamedKey::Tab:
        selectTracker(message.shift ? -1 : 1);
        request.note = tracker_ >= 0 ? "tracker " + trackerName_ : "no tracker";
        return true;
      case NamedKey::Plus:
      case NamedKey::Minus:
        // playingStep_ comes from the last compose(). At the lowest or highest level the key is
        // still used up but changes nothing.
        if (tracker_ >= 0 && playingStep_ >= 0) {
          const int32_t level = tables_[static_cast<size_t>(tracker_)].level(playingStep_) +
                                (message.named == NamedKey::Plus ? 1 : -1);
          if (level >= 0 && level < kTrackerLevels) setStep(session, playingStep_, level, request);
        }
        return true;
      case NamedKey::Z: {
        if (!message.control || editor_ == nullptr) return false;
        std::string error;
        if (editor_->undo(error)) {
          request.reload = true;
          request.note = "undone in " + session.scriptName();
        } else {
          request.note = error;
        }
        return true;
      }
      case NamedKey::S: {
        const VLM_Script* script = session.script();
        const auto count = script == nullptr ? 0 : static_cast<int32_t>(script->surfaceCount());
        // Walks the script's surfaces with -1, the screen itself, between the last and the first.
        // With two surfaces S gives 0, 1, -1; with none it stays at -1.
        surface_ += message.shift ? -1 : 1;
        if (surface_ >= count) surface_ = -1;
        if (surface_ < -1) surface_ = count - 1;
        return true;
      }
      case NamedKey::M:
        if (hoveredLane_ < 0 || static_cast<size_t>(hoveredLane_) >= lanes_.size()) return true;
        if (message.shift) {
          // A second press on the solo lane ends the solo. The mutes are untouched by it and count
          // again afterwards.
          solo_ = solo_ == hoveredLane_ ? -1 : hoveredLane_;
        } else {
          muted_[static_cast<size_t>(hoveredLane_)] ^= 1;
        }
        updateShownLines(session, request);
        return true;
      default:
        return false;
    }
  }
  if (message.pointer == PointerEvent::None || !visible_) return false;
  // A drag may leave the window; its position is then held at the nearest edge.
  const int32_t x = std::clamp(message.x, 0, kStripWidth - 1);
  const int32_t y = stripY(message.y);
  const double timeAtX = std::clamp(view_.timeAt(x), 0.0, length_);
  switch (message.pointer) {
    case PointerEvent::Wheel:
      // The factor is 0.8 to the power of the wheel count: 1 gives 0.8, 2 gives 0.64 and -1 gives
      // 1.25. The column under the pointer is the zoom's centre.
      if (y >= 0 && message.wheel != 0) view_.zoom(std::pow(kZoomStep, message.wheel), x, length_);
      return true;
    case PointerEvent::Press: {
      if (y < 0) return false;
      const StripBand band = stripBandAt(y);
      // The press alone settles what the drag does until its release: the steps band edits, Shift
      // elsewhere marks a loop, and anything else scrubs.
      if (band == StripBand::Steps) {
        drag_ = Drag::Steps;
        setStep(session, stepAt(x), stepLevelAt(y), request);
      } else if (message.shift) {
        drag_ = Drag::Loop;
        // The time marks one end of the loop and survives a change of view; the column serves to
        // tell a click from a drag.
        dragFrom_ = timeAtX;
        dragFromX_ = x;
      } else {
        drag_ = Drag::Scrub;
        request.seek = true;
        request.seekTime = timeAtX;
      }
      return true;
    }
    case PointerEvent::Move:
      hoveredLane_ = y >= 0 ? laneAt(y, lanes_.size()) : -1;
      if (drag_ == Drag::Scrub) {
        request.seek = true;
        request.seekTime = timeAtX;
      } else if (drag_ == Drag::Steps) {
        // Leaving the band upwards or downwards goes on editing with the level at its nearest
        // edge.
        setStep(session, stepAt(x), stepLevelAt(std::clamp(y, kStepsTop, kLanesTop - 1)), request);
      }
      dragToX_ = x;
      return drag_ != Drag::None || y >= 0;
    case PointerEvent::Release: {
      const Drag ended = drag_;
      drag_ = Drag::None;
      // Scrubs and step edits made their requests along the way, so the release has nothing left
      // to do for them.
      if (ended != Drag::Loop) return ended != Drag::None;
      request.loopChanged = true;
      // A movement of 0 to 2 pixels is a click and clears the loop; from 3 pixels on it sets one.
      if (std::abs(x - dragFromX_) < kClickSlop) {
        request.looping = false;
        request.note = "loop cleared";
        return true;
      }
      request.looping = true;
      // Either direction works: pressed at 12 s and released at 8 s gives a loop from 8 to 12 s,
      // and playing moves to 8.
      request.loopStart = std::min(dragFrom_, timeAtX);
      request.loopEnd = std::max(dragFrom_, timeAtX);
      request.seek = true;
      request.seekTime = request.loopStart;
      return true;
    }
    default:
      return false;
  }
}

const VLM_Surface& AuthorTimeline::shownPicture(const AuthorSession& session) {
  const VLM_Script* script = session.script();
  // The script may have gone or lost surfaces since the choice was made; the view then falls back
  // to the screen.
  if (surface_ < 0 || script == nullptr || static_cast<size_t>(surface_) >= script->surfaceCount()) {
    surface_ = -1;
    return session.screen();
  }
  viewOfSurface(*script->surfaceAt(static_cast<size_t>(surface_)), *surfaceView_);
  // The same surface is filled again at each call, so the returned picture holds until the next
  // one.
  return *surfaceView_;
}

std::string AuthorTimeline::inspectLine(const AuthorSession& session) const {
  std::string line;
  auto add = [&line](const std::string& part) { line += (line.empty() ? "" : "   ") + part; };
  const VLM_Script* script = session.script();
  if (tracker_ >= 0 && script != nullptr) {
    const VLM_Fonction* function = script->findFunction(trackerName_);
    char text[96];
    std::snprintf(text, sizeof text, "%s %.3f  step %d", trackerName_.c_str(),
                  function != nullptr ? static_cast<double>(function->value()) : 0.0, playingStep_);
    add(text);
    if (!readOnly_.empty()) add("read-only");
  }
  if (surface_ >= 0 && script != nullptr) {
    // The index is not checked here: this relies on shownPicture() having run earlier in the same
    // pass and dropped a stale one.
    const VLM_Surface& surface = *script->surfaceAt(static_cast<size_t>(surface_));
    add("surface " + script->surfaceName(static_cast<size_t>(surface_)) + " " + std::to_string(surface.width) +
        "x" + std::to_string(surface.height));
  }
  if (hoveredLane_ >= 0 && static_cast<size_t>(hoveredLane_) < lanes_.size()) {
    const bool solo = solo_ == hoveredLane_;
    // The same rule as in updateShownLines(): during a solo, the other lanes count as muted.
    const bool muted = solo_ >= 0 ? !solo : muted_[static_cast<size_t>(hoveredLane_)] != 0;
    add(lanes_[static_cast<size_t>(hoveredLane_)].line + (solo ? "  solo" : (muted ? "  muted" : "")));
  }
  return line;
}

void AuthorTimeline::compose(const std::vector<uint32_t>& frame, const std::string& inspect, double time,
                             bool looping, double loopStart, double loopEnd, std::vector<uint32_t>& picture) {
  // Set before the test for a hidden strip, since the plus and minus keys edit this step even
  // then.
  playingStep_ = stepOfRow(sharedState().music.row);
  picture.resize(static_cast<size_t>(kStripWidth) * pictureHeight());
  // Copies no more than the smaller of the two holds, so an empty or short frame is not read past
  // its end.
  std::copy(frame.begin(), frame.begin() + std::min(frame.size(), picture.size()), picture.begin());
  if (!inspect.empty()) {
    // The line covers the bottom rows of the frame, so the picture does not grow when there is
    // something to inspect.
    constexpr int32_t kLineTop = kFrameRows - kGlyphHeight - 4;
    std::fill(picture.begin() + static_cast<ptrdiff_t>(kLineTop) * kStripWidth,
              picture.begin() + static_cast<ptrdiff_t>(kFrameRows) * kStripWidth, 0u);
    drawText(picture.data(), kStripWidth, kFrameRows, 2, kLineTop + 2, inspect, kInspectInk, 1);
  }
  if (!visible_) return;
  // The view stands still during a scrub; following the time would slide the strip under the
  // pointer and change the time it points at.
  if (drag_ != Drag::Scrub) view_.follow(time, length_);
  TimelineState state;
  state.time = time;
  state.looping = looping;
  state.loopStart = loopStart;
  state.loopEnd = loopEnd;
  // Shows the loop being drawn before the release makes it real; the loop passed in is left aside
  // meanwhile.
  if (drag_ == Drag::Loop) {
    state.looping = true;
    state.loopStart = std::min(dragFrom_, view_.timeAt(dragToX_));
    state.loopEnd = std::max(dragFrom_, view_.timeAt(dragToX_));
  }
  state.tracker = tracker_ >= 0 ? &tables_[static_cast<size_t>(tracker_)] : nullptr;
  state.playingStep = playingStep_;
  patternAround(time, state.patternStart, state.patternEnd);
  state.trackerReadOnly = !readOnly_.empty();
  // laneShown stays empty when nothing is muted or solo.
  if (solo_ >= 0 || std::find(muted_.begin(), muted_.end(), 1) != muted_.end()) {
    state.laneShown.resize(lanes_.size());
    for (size_t i = 0; i < lanes_.size(); ++i) {
      state.laneShown[i] = solo_ >= 0 ? (static_cast<int32_t>(i) == solo_) : (muted_[i] == 0);
    }
  }
  state.hoveredLane = hoveredLane_;
  const TimelineContent content{length_, &ruler_, hasSound_ ? &sound_ : nullptr, &lanes_};
  // The strip starts right below the frame's kFrameRows rows, in the space pictureHeight() gave
  // the buffer.
  drawTimelineStrip(picture.data() + static_cast<size_t>(kFrameRows) * kStripWidth, content, view_, state);
}
