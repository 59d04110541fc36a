/*
 * Synthesises seven instruments with integer arithmetic, registers them in a module, writes eleven
 * patterns and returns the encoded bytes. The sample numbers handed out at registration travel in
 * Instruments to fillPattern, which turns a set of layer bits into notes on four channels.
 * Patterns are numbered in the order they are added, and the order list refers to those numbers,
 * so samples come first, then patterns, then the order.
 */
#include "content/showcase_music.h"

#include "content/mod_writer.h"

namespace {

// Makes a drum hit from pseudo-random noise, mixed with a square tone unless toneStep is 0. A
// fixed seed repeats the same hit on each run. The length must be at least 2, because the first
// two bytes are cleared at the end.
std::vector<int8_t> decayingNoise(int length, uint32_t seed, int toneStep) {
  std::vector<int8_t> data(static_cast<size_t>(length));
  uint32_t noise = seed;
  uint32_t phase = 0;
  for (int i = 0; i < length; ++i) {
    noise = noise * 1103515245u + 12345u;
    phase += static_cast<uint32_t>(toneStep);
    const int tone = toneStep != 0 ? ((phase >> 24) < 128 ? 60 : -60) : 0;
    // Bits 16 to 23 are used because the low bits of this kind of generator repeat quickly. With a
    // tone the sum spans -188..187, so it is halved to fit a signed byte.
    const int value = (static_cast<int>((noise >> 16) & 0xFF) - 128 + tone) / (toneStep != 0 ? 2 : 1);
    data[static_cast<size_t>(i)] = static_cast<int8_t>(value * (length - i) / length);
  }
  data[0] = data[1] = 0;
  return data;
}

std::vector<int8_t> kick() {
  std::vector<int8_t> data(5000);
  uint32_t phase = 0;
  for (int i = 0; i < 5000; ++i) {
    // The falling part of the step halves every 600 samples while the constant part remains, so
    // the pitch drops: a cycle grows from about 42 samples to about 1425.
    phase += (0x06000000u >> (i / 600)) + 0x00280000u;
    const int t = static_cast<int>(phase >> 24);
    // The triangle runs from -128 at t = 0 up to 127 at t = 128 and back to -127, within a signed
    // byte.
    const int triangle = t < 128 ? t * 2 - 128 : 383 - t * 2;
    data[static_cast<size_t>(i)] = static_cast<int8_t>(triangle * (5000 - i) / 5000);
  }
  data[0] = data[1] = 0;
  return data;
}

ModSample loopedWave(const char* name, int length, uint8_t volume, int (*wave)(int, int)) {
  ModSample sample;
  sample.name = name;
  sample.volume = volume;
  sample.data = {0, 0};
  for (int i = 0; i < length; ++i) sample.data.push_back(static_cast<int8_t>(wave(i, length)));
  // The loop begins after the silent pair, so the silence is heard once and not in each cycle. An
  // even length keeps the data and loop even, as ModSample requires.
  sample.loopStart = 2;
  sample.loopLength = static_cast<uint32_t>(length);
  return sample;
}

int square(int i, int length) { return i < length / 2 ? 80 : -80; }
// A quarter at 90 balances three quarters at -30, so the wave has no constant offset.
int pulse(int i, int length) { return i < length / 4 ? 90 : -30; }
int triangle(int i, int length) {
  const int half = length / 2;
  return i < half ? -120 + 240 * i / half : 120 - 240 * (i - half) / half;
}
int saw(int i, int length) { return -100 + 200 * i / length; }

// Each value is its own bit, so a pattern's parts can be combined with | and tested with &.
enum Layer { Kick = 1, Snare = 2, Hat = 4, Bass = 8, Lead = 16, Pad = 32, Arp = 64, Fade = 128 };

struct Instruments {
  uint8_t kick, snare, hat, bass, lead, pad, arp;
};

// Semitones above C of the chord roots, one chord per bar (32 rows).
const int kRootsA[2] = {9, 5};  // A minor, F
const int kRootsB[2] = {0, 7};  // C, G
const int kMinorChord[3] = {0, 3, 7};
const int kMajorChord[3] = {0, 4, 7};
const int kMelodyA[16] = {12, 15, 19, 17, 15, 12, 10, 12, 9, 12, 14, 12, 10, 9, 7, 9};
const int kMelodyB[16] = {7, 11, 14, 12, 11, 7, 4, 7, 14, 12, 11, 14, 19, 17, 14, 11};

void notePeriod(ModNote& note, uint8_t sample, int semitonesAboveC1) {
  // Limits the note to the three octaves that ModModule::period covers: 35 becomes octave 3,
  // semitone 11. The effect fields of the note are left alone.
  const int clamped = semitonesAboveC1 < 0 ? 0 : (semitonesAboveC1 > 35 ? 35 : semitonesAboveC1);
  note.sample = sample;
  note.period = ModModule::period(1 + clamped / 12, clamped % 12);
}

void fillPattern(ModModule& module, int pattern, int layers, bool second, const Instruments& in) {
  const int* roots = second ? kRootsB : kRootsA;
  const int* melody = second ? kMelodyB : kMelodyA;
  for (int row = 0; row < 64; ++row) {
    const int bar = row / 32;
    const int root = roots[bar];
    // The second half of the progression, C and G, is major throughout; in the first, only bar 1,
    // F, is.
    const int* chord = (second ? bar == 0 || bar == 1 : bar == 1) ? kMajorChord : kMinorChord;
    // Channel 0: drums. Kick on every beat, snare on beats 2 and 4, hats between.
    ModNote& drums = module.note(pattern, row, 0);
    // Kick and snare share a channel, so the kick leaves rows 8, 24, 40 and 56 to the snare when
    // that layer is on.
    if ((layers & Kick) && row % 8 == 0 && !((layers & Snare) && row % 16 == 8)) notePeriod(drums, in.kick, 12);
    if ((layers & Snare) && row % 16 == 8) notePeriod(drums, in.snare, 12);
    if ((layers & Hat) && row % 8 == 4) notePeriod(drums, in.hat, 24);
    // Channel 1: bass on every half beat, octave jumps on the off-beats.
    if ((layers & Bass) && row % 4 == 0) notePeriod(module.note(pattern, row, 1), in.bass, root + (row % 8 == 4 ? 12 : 0));
    // Channel 2: lead melody (a note every beat) or arpeggio (every half beat).
    if ((layers & Lead) && row % 8 == 0) {
      notePeriod(module.note(pattern, row, 2), in.lead, melody[(row / 8 + bar * 8) % 16] + 12);
    } else if ((layers & Arp) && row % 4 == 0) {
      notePeriod(module.note(pattern, row, 2), in.arp, 12 + root % 12 + chord[(row / 4) % 3] + ((row / 12) % 2) * 12);
    }
    // Channel 3: pad chord root at each bar, fading away in the outro.
    if ((layers & Pad) && row % 32 == 0) notePeriod(module.note(pattern, row, 3), in.pad, 12 + root);
    if ((layers & Fade) && row % 8 == 4) {
      module.note(pattern, row, 3).effect = 0xC;
      // The value drops by 4 at each step, from 38 in row 4 to 10 in row 60, so it stays positive
      // for the cast.
      module.note(pattern, row, 3).parameter = static_cast<uint8_t>(40 - row / 2);
    }
  }
}

}  // namespace

std::vector<uint8_t> makeShowcaseModule() {
  ModModule module("velmor showcase");
  Instruments in{};
  // The numbers start at 1, since 0 in a note means no sample.
  in.kick = static_cast<uint8_t>(module.addSample({"kick", kick(), 64, 0, 0}));
  in.snare = static_cast<uint8_t>(module.addSample({"snare", decayingNoise(3500, 777u, 0x01800000), 50, 0, 0}));
  in.hat = static_cast<uint8_t>(module.addSample({"hat", decayingNoise(700, 4242u, 0), 28, 0, 0}));
  in.bass = static_cast<uint8_t>(module.addSample(loopedWave("bass", 32, 46, square)));
  in.lead = static_cast<uint8_t>(module.addSample(loopedWave("lead", 32, 38, triangle)));
  in.pad = static_cast<uint8_t>(module.addSample(loopedWave("pad", 64, 22, saw)));
  in.arp = static_cast<uint8_t>(module.addSample(loopedWave("arp", 16, 26, pulse)));

  const int intro = Pad | Arp;
  const int groove = Kick | Hat | Bass | Pad;
  const int melody = Kick | Snare | Hat | Bass | Lead;
  const int full = Kick | Snare | Hat | Bass | Arp | Pad;
  const int outro = Pad | Fade;
  // A row's index is its pattern number, and the second value selects the C and G half. Inserting
  // a row renumbers the later patterns, so the order list must change with it.
  const int layersOf[11][2] = {{intro, 0}, {intro, 1}, {groove, 0}, {groove, 1}, {melody, 0}, {melody, 1},
                               {intro, 0}, {intro, 1}, {full, 0},   {full, 1},   {outro, 0}};
  for (const auto& [layers, second] : layersOf) fillPattern(module, module.addPattern(), layers, second != 0, in);
  // Speed 3 from the first row on: 8 rows to a beat at 125 BPM.
  module.note(0, 0, 1).effect = 0xF;
  module.note(0, 0, 1).parameter = 3;
  // The number of entries must agree with kShowcaseOrders, 24.
  module.setOrder({0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 8, 9, 4, 5, 10, 10});
  return module.encode();
}
