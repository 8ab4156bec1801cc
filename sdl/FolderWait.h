// The window's screen while another game holds the data folder: it says so, names the
// folder, and tells that this game starts by itself once that one is closed. The
// window keeps answering (it can be moved, resized and closed) while it waits.
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "engine/World.h"
#include "sdl/Window.h"

namespace front {

// The screen's words; the folder is shown as it is, between them.
inline constexpr const char* kFolderWaitTitle = "다른 창에서 게임이 실행 중입니다";
inline constexpr const char* kFolderWaitFolder = "이 데이터 폴더를 그 게임이 쓰고 있습니다:";
inline constexpr const char* kFolderWaitNext =
    "그 게임을 닫으면 여기서 바로 시작합니다. 이 창은 그대로 두세요.";

// A world of its own holding the screen's texts (named folderWaitTitle,
// folderWaitFolder, folderWaitPath and folderWaitNext).
class FolderWaitScreen {
 public:
  explicit FolderWaitScreen(const std::string& folder);
  [[nodiscard]] eng::World& world() noexcept { return world_; }

 private:
  eng::World world_;
};

// Shows `screen` in `window` and asks `done` whether the wait is over: at once, then
// every `poll`. True once `done` says so; false as soon as the player closes the window
// (`done` is then not asked again).
bool waitInWindow(Window& window, FolderWaitScreen& screen, const std::function<bool()>& done,
                  std::chrono::milliseconds poll = std::chrono::milliseconds(250));

}  // namespace front
