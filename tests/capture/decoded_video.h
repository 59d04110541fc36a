#pragma once
// A video file read back with FFmpeg's libraries, for the capture tests.

#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
  bool opened = false;
  std::string container;     // the demuxer's name ("mov,mp4,...", "matroska,webm")
  std::string videoCodec;    // "h264", "ffv1", ...
  std::string pixelFormat;   // as coded ("yuv420p", "bgr0", ...)
  std::string audioCodec;    // "aac", "flac", ...
  int32_t width = 0;
  int32_t height = 0;
  double fps = 0.0;          // the stream's average frame rate
  int64_t frameCount = 0;
  // Every picture as 0x00RRGGBB words, when asked for.
  std::vector<std::vector<uint32_t>> frames;
  int32_t audioRate = 0;
  std::vector<float> audio;  // interleaved stereo
};

DecodedVideo decodeVideo(const std::string& fileName, bool keepFrames);
