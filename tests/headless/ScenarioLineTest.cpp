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
      {"step 0.0166667 12", K::Step, "", "", 12},
      {"step 0.02", K::Step, "", "", 1},
      {"touch down 640 650.5", K::Touch, "down", "", 0},
      {"touch up -1e9 3", K::Touch, "up", "", 0},
      {"scroll 10 20 -60", K::Scroll, "", "", 0},
      {"store json \"{\\\"gold\\\":5}\"", K::Store, "json", "\"{\\\"gold\\\":5}\"", 0},
      {"answer signin {\"ok\":true}", K::Answer, "signin", "{\"ok\":true}", 0},
      // a name in quotes is its text (spaces, quotes and line breaks of a recording's names)
      {"click \"a b\\n\\\"c\\\"\"", K::Click, "a b\n\"c\"", "", 0},
      {"click a \"b\"", K::Click, "a \"b\"", "", 0},
      {"call \"Load it\" \" 1 \"", K::Call, "Load it", " 1 ", 0},
      {"call LoadScene \"Boss\" x", K::Call, "LoadScene", "\"Boss\" x", 0},
      {"service \"a b\" \"c\\nd\"", K::Service, "a b", "c\nd", 0},
      {"set \"record.a b\" 5", K::Set, "record.a b", "5", 0},
      {"store \"a key\" \"v\"", K::Store, "a key", "\"v\"", 0},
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
  // a step and a point come back as the very floats a recording wrote
  const auto step = scenario::parseLine("step 0.0166666675", 60, &error);
  EXPECT_EQ(static_cast<float>(step->seconds), 1.0f / 60.0f);
  const auto touch = scenario::parseLine("touch move 640.125 -3.5", 60, &error);
  EXPECT_EQ(touch->x, 640.125f);
  EXPECT_EQ(touch->y, -3.5f);
  EXPECT_EQ(scenario::parseLine("store json \"{\\\"gold\\\":5}\"", 60, &error)->value.s, "{\"gold\":5}");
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
      {"step", "step takes the seconds of one frame, from 0 to 1"},
      {"step 2", "step takes the seconds of one frame, from 0 to 1"},
      {"step nan", "step takes the seconds of one frame"},
      {"step 0.5 -1", "step takes a count of frames"},
      {"step 1 2592001", "step takes a count of frames"},
      // frames of no length still count: no more than thirty days' frames at the rate
      {"step 0 155520001", "step takes a count of frames from 0 to 155520000"},
      {"step 0 2592000000", "step takes a count of frames from 0 to 155520000"},
      {"touch press 1 2", "touch takes down, move or up"},
      {"touch down 1", "touch takes a canvas point X Y"},
      {"touch down 1 inf", "touch takes a canvas point X Y"},
      {"touch down 1 2 3", "touch: more than it takes"},
      {"scroll 1 2", "scroll takes a canvas point X Y and a distance"},
      {"store json", "store takes a key and a \"quoted text\""},
      {"store json 5", "store takes a key and a \"quoted text\""},
      {"answer signin", "answer takes a kind and the answer as JSON"},
      {"click \"\"", "click needs the name of a button"},
      {"call \"\" 1", "call needs an operation"},
      {"service \"a\" \"b\" c", "unknown service switch"},
      {"service \"a\" \"\"", "unknown service switch"},
      {"set \"record\" 5", "set takes record.FIELD VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(scenario::parseLine(c.text, 60, &error));
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
  }
}

TEST(ScenarioLine, AStepsCountIsBoundLikeFramesAtTheRunsRate) {
  struct Case {
    int fps;
    const char* text;
    bool taken;
  };
  const Case cases[] = {
      {60, "step 0 155520000", true},   {60, "step 0 155520001", false},
      {1, "step 0 2592000", true},      {1, "step 0 2592001", false},
      {1000, "step 0 2592000000", true}, {1000, "step 0 2592000001", false},
      {1000, "step 0.5 5184000", true}, {1000, "step 0.5 5184001", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps: " + c.text);
    std::string error;
    const auto l = scenario::parseLine(c.text, c.fps, &error);
    EXPECT_EQ(l.has_value(), c.taken) << error;
    if (l) {
      EXPECT_LE(l->frames, static_cast<int64_t>(scenario::kMaxWaitSeconds) * c.fps);
    }
  }
}

}  // namespace
