#pragma once
// Where a tracker module stands at every output frame, as the player sees
// it: the module is rendered in blocks of 16 frames at 44100 Hz; after each
// block the order, row, speed and tempo that libopenmpt reports hold for the
// whole block, and a row begins at the first block that reports it. The
// progress within the row follows from the frames since then at the block's
// speed and tempo. The player feeds it while it plays; the headless
// renderer and the author mode fill it by rendering the module beforehand
// (module_timing.h), so the three agree frame for frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "timing/music_position.h"

class ModuleTimeline {
 public:
  static constexpr int32_t kBlockFrames = 16;
  static constexpr int32_t kSampleRate = 44100;

  // One rendered block of `frames` output frames, after which the module
  // reported this order, row, speed and tempo.
  void addBlock(int32_t frames, int32_t order, int32_t row, int32_t speed, int32_t tempo);

  // The position heard at output frame `frame`; false before the first block.
  bool positionAtFrame(int64_t frame, MusicPosition& position) const;
  // The same at a demo time: frame = trunc(seconds * 44100).
  bool positionAtSeconds(double seconds, MusicPosition& position) const;

  // Output frames recorded so far.
  int64_t frames() const { return frames_; }
  bool empty() const { return spans_.empty(); }

  // The first frame of the run of rows in the same order position as
  // `frame`, and the first frame after that run (frames() at the end).
  // Order positions that repeat are separate runs.
  int64_t orderRunStart(int64_t frame) const;
  int64_t orderRunEnd(int64_t frame) const;

  // Where every row begins, in order (a row played twice begins twice).
  struct RowStart {
    int64_t frame = 0;
    int32_t order = 0;
    int32_t row = 0;
  };
  std::vector<RowStart> rowStarts() const;

  void clear();

 private:
  // From blockStart on, until the next span, every block reported these.
  struct Span {
    int64_t blockStart = 0;
    int64_t rowStart = 0;
    int32_t order = 0;
    int32_t row = 0;
    int32_t speed = 0;
    int32_t tempo = 0;
  };
  // Index of the span holding `frame` (the last one starting at or before it).
  size_t spanAt(int64_t frame) const;

  std::vector<Span> spans_;
  int64_t frames_ = 0;
};

// Output frames heard after `seconds` of playing, at 44100 Hz.
int64_t moduleFrameAtSeconds(double seconds);
