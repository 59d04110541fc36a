/*
 * Drives the small boxes through process with fixed function values and checks single pixels of a
 * uniformly filled surface. Clear, copier, inverse and fader write when their switches are on,
 * while the zoomer leaves the output as it is. The fader also needs init to accept a mode word
 * before process has an effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "boxes/image/VLM_BoxClearSurface.h"
#include "boxes/image/VLM_BoxCopier.h"
#include "boxes/image/VLM_BoxFader.h"
#include "boxes/image/VLM_BoxInverseVideo.h"
#include "boxes/image/VLM_BoxZoomer.h"
#include "support/test_support.h"

TEST(SimpleBoxes, SwitchesGateEveryBox) {
  FixedFunction on(1.0f);
  FixedFunction off(0.0f);
  FixedFunction nan(std::nanf(""));
  VLM_Surface source(4, 4);
  std::fill_n(source.pixels, 16, 0x123456u);
  VLM_BoxClearSurface clear;
  VLM_BoxCopier copier;
  VLM_BoxInverseVideo inverse;
  VLM_BoxZoomer zoomer;
  struct Case {
    const char* name;
    VLM_Box* box;
    FunctionArgs functions;
    uint32_t expected;
  };
  // 0xABCDEF means the output kept its fill. A NaN switch and an absent one both count as off, and
  // the inverse is 0xFFFFFF - 0xABCDEF = 0x543210.
  const Case cases[] = {
      {"clear on", &clear, functionArgs({&on, &on}), 0u},
      {"clear second switch off", &clear, functionArgs({&on, &off}), 0xABCDEFu},
      {"clear NaN switch", &clear, functionArgs({&nan, &on}), 0xABCDEFu},
      {"clear missing switch", &clear, functionArgs({&on}), 0xABCDEFu},
      {"copier on", &copier, functionArgs({&on, &on}), 0x123456u},
      {"copier first switch off", &copier, functionArgs({&off, &on}), 0xABCDEFu},
      {"inverse on", &inverse, functionArgs({&on, &on}), 0x543210u},
      {"zoomer does nothing", &zoomer, functionArgs({&on, &on}), 0xABCDEFu},
  };
  for (const Case& c : cases) {
    VLM_Surface out(4, 4);
    std::fill_n(out.pixels, 16, 0xABCDEFu);
    c.box->process(out, c.functions, inputArgs({&source}));
    EXPECT_EQ(out.pixels[15], c.expected) << c.name;
  }
  VLM_Surface out(4, 4);
  copier.process(out, functionArgs({&on, &on}), inputArgs({}));  // no input: nothing
  EXPECT_EQ(out.pixels[0], 0u);
  copier.process(source, functionArgs({&on, &on}), inputArgs({&source}));  // onto itself
  EXPECT_EQ(source.pixels[0], 0x123456u);
}

TEST(FaderBox, LevelMappingAndModes) {
  // The value is clamped to 0..1, multiplied by 255 and truncated: 0.5 gives 127, and 0.999 gives
  // 254.7 and so 254. NaN maps to 0.
  const std::pair<float, int32_t> levels[] = {{0.5f, 127}, {-0.2f, 0}, {3.0f, 255}, {1.0f, 255}, {0.999f, 254},
                                              {std::nanf(""), 0}};
  for (const auto& [value, level] : levels) EXPECT_EQ(VLM_BoxFader::levelFromValue(value), level) << value;

  struct Case {
    const char* mode;
    float level;
    uint32_t expected;
  };
  // Channel by channel: sub at 0.5 takes off 127, so 0x80 becomes 1 and 0xFE becomes 0x7F; add at
  // 0.2 puts on 51 and stops at 0xFF; mul at 254 / 256 turns 0x80 into 0x7F, yet mul at full level
  // leaves the colour exact.
  const Case cases[] = {
      {"sub", 0.5f, 0x017F7Fu},  {"sub", 0.0f, 0x80FEFEu}, {"add", 0.2f, 0xB3FFFFu},
      {"mul", 1.0f, 0x80FEFEu},  {"mul", 0.999f, 0x7FFCFCu}, {"mul", -0.2f, 0u},
  };
  FixedFunction on(1.0f);
  for (const Case& c : cases) {
    VLM_BoxFader fader;
    ASSERT_EQ(fader.init(std::string(" ") + c.mode + " ignored words"), 0);
    FixedFunction level(c.level);
    VLM_Surface out(2, 2);
    std::fill_n(out.pixels, 4, 0x80FEFEu);
    fader.process(out, functionArgs({&level, &on, &on}), inputArgs({}));
    EXPECT_EQ(out.pixels[3], c.expected) << c.mode << " " << c.level;
  }
}

TEST(FaderBox, RejectedModesLeaveTheBoxInert) {
  // The mode is case-sensitive, and an unknown or empty word fails too.
  for (const char* params : {" Sub", " fade", ""}) {
    VLM_BoxFader fader;
    // The capture has to begin before init prints; GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(fader.init(params), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VLM_BoxFader MODE non valide!!"), std::string::npos);
    FixedFunction level(0.5f);
    FixedFunction on(1.0f);
    VLM_Surface out(2, 2);
    std::fill_n(out.pixels, 4, 0x808080u);
    fader.process(out, functionArgs({&level, &on, &on}), inputArgs({}));
    EXPECT_EQ(out.pixels[0], 0x808080u);
  }
}
