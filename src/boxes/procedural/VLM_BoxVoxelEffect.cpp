#include "boxes/procedural/VLM_BoxVoxelEffect.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/messages.h"
#include "raster/correctly_rounded.h"
#include "raster/fixed_point.h"
#include "raster/pixel.h"
#include "script/TextReader.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 256;
// One ray for every fourth pixel in both directions.
constexpr int32_t kSampleSpacing = 4;
constexpr int32_t kMarchSteps = 64;
constexpr int32_t kVoxelMask = VLM_BoxVoxelEffect::kSize - 1;

void fillRow(uint32_t* row) {
  for (int32_t x = 0; x + kSampleSpacing < kWidth; x += kSampleSpacing) {
    const uint32_t a = row[x];
    const uint32_t b = row[x + kSampleSpacing];
    const uint32_t m = VLM_BoxVoxelEffect::halfway(a, b);
    row[x + 1] = VLM_BoxVoxelEffect::halfway(a, m);
    row[x + 2] = m;
    row[x + 3] = VLM_BoxVoxelEffect::halfway(m, b);
  }
  // The last sample column has no partner on its right: the four right
  // columns go black (after 505..507 have blended towards it).
  for (int32_t x = kWidth - kSampleSpacing; x < kWidth; ++x) row[x] = 0;
}

void fillBetweenRows(uint32_t* above, uint32_t* below, int32_t stride) {
  for (int32_t x = 0; x < kWidth; ++x) {
    const uint32_t a = above[x];
    const uint32_t b = below[x];
    const uint32_t m = VLM_BoxVoxelEffect::halfway(a, b);
    above[stride + x] = VLM_BoxVoxelEffect::halfway(a, m);
    above[2 * stride + x] = m;
    above[3 * stride + x] = VLM_BoxVoxelEffect::halfway(m, b);
  }
}

}  // namespace

VLM_BoxVoxelEffect::VLM_BoxVoxelEffect() : volume_(kVoxelCount, 0u) {}

int32_t VLM_BoxVoxelEffect::init(const std::string& params) {
  TextReader reader(params);
  const std::string fileName(reader.readWord(params.size()));

  // A palette that is missing or cut short would leave the volume with
  // colours nobody chose; the demo cannot look as intended, so it stops.
  unsigned char bytes[kPaletteBytes];
  FILE* file = std::fopen(fileName.c_str(), "rb");
  const size_t got = file != nullptr ? std::fread(bytes, 1, sizeof bytes, file) : 0;
  if (file != nullptr) std::fclose(file);
  if (got < sizeof bytes && checking()) {
    explainFailure(file == nullptr ? "palette `" + fileName + "` cannot be opened"
                                   : formatMessage("palette `%s` holds %zu bytes; a palette needs 768 (256 red, green, "
                                                   "blue triples)",
                                                   fileName.c_str(), got));
  }
  if (got < sizeof bytes) fatalError(formatMessage(kCannotLoadFileFormat, fileName.c_str()));
  for (int32_t i = 0; i < 256; ++i) palette_[i] = makePixel(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);

  size_ = kSize;
  // z outermost, x fastest: the same script always builds the same volume,
  // which depends on how many numbers earlier boxes drew.
  for (int32_t z = 0; z < kSize; ++z) {
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) volume_[(z * kSize + y) * kSize + x] = palette_[nextRandom() & 255];
    }
  }
  return 0;
}

void VLM_BoxVoxelEffect::fillVolume(uint32_t colour) {
  for (uint32_t& v : volume_) v = colour;
}

void VLM_BoxVoxelEffect::fillBetweenSamples(VLM_Surface& out) {
  uint32_t* pixels = out.pixels;
  fillRow(pixels);
  for (int32_t r = kSampleSpacing; r < kHeight; r += kSampleSpacing) {
    fillRow(pixels + r * kWidth);
    fillBetweenRows(pixels + (r - kSampleSpacing) * kWidth, pixels + r * kWidth, kWidth);
  }
  // The last sample row (252) has nothing below it to blend with.
  for (int32_t i = (kHeight - kSampleSpacing + 1) * kWidth; i < kHeight * kWidth; ++i) pixels[i] = 0;
}

void VLM_BoxVoxelEffect::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;

  const double t = valueOf(functions, 0);
  const double threeT = 3.0 * t;
  const float bigT = static_cast<float>(threeT);
  const float a1 = static_cast<float>(threeT * 0.1);
  const float a2 = static_cast<float>(bigT * 0.13);
  const float a3 = static_cast<float>(bigT * 0.07);

  // Camera frame, each component kept in single precision.
  const double s1 = correctly_rounded::sin(a1), c1 = correctly_rounded::cos(a1);
  const double s2 = correctly_rounded::sin(a2), c2 = correctly_rounded::cos(a2);
  const double s3 = correctly_rounded::sin(a3), c3 = correctly_rounded::cos(a3);
  const float rtX = static_cast<float>(c2 * c3);
  const float rtY = static_cast<float>(c2 * s3);
  const float rtZ = static_cast<float>(s2);
  const float upX = static_cast<float>(-s1 * s2 * c3 - c1 * s3);
  const float upY = static_cast<float>(-s1 * s2 * s3 + c1 * c3);
  const float upZ = static_cast<float>(s1 * c2);
  const float fwX = static_cast<float>(static_cast<double>(rtY) * upZ - static_cast<double>(rtZ) * upY);
  const float fwY = static_cast<float>(static_cast<double>(rtZ) * upX - static_cast<double>(rtX) * upZ);
  const float fwZ = static_cast<float>(static_cast<double>(rtX) * upY - static_cast<double>(rtY) * upX);

  // 64/115 voxels per screen unit.
  const double scale = size_ / 115.0;
  const float centreX = static_cast<float>(200.0 * scale * correctly_rounded::sin(0.01 * bigT));
  const float centreY = static_cast<float>(200.0 * scale * correctly_rounded::cos(0.013 * bigT));
  const float centreZ = static_cast<float>(200.0 * scale * correctly_rounded::sin(0.015 * bigT));
  const Fixed16 eyeX = floatToFixed16(centreX - 0.5 * scale * fwX);
  const Fixed16 eyeY = floatToFixed16(centreY - 0.5 * scale * fwY);
  const Fixed16 eyeZ = floatToFixed16(centreZ - 0.5 * scale * fwZ);

  // Ray step length, 2048..6144 in 1/65536 voxel units.
  const float stepLength = static_cast<float>((correctly_rounded::sin(0.2 * bigT) * 32.0 + 64.0) * 64.0);
  const float columnX = static_cast<float>(rtX * 65536.0 * scale / 64.0);
  const float columnY = static_cast<float>(rtY * 65536.0 * scale / 64.0);
  const float columnZ = static_cast<float>(rtZ * 65536.0 * scale / 64.0);

  const uint32_t* volume = volume_.data();
  for (int32_t y = 0; y < kHeight; y += kSampleSpacing) {
    const double yf = (y - 128) / 256.0;
    // The three row coordinates are deliberately carried at different
    // precisions (x and z wide, y rounded to single after every step):
    // the sampled pixels depend on it.
    double qx = static_cast<float>(((upX * yf - rtX) * scale + centreX) * 65536.0);
    float qy = static_cast<float>(((upY * yf - rtY) * scale + centreY) * 65536.0);
    double qz = ((upZ * yf - rtZ) * scale + centreZ) * 65536.0;
    uint32_t* row = out.pixels + y * kWidth;
    for (int32_t x = 0; x < kWidth; x += kSampleSpacing) {
      qx += columnX;
      qy = static_cast<float>(qy + static_cast<double>(columnY));
      qz += columnZ;
      Fixed16 px = truncateToInt32(qx);
      Fixed16 py = truncateToInt32(qy);
      Fixed16 pz = truncateToInt32(qz);
      const int32_t dx = wrapSub(px, eyeX);
      const int32_t dy = wrapSub(py, eyeY);
      const int32_t dz = wrapSub(pz, eyeZ);
      const int32_t lengthSquared = wrapAdd(wrapAdd(wrapMul(dz, dz), wrapMul(dy, dy)), wrapMul(dx, dx));
      const double toStep = stepLength / std::sqrt(static_cast<double>(lengthSquared));
      const int32_t stepX = truncateToInt32(dx * toStep);
      const int32_t stepY = truncateToInt32(dy * toStep);
      const int32_t stepZ = truncateToInt32(dz * toStep);

      // Red and blue share one sum: 64 samples of at most 255 stay below
      // 2^16, so blue never carries into red.
      uint32_t sumRedBlue = 0;
      uint32_t sumGreen = 0;
      for (int32_t i = 0; i < kMarchSteps; ++i) {
        // Masked coordinates: the volume repeats, so the march needs no bounds.
        const int32_t index = ((fixed16ToInt(pz) & kVoxelMask) << 12) | ((fixed16ToInt(py) & kVoxelMask) << 6) |
                              (fixed16ToInt(px) & kVoxelMask);
        const uint32_t colour = volume[index];
        sumRedBlue += colour & (kRedMask | kBlueMask);
        sumGreen += colour & kGreenMask;
        px = wrapAdd(px, stepX);
        py = wrapAdd(py, stepY);
        pz = wrapAdd(pz, stepZ);
      }
      const uint32_t red = (sumRedBlue >> 16) >> 6;
      const uint32_t green = (sumGreen >> 8) >> 6;
      const uint32_t blue = (sumRedBlue & 0xFFFFu) >> 6;
      row[x] = makePixel(red, green, blue);
    }
  }
  fillBetweenSamples(out);
}
