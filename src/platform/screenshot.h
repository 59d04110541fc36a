#pragma once
// Screenshots on Enter: the screen surface as grab_1.bmp, grab_2.bmp, ...
// (24-bit BMP, 393 274 bytes for the 512 x 256 screen), in the current
// directory, overwriting older files of the same name.

#include <cstdint>
#include <string>

class VLM_Surface;

class ScreenshotTaker {
 public:
  // Starts at 1 and only grows; a file that cannot be written still uses
  // up its number. Nothing is reported either way.
  int32_t screenshotNumber = 1;

  // `folder` is prefixed to the file name ("" is the current directory).
  void takeScreenshot(const VLM_Surface& screen, const std::string& folder = "");
};
