// The debug log: plain text lines, no level, prefix or time stamp.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Where log lines go. The platform installs a sink (standard error and a file);
// without one, lines go to standard error.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);
void log(std::string_view line);

// Keeps every line logged while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
  [[nodiscard]] bool contains(std::string_view line) const;

 private:
  friend void log(std::string_view line);
  std::vector<std::string> lines_;
  LogCapture* previous_ = nullptr;
};

}  // namespace eng
