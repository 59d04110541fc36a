/*
 * Plays a module or a sound file through an SDL audio device and works out which part of it is
 * being heard. SDL calls audioCallback on its own thread; that renders the samples and counts
 * frames, and readPosition turns the counts into a music position on the caller's thread. lock_
 * guards the counters and the timeline they share. The decoders have no such lock: they are set up
 * while the device is still paused, changed under the device lock, and freed after the device is
 * closed.
 */
#include "platform/sdl/SdlMusicPlayer.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "script/shared_state.h"
#include "timing/music_clock.h"

namespace {

// At 44100 Hz, 1024 frames last about 23 ms, the delay that heardFrames has to allow for.
constexpr int32_t kDeviceBufferFrames = 1024;
constexpr int32_t kDecodeFrames = 1024;

std::vector<uint8_t> readWholeFile(const std::string& fileName, bool& ok) {
  std::vector<uint8_t> bytes;
  ok = false;
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // ok tells a read error from an empty file. After an error the bytes read so far are still
  // returned, so callers must test ok first.
  ok = std::ferror(file) == 0;
  std::fclose(file);
  return bytes;
}

}  // namespace

// Each text is a predicate to put after the file's name. The tests follow those of startMusic, so
// a change to either belongs in both.
std::string musicFileProblem(int32_t type, const std::string& fileName) {
  if (type != 1) {
    bool read = false;
    const std::vector<uint8_t> bytes = readWholeFile(fileName, read);
    if (!read) return "cannot be read";
    if (bytes.empty()) return "is empty";
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                                nullptr, nullptr);
    if (module == nullptr) return "is no module libopenmpt can play (with Type = 1 it would be read as a stream)";
    openmpt_module_destroy(module);
    return "";
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(fileName.c_str(), SFM_READ, &info);
  if (file == nullptr) return "is no sound file libsndfile can read (without Type = 1 it would be read as a module)";
  sf_close(file);
  if (info.channels <= 0 || info.samplerate <= 0) return "has no channels or no sample rate";
  if (info.channels > 8) return "has more than 8 channels";
  return "";
}

SdlMusicPlayer::SdlMusicPlayer(const MusicSettings& settings) : settings_(settings) {}

SdlMusicPlayer::~SdlMusicPlayer() { stopMusic(); }

// No changes to the wanted format are allowed, so SDL converts where needed and the callback gets
// stereo floats at kOutputRate. The buffer size is taken from what SDL reports. On failure the
// audio subsystem is closed again, leaving nothing for the caller to undo.
bool SdlMusicPlayer::openDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = kOutputRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = &SdlMusicPlayer::audioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ != 0) {
      deviceBufferFrames_ = obtained.samples;
      return true;
    }
    // The subsystem has to be shut down first, because the driver is chosen when it is
    // initialised.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // No sound device: the dummy driver consumes the music at the real rate.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  deviceBufferFrames_ = obtained.samples;
  return true;
}

void SdlMusicPlayer::startMusic() {
  const std::string& fileName = settings_.fileName;
  if (!settings_.isStream()) {
    kind_ = Kind::Module;
    if (!openDevice()) fatalError(kNoSoundSystemMessage);
    // Records that openDevice left the subsystem initialised, so that stopMusic closes it exactly
    // once.
    audioStarted_ = true;
    bool read = false;
    // The bytes may go when this function ends: libopenmpt does not need them once the module is
    // created.
    const std::vector<uint8_t> bytes = readWholeFile(fileName, read);
    if (read && !bytes.empty()) {
      module_ = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                   openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    }
    if (module_ == nullptr) fatalError(kCannotLoadMusicMessage);
    // The device opens paused. Starting it only now ensures that the callback finds module_ ready.
    SDL_PauseAudioDevice(device_, 0);
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) fatalError(kCannotPlayMusicMessage);
    // A module lets frames be shown at once; a stream leaves this to the flag that readPosition
    // returns.
    sharedState().presentEnabled = true;
    return;
  }
  kind_ = Kind::Stream;
  if (!openDevice()) fatalError(kNoSoundSystemMessage);
  audioStarted_ = true;
  SF_INFO info{};
  file_ = sf_open(fileName.c_str(), SFM_READ, &info);
  if (file_ == nullptr || info.channels <= 0 || info.samplerate <= 0) fatalError(kCannotCreateStreamMessage);
  fileRate_ = info.samplerate;
  fileChannels_ = info.channels;
  // The cap keeps the channel count within Uint8; a file with more than 8 channels is refused just
  // below.
  converter_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(std::min(fileChannels_, 8)), fileRate_,
                                  AUDIO_F32SYS, 2, kOutputRate);
  if (converter_ == nullptr || fileChannels_ > 8) fatalError(kCannotCreateStreamMessage);
  // Room for one read: 1024 frames of a stereo file take 2048 floats.
  decodeBuffer_.assign(static_cast<size_t>(kDecodeFrames) * fileChannels_, 0.0f);
  SDL_PauseAudioDevice(device_, 0);
  if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) fatalError(kCannotPlayStreamMessage);
  // presentEnabled is set by the first frames, once 0.1 s has played.
}

// The device goes first, since closing it ends the callbacks that use the module, converter and
// file. Each step tests its own handle, so this also works after a partial start or a second time.
void SdlMusicPlayer::stopMusic() {
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 1);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (audioStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }
  if (module_ != nullptr) openmpt_module_destroy(module_);
  module_ = nullptr;
  if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
  converter_ = nullptr;
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  kind_ = Kind::None;
}

void SdlMusicPlayer::audioCallback(void* self, Uint8* stream, int length) {
  auto* player = static_cast<SdlMusicPlayer*>(self);
  // A stereo float frame takes 8 bytes, so a request of 8192 bytes is 1024 frames.
  const int32_t frames = length / static_cast<int32_t>(2 * sizeof(float));
  auto* out = reinterpret_cast<float*>(stream);
  {
    std::lock_guard<std::mutex> guard(player->lock_);
    // Taken before rendering adds to the count: these are the frames handed over earlier, paired
    // with the time of this request for heardFrames.
    player->requestFrame_ = player->renderedFrames_;
    player->requestCounter_ = SDL_GetPerformanceCounter();
  }
  if (player->kind_ == Kind::Module) {
    player->renderModule(out, frames);
  } else if (player->kind_ == Kind::Stream) {
    player->renderStream(out, frames);
  } else {
    std::memset(stream, 0, static_cast<size_t>(length));
  }
}

void SdlMusicPlayer::renderModule(float* out, int32_t frames) {
  // Small blocks, so that the start of every row is known to within a
  // block and the progress within the row can be measured from it.
  constexpr int32_t kBlock = ModuleTimeline::kBlockFrames;
  for (int32_t done = 0; done < frames; done += kBlock) {
    const int32_t count = std::min(kBlock, frames - done);
    float* block = out + static_cast<ptrdiff_t>(done) * 2;
    const size_t got = openmpt_module_read_interleaved_float_stereo(module_, kOutputRate, count, block);
    if (got < static_cast<size_t>(count)) {
      // A module that has ended returns fewer frames than asked; the rest of the block becomes
      // silence. Indices are doubled because each frame is two floats.
      std::fill(block + got * 2, block + static_cast<size_t>(count) * 2, 0.0f);
    }
    // Read after the block is rendered, so the values describe the module's state at the block's
    // end.
    const int32_t order = openmpt_module_get_current_order(module_);
    const int32_t row = openmpt_module_get_current_row(module_);
    const int32_t speed = openmpt_module_get_current_speed(module_);
    const int32_t tempo = openmpt_module_get_current_tempo(module_);
    // Locked only for the bookkeeping, so that decoding does not hold up readPosition.
    std::lock_guard<std::mutex> guard(lock_);
    timeline_.addBlock(count, order, row, speed, tempo);
    renderedFrames_ += count;
  }
}

void SdlMusicPlayer::renderStream(float* out, int32_t frames) {
  const int wantedBytes = frames * static_cast<int>(2 * sizeof(float));
  // Decodes until the converter can fill the request. The loop is needed because one read may
  // yield fewer output frames than asked, for instance when the file's rate is above the output
  // rate.
  while (!fileEnded_ && SDL_AudioStreamAvailable(converter_) < wantedBytes) {
    const sf_count_t got = sf_readf_float(file_, decodeBuffer_.data(), kDecodeFrames);
    if (got <= 0) {
      fileEnded_ = true;
      // The converter holds back some input while resampling; flushing releases the last of it.
      SDL_AudioStreamFlush(converter_);
      break;
    }
    SDL_AudioStreamPut(converter_, decodeBuffer_.data(),
                       static_cast<int>(got * fileChannels_ * static_cast<sf_count_t>(sizeof(float))));
  }
  // An error returns a negative count, which is treated as no data and so becomes silence.
  const int gotBytes = std::max(0, SDL_AudioStreamGet(converter_, out, wantedBytes));
  const int32_t gotFrames = gotBytes / static_cast<int32_t>(2 * sizeof(float));
  std::fill(out + static_cast<ptrdiff_t>(gotFrames) * 2, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
  std::lock_guard<std::mutex> guard(lock_);
  // Silence counts as rendered but not as music, which lets readPosition stop at the end of the
  // file.
  renderedFrames_ += frames;
  musicFrames_ += gotFrames;
}

// Example: with 4096 frames rendered before the last request, a buffer of 1024 and 10 ms since,
// the result is 3072 + 441 = 3513. It cannot pass 4096 until the next request, so a late callback
// holds the position instead of letting it run ahead. Before the first request it is 0.
int64_t SdlMusicPlayer::heardFrames() {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t oldest = std::max<int64_t>(0, requestFrame_ - deviceBufferFrames_);
  if (requestCounter_ == 0) return 0;
  const double since = static_cast<double>(SDL_GetPerformanceCounter() - requestCounter_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  const int64_t heard = oldest + static_cast<int64_t>(since * kOutputRate);
  return std::min(heard, requestFrame_);
}

MusicReading SdlMusicPlayer::readPosition(double) {
  if (kind_ == Kind::Stream) {
    int64_t heard = heardFrames();
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Once the file has ended, the count of real music frames caps the position, though silence
      // plays on.
      heard = std::min(heard, musicFrames_);
    }
    const float seconds = streamBytesToSeconds(streamBytesPlayed(heard, fileRate_, fileChannels_), fileRate_,
                                               fileChannels_);
    return MusicReading{streamPositionFromSeconds(seconds, settings_.tempo), seconds > kStreamPresentAfterSeconds};
  }
  if (kind_ != Kind::Module) return MusicReading{};
  // Called before the guard is taken: heardFrames locks the same mutex, which one thread must not
  // lock twice.
  const int64_t heard = heardFrames();
  std::lock_guard<std::mutex> guard(lock_);
  MusicPosition position;
  if (!timeline_.positionAtFrame(heard, position)) return MusicReading{};
  return MusicReading{position, false};
}

void SdlMusicPlayer::pause() {
  // With the callback stopped, heardFrames still climbs to the last request's count and then
  // stands still.
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlMusicPlayer::resume() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlMusicPlayer::seekToSeconds(double seconds) {
  if (device_ == 0) return;
  if (seconds < 0.0) seconds = 0.0;
  // Keeps the callback out while the decoder moves, as rendering uses the module, file and
  // converter without lock_.
  SDL_LockAudioDevice(device_);
  if (kind_ == Kind::Module && module_ != nullptr) {
    openmpt_module_set_position_seconds(module_, seconds);
  } else if (kind_ == Kind::Stream && file_ != nullptr) {
    // Counted in the file's own rate: 2.5 s at 48000 Hz is frame 120000.
    const sf_count_t frame = static_cast<sf_count_t>(seconds * fileRate_);
    // A failed seek marks the file as ended, giving silence; a good one lets decoding resume even
    // after the end was reached.
    fileEnded_ = sf_seek(file_, frame, SEEK_SET) < 0;
    // Drops samples already converted from the old place, which would otherwise be heard first.
    // The frame counters are not changed, so readPosition does not follow the jump.
    SDL_AudioStreamClear(converter_);
  }
  SDL_UnlockAudioDevice(device_);
}
