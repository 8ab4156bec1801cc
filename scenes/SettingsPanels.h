// The settings, story and exit panels that the planet field and the stage share,
// built under a scene's panel canvas and wired to the scene's controller. All are
// hidden; the controller's openPanel shows them by name ("settingPanel",
// "storyPanel", "exitPanel"; the settings panel opens "savePanel", "loadPanel" and
// "leaderboardPanel" itself).
#pragma once
#include "engine/GameObject.h"

class CsSettingPanel;
class storyPanel;

namespace scenes {

// Which link of the panels the controller fills: the planet field's or the stage's.
enum class PanelOwner { Field, Stage };

// "settingPanel" (music switch, version line, leaderboard, cloud and web buttons),
// its confirmation panels "savePanel" and "loadPanel" (confirm calls the
// controller's Save / Load, cancel its closePanel) and the leaderboard screen
// "leaderboardPanel", which becomes the games service's leaderboard screen.
CsSettingPanel* buildSettingPanel(eng::GameObject* canvas, eng::Component* controller, PanelOwner owner);

// "storyPanel": the story pictures paged by a tap (or its next button); the press
// after the last picture closes it.
storyPanel* buildStoryPanel(eng::GameObject* canvas, eng::Component* controller, PanelOwner owner);

// "exitPanel": the question, the confirm button (the controller's GameExit) and the
// cancel button (its closePanel). The caller keeps it as the controller's exitPanel.
eng::GameObject* buildExitPanel(eng::GameObject* canvas, eng::Component* controller);

}  // namespace scenes
