#include "boxes/3d/lwo2_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>

#include "base/bit_cast.h"
#include "base/messages.h"

namespace {

uint32_t readBigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint16_t readBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool hasTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kPointBytes = 12;
constexpr size_t kPolygonBytes = 8;
constexpr size_t kPolygonTypeBytes = 4;

}  // namespace

bool parseLwo2(const uint8_t* data, size_t size, Mesh3D& mesh) {
  mesh.points.clear();
  mesh.triangles.clear();
  if (size < 12 || !hasTag(data, "FORM") || !hasTag(data + 8, "LWO2")) return false;
  const uint64_t formSize = readBigEndian32(data + 4);
  // Nothing beyond the FORM or the buffer is ever read.
  const uint64_t limit = std::min<uint64_t>(size, 8 + formSize);

  // The walk counts the bytes of every chunk it passes in `counted` and
  // stops when the FORM size is reached; the read position itself moves
  // only over what was actually read, which for a "PNTS" or "POLS" chunk of
  // an odd size is not the chunk's end.
  uint64_t counted = 4;
  uint64_t position = 12;
  bool havePoints = false;

  // The chunk at `position`: its header must lie inside the limit, and so
  // must its data.
  auto chunkAt = [&](uint64_t& chunkSize) {
    if (position + kChunkHeaderBytes > limit) return false;
    chunkSize = readBigEndian32(data + position + 4);
    return position + kChunkHeaderBytes + chunkSize <= limit;
  };

  for (;;) {
    uint64_t chunkSize = 0;
    if (counted >= formSize) break;
    if (!chunkAt(chunkSize)) return false;
    if (hasTag(data + position, "PNTS")) {
      counted += kChunkHeaderBytes + chunkSize;
      const size_t n = chunkSize / kPointBytes;
      const uint8_t* p = data + position + kChunkHeaderBytes;
      mesh.points.resize(n);
      for (size_t i = 0; i < n; ++i, p += kPointBytes) {
        mesh.points[i] = {bitCast<float>(readBigEndian32(p)), bitCast<float>(readBigEndian32(p + 4)),
                          bitCast<float>(readBigEndian32(p + 8))};
      }
      havePoints = true;
      position += kChunkHeaderBytes + n * kPointBytes;
    }

    if (counted >= formSize) break;
    if (!chunkAt(chunkSize)) return false;
    if (hasTag(data + position, "POLS")) {
      if (!havePoints) return false;
      counted += kChunkHeaderBytes + chunkSize;
      // The polygon count includes the 4-byte type field, so the list may
      // end up to 4 bytes past the chunk; it must still lie inside the FORM.
      const size_t m = chunkSize / kPolygonBytes;
      const uint64_t listStart = position + kChunkHeaderBytes + kPolygonTypeBytes;
      if (listStart + m * kPolygonBytes > limit) return false;
      const uint8_t* p = data + listStart;
      mesh.triangles.resize(m);
      for (size_t k = 0; k < m; ++k, p += kPolygonBytes) {
        // The whole count field, flag bits included, must say 3.
        if (readBigEndian16(p) != 3) return false;
        mesh.triangles[k] = {readBigEndian16(p + 2), readBigEndian16(p + 4), readBigEndian16(p + 6)};
      }
      position = listStart + m * kPolygonBytes;
    }

    // Whatever follows is skipped unseen, even a "PNTS" or "POLS".
    if (counted >= formSize) break;
    if (!chunkAt(chunkSize)) return false;
    counted += kChunkHeaderBytes + chunkSize;
    position += kChunkHeaderBytes + chunkSize;
  }

  // A later point list may be shorter than an earlier one, so the indices
  // are checked against the list that is kept.
  const uint32_t n = static_cast<uint32_t>(mesh.points.size());
  for (const Triangle& t : mesh.triangles) {
    if (static_cast<uint32_t>(t.a) >= n || static_cast<uint32_t>(t.b) >= n || static_cast<uint32_t>(t.c) >= n) {
      return false;
    }
  }
  return true;
}

namespace {

// The loader's own messages go to standard error before the process ends;
// a checker gets the text in the stop instead.
[[noreturn]] void stopLoading(const std::string& printed, int exitCode) {
  if (!checking()) std::fputs(printed.c_str(), stderr);
  const size_t end = printed.find_last_not_of(" \n");
  endEngine(EngineStop{"", printed.substr(0, end == std::string::npos ? 0 : end + 1), exitCode});
}

}  // namespace

void exitObjectNotOpened(const std::string& fileName) {
  explainFailure(fileName.empty() ? "no object file named" : "object file `" + fileName + "` cannot be opened");
  stopLoading(formatMessage(kObjectNotOpenedFormat, fileName.c_str()), kExitObjectMissing);
}

Mesh3D loadLwo2(const std::string& fileName) {
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) exitObjectNotOpened(fileName);
  long fileSize = -1;
  // A folder opens like a file but reports a meaningless size and delivers
  // no bytes: it fails as a read, before any allocation is tried.
  struct stat status;
  const bool regular = fstat(fileno(file), &status) == 0 && !S_ISDIR(status.st_mode);
  if (regular && std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  if (fileSize < 0) {
    // A file whose size cannot be found cannot deliver its bytes either.
    std::fclose(file);
    explainFailure("object file `" + fileName + "` cannot be read");
    stopLoading(formatMessage(kObjectReadErrorFormat, fileName.c_str()), kExitObjectReadError);
  }
  const size_t size = static_cast<size_t>(fileSize);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
  if (buffer == nullptr) {
    std::fclose(file);
    stopLoading(formatMessage(kObjectNoMemoryFormat, fileName.c_str()), kExitObjectUnusable);
  }
  const size_t got = size > 0 ? std::fread(buffer.get(), 1, size, file) : 0;
  std::fclose(file);
  if (got != size) {
    explainFailure("object file `" + fileName + "` cannot be read");
    stopLoading(formatMessage(kObjectReadErrorFormat, fileName.c_str()), kExitObjectReadError);
  }
  Mesh3D mesh;
  if (!parseLwo2(buffer.get(), size, mesh)) {
    explainFailure("object file `" + fileName +
                   "` is no usable LWO2 object (it needs a FORM LWO2 header, a PNTS chunk, then a POLS chunk "
                   "of triangles only, every index inside the points)");
    exitProcess(kExitObjectUnusable);
  }
  return mesh;
}
