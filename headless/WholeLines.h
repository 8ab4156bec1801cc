// The output of a scripted run (the `print` and `dump` lines), written to a file
// descriptor a flush at a time: what the runner writes waits in memory and reaches
// the descriptor in one write call when it flushes, after every line. A line is then
// never split by a log line written meanwhile to the other stream (both may be one
// file, `2>&1`), nor by a buffer that filled in its middle.
#pragma once
#include <ostream>
#include <streambuf>
#include <string>

namespace headless {

class WholeLinesBuffer final : public std::streambuf {
 public:
  explicit WholeLinesBuffer(int fd) : fd_(fd) {}
  ~WholeLinesBuffer() override { (void)sync(); }
  WholeLinesBuffer(const WholeLinesBuffer&) = delete;
  WholeLinesBuffer& operator=(const WholeLinesBuffer&) = delete;
  // False once a write failed (a closed pipe, a full disk).

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  int fd_;
  std::string pending_;
  bool good_ = true;
};

// An ostream over a WholeLinesBuffer.
class WholeLinesOut final : public std::ostream {
 public:
  explicit WholeLinesOut(int fd) : std::ostream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

 private:
  WholeLinesBuffer buffer_;
};

}  // namespace headless
