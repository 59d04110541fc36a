/*
 * Gathers samples and patterns in memory and writes them out as a ProTracker module. Sample
 * numbers start at 1 and pattern numbers at 0. encode keeps the order that a player expects:
 * title, 31 sample headers, order list, tag, patterns, then the sample data in the order of the
 * headers.
 */
#include "content/mod_writer.h"

#include <stdexcept>

namespace {

const uint16_t kPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

void putBigEndian16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// Cuts longer text and fills shorter text with zeros; text of the full length gets no closing
// zero.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t length) {
  for (size_t i = 0; i < length; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

// Octaves run from 1 to 3 and semitones from 0 to 11, unchecked: period(2, 9) reads entry 21,
// which is 254.
uint16_t ModModule::period(int octave, int semitone) { return kPeriods[(octave - 1) * 12 + semitone]; }

int ModModule::addSample(ModSample sample) {
  if (samples_.size() >= 31) throw std::runtime_error("a module holds 31 samples");
  // The format counts sample lengths in words of two bytes, so 5 bytes become 6 and are stored as
  // 3.
  if (sample.data.size() % 2 != 0) sample.data.push_back(0);
  samples_.push_back(std::move(sample));
  return static_cast<int>(samples_.size());
}

int ModModule::addPattern() {
  patterns_.emplace_back(kRows * kChannels);
  return static_cast<int>(patterns_.size()) - 1;
}

ModNote& ModModule::note(int pattern, int row, int channel) {
  // at() throws outside the pattern, but a channel number too large for its row can still land in
  // the next one.
  return patterns_.at(pattern).at(static_cast<size_t>(row) * kChannels + channel);
}

std::vector<uint8_t> ModModule::encode() const {
  std::vector<uint8_t> out;
  putText(out, title_, 20);
  for (size_t i = 0; i < 31; ++i) {
    const ModSample* sample = i < samples_.size() ? &samples_[i] : nullptr;
    putText(out, sample ? sample->name : std::string(), 22);
    putBigEndian16(out, sample ? static_cast<uint32_t>(sample->data.size() / 2) : 0);
    out.push_back(0);  // finetune
    out.push_back(sample ? sample->volume : 0);
    const bool loops = sample && sample->loopLength > 0;
    putBigEndian16(out, loops ? sample->loopStart / 2 : 0);
    // A loop length of one word is the format's way to say that the sample does not loop.
    putBigEndian16(out, loops ? sample->loopLength / 2 : 1);
  }
  out.push_back(static_cast<uint8_t>(order_.size()));
  out.push_back(127);
  for (size_t i = 0; i < 128; ++i) out.push_back(i < order_.size() ? order_[i] : 0);
  putText(out, "M.K.", 4);
  for (const auto& pattern : patterns_) {
    for (const ModNote& n : pattern) {
      // The sample number is split over two bytes: sample 0x12 with period 428 (0x1AC) and effect
      // 0xC gives 11 AC 2C, then the parameter.
      out.push_back(static_cast<uint8_t>((n.sample & 0xF0) | ((n.period >> 8) & 0x0F)));
      out.push_back(static_cast<uint8_t>(n.period & 0xFF));
      out.push_back(static_cast<uint8_t>(((n.sample & 0x0F) << 4) | (n.effect & 0x0F)));
      out.push_back(n.parameter);
    }
  }
  for (const ModSample& sample : samples_) {
    for (const int8_t value : sample.data) out.push_back(static_cast<uint8_t>(value));
  }
  return out;
}
