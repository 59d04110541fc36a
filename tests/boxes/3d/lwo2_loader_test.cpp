/*
 * Checks the reading of LWO2 object files into a mesh. Most tests build a file in memory, chunk by
 * chunk, and parse the buffer, so they can choose the chunk order and damage single bytes. The
 * failure test instead writes files to a temporary directory and runs the render program on a
 * script naming them, because there a failure shows as an exit code and text on standard error.
 */
#include "boxes/3d/lwo2_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "boxes/3d/lwo2_builder.h"
#include "support/test_support.h"

namespace {

bool parse(const Bytes& file, Mesh3D& mesh) { return parseLwo2(file.data(), file.size(), mesh); }

const std::vector<Vec3> kThreePoints = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
const std::vector<Vec3> kFourPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// A demo that loads the object file named in the parameter text.
std::string objectScript(const std::string& params) {
  // The parameter text follows the box name directly, so an empty text leaves the box with an
  // empty file name.
  return "[VLM_FX_Generator]\nVLM_BoxObjet3D obj " + params +
         "\n[/VLM_FX_Generator]\n[VLM_Fonction]\n[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n"
         "[CABLAGE]\n[/CABLAGE]\n";
}

}  // namespace

TEST(Lwo2Loader, ReadsPointsDirectlyFollowedByPolygons) {
  Mesh3D mesh;
  ASSERT_TRUE(parse(formFile({pointsChunk(kThreePoints), polygonsChunk({{0, 1, 2}, {2, 1, 0}})}), mesh));
  ASSERT_EQ(mesh.pointCount(), 3);
  ASSERT_EQ(mesh.triangleCount(), 2);
  EXPECT_EQ(mesh.points[1].y, 5.0f);
  EXPECT_EQ(mesh.triangles[1].a, 2);
  EXPECT_EQ(mesh.triangles[1].c, 0);
}

TEST(Lwo2Loader, UsualSingleLayerChunkOrder) {
  Mesh3D mesh;
  // TAGS, LAYR, PNTS (36 bytes), BBOX, POLS (4 + 8 x 5 = 44 bytes), PTAG, SURF.
  ASSERT_TRUE(parse(meshFile(kThreePoints, {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}}), mesh));
  EXPECT_EQ(mesh.pointCount(), 3);
  // The polygon chunk holds no triangle count. It follows from the size: 44 bytes less 4 for the
  // type, at 8 per triangle, give 5.
  EXPECT_EQ(mesh.triangleCount(), 5);
  EXPECT_EQ(mesh.triangles[4].a, 1);
}

TEST(Lwo2Loader, ChunkWalkSkipsTheChunkAfterPointsOrPolygonsUnseen) {
  Mesh3D mesh;
  // The second point list directly follows the first: it is compared only
  // with "POLS", then skipped.
  ASSERT_TRUE(parse(formFile({pointsChunk(kFourPoints), pointsChunk(kThreePoints), polygonsChunk({{0, 1, 3}})}),
                    mesh));
  // Index 3 exists only in the four-point list, so the accepted triangle also fits only that list.
  EXPECT_EQ(mesh.pointCount(), 4);
  EXPECT_EQ(mesh.triangleCount(), 1);

  // The chunk after "POLS" is skipped without its id being looked at.
  ASSERT_TRUE(parse(formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 3}}), pointsChunk(kThreePoints)}),
                    mesh));
  // The mesh is reused here: 4 points, not 8, show that a parse replaces what the one before it
  // left.
  EXPECT_EQ(mesh.pointCount(), 4);

  // Two layers: the last one reached replaces the first.
  ASSERT_TRUE(parse(formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 3}, {1, 2, 3}}), otherChunk("PTAG"),
                              pointsChunk(kThreePoints), polygonsChunk({{2, 1, 0}})}),
                    mesh));
  // PTAG takes the skipped place after the first polygons, so the second point list is seen.
  EXPECT_EQ(mesh.pointCount(), 3);
  ASSERT_EQ(mesh.triangleCount(), 1);
  EXPECT_EQ(mesh.triangles[0].a, 2);
  EXPECT_EQ(mesh.points[0].x, 1.0f);
}

TEST(Lwo2Loader, WalkStopsAtTheFormSize) {
  // The FORM size is written here, before the trailing bytes are added, and so does not count
  // them.
  Bytes file = formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 2}})});
  // Bytes after the FORM are never looked at, even a broken chunk.
  const Bytes trailing = chunk("POLS", Bytes(4, 0xFF));
  file.insert(file.end(), trailing.begin(), trailing.end());
  Mesh3D mesh;
  ASSERT_TRUE(parse(file, mesh));
  EXPECT_EQ(mesh.triangleCount(), 1);
}

TEST(Lwo2Loader, CoordinatesAreBitExactBigEndianFloats) {
  Bytes data{0x3F, 0x80, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  Mesh3D mesh;
  // Points without polygons are accepted. The last coordinate is the smallest subnormal float,
  // checked by its bits because a float comparison may treat it as zero.
  ASSERT_TRUE(parse(formFile({chunk("PNTS", data)}), mesh));
  ASSERT_EQ(mesh.pointCount(), 1);
  EXPECT_EQ(mesh.points[0].x, 1.0f);
  EXPECT_EQ(mesh.points[0].y, -0.5f);
  EXPECT_EQ(std::bit_cast<uint32_t>(mesh.points[0].z), 1u);
}

TEST(Lwo2Loader, RejectsUnusableFiles) {
  Bytes truncated = meshFile(kFourPoints, {{0, 1, 2}});
  // Takes off all of SURF (14 bytes) and the 6 data bytes of PTAG, whose header then promises
  // bytes that are gone.
  truncated.resize(truncated.size() - 20);
  Bytes shortHeader = formFile({});
  shortHeader.resize(10);
  Bytes headerCut = formFile({pointsChunk(kFourPoints)});
  // 12 bytes of file header and the id "PNTS", without its size field.
  headerCut.resize(16);
  // The FORM ends inside the point chunk, the buffer does not.
  Bytes formShort = formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 2}})});
  // Low byte of the big-endian size: the FORM now ends at byte 8 + 20 = 28, while the point chunk
  // runs from 12 to 68.
  formShort[7] = 20;
  struct Case {
    const char* name;
    Bytes file;
  };
  // The whole count field must be 3: 0x0403 fails although its low ten bits are 3. Indices must
  // also fit a point list that comes later, so {0, 1, 3} fails once three points replace four.
  const Case cases[] = {
      {"quadrilateral", formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 2}}, 4)})},
      {"count field with flag bits", formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 2}}, 0x0403)})},
      {"FOR4 header", formFile({pointsChunk(kFourPoints)}, "FOR4")},
      {"older LWOB type", formFile({pointsChunk(kFourPoints)}, "FORM", "LWOB")},
      {"shorter than a header", shortHeader},
      {"ends inside a chunk header", headerCut},
      {"chunk past the end of the file", truncated},
      {"chunk past the end of the FORM", formShort},
      {"point index not below N", formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 4}})})},
      {"polygons before any points", formFile({polygonsChunk({{0, 0, 0}}), otherChunk("TAGS"), pointsChunk(kFourPoints)})},
      {"a later, shorter point list", formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 3}}),
                                                otherChunk("PTAG"), pointsChunk(kThreePoints)})},
      {"huge chunk size", formFile({chunk("TAGS", {}), pointsChunk(kFourPoints)})},
  };
  for (Case c : cases) {
    if (std::string(c.name) == "huge chunk size") {
      c.file[16] = 0xFF;  // size field of the first chunk
    }
    // A fresh mesh for each case, so that the file with polygons first finds no points from an
    // earlier one.
    Mesh3D mesh;
    EXPECT_FALSE(parse(c.file, mesh)) << c.name;
  }
}

TEST(Lwo2Loader, FailuresPrintTheLoaderLineOnStandardErrorAndExit) {
  TempDir dir;
  dir.write("quad.lwo", formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 2}}, 4)}));
  dir.write("lwob.lwo", formFile({pointsChunk(kFourPoints)}, "FORM", "LWOB"));
  dir.write("bad_index.lwo", formFile({pointsChunk(kFourPoints), polygonsChunk({{0, 1, 9}})}));
  std::filesystem::create_directory(dir.file("folder.lwo"));
  struct Case {
    std::string params;
    int exitCode;
    std::string err;
  };
  // Exit code 2 means the file cannot be opened, 3 that it opens but cannot be read, as with a
  // folder, and 1 that its content is unusable, which prints nothing. The file name ends at the
  // first space, and a name of 256 letters is printed uncut.
  const Case cases[] = {
      {"missing.lwo 0 0", 2, "ca chie! -> impossible d'ouvrir le fichier: missing.lwo \n"},
      {"", 2, "ca chie! -> impossible d'ouvrir le fichier:  \n"},
      {std::string(256, 'a'), 2, "ca chie! -> impossible d'ouvrir le fichier: " + std::string(256, 'a') + " \n"},
      {"folder.lwo", 3, "read error: ca chie a la lecture de :folder.lwo"},
      {"quad.lwo 1", 1, ""},
      {"lwob.lwo 2 1", 1, ""},
      {"bad_index.lwo", 1, ""},
  };
  for (const Case& c : cases) {
    dir.write("demo.vlm", objectScript(c.params));
    const RunResult result = runRender({"--script", "demo.vlm"}, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << c.params;
    EXPECT_EQ(result.err, c.err) << c.params;
    EXPECT_EQ(result.out, "") << c.params;
  }
}

TEST(Lwo2Loader, LoadsAFileFromDisk) {
  TempDir dir;
  dir.write("cube.lwo", meshFile(cubePoints(), cubeTriangles()));
  const Mesh3D mesh = loadLwo2(dir.file("cube.lwo"));
  EXPECT_EQ(mesh.pointCount(), 8);
  EXPECT_EQ(mesh.triangleCount(), 12);
}
