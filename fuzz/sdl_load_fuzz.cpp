// libFuzzer target: the real game's loading of pictures, sound effects and music, on the SDL backend
// (dummy video and audio drivers, the software renderer), through the same framework calls the
// loading scene makes. The first input byte picks what the rest is: a picture stored as NAME.bmp, a
// plain or a scrambled NAME.img (with the cell grid asked for), a sound effect or a MIDI piece. What
// loads is then used as the game uses it: every cell drawn and shown, the sound or music started and
// stopped while the audio thread mixes (no waiting for it: the thread mixes between inputs).
#include <cstdint>
#include <cstdlib>

#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "fuzz/resource_input.h"
#include "platform/platform.h"
#include "backends/sdl/sdl_backend.h"

namespace {

enum Kind { Effect = FuzzInput::PictureFormCount, Music, KindCount };

Platform::SdlBackend* backend = nullptr;
int loadsSinceStart = 0;

// The backend keeps every picture and sound it ever loaded, as the game does; starting it afresh
// now and then keeps a long run's memory flat. Rarely: a start reads the font configuration and the
// SoundFont, seconds on a loaded machine. Once the music table's sixteen pieces are taken, a piece
// is still read and parsed whole before it is refused.
void StartBackend()
{
    if (backend) {
        backend->EndPlatform();
        delete backend;
    }
    backend = new Platform::SdlBackend;
    Platform::InstallBackend(backend);
    if (Platform::InitPlatform() != 0)
        std::abort();
    Platform::SetTransparentColor(255, 0, 255);
    loadsSinceStart = 0;
}

void TryPicture(FuzzInput::PictureForm form, const FuzzInput::Grid& grid, const std::uint8_t* data, std::size_t size)
{
    FuzzInput::PlacePicture(form, data, size);
    Framework::ImageSlot slots[FuzzInput::MaxCells];
    for (Framework::ImageSlot& slot : slots)
        slot = {-1, 0, 0};
    const int n = grid.across * grid.down;
    if (!Framework::LoadImageSheet(slots, "fuzz", grid.across, grid.down, grid.width, grid.height)) {
        for (const Framework::ImageSlot& slot : slots) {
            if (slot.handle != -1)
                std::abort(); // a failed load wrote a slot
        }
        return;
    }
    Platform::ClearScreen();
    for (int k = 0; k < n; ++k) {
        if (slots[k].handle <= 0 || (k > 0 && slots[k].handle != slots[k - 1].handle + 1))
            std::abort(); // every cell its own handle, in order
        Platform::DrawImage(k % 8 * 40, k / 8 * 40, slots[k].handle, 1);
        Platform::DrawImageRotated(400, 300, 1.5, 0.5, slots[k].handle, 1, 1);
    }
    Platform::PresentFrame();
}

void TrySound(int kind, const std::uint8_t* data, std::size_t size)
{
    const char* name = kind == Music ? "fuzz.mid" : "fuzz.wav";
    const std::string path = std::string("Resource/sound/") + name;
    FuzzInput::WriteResource(path.c_str(), data, size, false);
    const int handle = Framework::LoadSoundResource(name, kind == Music ? Framework::KindMusic : Framework::KindEffect);
    if (kind == Music) {
        if (handle >= 0) {
            Platform::StartMusic(handle, Platform::PlayLoop);
            Platform::HaltMusic(handle);
        }
    } else if (handle >= 0) {
        Platform::StartSound(handle, Platform::PlayBack, 1);
        Platform::StopSound(handle);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FuzzInput::EnterResourceFolder("sdl-load");
    StartBackend();
    std::atexit([] {
        backend->EndPlatform();
        delete backend;
        backend = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (++loadsSinceStart > 5000)
        StartBackend();
    const int kind = data[0] % KindCount;
    if (kind < FuzzInput::PictureFormCount)
        TryPicture(static_cast<FuzzInput::PictureForm>(kind),
                   FuzzInput::Grids[(data[0] / KindCount) % FuzzInput::GridCount], data + 1, size - 1);
    else
        TrySound(kind, data + 1, size - 1);
    return 0;
}
