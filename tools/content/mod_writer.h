#pragma once
// Builds 4-channel ProTracker modules ("M.K.") in memory: 31 sample slots,
// 64-row patterns, an order list, signed 8-bit sample data.

#include <cstdint>
#include <string>
#include <vector>

struct ModSample {
  std::string name;
  std::vector<int8_t> data;  // even length; the first two bytes are silent
  uint8_t volume = 64;
  uint32_t loopStart = 0;   // in bytes, even
  uint32_t loopLength = 0;  // in bytes, even; 0 means no loop
};

struct ModNote {
  uint8_t sample = 0;   // 1..31, 0 for none
  uint16_t period = 0;  // 0 for none
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

class ModModule {
 public:
  static constexpr int kChannels = 4;
  static constexpr int kRows = 64;

  explicit ModModule(std::string title) : title_(std::move(title)) {}
  // Returns the sample number (1-based).
  int addSample(ModSample sample);
  // Returns the pattern number.
  int addPattern();
  ModNote& note(int pattern, int row, int channel);
  void setOrder(std::vector<uint8_t> order) { order_ = std::move(order); }
  std::vector<uint8_t> encode() const;

  // ProTracker period of a note, octave 1..3, semitone 0..11 (C = 0).
  static uint16_t period(int octave, int semitone);

 private:
  std::string title_;
  std::vector<ModSample> samples_;
  std::vector<std::vector<ModNote>> patterns_;
  std::vector<uint8_t> order_;
};
