// The bundled showcase demo: golden frames, a whole run, and its content
// generated again byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

const std::string kDemoDir = std::string(VELMOR_SOURCE_DIR) + "/demo";
const std::string kGoldenFile = std::string(VELMOR_SOURCE_DIR) + "/tests/showcase/golden_frames.txt";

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
