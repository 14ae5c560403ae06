// The scene in which the game is played: the field, its objects, the panel of figures and the
// start and game-over banners.
//
// Starting a game (the title menu does this):
//     auto* game = Framework::NewScene<Scene::GamePlay>();
//     game->player.character = selection; // 0 or 1
//     game->player.Init();
#pragma once

#include <cstdint>

#include "framework/scene_base.h"
#include "game/drop.h"
#include "game/effect.h"
#include "game/player.h"
#include "game/santa.h"

namespace Scene {

class GamePlay : public Framework::SceneBase {
public:
    GamePlay();
    GamePlay(const GamePlay&) = delete;
    GamePlay& operator=(const GamePlay&) = delete;

    Framework::SceneBase* Update() override;
    const char* Name() const override { return "GamePlay"; }
    // "score S hits H lives L time T" (T in frames).
    void Summary(char* text, int size) const override;
    void Draw() override;

    std::int32_t score = 0;
    std::int32_t hitCount = 0;
    std::int32_t damageCooldown = 0; // frames in which a burst costs no life
    std::int32_t spawnInterval = 0;  // frames between two launches
    std::int32_t spawnCountdown = 0; // frames until the next launch
    std::int32_t playTime = 0;       // frameCount of the last frame the player was active

    // The field of the small or the normal screen; made first, since every play object is made in it.
    const Game::PlayField field;
    // Made with the scene, in this order; nothing is allocated while the game runs.
    Game::Player player;
    Game::Santa santa;
    Game::DropPool dropPool;
    Game::EffectPool effectPool;

private:
    void DrawPanel() const;
    void DrawBanners() const;
};

} // namespace Scene
