// Leaving the game: the desktop stand-in for sending the task to the background and
// finishing the activity. The exit dialog asks; the front end polls and closes cleanly.
#pragma once

namespace plat {

// Safe from any thread and from a signal handler.
void requestQuit() noexcept;
[[nodiscard]] bool quitRequested() noexcept;
// Clears the request; for tests and for a front end that runs the game again.
void clearQuitRequest() noexcept;

}  // namespace plat
