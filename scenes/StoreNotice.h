// The notice that progress cannot be saved: a small strip near the top of every
// scene for as long as the store says why, gone once saves land again.
#pragma once
#include <string_view>

#include "engine/World.h"

namespace scenes {

inline constexpr std::string_view kStoreNoticeTitle = "진행 상황을 저장할 수 없습니다";

// Makes the notice, kept across scene loads (once per game; the host does it). Its
// unnamed canvas stays active and watches the store each frame; the strip
// "storeNoticePanel" on it, with "storeNoticeTitle" and the store's reason in
// "storeNoticeReason", shows while there is a problem.
eng::GameObject* installStoreNotice(eng::World& w);

}  // namespace scenes
