// The debug log and its capture for tests.
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
// Returned by reference so that LogCapture can relink the pointer itself.
LogCapture*& capture() {
  static LogCapture* c = nullptr;
  return c;
}
}  // namespace

void setLogSink(LogSink s) { sink() = std::move(s); }

void log(std::string_view line) {
  // Only the innermost capture records the line, and the line still goes on to the sink.
  if (auto* c = capture()) c->lines_.emplace_back(line);
  if (sink()) {
    sink()(line);
  } else {
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

LogCapture::LogCapture() : previous_(capture()) { capture() = this; }
LogCapture::~LogCapture() { capture() = previous_; }
bool LogCapture::contains(std::string_view line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace eng
