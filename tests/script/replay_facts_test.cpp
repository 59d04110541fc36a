/*
 * Checks what a box tells about a call before it is drawn: whether its switches are on, and
 * whether it surely replaces the whole output. Both answers follow from the box's contract and the
 * functions and surfaces passed in, and nothing is drawn here. A box without a contract gets
 * answers that never let its call be left out.
 */
#include <gtest/gtest.h>

#include <string>

#include "raster/VLM_Surface.h"
#include "script/box_contract.h"
#include "script/keyword_tables.h"
#include "support/test_support.h"

// Every box type reaches its own contract and replay facts through any of
// its boxes: the same contract the checker reads by keyword.
TEST(ReplayFacts, EveryBoxTypeDeclaresThemBesideItsContract) {
  for (const std::string_view keyword : boxKeywords()) {
    const std::unique_ptr<VLM_Box> box = createBoxByKeyword(keyword);
    ASSERT_NE(box, nullptr) << keyword;
    // The box must hand out the very contract found by keyword, not an equal copy.
    EXPECT_EQ(box->contract(), boxContractFor(keyword)) << keyword;
    EXPECT_NE(box->replayFacts(), nullptr) << keyword;
  }
}

TEST(ReplayFacts, ACallOverwritesOnlyWhenItsContractIsMet) {
  FixedFunction on(1.0f), off(0.0f);
  VLM_Surface out(8, 4), same(8, 4), smaller(4, 4);
  const std::unique_ptr<VLM_Box> clear = createBoxByKeyword("VLM_BoxClearSurface");
  const std::unique_ptr<VLM_Box> copier = createBoxByKeyword("VLM_BoxCopier");
  const std::unique_ptr<VLM_Box> fader = createBoxByKeyword("VLM_BoxFader");
  struct Case {
    const char* name;
    // A reference, so the boxes created above must outlive the table.
    const VLM_Box& box;
    FunctionArgs functions;
    InputArgs inputs;
    bool switchedOn;
    bool overwrites;
  };
  // switchedOn looks at the functions alone; overwritesOutput also needs fitting inputs. A 4 x 4
  // source leaves columns 4 to 7 of the 8 x 4 output as they were, so that copy is switched on but
  // doesn't overwrite. A missing switch counts as off.
  const Case cases[] = {
      {"clear, switches on", *clear, functionArgs({&on, &on}), inputArgs({}), true, true},
      {"clear, a switch off", *clear, functionArgs({&on, &off}), inputArgs({}), false, false},
      {"clear, a switch missing", *clear, functionArgs({&on}), inputArgs({}), false, false},
      {"copy from a surface as large", *copier, functionArgs({&on, &on}), inputArgs({&same}), true, true},
      {"copy from a smaller surface", *copier, functionArgs({&on, &on}), inputArgs({&smaller}), true, false},
      {"copy onto itself", *copier, functionArgs({&on, &on}), inputArgs({&out}), true, false},
      {"copy without its input", *copier, functionArgs({&on, &on}), inputArgs({}), true, false},
      {"a fade reads what it darkens", *fader, functionArgs({&on, &on, &on}), inputArgs({&same}), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.box.switchedOn(c.functions), c.switchedOn) << c.name;
    EXPECT_EQ(c.box.overwritesOutput(out, c.functions, c.inputs), c.overwrites) << c.name;
  }
}

// A box that declares nothing is replayed in full: always switched on, never
// surely overwriting.
TEST(ReplayFacts, ABoxWithoutAContractGetsTheSafeAnswer) {
  class Plain : public VLM_Box {};
  const Plain box;
  FixedFunction off(0.0f);
  VLM_Surface out(8, 4);
  EXPECT_EQ(box.contract(), nullptr);
  EXPECT_EQ(box.replayFacts(), nullptr);
  // Both functions are 0, yet without a contract they aren't known to be switches.
  EXPECT_TRUE(box.switchedOn(functionArgs({&off, &off})));
  EXPECT_FALSE(box.overwritesOutput(out, functionArgs({}), inputArgs({})));
}
