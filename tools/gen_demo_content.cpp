// Writes the bundled demo's content into a folder: the start image, the
// backdrop picture and the music module. Everything is computed here, with
// integer arithmetic, so every run writes the same bytes.
//
//   velmor-gen-demo-content OUTPUT_FOLDER

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "content/bitmap_font.h"
#include "content/mod_writer.h"
#include "raster/VLM_Surface.h"
#include "raster/jpeg_writer.h"
#include "raster/pixel.h"

namespace {

// Sine in -127..127 over a 256-step turn, rounded once from the table.
int sine256(int step) {
  static int table[256];
  static bool built = false;
  // The table is filled on the first call and reused afterwards.
  if (!built) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<int>(std::lround(127.0 * std::sin(i * 6.283185307179586 / 256)));
    built = true;
  }
  // Masking keeps the index in the table for any step, so callers can pass sums such as hue + 170
  // without wrapping them.
  return table[step & 255];
}

void makeStartImage(VLM_Surface& image) {
  image.allocate(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      // Glow lies in 40..71, and the smaller shares for red and green leave a blue tint. Both x /
      // 2 and y cover one full turn over the picture, so the diagonal bands meet at opposite
      // edges.
      const uint32_t glow = static_cast<uint32_t>(40 + (sine256(x / 2 + y) + 127) / 8);
      image.at(x, y) = makePixel(glow / 4, glow / 2, glow);
    }
  }
  const std::string title = "VELMOR";
  const std::string subtitle = "DEMO ENGINE";
  drawText(image, (512 - textWidth(title, 10)) / 2 + 4, 64 + 4, title, 10, 0x001020u);  // shadow
  drawText(image, (512 - textWidth(title, 10)) / 2, 64, title, 10, 0x60E0FFu);
  drawText(image, (512 - textWidth(subtitle, 3)) / 2, 160, subtitle, 3, 0xFFFFFFu);
}

void makeBackdrop(VLM_Surface& image) {
  image.allocate(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      const int v = sine256(x) + sine256(y * 2 + 64) + sine256((x + y) / 2) + 381;  // 0..762
      const int hue = v / 3;
      // Offsets of 85 and 170 set the three channels about a third of a turn apart. Adding 128
      // makes the sine 1..255, and the fractions hold red to 191, green to 85 and blue to 223.
      image.at(x, y) = makePixel((sine256(hue) + 128) * 3 / 4, (sine256(hue + 85) + 128) / 3,
                                 (sine256(hue + 170) + 128) * 7 / 8);
    }
  }
}

// Samples of the tune, synthesised with integer waveforms.
std::vector<int8_t> kickSample() {
  std::vector<int8_t> data(4000);
  uint32_t phase = 0;
  for (int i = 0; i < 4000; ++i) {
    // The sweep part of the step halves every 700 samples, so a cycle lengthens from about 49
    // samples to about 745 and the pitch falls like a struck drum.
    phase += (0x05000000u >> (i / 700)) + 0x00300000u;
    const int t = static_cast<int>(phase >> 24);
    const int triangle = t < 128 ? t * 2 - 128 : 383 - t * 2;
    // A linear fade: sample 2000 plays at half strength, and the end comes close to zero without a
    // click.
    data[i] = static_cast<int8_t>(triangle * (4000 - i) / 4000);
  }
  // ProTracker players commonly keep repeating the first two bytes of a sample that has no loop,
  // so these must be zero for silence after the hit.
  data[0] = data[1] = 0;
  return data;
}

std::vector<int8_t> snareSample() {
  std::vector<int8_t> data(3000);
  uint32_t noise = 12345u;
  for (int i = 0; i < 3000; ++i) {
    noise = noise * 1103515245u + 12345u;
    // Takes bits 16 to 23 because the generator's low bits have short cycles, then centres the
    // byte on zero, giving -128..127.
    const int value = static_cast<int>((noise >> 16) & 0xFF) - 128;
    data[i] = static_cast<int8_t>(value * (3000 - i) / 3000);
  }
  data[0] = data[1] = 0;
  return data;
}

// One silent pair, then a single-cycle wave of `length` samples that loops.
ModSample loopedWave(const std::string& name, int length, uint8_t volume, int (*wave)(int, int)) {
  ModSample sample;
  sample.name = name;
  sample.volume = volume;
  sample.data = {0, 0};
  for (int i = 0; i < length; ++i) sample.data.push_back(static_cast<int8_t>(wave(i, length)));
  // Starting at byte 2 keeps the silent pair out of the loop. The length should be even so that
  // the data and the loop stay even, and it also sets the pitch: at the same period, the 64-byte
  // pad sounds an octave below the 32-byte bass.
  sample.loopStart = 2;
  sample.loopLength = static_cast<uint32_t>(length);
  return sample;
}

int squareWave(int i, int length) { return i < length / 2 ? 90 : -90; }
int triangleWave(int i, int length) {
  const int half = length / 2;
  // With length 32 the wave is -120 at 0, 0 at 8, 120 at 16 and 0 again at 24, so it joins its own
  // start when looped.
  return i < half ? -120 + 240 * i / half : 120 - 240 * (i - half) / half;
}
int sawWave(int i, int length) { return -100 + 200 * i / length; }

// Adds five samples, then writes four patterns by testing each row against the layer bits of that
// pattern. Each instrument group has its own channel: drums 0, bass 1, lead 2, pad 3. Cells that
// match nothing keep the default empty note.
std::vector<uint8_t> makeMusic() {
  ModModule module("velmor tiny demo");
  const int kick = module.addSample({"kick", kickSample(), 64, 0, 0});
  const int snare = module.addSample({"snare", snareSample(), 48, 0, 0});
  const int bass = module.addSample(loopedWave("bass", 32, 48, squareWave));
  const int lead = module.addSample(loopedWave("lead", 32, 40, triangleWave));
  const int pad = module.addSample(loopedWave("pad", 64, 20, sawWave));

  // Four bars per pattern over A minor, F, C, G; 16 rows each.
  const int roots[4] = {9, 5, 0, 7};
  // Semitones above the root of the current bar, so the same steps move along with the chords.
  const int melody[16] = {0, 3, 7, 10, 7, 3, 12, 10, 0, 3, 7, 3, 5, 7, 10, 12};
  enum Layer { Drums = 1, Snare = 2, Bass = 4, Lead = 8, Pad = 16 };
  const int layers[4] = {Drums | Bass, Drums | Snare | Bass | Lead, Drums | Snare | Bass | Lead | Pad, Pad | Lead};
  for (int p = 0; p < 4; ++p) {
    const int pattern = module.addPattern();
    for (int row = 0; row < 64; ++row) {
      const int root = roots[row / 16];
      if ((layers[p] & Drums) && row % 8 == 0) module.note(pattern, row, 0) = {uint8_t(kick), ModModule::period(2, 0)};
      // The snare falls on rows 4, 12, 20 and so on, between the kicks, so the two never compete
      // for a cell on channel 0.
      if ((layers[p] & Snare) && row % 8 == 4) module.note(pattern, row, 0) = {uint8_t(snare), ModModule::period(2, 0)};
      if ((layers[p] & Bass) && row % 2 == 0) {
        module.note(pattern, row, 1) = {uint8_t(bass), ModModule::period(1, root)};
      }
      if ((layers[p] & Lead) && row % 4 == 0) {
        // The term p * 3 starts each pattern at a different place in the melody. In pattern 1, row
        // 4 reads entry 4, a 7, and adds root 9 to get 16: octave 3, semitone 4. The largest sum
        // is 12 + 9 = 21, which still lies in octave 3.
        const int step = melody[(row / 4 + p * 3) % 16] + root;
        module.note(pattern, row, 2) = {uint8_t(lead), ModModule::period(2 + step / 12, step % 12)};
      }
      if ((layers[p] & Pad) && row % 16 == 0) {
        module.note(pattern, row, 3) = {uint8_t(pad), ModModule::period(2, root)};
      }
    }
  }
  // The two fullest rhythm patterns, 1 and 2, play twice between the drum and bass opening and the
  // ending without drums.
  module.setOrder({0, 1, 2, 1, 2, 3});
  return module.encode();
}

bool writeBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::ofstream stream(fileName, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and the write then does nothing, so this one
  // test covers both steps.
  return static_cast<bool>(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmor-gen-demo-content OUTPUT_FOLDER\n");
    // Wrong usage exits with 2, and a failed write below exits with 1, so a calling script can
    // tell them apart.
    return 2;
  }
  const std::string folder = argv[1];
  VLM_Surface start;
  makeStartImage(start);
  VLM_Surface backdrop;
  makeBackdrop(backdrop);
  // The chain stops at the first failure; files written before it stay in the folder.
  const bool ok = writeSurfaceJpeg(folder + "/start.jpg", start, 92, false) == 0 &&
                  writeSurfaceJpeg(folder + "/backdrop.jpg", backdrop, 92, false) == 0 &&
                  writeBytes(folder + "/music.mod", makeMusic());
  if (!ok) {
    std::fprintf(stderr, "velmor-gen-demo-content: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
