// Fuzz target for the scenario parser: any bytes, read line by line as a script,
// give for each line a command with its arguments in range or a message saying why
// it cannot run, never a crash. Waits stay within thirty days of game time whatever
// the number; a refused line says so in text that is valid UTF-8, and so do values
// as `expect` shows them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Utf8.h"
#include "headless/ScenarioLine.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool wellFormed(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = eng::utf8Sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  // The first byte picks the frame rate, as --fps would (out-of-range ones included).
  const int fps = size > 0 ? static_cast<int>(data[0]) * 5 - 40 : 60;
  const int64_t most = static_cast<int64_t>(scenario::kMaxWaitSeconds) * (fps > 0 && fps <= scenario::kMaxFps ? fps : 60);
  std::size_t at = 0;
  while (at <= script.size()) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    const std::string_view text = script.substr(at, end - at);
    at = end + 1;
    std::string error;
    const auto line = scenario::parseLine(text, fps, &error);
    if (!line) {
      check(!error.empty() && wellFormed(error));
      continue;
    }
    using K = scenario::Line::Kind;
    check(line->frames >= 0 && line->frames <= most);
    check(std::isfinite(line->seconds) && line->seconds >= 0 && line->seconds <= scenario::kMaxWaitSeconds);
    if (line->kind == K::Expect || line->kind == K::WaitUntil) {
      const scenario::Comparison& c = line->comparison;
      check(!c.lhs.empty() && !c.rhs.empty() && !c.op.empty());
      // Every comparison of two literals answers, and a value always shows as text.
      for (const char* op : {"==", "!=", "<", "<=", ">", ">="})
        (void)scenario::compare(line->value, op, scenario::parseLiteral(c.lhs));
      check(wellFormed(line->value.show()));
    }
    if (line->kind == K::Set) check(line->target.find('.') != std::string::npos);
  }
  return 0;
}
