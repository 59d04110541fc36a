#pragma once
// Writes a video file with one picture stream and one sound stream through
// FFmpeg's libraries. Shared format: H.264 (libx264, yuv420p, BT.709) with
// AAC. Lossless: H.264 in RGB at quantizer 0 (libx264rgb) on the engine's
// own pixel words, whose decoded frames are the frames given bit for bit,
// with FLAC. The container follows the file name's extension (.mp4, .mkv).

#include <cstdint>
#include <string>
#include <vector>

#include "capture/frame_layout.h"
#include "raster/VLM_Surface.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVAudioFifo;
struct SwsContext;
struct SwrContext;

struct VideoSettings {
  std::string fileName;   // the name the file will have: decides the container
  std::string writeName;  // where it is written meanwhile
  FrameLayout layout;
  double fps = 60.0;
  bool lossless = false;
  int32_t crf = 20;         // shared format only
  std::string preset;       // libx264's speed preset
  int32_t audioRate = 44100;     // of the sound given to writeAudio
  int32_t audioChannels = 2;
};

constexpr int32_t kVideoAudioRate = 44100;

class VideoFile {
 public:
  VideoFile() = default;
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Whether the container and the codecs are there and fit together: an
  // empty string, or the problem in a sentence. Writes nothing.
  static std::string check(const VideoSettings& settings);

  // Each returns an empty string or the problem.
  std::string open(const VideoSettings& settings);
  // One picture: the 512 x 256 screen, placed by the layout.
  std::string writeFrame(const VLM_Surface& screen);
  // Interleaved float frames at the settings' rate and channel count.
  std::string writeAudio(const float* samples, int64_t frames);
  // Flushes the encoders and completes the file.
  std::string finish();

 private:
  std::string encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
  // Into the sound queue; nullptr: what the resampler still holds.
  std::string convertAudio(const float* samples, int64_t frames);
  // Encodes whole sound frames from the queue (all: the rest too).
  std::string drainAudio(bool all);

  VideoSettings settings_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  // Shared format, even scales: the screen in full-size colour planes,
  // repeated into the picture, so each colour sample lies inside one pixel.
  AVFrame* screenPlanes_ = nullptr;
  // Shared format, odd scales: the whole frame in pixel words.
  std::vector<uint32_t> placed_;
  AVPacket* packet_ = nullptr;
  SwsContext* toYuv_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  uint8_t* converted_[8] = {};
  int convertedCapacity_ = 0;
  int audioFrameSize_ = 0;
  int64_t frameIndex_ = 0;
  int64_t audioSamples_ = 0;
};
