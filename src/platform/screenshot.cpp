/*
 * Writes the screen surface to a numbered BMP file.
 */
#include "platform/screenshot.h"

#include <vector>

#include "base/messages.h"
#include "raster/VLM_Surface.h"
#include "raster/bmp_file.h"

void ScreenshotTaker::takeScreenshot(const VLM_Surface& screen, const std::string& folder) {
  const std::vector<uint8_t> triples = surfaceToTriples(screen);
  // The folder is joined as it stands, so it needs its own separator: "shots" would give
  // "shotsgrab_1.bmp".
  const std::string fileName = folder + formatMessage("grab_%d.bmp", screenshotNumber);
  screenshotNumber += 1;
  writeBmp(fileName, triples.data(), screen.width, screen.height);
}
