// The three pieces of music and six sound effects, and switching the one current piece of music
// (its handle and kind are the application's).
#pragma once

namespace Framework {

enum SoundKind : int { KindEffect = 1, KindMusic = 2 };

struct SoundSlot {
    int handle;
    int kind;
};

struct SoundEntry {
    SoundSlot* slot;
    const char* name;
    int kind;
};

// How many times at once one sound effect can sound; a fourth play restarts the first.
constexpr int EffectBuffers = 3;

constexpr int MusicCount = 3;
constexpr int EffectCount = 6;
constexpr int SoundIndexCount = MusicCount + EffectCount;
extern const SoundEntry MusicTable[MusicCount];
extern const SoundEntry EffectTable[EffectCount];

// Music.
extern SoundSlot morobito_l;    // title, plays on through the demo and the staff roll
extern SoundSlot jinglebells_l; // game with character 0
extern SoundSlot kiyosi_l;      // game with character 1
// Sound effects.
extern SoundSlot keyboardD1; // KeyboardD1@16.wav: title menu cursor
extern SoundSlot bellB;      // BellB@11.wav: game start
extern SoundSlot coin03;     // a knock-out
extern SoundSlot swing32;    // a swing or a throw
extern SoundSlot tm2_hit002; // a drop crashes
extern SoundSlot crash26;    // a drop bursts

// Writes 9 to count, then loads sound index 0..8 (music 0..2, effects 3..8). 0, or -1 on failure.
int LoadSoundEntry(int index, int& count);
int LoadSoundResource(const char* name, int kind);
int SwitchMusic(SoundSlot* music);
void StopCurrentMusic();
// Plays a sound effect once from its start, when sound effects are switched on.
void PlaySoundEffect(const SoundSlot& sound);

} // namespace Framework
