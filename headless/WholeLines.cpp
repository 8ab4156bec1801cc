// Whole lines of a scripted run's output, one write call a flush.
#include "headless/WholeLines.h"

#include "platform/Paths.h"

namespace headless {

WholeLinesBuffer::int_type WholeLinesBuffer::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) pending_.push_back(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize WholeLinesBuffer::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<size_t>(n));
  return n;
}

int WholeLinesBuffer::sync() {
  if (pending_.empty()) return 0;
  if (good_ && !plat::writeAll(fd_, pending_)) good_ = false;
  pending_.clear();
  return good_ ? 0 : -1;
}

}  // namespace headless
