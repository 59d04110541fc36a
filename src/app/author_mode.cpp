/*
 * Runs the author mode's window loop. Each pass empties the message queue, carries out the seek or
 * reload those messages asked for, looks for saved files, runs a frame of the session and presents
 * it with the overlay and the timeline strip. The session, the clock and the music player each
 * hold a position, so seek(), reload() and togglePause() move them together. The timeline does not
 * act on these itself: it fills a TimelineRequest, which apply() turns into state and pending
 * flags for the loop.
 */
#include "app/author_mode.h"
#include "app/author_timeline.h"

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "author/AuthorClock.h"
#include "author/AuthorSession.h"
#include "author/FileWatcher.h"
#include "author/author_overlay.h"
#include "author/author_title.h"
#include "author/engine_messages.h"
#include "base/messages.h"
#include "demo/demo_settings.h"
#include "platform/screenshot.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMusicPlayer.h"
#include "platform/sdl/SdlSystem.h"
#include "script/shared_state.h"
#include "timing/HiResTimer.h"

namespace {

// Saves are looked for this often: a reload starts within 300 ms of one.
constexpr double kWatchSeconds = 0.1;
// Seconds moved by the left and right keys; Shift picks the large one.
constexpr double kSmallSeek = 1.0;
constexpr double kLargeSeek = 10.0;

class AuthorMode {
 public:
  // Covers a run() that is left by an exception; after a normal end this is a second call.
  ~AuthorMode() { AuthorMessageSink::uninstall(); }
  int run();

 private:
  void startMusic(double time);
  void reload();
  void seek(double time);
  void togglePause();
  bool handle(const WindowMessage& message);  // false: quit
  void apply(const TimelineRequest& request);
  void report(const char* what);
  void showTitle(double time);

  // Declared before session_, which is constructed with a reference to it and must be destroyed
  // first.
  AuthorMessageSink sink_;
  SdlDisplay display_;
  AuthorSession session_{sink_};
  AuthorClock clock_;
  FileWatcher watcher_;
  ScreenshotTaker screenshots_;
  std::unique_ptr<SdlMusicPlayer> music_;
  // Seek keys pressed together (held keys repeat) make one seek.
  bool seekPending_ = false;
  // Holds a meaning only while seekPending_ is set; handle() then counts further key presses from
  // it.
  double seekTarget_ = 0.0;
  bool looping_ = false;
  double loopStart_ = 0.0;
  double loopEnd_ = 0.0;
  AuthorStatus status_;
  AuthorTimeline timeline_;
  bool reloadPending_ = false;  // a tracker step was written
  std::string folder_;
  std::string title_;
  FindingsView findingsView_;  // F hides the list, Page Up / Down scroll it
};

// The demo folder's own name, for the title.
std::string folderName() {
  char path[4096];
  if (getcwd(path, sizeof path) == nullptr) return "";
  const std::string folder = path;
  const size_t slash = folder.find_last_of('/');
  // "/home/demo" gives "demo". A path ending in a slash, such as the root "/", is returned whole,
  // since nothing follows the slash.
  return slash == std::string::npos || slash + 1 == folder.size() ? folder : folder.substr(slash + 1);
}

void AuthorMode::showTitle(double time) {
  AuthorTitle title;
  title.folder = folder_;
  title.time = time;
  title.module = session_.moduleMusic();
  title.position = status_.position;
  title.streamTempo = session_.streamTempo();
  title.paused = clock_.paused();
  title.looping = looping_;
  title.loopStart = loopStart_;
  title.loopEnd = loopEnd_;
  std::string text = authorTitle(title);
  // This is called on every pass, so the window system is bothered only when the text differs from
  // the last one set.
  if (text != title_) {
    title_ = std::move(text);
    display_.setTitle(title_);
  }
}

// Seeks and reloads are noted here and done later by run(), so a burst of pointer moves in one
// pass costs one seek and a burst of step edits one reload.
void AuthorMode::apply(const TimelineRequest& request) {
  if (!request.note.empty()) {
    std::fprintf(stderr, "velmor: %s\n", request.note.c_str());
    std::fflush(stderr);
  }
  if (request.loopChanged) {
    looping_ = request.looping;
    loopStart_ = request.loopStart;
    loopEnd_ = request.loopEnd;
    status_.looping = looping_;
    if (looping_) {
      std::fprintf(stderr, "velmor: loop %.2f to %.2f s\n", loopStart_, loopEnd_);
      std::fflush(stderr);
    }
  }
  if (request.seek || request.redraw) {
    seekPending_ = true;
    // A redraw without a seek becomes a seek to the present time, which makes the picture again
    // even while paused.
    seekTarget_ = request.seek ? request.seekTime : clock_.now();
  }
  if (request.reload) reloadPending_ = true;
  if (request.resized) display_.setPictureSize(kFrameWidth, timeline_.pictureHeight());
}

void AuthorMode::report(const char* what) {
  std::fprintf(stderr, "velmor: %s: %s\n", what, authorStatusLine(status_).c_str());
  if (!session_.findings().empty()) std::fprintf(stderr, "velmor: %s\n", session_.findings().front().c_str());
  std::fflush(stderr);
}

void AuthorMode::startMusic(double time) {
  // The old player goes first, so a failure below leaves silence and not the music of the former
  // settings.
  music_.reset();
  try {
    music_ = std::make_unique<SdlMusicPlayer>(readDemoSettings().music);
    music_->startMusic();
    music_->seekToSeconds(time);
    // A reload during a pause must not start the sound, so the new player is placed at the time
    // and then paused too.
    if (clock_.paused()) music_->pause();
  } catch (const EngineMessage& stop) {
    // The demo goes on silently; the message shows with the findings.
    music_.reset();
    std::fprintf(stderr, "velmor: no music: %s\n", stop.message.c_str());
  }
}

void AuthorMode::reload() {
  // Taken before the load, and given back to the clock afterwards, so that the seconds spent
  // loading do not advance the demo.
  const double time = clock_.now();
  HiResTimer timer;
  timer.start();
  const bool loaded = session_.reload(time);
  // Done after a failed load as well, so that the next save can bring the script back.
  watcher_.watch(session_.watchedFiles());
  findingsView_.firstLine = 0;
  // On failure the clock and the music are left alone and simply run on.
  if (!loaded) {
    report("reload failed, the last good script goes on");
    return;
  }
  timeline_.loaded(session_, time);
  std::fprintf(stderr, "velmor: reloaded at %.2f s: %lld frames replayed in %.0f ms\n", time,
               static_cast<long long>(session_.replayedFrames()), timer.elapsed() * 1000.0);
  clock_.seek(time);
  startMusic(time);
}

void AuthorMode::seek(double time) {
  if (time < 0.0) time = 0.0;
  // The session goes first: if it cannot reach the time, the clock and the music keep their old
  // position and stay in step with the picture.
  if (!session_.seek(time)) {
    report("seek failed");
    return;
  }
  clock_.seek(time);
  if (music_ != nullptr) music_->seekToSeconds(time);
  status_.time = time;
  status_.position = sharedState().music;
  report("seek");
}

void AuthorMode::togglePause() {
  if (clock_.paused()) {
    // Read while the clock still stands. The music is put at this same time before it resumes,
    // which removes any drift between the two.
    const double time = clock_.now();
    clock_.resume();
    if (music_ != nullptr) {
      music_->seekToSeconds(time);
      music_->resume();
    }
  } else {
    clock_.pause();
    if (music_ != nullptr) music_->pause();
    // The picture, the position and the title all at the paused time (the
    // last frame may lie a row before it), as a straight run that drew a
    // frame at that moment.
    if (session_.hasScript() && session_.frame(clock_.now())) status_.position = sharedState().music;
  }
  status_.paused = clock_.paused();
  status_.time = clock_.now();
  report(clock_.paused() ? "paused" : "resumed");
}

// The order decides who gets a message: closing and Escape, then the screenshot key, then the
// timeline, and last the keys below. A key the timeline takes never reaches the switch.
bool AuthorMode::handle(const WindowMessage& message) {
  if (message.kind == WindowMessageKind::CloseRequest) return false;
  if (message.kind == WindowMessageKind::KeyDown && message.key == kKeyEscape) return false;
  if (message.kind == WindowMessageKind::KeyDown && message.key == kKeyReturn) {
    screenshots_.takeScreenshot(session_.screen());
    return true;
  }
  TimelineRequest request;
  if (timeline_.handle(message, session_, request)) {
    apply(request);
    return true;
  }
  if (message.kind != WindowMessageKind::KeyDown) return true;
  // Counts from the pending target when there is one: three presses of Right at 20 s within one
  // pass aim at 21, 22 and 23 s, and a single seek goes to 23.
  const double now = seekPending_ ? seekTarget_ : clock_.now();
  const double step = message.shift ? kLargeSeek : kSmallSeek;
  auto seekTo = [this](double time) {
    seekPending_ = true;
    seekTarget_ = time > 0.0 ? time : 0.0;
  };
  switch (message.named) {
    case NamedKey::Space: togglePause(); break;
    case NamedKey::Left: seekTo(now - step); break;
    case NamedKey::Right: seekTo(now + step); break;
    case NamedKey::Up: seekTo(session_.previousSection(now)); break;
    case NamedKey::Down: seekTo(session_.nextSection(now)); break;
    case NamedKey::Home: seekTo(0.0); break;
    case NamedKey::F5: reload(); break;
    case NamedKey::L:
      looping_ = !looping_;
      // The loop takes the section around the pending target if a seek is waiting, not the section
      // still on screen.
      if (looping_) session_.sectionAround(now, loopStart_, loopEnd_);
      status_.looping = looping_;
      report(looping_ ? "loop" : "loop off");
      break;
    case NamedKey::F: findingsView_.listShown = !findingsView_.listShown; break;
    case NamedKey::PageUp:
      // A page moves two lines less than kMaxFindingLines. Subtracting at most firstLine itself
      // stops the scroll at the top.
      findingsView_.firstLine -= std::min(findingsView_.firstLine, kMaxFindingLines - 2);
      break;
    case NamedKey::PageDown:
      findingsView_.firstLine = std::min(findingsView_.firstLine + kMaxFindingLines - 2,
                                         lastFindingScroll(session_.overlayFindings()));
      break;
    default: break;  // the timeline's keys, handled above
  }
  return true;
}

int AuthorMode::run() {
  // The title is UTF-8 (its dashes): X11 takes window titles in the
  // character type of the locale. Numbers keep the "C" locale.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  SdlSystem system;
  // Checked before sink_ is installed, while a fatal message still ends the program.
  if (!system.hasDisplay()) fatalError(kNoDisplayMessage);
  DisplayFlags windowed;
  windowed.fullScreen = 0;
  windowed.smallScreen = 1;
  windowed.pageFlip = 0;
  display_.createWindow(windowed);
  display_.initDisplay();
  display_.enablePointer();
  display_.setPictureSize(kFrameWidth, timeline_.pictureHeight());
  folder_ = folderName();
  // From here on no message ends the process: it ends the load or frame.
  sink_.install();

  // The timeline learns of a script only when it loaded. Without one the loop still runs, showing
  // the findings and waiting for a save.
  if (session_.reload(0.0)) timeline_.loaded(session_, 0.0);
  watcher_.watch(session_.watchedFiles());
  clock_.seek(0.0);
  startMusic(0.0);
  status_.paused = false;
  report(session_.hasScript() ? "author mode" : "author mode, no good script yet");

  HiResTimer watchTimer;
  HiResTimer rateTimer;
  HiResTimer frameTimer;
  watchTimer.start();
  rateTimer.start();
  int32_t framesCounted = 0;
  std::vector<uint32_t> frame;
  std::vector<uint32_t> picture;
  for (;;) {
    WindowMessage message;
    bool quit = false;
    // The queue is emptied before anything is acted on, which is what lets repeated requests
    // merge.
    while (!quit && display_.nextMessage(message)) {
      if (!handle(message)) quit = true;
    }
    if (quit) break;
    // The seek comes before the reload, because reload() restarts from the clock's time and so
    // keeps the place just reached.
    if (seekPending_) {
      seekPending_ = false;
      seek(seekTarget_);
    }
    if (reloadPending_) {
      reloadPending_ = false;
      reload();
    }
    if (watchTimer.elapsed() >= kWatchSeconds) {
      watchTimer.start();
      if (watcher_.changed()) reload();
    }
    double time = clock_.now();
    if (looping_ && time >= loopEnd_) {
      seek(loopStart_);
      // The seek moved the clock, so the time is read again; the old value would draw a frame past
      // the loop's end.
      time = clock_.now();
    }
    if (!clock_.paused() && session_.hasScript()) {
      frameTimer.start();
      if (!session_.frame(time)) report("frame failed");
      status_.renderMilliseconds = frameTimer.elapsed() * 1000.0;
      ++framesCounted;
      // The rate is averaged over at least half a second: 30 frames in 0.5 s show as 60.
      if (rateTimer.elapsed() >= 0.5) {
        status_.framesPerSecond = framesCounted / rateTimer.elapsed();
        framesCounted = 0;
        rateTimer.start();
      }
      status_.position = sharedState().music;
    } else {
      // Nothing new is rendered while paused or without a script, but the overlay and strip below
      // are still composed so that they answer the user. The short sleep keeps this from taking a
      // whole processor core.
      SDL_Delay(10);
    }
    status_.time = time;
    status_.module = session_.moduleMusic();
    status_.streamTempo = session_.streamTempo();
    status_.paused = clock_.paused();
    composeAuthorPicture(timeline_.shownPicture(session_), authorStatusLine(status_), session_.overlayFindings(),
                         findingsView_, frame);
    // The inspect line is built before compose() updates the playing step, so the step it names is
    // that of the previous pass.
    timeline_.compose(frame, timeline_.inspectLine(session_), time, looping_, loopStart_, loopEnd_, picture);
    display_.presentPicture(picture.data());
    showTitle(time);
  }
  AuthorMessageSink::uninstall();
  // The player and the window are members and would outlive the local SdlSystem, so they are let
  // go here while it still exists.
  music_.reset();
  display_.restoreDisplayMode();
  display_.destroyWindow();
  return kExitNormal;
}

}  // namespace

int runAuthorMode() {
  AuthorMode mode;
  return mode.run();
}
