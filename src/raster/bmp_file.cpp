/*
 * Converts between pixel surfaces and 24-bit BMP files in both directions. Writing goes from
 * surface to blue-green-red triples, then to a complete file image in memory, and only then to
 * disk. Reading checks the header fields and the file's real length before the surface is
 * allocated, then fills it one row at a time. Both directions handle header numbers byte by byte,
 * low byte first, so the host's byte order doesn't matter.
 */
#include "raster/bmp_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "raster/VLM_Surface.h"
#include "raster/pixel.h"

namespace {

constexpr uint32_t kPixelDataOffset = 58;  // 14 + 40 + one zero colour-table entry
constexpr int32_t kPixelsPerMetre = 2000;

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = v & 0xFF;
  out[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  put16(out, at, v & 0xFFFF);
  put16(out, at + 2, v >> 16);
}
uint32_t get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t get32(const uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }

// Rounds the row's byte count up to a multiple of 4: width 5 gives 15 bytes, stored as 16, while
// width 4 stays at 12.
size_t rowStride(int32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3); }

}  // namespace

std::vector<uint8_t> surfaceToTriples(const VLM_Surface& surface) {
  std::vector<uint8_t> triples(static_cast<size_t>(surface.pixelCount()) * 3);
  for (int64_t i = 0; i < surface.pixelCount(); ++i) {
    const uint32_t p = surface.pixels[i];
    triples[i * 3] = static_cast<uint8_t>(blueOf(p));
    triples[i * 3 + 1] = static_cast<uint8_t>(greenOf(p));
    triples[i * 3 + 2] = static_cast<uint8_t>(redOf(p));
  }
  return triples;
}

std::vector<uint8_t> encodeBmp(const uint8_t* triples, int32_t width, int32_t height) {
  const size_t stride = rowStride(width);
  // Zero filling supplies everything not set below: the compression field, the colour-table entry
  // and the padding at the end of each row.
  std::vector<uint8_t> out(kPixelDataOffset + stride * static_cast<size_t>(height), 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<uint32_t>(out.size()));
  put32(out, 10, kPixelDataOffset);
  put32(out, 14, 40);
  put32(out, 18, static_cast<uint32_t>(width));
  put32(out, 22, static_cast<uint32_t>(height));
  put16(out, 26, 1);
  put16(out, 28, 24);
  put32(out, 38, kPixelsPerMetre);
  put32(out, 42, kPixelsPerMetre);
  for (int32_t row = 0; row < height; ++row) {
    // The file's first row is the picture's last: with height 3, row 0 copies source row 2.
    const uint8_t* source = triples + static_cast<size_t>(height - 1 - row) * width * 3;
    std::memcpy(&out[kPixelDataOffset + row * stride], source, static_cast<size_t>(width) * 3);
  }
  return out;
}

int32_t writeBmp(const std::string& fileName, const uint8_t* triples, int32_t width, int32_t height) {
  const std::vector<uint8_t> bytes = encodeBmp(triples, width, height);
  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also flushes, so its failure counts as a failed write.
  return std::fclose(file) == 0 && written ? 0 : 1;
}

int32_t writeSurfaceBmp(const std::string& fileName, const VLM_Surface& surface) {
  const std::vector<uint8_t> triples = surfaceToTriples(surface);
  return writeBmp(fileName, triples.data(), surface.width, surface.height);
}

int32_t VLM_Surface::loadBmp(const std::string& fileName) {
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    explainFailure("`" + fileName + "` cannot be opened");
    return 1;
  }
  uint8_t header[54];
  // Closes the file on the way out, so each later check can return its result directly; the status
  // tells callers which kind of check failed.
  const auto fail = [file, &fileName](int32_t status, const std::string& why) {
    std::fclose(file);
    if (checking()) explainFailure("`" + fileName + "` " + why);
    return status;
  };
  if (std::fread(header, 1, sizeof header, file) != sizeof header) return fail(1, "is too short for a BMP file");
  if (get16(header) != 0x4D42) {
    return fail(2, "is not a BMP file (a name whose last letter is a lower-case `p` is read as BMP)");
  }
  if (get16(header + 28) != 24) return fail(3, "is not a 24-bit BMP");
  const int32_t w = static_cast<int32_t>(get32(header + 18));
  // With a width divisible by 4 the row's bytes are too (8 pixels take 24), so rows have no
  // padding and the loop below can read them back to back.
  if (w <= 0 || w % 4 != 0) return fail(4, formatMessage("is %d pixels wide: a BMP's width must be a multiple of 4", w));
  const int32_t storedHeight = static_cast<int32_t>(get32(header + 22));
  // INT32_MIN is refused because negating it on the next line would overflow.
  if (storedHeight == 0 || storedHeight == INT32_MIN) return fail(1, "has no rows");
  const int32_t h = storedHeight < 0 ? -storedHeight : storedHeight;
  if (get32(header + 30) != 0) return fail(5, "is compressed; only uncompressed BMP files are read");

  // The size the header claims must fit in the file before anything is
  // allocated: a short file claiming a huge picture is unreadable.
  const int64_t pixelTotal = static_cast<int64_t>(w) * h;
  if (pixelTotal > kMaxLoadedPixels) return fail(1, "is too large");
  const int64_t dataOffset = get32(header + 10);
  if (std::fseek(file, 0, SEEK_END) != 0) return fail(1, "cannot be read");
  const int64_t fileSize = std::ftell(file);
  // The sum is done in 64 bits, so a large offset or size from the header can't wrap round and
  // pass.
  if (fileSize < 0 || dataOffset + pixelTotal * 3 > fileSize) return fail(1, "is cut short");
  if (!budgetAllows(pixelTotal)) {
    std::fclose(file);
    fatalError(kOutOfMemoryMessage);
  }
  if (std::fseek(file, static_cast<long>(dataOffset), SEEK_SET) != 0) return fail(1, "is cut short");

  // From here on the surface has its new size, so a read that fails in the loop returns 1 with the
  // rows read so far already stored.
  allocate(w, h);
  std::vector<uint8_t> triples(static_cast<size_t>(w) * 3);
  for (int32_t storedRow = 0; storedRow < h; ++storedRow) {
    if (std::fread(triples.data(), 1, triples.size(), file) != triples.size()) return fail(1, "is cut short");
    // Bottom-up files store the last row first.
    const int32_t y = storedHeight < 0 ? storedRow : h - 1 - storedRow;
    for (int32_t x = 0; x < w; ++x) at(x, y) = makePixel(triples[x * 3 + 2], triples[x * 3 + 1], triples[x * 3]);
  }
  std::fclose(file);
  return 0;
}
