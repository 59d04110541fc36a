/*
 * Tests the start dialog without opening a window: the state that turns control commands into a
 * mode and flags, the mapping from a pixel position to a control, and the drawing of artwork and
 * selection marks into a plain pixel array. A choice only changes the state and keeps the dialog
 * running, while the go and close commands end it. The artwork is drawn first and the marks go on
 * top of it, so the two must agree on which pixels belong to the marks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/start_dialog_layout.h"

namespace {

struct ChoiceCase {
  int32_t control, selectedMode, fullScreen, smallScreen, pageFlip;
};

}  // namespace

TEST(StartDialog, PresetIsFullScreen512) {
  const StartDialogState state;
  EXPECT_EQ(state.selectedMode, 0);
  EXPECT_EQ(state.flags.fullScreen, 1);
  EXPECT_EQ(state.flags.smallScreen, 1);
  EXPECT_EQ(state.flags.pageFlip, 1);
}

TEST(StartDialog, EachChoiceSetsItsModeAndFlags) {
  const ChoiceCase cases[] = {
      {kControlChoice640, 1, 1, 0, 1},
      {kControlChoiceWindow, 2, 0, 1, 0},
      {kControlChoice512, 0, 1, 1, 1},
  };
  // One state runs through all the cases, so a flag left over from the choice before would show.
  // The 512 choice equals the preset and therefore comes last, after the window choice has changed
  // all three flags.
  StartDialogState state;
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(state.command(c.control), DialogOutcome::KeepRunning);
    EXPECT_EQ(state.selectedMode, c.selectedMode) << c.control;
    EXPECT_EQ(state.flags.fullScreen, c.fullScreen) << c.control;
    EXPECT_EQ(state.flags.smallScreen, c.smallScreen) << c.control;
    EXPECT_EQ(state.flags.pageFlip, c.pageFlip) << c.control;
  }
}

TEST(StartDialog, GoEndsWithTheLastChoiceAndCloseBoxEndsWithout) {
  StartDialogState state;
  state.command(kControlChoiceWindow);
  EXPECT_EQ(state.command(2), DialogOutcome::KeepRunning);  // a cancel command does nothing
  EXPECT_EQ(state.command(kControlGo), DialogOutcome::Go);
  // Still the window choice: neither the ignored command 2 nor the go command resets the flags.
  EXPECT_EQ(state.flags.fullScreen, 0);
  EXPECT_EQ(state.command(kControlClose), DialogOutcome::Closed);
}

// The probes sit on both sides of the control borders. With the button starting at x 145.5, pixel
// 145 is outside and 146 inside; it ends at 183, so 182 is inside and 183 outside.
TEST(StartDialog, ClickAreasAreTheControlsInDialogUnits) {
  struct Case {
    int32_t x, y, control;
  };
  // Units to pixels: x * 1.5, y * 1.625. "GO!" spans x 145.5..183, y 92.625..110.5.
  const Case cases[] = {
      {164, 100, kControlGo},         {145, 100, kControlNone},       {146, 100, kControlGo},
      {182, 110, kControlGo},         {183, 100, kControlNone},       {164, 92, kControlNone},
      {164, 93, kControlGo},          {60, 42, kControlChoice512},    {60, 57, kControlChoice640},
      {60, 72, kControlChoiceWindow}, {31, 42, kControlNone},         {139, 42, kControlChoice512},
      {140, 42, kControlNone},        {60, 48, kControlNone},         {190, 5, kControlClose},
      {173, 5, kControlNone},         {199, 19, kControlClose},       {199, 20, kControlNone},
      {10, 110, kControlNone},
  };
  for (const Case& c : cases) EXPECT_EQ(controlAt(c.x, c.y), c.control) << c.x << "," << c.y;
}

TEST(StartDialog, ExactlyOneMarkIsPaleCyan) {
  // The array is not refilled between the three rounds, so drawMarks must also paint the
  // unselected marks black; otherwise the pale cyan of the round before would remain.
  std::vector<uint32_t> pixels(kDialogWidth * kDialogHeight, 0x123456u);
  for (int32_t selected = 0; selected < 3; ++selected) {
    drawMarks(pixels.data(), selected);
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t y = kMarkFirstY + kMarkStep * i;
      const uint32_t expected = i == selected ? 0x00C8FFFFu : 0u;
      EXPECT_EQ(pixels[y * kDialogWidth + kMarkX], expected) << selected << " " << i;
      // The black outline on the left and right rims, the artwork beyond.
      EXPECT_EQ(pixels[y * kDialogWidth + kMarkX - 4], 0u);
      EXPECT_EQ(pixels[y * kDialogWidth + kMarkX + 3], 0u);
      // A mark's box reaches from kMarkX - 4 to kMarkX + 3, eight pixels, so + 4 is the first
      // pixel beyond it and must keep the fill colour.
      EXPECT_EQ(pixels[y * kDialogWidth + kMarkX + 4], 0x123456u);
      EXPECT_EQ(pixels[(y - 5) * kDialogWidth + kMarkX], 0x123456u);
    }
  }
}

TEST(StartDialog, MarkNearTheEdgeStaysInsideTheArray) {
  // Both marks hang over the 8 x 8 array, one at the top-left corner and one centred just past the
  // bottom-right. Pixel (1, 1) belongs to the first mark; (0, 7) lies in neither box and would
  // change if a row ran over its end.
  std::vector<uint32_t> pixels(8 * 8, 0x777777u);
  drawMark(pixels.data(), 8, 8, 0, 0, 0xFFFFFFu);
  drawMark(pixels.data(), 8, 8, 9, 9, 0xFFFFFFu);
  EXPECT_EQ(pixels[1 * 8 + 1], 0xFFFFFFu);
  EXPECT_EQ(pixels[7 * 8 + 0], 0x777777u);
}

TEST(StartDialog, ArtworkShowsTheButtonAndLeavesTheMarkPlacesToTheMarks) {
  std::vector<uint32_t> art(kDialogWidth * kDialogHeight, 0xABCDEFu);
  drawDialogArtwork(art.data());
  // The fill colour acts as a marker: a pixel that still has it was not painted.
  for (uint32_t pixel : art) ASSERT_NE(pixel, 0xABCDEFu);  // every pixel painted
  // The bullet rings lie outside the marks' 8 x 8 boxes.
  std::vector<uint32_t> marked = art;
  drawMarks(marked.data(), 1);
  EXPECT_NE(marked[57 * kDialogWidth + kMarkX], art[57 * kDialogWidth + kMarkX]);
  // Five pixels to the right of the mark's centre is outside its box, so the artwork's ring must
  // survive there.
  EXPECT_EQ(marked[57 * kDialogWidth + kMarkX + 5], art[57 * kDialogWidth + kMarkX + 5]);
}

TEST(StartDialog, CentredWithTruncationTowardZero) {
  EXPECT_EQ(centredPosition(1024, 200), 412);
  EXPECT_EQ(centredPosition(1023, 200), 411);
  // A window larger than the screen gets a negative position: (100 - 200) / 2 = -50.
  EXPECT_EQ(centredPosition(100, 200), -50);
  EXPECT_EQ(centredPosition(119, 120), 0);  // -1 / 2 truncates to 0
}
