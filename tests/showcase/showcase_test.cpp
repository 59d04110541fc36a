// The bundled showcase demo: golden frames, every frame of a whole run at
// every instruction level, and its content generated again byte for byte.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/instruction_levels.h"
#include "support/test_support.h"

namespace {

const std::string kDemoDir = std::string(VELMOR_SOURCE_DIR) + "/demo";
const std::string kGoldenFile = std::string(VELMOR_SOURCE_DIR) + "/tests/showcase/golden_frames.txt";
const std::string kGoldenRunFile = std::string(VELMOR_SOURCE_DIR) + "/tests/showcase/golden_run.txt";

// Lines "time checksum"; '#' starts a comment line.
std::vector<std::pair<std::string, std::string>> readGolden() {
  std::vector<std::pair<std::string, std::string>> golden;
  std::ifstream stream(kGoldenFile);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string time;
    std::string checksum;
    fields >> time >> checksum;
    golden.emplace_back(time, checksum);
  }
  return golden;
}

}  // namespace

// Renew with scripts/renew-golden-frames.sh after a deliberate change of pixels.
TEST(Showcase, GoldenFramesKeepTheirChecksums) {
  const auto golden = readGolden();
  ASSERT_GE(golden.size(), 12u);
  std::string times;
  for (const auto& [time, checksum] : golden) times += (times.empty() ? "" : ",") + time;
  const RunResult result = runRender({"--script", "demo.vlm", "--bpm", "125", "--times", times, "--checksums"}, kDemoDir);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::istringstream lines(result.out);
  for (const auto& [time, checksum] : golden) {
    std::string renderedTime;
    std::string renderedChecksum;
    ASSERT_TRUE(static_cast<bool>(lines >> renderedTime >> renderedChecksum)) << "no frame for " << time;
    EXPECT_EQ(renderedChecksum, checksum) << "frame at " << time << " s";
  }
}

TEST(Showcase, WholeDemoRendersHeadlessAt60FramesPerSecond) {
  // 24 patterns of 3.84 s: 92.16 s, and a little past the end.
  const RunResult result = runRender({"--script", "demo.vlm", "--bpm", "125", "--fps", "60", "--frames", "5560"},
                                     kDemoDir);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
}

TEST(Showcase, ContentGeneratorReproducesTheCommittedFiles) {
  TempDir generated;
  const RunResult result = runProgram(VELMOR_GEN_SHOWCASE_PATH, {generated.path()}, generated.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(generated.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(readBytes(entry.path().string()), readBytes(kDemoDir + "/" + name)) << name;
    ++compared;
  }
  EXPECT_GT(compared, 15);
}

namespace {

// The whole showcase at 60 frames a second, up to its last pattern's end.
constexpr int kRunFrames = 5530;
// A pattern of the music lasts 3.84 s: 230.4 frames.
int patternOfFrame(int frame) { return frame * 5 / 1152; }

// Per pattern, FNV-1a over the checksums (as printed) of its frames.
std::vector<std::string> patternHashes(const std::string& checksumLines, int& frames) {
  std::vector<uint64_t> hashes;
  std::istringstream lines(checksumLines);
  std::string time;
  std::string checksum;
  frames = 0;
  while (lines >> time >> checksum) {
    const size_t pattern = static_cast<size_t>(patternOfFrame(frames++));
    if (hashes.size() <= pattern) hashes.resize(pattern + 1, 14695981039346656037ull);
    for (const char c : checksum + "\n") hashes[pattern] = (hashes[pattern] ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  std::vector<std::string> hex;
  for (const uint64_t hash : hashes) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    hex.emplace_back(text);
  }
  return hex;
}

// Lines "pattern hash"; '#' starts a comment line.
std::vector<std::string> readGoldenRun() {
  std::vector<std::string> hashes;
  std::ifstream stream(kGoldenRunFile);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int pattern = 0;
    std::string hash;
    fields >> pattern >> hash;
    hashes.push_back(hash);
  }
  return hashes;
}

void writeGoldenRun(const std::vector<std::string>& hashes) {
  std::ofstream stream(kGoldenRunFile);
  stream << "# The whole showcase at 60 fps: per pattern of the music (3.84 s, 230.4 frames), FNV-1a over the\n"
            "# checksums of its frames as printed by\n"
            "#   velmor-render --script demo.vlm --bpm 125 --fps 60 --frames "
         << kRunFrames << " --checksums\n# Renew with scripts/renew-golden-frames.sh.\n";
  for (size_t pattern = 0; pattern < hashes.size(); ++pattern) stream << pattern << " " << hashes[pattern] << "\n";
}

class ShowcaseWholeRun : public testing::TestWithParam<cpu_features::Level> {};

}  // namespace

// Every level draws every frame alike, and as the golden run says. Under
// scripts/test.sh the baseline run is repeated on an emulated processor
// without FMA or AVX (VELMOR_TEST_RENDER_PREFIX). With
// VELMOR_RENEW_GOLDEN_RUN set, the processor's own level writes the golden
// run instead (scripts/renew-golden-frames.sh).
TEST_P(ShowcaseWholeRun, EveryFrameKeepsItsChecksum) {
  const cpu_features::Level level = GetParam();
  const char* name = cpu_features::levelName(level);
#if defined(VELMOR_SANITIZED)
  GTEST_SKIP() << "whole runs per level are checked in the normal build; this one renders the whole demo once";
#endif
  if (level > cpu_features::processorLevel()) GTEST_SKIP() << "this processor has no " << name;
  const bool renew = std::getenv("VELMOR_RENEW_GOLDEN_RUN") != nullptr;
  if (renew && level != cpu_features::processorLevel()) GTEST_SKIP() << "renewed at the processor's own level";
  ScopedInstructionLevel scoped(level);
  const RunResult result = runRender({"--script", "demo.vlm", "--bpm", "125", "--fps", "60", "--frames",
                                      std::to_string(kRunFrames), "--checksums"},
                                     kDemoDir);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  int frames = 0;
  const std::vector<std::string> hashes = patternHashes(result.out, frames);
  ASSERT_EQ(frames, kRunFrames);
  if (renew) {
    writeGoldenRun(hashes);
    return;
  }
  const std::vector<std::string> golden = readGoldenRun();
  ASSERT_EQ(golden.size(), hashes.size()) << kGoldenRunFile;
  for (size_t pattern = 0; pattern < hashes.size(); ++pattern) {
    EXPECT_EQ(hashes[pattern], golden[pattern])
        << "pattern " << pattern << " (from " << pattern * 3.84 << " s), level " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShowcaseWholeRun,
                         testing::Values(cpu_features::Level::kBaseline, cpu_features::Level::kAvx2,
                                         cpu_features::Level::kAvx512),
                         [](const testing::TestParamInfo<cpu_features::Level>& info) {
                           return std::string(cpu_features::levelName(info.param));
                         });
