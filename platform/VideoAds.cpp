// What the video ad services share: the names of a placement's results.
#include "platform/VideoAds.h"

namespace plat {

std::string_view showResultName(ShowResult r) noexcept {
  switch (r) {
    case ShowResult::Finished: return "finished";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Failed: return "failed";
  }
  return "failed";
}

}  // namespace plat
