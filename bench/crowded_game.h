// One crowded frame of play for the benchmarks: a game scene with 128 drops sinking all over the field,
// 32 effects, the held weapon, five attack boxes and four missiles, restorable after every frame.
#pragma once

#include <array>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "game/drop.h"
#include "game/effect.h"
#include "game/player.h"
#include "game/weapon.h"
#include "backends/record/record_backend.h"
#include "scene/gameplay.h"

class CrowdedGame {
public:
    // Plays on the given backend, or on a record backend that writes nothing.
    explicit CrowdedGame(Platform::Backend* platform = nullptr) : backend(nullptr, 1u)
    {
        Platform::InstallBackend(platform ? platform : &backend);
        Framework::app->Reset();
        Framework::app->invincibility = true;
        Framework::app->se = true;

        game = new Scene::GamePlay();
        game->player.character = 0;
        game->player.Init();
        for (int i = 0; i < 120; ++i)
            Frame(); // the player lands and Santa gets going

        // Drops sinking all over the field, every ninth one talking.
        for (int i = 0; i < Game::DropPool::Capacity; ++i) {
            Game::DropObj& d = game->dropPool.objects[i];
            d.Init();
            d.x = (20 + (i * 37) % 440) << 8;
            d.y = (100 + (i * 53) % 380) << 8;
            d.vx = (i % 7 - 3) * 100;
            d.vy = 64;
            d.age = 200;
            d.freeFall = i % 4 == 0;
            d.maxFallSpeed = d.slowFallSpeed = 200;
            d.talking = i % 9 == 0;
        }
        // Effects of all three kinds, half way through.
        for (int i = 0; i < Game::EffectPool::Capacity; ++i) {
            game->effectPool.Spawn(20 + i * 14, 300, i % 3);
            game->effectPool.objects[i].phase = 96;
        }
        // The held weapon, five attack boxes (before the count reaches its limit) and four missiles.
        Game::WeaponPool& pool = game->player.weapons;
        for (int i = 0; i < 5; ++i)
            pool.Spawn(Game::WeaponAttackBox, &game->dropPool.objects[i * 20]);
        for (int i = 0; i < 4; ++i)
            pool.Spawn(Game::WeaponStraight, &game->player);
        for (Game::WeaponObj& w : pool.objects)
            w.lifetime = 1 << 30;
        Save();
    }

    ~CrowdedGame()
    {
        delete game;
        Framework::app->Reset();
        Platform::InstallBackend(nullptr);
    }

    void Frame()
    {
        Framework::app->input.Update(0);
        game->Update();
        ++game->frameCount;
        ++Framework::app->frameCount;
    }

    void Save()
    {
        for (int i = 0; i < Game::DropPool::Capacity; ++i)
            drops[i] = game->dropPool.objects[i];
        for (int i = 0; i < Game::EffectPool::Capacity; ++i)
            effects[i] = game->effectPool.objects[i];
        for (int i = 0; i < Game::WeaponPool::Capacity; ++i)
            weapons[i] = game->player.weapons.objects[i];
        activeWeapons = game->player.weapons.activeCount;
    }

    // Back to the crowded state, so that every measured frame is as full as the first.
    void Restore()
    {
        for (int i = 0; i < Game::DropPool::Capacity; ++i)
            game->dropPool.objects[i] = drops[i];
        for (int i = 0; i < Game::EffectPool::Capacity; ++i)
            game->effectPool.objects[i] = effects[i];
        for (int i = 0; i < Game::WeaponPool::Capacity; ++i)
            game->player.weapons.objects[i] = weapons[i];
        game->player.weapons.activeCount = activeWeapons;
    }

    int Live() const
    {
        int n = 0;
        for (const Game::DropObj& d : game->dropPool.objects)
            n += d.active;
        for (const Game::EffectObj& e : game->effectPool.objects)
            n += e.active;
        for (const Game::WeaponObj& w : game->player.weapons.objects)
            n += w.active;
        return n;
    }

    Platform::RecordBackend backend;
    Scene::GamePlay* game = nullptr;
    std::array<Game::DropObj, Game::DropPool::Capacity> drops;
    std::array<Game::EffectObj, Game::EffectPool::Capacity> effects;
    std::array<Game::WeaponObj, Game::WeaponPool::Capacity> weapons;
    int activeWeapons = 0;
};
