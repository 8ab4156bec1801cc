// The scenario language: expressions, literals, comparisons and the runner's exit codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Ui.h"
#include "headless/Scenario.h"
#include "platform/AppExit.h"
#include "tests/support/GameFixture.h"

using scenario::Value;

TEST(ScenarioExpr, SplitsOnTheOperatorOutsideQuotesAndBrackets) {
  struct Case {
    const char* expr;
    const char* lhs;
    const char* op;
    const char* rhs;
  };
  const Case cases[] = {
      {"record.gold >= 100", "record.gold", ">=", "100"},
      {"text(a) == \"x == y\"", "text(a)", "==", "\"x == y\""},
      {"record.achievements[3]!=1", "record.achievements[3]", "!=", "1"},
      {"active(introPages[0]) == true", "active(introPages[0])", "==", "true"},
      {"scene<Game", "scene", "<", "Game"},
  };
  for (const auto& c : cases) {
    std::string l, o, r;
    ASSERT_TRUE(scenario::splitComparison(c.expr, l, o, r)) << c.expr;
    EXPECT_EQ(l, c.lhs);
    EXPECT_EQ(o, c.op);
    EXPECT_EQ(r, c.rhs);
  }
  std::string l, o, r;
  EXPECT_FALSE(scenario::splitComparison("record.gold", l, o, r));
  EXPECT_FALSE(scenario::splitComparison("record.gold >=", l, o, r));
}

TEST(ScenarioExpr, LiteralsAndComparisons) {
  // 64-bit integers compare exactly: 2^53 + 1 is not 2^53
  EXPECT_TRUE(scenario::compare(Value::integer(9007199254740993), "==", scenario::parseLiteral("9007199254740993")));
  EXPECT_FALSE(scenario::compare(Value::integer(9007199254740993), "==", scenario::parseLiteral("9007199254740992")));
  EXPECT_TRUE(scenario::compare(Value::real(300.0), "==", scenario::parseLiteral("300")));
  EXPECT_TRUE(scenario::compare(Value::real(0.5), "<", scenario::parseLiteral("1")));
  EXPECT_TRUE(scenario::compare(Value::flag(true), "==", scenario::parseLiteral("true")));
  EXPECT_TRUE(scenario::compare(Value::text("a\nb \"c\""), "==", scenario::parseLiteral("\"a\\nb \\\"c\\\"\"")));
  EXPECT_TRUE(scenario::compare(Value::text("Game"), "==", scenario::parseLiteral("Game")));
  EXPECT_TRUE(scenario::compare(Value::missing(), "==", scenario::parseLiteral("missing")));
  EXPECT_FALSE(scenario::compare(Value::text("x"), "==", scenario::parseLiteral("missing")));
  EXPECT_TRUE(scenario::compare(Value::text("x"), "!=", scenario::parseLiteral("missing")));
}

class RunnerTest : public GameFixture {
 protected:
  scenario::Exit run(const std::string& script) {
    std::istringstream in(script);
    out.str("");
    err.str("");
    scenario::Runner r(*host, 60, out, err);
    return r.run(in, "test");
  }
  std::ostringstream out, err;
};

TEST_F(RunnerTest, ExitCodesTellFailedExpectationsFromScriptsThatCannotRun) {
  EXPECT_EQ(run("# nothing\n\nwait 0.1\nexpect scene == Splash\n"), scenario::Exit::Ok);
  EXPECT_EQ(run("expect scene == Game\n"), scenario::Exit::ExpectationFailed);
  EXPECT_NE(err.str().find("test:1"), std::string::npos);
  EXPECT_NE(err.str().find("\"Splash\""), std::string::npos) << err.str();
  EXPECT_EQ(run("fly away\n"), scenario::Exit::CannotRun);
  EXPECT_EQ(run("click noSuchButton\n"), scenario::Exit::CannotRun);
  // an inactive object cannot be clicked
  EXPECT_EQ(run("click FailPanel/exitButton\n"), scenario::Exit::CannotRun);
  EXPECT_EQ(run("expect record.gold\n"), scenario::Exit::CannotRun);
  EXPECT_EQ(run("wait-until scene == Nowhere 0.5\n"), scenario::Exit::ExpectationFailed);
}

TEST_F(RunnerTest, SetSaveAndReadTheRecordAndTheStore) {
  EXPECT_EQ(run("wait 0.1\nset record.gold 123456789012345678\nsave\n"
                "expect record.gold == 123456789012345678\n"
                "expect store.json != missing\nexpect store.nothing == missing\n"
                "set record.NowStage \"Stage\"\nexpect record.NowStage == Stage\n"),
            scenario::Exit::Ok)
      << err.str();
  EXPECT_EQ(run("set record.nosuch 1\n"), scenario::Exit::CannotRun);
}

TEST_F(RunnerTest, DumpIsOneJsonLineWithTheRecordAndTables) {
  ASSERT_EQ(run("wait 0.1\ndump\n"), scenario::Exit::Ok);
  const std::string s = out.str();
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 1);
  EXPECT_NE(s.find("\"scene\":\"Splash\""), std::string::npos);
  EXPECT_NE(s.find("\"PlayTime\":600"), std::string::npos);
  EXPECT_NE(s.find("\"UserBoss\":{\"rows\":"), std::string::npos);
  EXPECT_NE(s.find("\"name\":\"splash\""), std::string::npos);
}

TEST_F(RunnerTest, ServiceSwitchFailsTheFirstSignInWhenGivenBeforeTheFirstFrame) {
  EXPECT_EQ(run("service signin fail\nwait 0.5\nexpect active(FailPanel) == true\n"), scenario::Exit::Ok) << err.str();
}

// With its outside told, the games service answers only the script's lines: a
// sign-in stays unanswered until an `answer signin` line, and whatever it says is
// what the game sees; an answer nobody asked for, or one that is no answer, is
// refused with the line.
TEST_F(RunnerTest, ATaughtOutsideAnswersWhatTheScriptSays) {
  EXPECT_EQ(run("service outside scripted\nstore id \"p-1\"\nwait 1\nexpect active(FailPanel) == false\n"
                "expect scene == Splash\n"
                "answer signin {\"ok\":false,\"signedIn\":false,\"id\":\"\",\"name\":\"\"}\nwait 0.1\n"
                "expect active(FailPanel) == true\nexpect store.id == \"p-1\"\n"),
            scenario::Exit::Ok)
      << err.str();
  struct Case {
    const char* script;
    scenario::Exit exit;
    const char* says;
  };
  const Case cases[] = {
      {"answer score {\"ok\":true}\n", scenario::Exit::CannotRun, "answer needs `service outside scripted` before it"},
      {"service outside scripted\nanswer score {\"ok\":true}\n", scenario::Exit::ExpectationFailed,
       "the game did not ask for this: frame 1: an answer to a score report the game did not ask for"},
      {"service outside scripted\nanswer weather {}\n", scenario::Exit::CannotRun, "unknown answer weather"},
      {"service outside scripted\nanswer score [1]\n", scenario::Exit::CannotRun, "answer score takes a JSON object"},
      {"service outside scripted\nanswer cloud-read {\"status\":\"success\",\"bytes\":\"0g\"}\n",
       scenario::Exit::CannotRun, "answer cloud-read: bytes must be lowercase hex digits"},
      {"service outside scripted\nanswer cloud-open {\"status\":\"fine\"}\n", scenario::Exit::CannotRun,
       "answer cloud-open: status must be one of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // each on a game of its own
    TearDown();
    SetUp();
    EXPECT_EQ(run(c.script), c.exit);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

// A number of seconds or frames that names no sane stretch of game time (more than
// thirty days, or none at all) is a mistake
// in the script: refused with the line (exit 2) before a single frame runs, never run
// as 0 frames or as a count cut to 32 bits.
TEST_F(RunnerTest, WaitsBeyondThirtyDaysOrNoTimeAtAllAreRefusedWithTheLine) {
  struct Case {
    const char* line;
    scenario::Exit exit;
  };
  const Case cases[] = {
      {"wait nan", scenario::Exit::CannotRun},
      {"wait -nan", scenario::Exit::CannotRun},
      {"wait inf", scenario::Exit::CannotRun},
      {"wait -inf", scenario::Exit::CannotRun},
      {"wait infinity", scenario::Exit::CannotRun},
      {"wait 1e300", scenario::Exit::CannotRun},
      {"wait 40000000", scenario::Exit::CannotRun},
      {"wait 2592000.01", scenario::Exit::CannotRun},
      {"wait -1", scenario::Exit::CannotRun},
      {"wait", scenario::Exit::CannotRun},
      {"wait 1s", scenario::Exit::CannotRun},
      {"frames 5000000000", scenario::Exit::CannotRun},
      {"frames 155520001", scenario::Exit::CannotRun},  // thirty days and a frame at 60 fps
      {"frames 9223372036854775807", scenario::Exit::CannotRun},
      {"frames 99999999999999999999", scenario::Exit::CannotRun},
      {"frames -1", scenario::Exit::CannotRun},
      {"frames 1.5", scenario::Exit::CannotRun},
      {"wait-until scene == Splash nan", scenario::Exit::CannotRun},
      {"wait-until scene == Splash inf", scenario::Exit::CannotRun},
      {"wait-until scene == Splash 1e300", scenario::Exit::CannotRun},
      {"wait-until scene == Splash -1", scenario::Exit::CannotRun},
      // what a script may well say
      {"wait 0", scenario::Exit::Ok},
      {"wait -0", scenario::Exit::Ok},
      {"wait 1e-300", scenario::Exit::Ok},
      {"wait 0.05", scenario::Exit::Ok},
      {"frames 0", scenario::Exit::Ok},
      {"frames 3", scenario::Exit::Ok},
      {"wait-until scene == Splash 2592000", scenario::Exit::Ok},
      {"wait-until scene == Nowhere 0", scenario::Exit::ExpectationFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const scenario::Exit got = run(std::string("# a comment\n") + c.line + "\n");
    EXPECT_EQ(got, c.exit) << err.str();
    if (c.exit == scenario::Exit::CannotRun) {
      EXPECT_NE(err.str().find("test:2: "), std::string::npos) << err.str();
      const std::string word = std::string(c.line).substr(0, std::string(c.line).find(' '));
      EXPECT_NE(err.str().find(word + " takes "), std::string::npos) << err.str();
    }
  }
  // Only the accepted lines advanced: 0.05 s is 3 frames, then 3 more.
  EXPECT_EQ(run("expect frame == 6\n"), scenario::Exit::Ok) << err.str();
}

// A record read from outside may hold any bytes. `expect` and `dump` show the ones
// that are no UTF-8 as \xNN; nothing ends the run as if the game could not start.
TEST_F(RunnerTest, BytesThatAreNoUtf8ShowEscapedInExpectAndDump) {
  frames(1);
  // a kept-aside record, and a text on screen, each with a stray byte
  host->store().setString("json.unreadable", "{\"userName\":\"\xFF\xC3\"}");
  {
    auto scope = host->enter();
    world().createObject("strayText")->addComponent<eng::Text>()->text = "gold \x80 \xF5\x80";
  }
  struct Case {
    std::string script;
    scenario::Exit exit;
    std::string shown;  // in the error stream
  };
  const Case cases[] = {
      {"set record.userName \"a\xFF" "b\"\nexpect record.userName == x\n", scenario::Exit::ExpectationFailed,
       "seen \"a\\xFFb\""},
      {"set record.NowStage \"\xC3\"\nexpect record.NowStage == \"\xC3\"\n", scenario::Exit::Ok, ""},
      {"expect store.json.unreadable == x\n", scenario::Exit::ExpectationFailed,
       "seen \"{\\\"userName\\\":\\\"\\xFF\\xC3\\\"}\""},
      {"expect text(strayText) == x\n", scenario::Exit::ExpectationFailed, "seen \"gold \\x80 \\xF5\\x80\""},
      {"wait-until text(strayText) == x 0.1\n", scenario::Exit::ExpectationFailed, "\\x80"},
      {"wait \xFF\n", scenario::Exit::CannotRun, "\\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), c.exit) << err.str();
    EXPECT_NE(err.str().find(c.shown), std::string::npos) << err.str();
  }

  ASSERT_EQ(run("set record.userName \"a\xFF" "b\"\nset record.Id \"\xED\xA0\x80\"\ndump\n"), scenario::Exit::Ok)
      << err.str();
  const auto dump = nlohmann::json::parse(out.str(), nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << "the dump is no JSON: " << out.str();
  EXPECT_EQ(dump["record"]["userName"], "a\\xFFb");
  EXPECT_EQ(dump["record"]["Id"], "\\xED\\xA0\\x80") << "a UTF-16 surrogate is no UTF-8 either";
  bool sawText = false;
  for (const auto& o : dump["objects"])
    if (o["name"] == "strayText") sawText = o["text"] == "gold \\x80 \\xF5\\x80";
  EXPECT_TRUE(sawText) << out.str();
}

// A front end whose frames are callbacks runs the script a frame per step(): the
// same frames, the same exit and message as run().
TEST_F(RunnerTest, SteppingRunsOneFramePerStepWithTheSameOutcome) {
  const struct {
    const char* script;
    int frames;  // frames the script runs before its exit
    scenario::Exit exit;
  } cases[] = {
      {"frames 3\nexpect frame == 3\nwait 0.05\nexpect frame == 6\n", 6, scenario::Exit::Ok},
      {"# nothing to wait for\nexpect scene == Splash\n", 0, scenario::Exit::Ok},
      {"wait-until frame >= 4\nexpect frame == 4\n", 4, scenario::Exit::Ok},
      {"wait-until scene == Nowhere 0.05\n", 3, scenario::Exit::ExpectationFailed},
      {"frames 2\nfly away\nframes 5\n", 2, scenario::Exit::CannotRun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    const scenario::Exit whole = run(c.script);
    const std::string wholeErr = err.str();
    TearDown();
    SetUp();
    std::istringstream in(c.script);
    std::ostringstream stepErr;
    scenario::Runner r(*host, 60, out, stepErr);
    r.start(in, "test");
    int steps = 0;
    std::optional<scenario::Exit> e;
    while (!(e = r.step()) && steps < 1000) {
      ++steps;
      EXPECT_EQ(host->world().frameCount(), static_cast<uint64_t>(steps)) << "one frame per step";
    }
    EXPECT_EQ(steps, c.frames);
    EXPECT_EQ(e, c.exit);
    EXPECT_EQ(whole, c.exit);
    EXPECT_EQ(stepErr.str(), wholeErr);
  }
}

// A headless front end on which a signal (as Ctrl-C's handler does) comes as the
// game draws a given frame.
class SignalAtFrame final : public host::FrontEnd {
 public:
  explicit SignalAtFrame(uint64_t frame) : frame_(frame) {}
  bool pumpInput(eng::World&) override { return true; }
  float frameSeconds() override { return 1.0f / 60.0f; }
  void present(eng::World& w) override {
    if (w.frameCount() == frame_) plat::requestQuit();
  }
  bool screenshot(eng::World&, const std::string&) override { return false; }

 private:
  uint64_t frame_;
};

// A signal in the middle of a line that takes time ends the run after the frame it
// came in: the rest of the wait is not counted down and a wait-until is no failed
// expectation; the same whether the script runs whole, a line at a time, or a frame
// a step.
TEST_F(RunnerTest, ASignalEndsALongLineAfterTheFrameItCameIn) {
  const char* const lines[] = {
      "wait 2592000",
      "frames 155520000",
      "step 0 155520000",
      "step 1 2592000",
      "wait-until scene == Nowhere 2592000",
  };
  constexpr uint64_t kAt = 5;
  enum class Way { Whole, Line, Steps };
  for (const char* line : lines) {
    for (const Way way : {Way::Whole, Way::Line, Way::Steps}) {
      SCOPED_TRACE(std::string(line) + (way == Way::Whole ? " (whole)" : way == Way::Line ? " (a line)" : " (steps)"));
      TearDown();
      SetUp();
      plat::clearQuitRequest();
      SignalAtFrame frontEnd(kAt);
      std::ostringstream stepErr;
      scenario::Runner r(*host, 60, out, stepErr, {&frontEnd, {}});
      const std::string script = std::string("expect scene == Splash\n") + line + "\nexpect frame == 0\n";
      std::optional<scenario::Exit> e;
      if (way == Way::Line) {
        e = r.runLine(line, 2);
      } else if (way == Way::Whole) {
        std::istringstream in(script);
        e = r.run(in, "test");
      } else {
        std::istringstream in(script);
        r.start(in, "test");
        // the step after the frame of the signal gives the exit
        for (uint64_t steps = 0; !(e = r.step()) && steps <= kAt; ++steps) {
        }
      }
      plat::clearQuitRequest();
      EXPECT_EQ(e, scenario::Exit::CannotRun);
      EXPECT_EQ(host->world().frameCount(), kAt);
      EXPECT_NE(stepErr.str().find(":2: ended by a signal"), std::string::npos) << stepErr.str();
    }
  }
}
