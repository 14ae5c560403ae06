// The scene in which the game is played: the field, its objects, the panel of figures and the
// start and game-over banners.
//
// Starting a game (the title menu does this):
//     auto* game = new (std::nothrow) Scene::GamePlay();
//     game->player->character = selection; // 0 or 1
//     game->player->Init();
#pragma once

#include <cstdint>

#include "framework/scene_base.h"

namespace Game {
class Player;
class Santa;
class DropPool;
class EffectPool;
} // namespace Game

namespace Scene {

class GamePlay : public Framework::SceneBase {
public:
    GamePlay();
    ~GamePlay() override;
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

    // All owned, made with the scene; nothing is allocated while the game runs.
    Game::Player* player = nullptr;
    Game::Santa* santa = nullptr;
    Game::DropPool* dropPool = nullptr;
    Game::EffectPool* effectPool = nullptr;

private:
    void DrawPanel() const;
    void DrawBanners() const;
};

} // namespace Scene
