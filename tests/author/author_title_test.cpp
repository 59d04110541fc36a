/*
 * Checks the window title's text for a module and a stream, with the paused and loop endings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/author_title.h"

TEST(AuthorTitle, SaysWhereTheDemoStands) {
  struct Case {
    const char* what;
    AuthorTitle title;
    std::string expected;
  };
  // 83.456 s is 1 min 23.456 s, and the title cuts it to 01:23.45 rather than rounding up. The
  // next two titles are copies that differ only in their ending.
  AuthorTitle module{"showcase", 83.456, true, MusicPosition{12, 5, 0}};
  AuthorTitle paused = module;
  paused.paused = true;
  AuthorTitle looping = module;
  looping.looping = true;
  looping.loopStart = 7.68;
  looping.loopEnd = 15.36;
  AuthorTitle stream{"demo", 9.75, false, MusicPosition{}, 120.0};  // beat 19.5: bar 5, beat 4
  // Bars and beats count from 1, so time zero reads 1.1.
  AuthorTitle start{"demo", 0.0, false, MusicPosition{}, 140.0};
  const std::vector<Case> cases{
      {"a module", module, "velmor — showcase — 01:23.45 — 12:05"},
      {"paused", paused, "velmor — showcase — 01:23.45 — 12:05 — paused"},
      {"looping", looping, "velmor — showcase — 01:23.45 — 12:05 — loop 00:07.68–00:15.36"},
      {"a stream", stream, "velmor — demo — 00:09.75 — 5.4"},
      {"a stream's start", start, "velmor — demo — 00:00.00 — 1.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(authorTitle(c.title), c.expected) << c.what;
}
