#include "app/game_recorder.h"

#include <cstring>

#include "framework/application.h"
#include "framework/config.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "platform/platform.h"
#include "scene/gameplay.h"
#include "scene/title.h"

namespace {

// Loading takes a frame for each picture row and each sound, then hands over to the logo, whose first
// frame comes next: Button1 there goes straight to the title.
constexpr int LogoFirstFrame = Framework::ImageRowCount + Framework::SoundIndexCount + 1;
constexpr int MenuItems = 3; // the title's two characters and the staff roll
// Sylphie's two throws take turns by the application's frame counter being odd or even, and the
// pictures turn with it (Santa's cells every 4 frames through 16, the player's and the drops' every
// 8): a game starts on a frame of the same count modulo this, so it plays and looks the same.
constexpr int FramePeriod = 64;

bool Is(const Framework::SceneBase* scene, const char* name) { return scene && std::strcmp(scene->Name(), name) == 0; }

} // namespace

GameRecorder::GameRecorder(const char* path_, Hooks hooks_) : path(path_), hooks(hooks_), writer(hooks_.clock) {}

void GameRecorder::Frame(int frame, int bits)
{
    prevBits = frame == lastFrame + 1 ? lastBits : 0;
    lastFrame = frame;
    lastBits = bits;
    if (inGame)
        writer.Frame(frame + shift, bits);
}

GameRecorder::Step GameRecorder::AfterStep()
{
    const Framework::SceneBase* scene = Framework::app->currentScene.get();
    Step step = Step::Nothing;
    if (scene != lastScene) {
        if (inGame) {
            writer.Finish();
            inGame = false;
            step = Step::Finished;
        }
        if (onTitle && Is(scene, "GamePlay")) {
            Begin(static_cast<const Scene::GamePlay*>(scene)->player.character);
            step = Step::Started;
        }
        lastScene = scene;
    }
    onTitle = Is(scene, "Title");
    if (onTitle)
        titleSelection = static_cast<const Scene::Title*>(scene)->selection;
    return step;
}

bool GameRecorder::Quit()
{
    if (!inGame)
        return false;
    writer.Finish();
    inGame = false;
    return true;
}

void GameRecorder::Begin(int chosenCharacter)
{
    character = chosenCharacter;
    seed = hooks.nextSeed();
    hooks.reseed(seed);
    const auto settings = Framework::EffectiveSettings(*Framework::app);
    if (!writer.Start(path.c_str(), Framework::GameVersion, seed, Framework::IniValues::Keys, settings))
        return;
    inGame = true;

    // The buttons of the frame before the choice and of the choice's frame, as the player had them.
    const int before = prevBits;
    const int chosen = lastBits;
    // S held into the title from the logo on, when the player held it then (pressed on the title it
    // would start the demo).
    const int held = before & Platform::PadButton(5);
    int frame = LogoFirstFrame;
    writer.Frame(frame++, Platform::PadButton(1) | held);
    writer.Frame(frame++, held);
    // Up or Down pressed on the frame before the choice moves the menu then: arrive one step away.
    int menu = titleSelection;
    if (before & Platform::PadUp)
        menu = (menu + 1) % MenuItems;
    else if (before & Platform::PadDown)
        menu = (menu + MenuItems - 1) % MenuItems;
    if (menu != 0) {
        writer.Frame(frame, (menu == 1 ? Platform::PadDown : Platform::PadUp) | held);
        writer.Frame(frame + 1, held);
    }
    frame += 2;
    writer.Frame(frame++, before);
    const int choice = frame + ((lastFrame - frame) % FramePeriod + FramePeriod) % FramePeriod;
    shift = choice - lastFrame;
    writer.Frame(choice, chosen);
}
