// Reading script lines: each command with its arguments, and every malformed line
// refused with a message before anything runs.
#include "headless/ScenarioLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scenario::Line;
using K = Line::Kind;

TEST(ScenarioLine, ReadsEachCommandWithItsArguments) {
  struct Case {
    const char* text;
    K kind;
    const char* target;
    const char* argument;
    int64_t frames;
  };
  const Case cases[] = {
      {"", K::Nothing, "", "", 0},
      {"   # a comment", K::Nothing, "", "", 0},
      {"wait 0.5", K::Wait, "", "", 30},
      {"  wait\t2  ", K::Wait, "", "", 120},
      {"frames 7", K::Frames, "", "", 7},
      {"wait-until scene == Game", K::WaitUntil, "scene == Game", "", 30 * 60},
      {"wait-until scene == Game 2.5", K::WaitUntil, "scene == Game", "", 150},
      // the last word is the right side, not a limit, when without it no comparison is left
      {"wait-until record.gold == 5", K::WaitUntil, "record.gold == 5", "", 30 * 60},
      {"click reinforcePanel/closeButton", K::Click, "reinforcePanel/closeButton", "", 0},
      {"down fireButton", K::Down, "fireButton", "", 0},
      {"up fireButton", K::Up, "fireButton", "", 0},
      {"call LoadScene  Boss", K::Call, "LoadScene", "Boss", 0},
      {"call intro", K::Call, "intro", "", 0},
      {"service signin fail", K::Service, "signin", "fail", 0},
      {"set record.userName \"a b\"", K::Set, "record.userName", "\"a b\"", 0},
      {"expect record.gold >= 10", K::Expect, "", "", 0},
      {"print store.json", K::Print, "store.json", "", 0},
      {"screenshot shot.png", K::Screenshot, "shot.png", "", 0},
      {"back", K::Back, "", "", 0},
      {"pause", K::Pause, "", "", 0},
      {"resume", K::Resume, "", "", 0},
      {"save", K::Save, "", "", 0},
      {"relaunch", K::Relaunch, "", "", 0},
      {"dump", K::Dump, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto l = scenario::parseLine(c.text, 60, &error);
    ASSERT_TRUE(l) << error;
    EXPECT_EQ(l->kind, c.kind);
    EXPECT_EQ(l->target, c.target);
    EXPECT_EQ(l->argument, c.argument);
    EXPECT_EQ(l->frames, c.frames);
  }
  std::string error;
  const auto e = scenario::parseLine("expect text(a) == \"x == y\"", 60, &error);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->comparison.lhs, "text(a)");
  EXPECT_EQ(e->value.s, "x == y");
  // the frame rate decides the frames of a wait; one out of range is the default
  EXPECT_EQ(scenario::parseLine("wait 1", 1000, &error)->frames, 1000);
  EXPECT_EQ(scenario::parseLine("wait 1", 0, &error)->frames, 60);
  EXPECT_EQ(scenario::parseLine("wait 1", 5000, &error)->frames, 60);
}

TEST(ScenarioLine, RefusesMalformedLinesSayingWhy) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"fly away", "unknown command: fly"},
      {"click", "click needs the name of a button"},
      {"call", "call needs an operation"},
      {"service signin", "unknown service switch: signin"},
      {"service a b c", "unknown service switch: a b c"},
      {"set gold 5", "set takes record.FIELD VALUE"},
      {"set .gold 5", "set takes record.FIELD VALUE"},
      {"expect record.gold", "not a comparison: record.gold"},
      {"wait-until scene ==", "not a comparison: scene =="},
      {"print", "print needs a left side to read"},
      {"screenshot", "screenshot needs a file"},
      {"wait soon", "wait takes seconds from 0 to 2592000"},
      {"frames 1e3", "frames takes a count from 0 to 155520000"},
      {"fly\xFF", "unknown command: fly\\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(scenario::parseLine(c.text, 60, &error));
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
  }
}

}  // namespace
