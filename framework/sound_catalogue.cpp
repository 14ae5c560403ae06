/*
 * Loads sounds into their slots and plays them, the kind choosing between the platform's sound and
 * music calls. LoadSoundEntry must have filled a slot before it is played, because the play
 * functions pass its handle on unchecked. The application remembers one current piece, and
 * SwitchMusic stops it before starting another.
 */
#include "framework/sound_catalogue.h"

#include <cstdio>

#include "framework/application.h"
#include "platform/platform.h"

namespace Framework {

SoundSlot morobito_l, jinglebells_l, kiyosi_l;
SoundSlot keyboardD1, bellB, coin03, swing32, tm2_hit002, crash26;

const SoundEntry MusicTable[MusicCount] = {
    {&morobito_l, "morobito_l.mid", KindMusic},
    {&jinglebells_l, "jinglebells_l.mid", KindMusic},
    {&kiyosi_l, "kiyosi_l.mid", KindMusic},
};

// clang-format off
const SoundEntry EffectTable[EffectCount] = {
    {&keyboardD1, "KeyboardD1@16.wav", KindEffect}, {&bellB, "BellB@11.wav", KindEffect},
    {&coin03, "coin03.wav", KindEffect},            {&swing32, "swing32.wav", KindEffect},
    {&tm2_hit002, "tm2_hit002.wav", KindEffect},    {&crash26, "crash26.wav", KindEffect},
};
// clang-format on

int LoadSoundResource(const char* name, int kind)
{
    char path[260];
    // For example, coin03.wav is read from Resource/sound/coin03.wav, relative to the current
    // folder.
    std::snprintf(path, sizeof path, "%s/%s/%s", "Resource", "sound", name);
    if (kind == KindEffect) {
        const int handle = Platform::LoadSound(path, EffectBuffers, Platform::NoSharedHandle);
        Platform::SetSoundVolume(app->seVolume, handle);
        return handle;
    }
    if (kind == KindMusic)
        return Platform::LoadMusicMem(path);
    return 0;
}

int LoadSoundEntry(int index, int& count)
{
    count = SoundIndexCount;
    if (index < 0 || index >= SoundIndexCount)
        return -1;
    // Music rows come first: index 2 is MusicTable[2], index 3 is EffectTable[0] and index 8 is
    // EffectTable[5].
    const SoundEntry& row = index < MusicCount ? MusicTable[index] : EffectTable[index - MusicCount];
    row.slot->handle = LoadSoundResource(row.name, row.kind);
    row.slot->kind = row.kind;
    return row.slot->handle == -1 ? -1 : 0;
}

void StopCurrentMusic()
{
    // A negative handle means there is no piece to stop.
    if (app->currentMusicHandle < 0)
        return;
    if (app->currentMusicKind == KindEffect)
        Platform::StopSound(app->currentMusicHandle);
    else if (app->currentMusicKind == KindMusic)
        Platform::HaltMusic(app->currentMusicHandle);
}

int SwitchMusic(SoundSlot* music)
{
    StopCurrentMusic();
    // With null, or with music switched off, the old piece has still been stopped but nothing new
    // starts.
    if (!music || !app->bgm)
        return 0;
    if (music->kind == KindEffect)
        Platform::StartSound(music->handle, Platform::PlayLoop, Platform::FromStart);
    else if (music->kind == KindMusic)
        Platform::StartMusic(music->handle, Platform::PlayLoop);
    app->currentMusicHandle = music->handle;
    app->currentMusicKind = music->kind;
    return 0;
}

void PlaySoundEffect(const SoundSlot& sound)
{
    if (app->se)
        Platform::StartSound(sound.handle, Platform::PlayBack, Platform::FromStart);
}

} // namespace Framework
