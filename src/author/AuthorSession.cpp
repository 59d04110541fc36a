/*
 * Loads the demo and brings it to a requested time by replaying a fresh script. reload() reads the
 * settings and the script from disk, while seek() reuses the last text that built; both hand the
 * text to build(), which works on a new script and screen and swaps them in only on success.
 * frame() then goes on drawing with that pair. An engine message thrown along the way becomes
 * findings and a false result.
 */
#include "author/AuthorSession.h"

#include <cmath>
#include <new>

#include "author/FileWatcher.h"
#include "author/inspect.h"
#include "author/seek_replay.h"
#include "demo/demo_opener.h"
#include "script/shared_state.h"
#include "timing/module_timing.h"

namespace {

constexpr double kBeatsPerBar = 4.0;

}  // namespace

AuthorSession::AuthorSession(AuthorMessageSink& sink) : sink_(sink), screen_(makeScreen()) {}

AuthorSession::~AuthorSession() = default;

bool AuthorSession::readSettings() {
  try {
    const DemoSettings settings = readDemoSettings();
    // Made before any member is assigned, so a throw here leaves the previous names, tempo and
    // clock together.
    std::unique_ptr<MusicSource> clock = makeMusicClock(settings.music);
    scriptName_ = settings.scriptName;
    musicFile_ = settings.music.fileName;
    streamTempo_ = settings.music.isStream() ? settings.music.tempo : 0.0;
    clock_ = std::move(clock);
    return true;
  } catch (const EngineMessage& stop) {
    findings_ = reloadFindings(stop, sink_.takeParameterErrors());
    return false;
  }
}

bool AuthorSession::reload(double time) {
  if (!readSettings()) return false;
  std::string text;
  if (!readWholeFile(scriptName_, text)) {
    findings_ = reloadFindings(EngineMessage{kFatalCaption, loadFailureMessage(kScriptNotFound), kExitFatal}, {});
    return false;
  }
  // Kept even when the build below fails, so watchedFiles() follows the names in the broken script
  // too.
  scriptText_ = text;
  if (!build(time, text)) return false;
  // Seeks replay the same text: only a reload has something new to check.
  findings_ = loadedFindings(parameterErrors_);
  return true;
}

bool AuthorSession::seek(double time) {
  // goodText_ stays empty until a first build succeeds, so until then a seek goes back to the
  // disk.
  if (clock_ == nullptr || goodText_.empty()) return reload(time);
  return build(time, goodText_);
}

bool AuthorSession::build(double time, const std::string& text) {
  // A fresh run starts from the state of a new process; the running script
  // gets its state back if this one fails.
  const SharedStateSnapshot running = saveSharedState();
  resetSharedState();
  // Drops errors left from earlier work, so those taken after the replay belong to this build.
  sink_.takeParameterErrors();
  std::unique_ptr<VLM_Surface> screen = makeScreen();
  auto script = std::make_unique<VLM_Script>();
  try {
    const LoadResult loaded = script->loadText(text);
    if (loaded != kScriptLoaded) fatalError(loadFailureMessage(loaded));
    replayedFrames_ = replayBefore(*script, *screen, time, *clock_).frames;
    frameShowing(*script, *screen, *clock_, time, shownLines_);
  } catch (const EngineMessage& stop) {
    findings_ = reloadFindings(stop, sink_.takeParameterErrors());
    restoreSharedState(running);
    return false;
  } catch (const std::bad_alloc&) {
    findings_ = reloadFindings(EngineMessage{kFatalCaption, kOutOfMemoryMessage, kExitFatal}, sink_.takeParameterErrors());
    restoreSharedState(running);
    return false;
  }
  parameterErrors_ = sink_.takeParameterErrors();
  script_ = std::move(script);
  screen_ = std::move(screen);
  goodText_ = text;
  return true;
}

bool AuthorSession::frame(double time) {
  if (script_ == nullptr) return false;
  try {
    frameShowing(*script_, *screen_, *clock_, time, shownLines_);
  } catch (const EngineMessage& stop) {
    findings_ = reloadFindings(stop, sink_.takeParameterErrors());
    return false;
  }
  return true;
}

std::vector<std::string> AuthorSession::watchedFiles() const {
  return demoFiles(kSettingsFileName, scriptName_, musicFile_, scriptText_);
}

double AuthorSession::previousSection(double time) const {
  double start = 0.0;
  double end = 0.0;
  sectionAround(time, start, end);
  if (start <= 0.0) return 0.0;
  // A microsecond before the start lies in the section before: with 2 s bars, 5.0 gives start 4.0,
  // then 3.999999 gives 2.0.
  sectionAround(start - 1e-6, start, end);
  return start;
}

double AuthorSession::nextSection(double time) const {
  double start = 0.0;
  double end = 0.0;
  sectionAround(time, start, end);
  return end;
}

void AuthorSession::sectionAround(double time, double& start, double& end) const {
  if (time < 0.0) time = 0.0;
  if (!moduleMusic()) {
    // The tempo is above zero here, as moduleMusic() was false. At 120 a bar lasts 4 * 60 / 120 =
    // 2 s, so time 5.0 falls in 4.0 to 6.0.
    const double bar = kBeatsPerBar * 60.0 / streamTempo_;
    start = std::floor(time / bar) * bar;
    end = start + bar;
    return;
  }
  const auto* module = dynamic_cast<const ModuleClockMusicSource*>(clock_.get());
  if (module == nullptr || module->timeline().empty()) {
    start = 0.0;
    // With no timeline the section ends at the time asked for, so nextSection() stays put and
    // previousSection() goes to 0.
    end = time;
    return;
  }
  const ModuleTimeline& timeline = module->timeline();
  const int64_t frame = moduleFrameAtSeconds(time);
  start = static_cast<double>(timeline.orderRunStart(frame)) / ModuleTimeline::kSampleRate;
  end = static_cast<double>(timeline.orderRunEnd(frame)) / ModuleTimeline::kSampleRate;
}
