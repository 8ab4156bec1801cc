// The quit request, one flag for the whole process.
#include "platform/AppExit.h"

#include <atomic>

namespace plat {
namespace {
// Lock-free so that a SIGTERM/SIGINT handler may set it too.
std::atomic<bool> quitFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void requestQuit() noexcept { quitFlag.store(true, std::memory_order_release); }
bool quitRequested() noexcept { return quitFlag.load(std::memory_order_acquire); }
void clearQuitRequest() noexcept { quitFlag.store(false, std::memory_order_release); }

}  // namespace plat
