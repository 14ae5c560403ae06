/*
 * Loads one table row per Update, pictures first and then sounds, so that Draw can show the
 * percentage between rows. The two counters are both the place in the tables and the progress. A
 * row that fails is reported and stops the program through Stop; when all rows are done, the logo
 * follows.
 */
#include "scene/loading.h"

#include <cstdio>
#include <new>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "platform/game_folders.h"
#include "platform/platform.h"
#include "platform/problem_report.h"
#include "scene/logo.h"

namespace Scene {

using Framework::app;

Framework::SceneBase* FirstScene() { return Framework::NewScene<LoadResource>(); }

Framework::SceneBase* LoadResource::Update()
{
    if (!imagesDone) {
        // A failure does not leave the function: Stop only clears the running flag, and the
        // counter still moves on.
        if (Framework::LoadImageEntry(nextImage, imageCount) != 0) {
            const char* name = Framework::ImageTable[nextImage].name;
            const char* folder = Platform::DataFolder().c_str();
            Platform::ReportProblem(
                "cannot load the picture \"%s\" from %sResource/image/%s.bmp or %sResource/image/%s.img", name, folder,
                name, folder, name);
            Stop();
        }
        // The last picture sets the flag and returns, so the first sound waits for the next frame.
        if (++nextImage >= imageCount)
            imagesDone = true;
        return this;
    }
    if (!soundsDone) {
        if (Framework::LoadSoundEntry(nextSound, soundCount) != 0) {
            // One index runs through both tables: the first MusicCount values are music rows, and
            // index MusicCount is row 0 of the effects.
            const Framework::SoundEntry& row = nextSound < Framework::MusicCount
                                                   ? Framework::MusicTable[nextSound]
                                                   : Framework::EffectTable[nextSound - Framework::MusicCount];
            Platform::ReportProblem("cannot load the sound %sResource/sound/%s", Platform::DataFolder().c_str(),
                                    row.name);
            Stop();
        }
        if (++nextSound >= soundCount)
            soundsDone = true;
        return this;
    }
    // S held when loading ends keeps this screen until the key is up.
    if (app->input.buttons[Framework::Button5].state == Framework::Off)
        return Framework::NewScene<Logo>();
    return this;
}

// A missing or broken file ends the program after this frame, with a failure status and the file
// named on standard error (DIFFERENCES.md D7).
void LoadResource::Stop()
{
    app->running = false;
    app->exitStatus = Framework::ExitFailure;
}

void LoadResource::Draw()
{
    Platform::SetBlendMode(Platform::BlendNone, 0);
    // Pictures and sounds weigh the same: with 40 pictures done out of 40 and no sound yet out of
    // 10, it shows 80. Each counter stops at its count, so the figure ends at 100.
    const int percent = (nextSound + nextImage) * 100 / (soundCount + imageCount);
    Platform::DrawText(0, 0, Platform::MakeColor(255, 255, 255), "Now Loading... %3d%%", percent);
}

} // namespace Scene
