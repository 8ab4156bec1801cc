// The game's scenes by name, as the scene loader knows them.
#pragma once
#include "engine/World.h"
#include "platform/LocalVideoAds.h"

namespace scenes {
// Registers "Splash", "Game", "Stage", "Boss" and "Avata".
void registerAll(eng::World& w);

void buildSplash(eng::World& w);
void buildGame(eng::World& w);
void buildStage(eng::World& w);
void buildBoss(eng::World& w);
void buildAvata(eng::World& w);
// The local video overlay drawn with the game's own pictures.
plat::VideoOverlayLook adOverlayLook();
// A scene that only shows its name; for scenes still to come.
void buildBare(eng::World& w, const std::string& name);
}  // namespace scenes
