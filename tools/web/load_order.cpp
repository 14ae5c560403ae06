// Prints the files the loading screen opens, in the order it opens them, one path a line: a picture
// without its extension (NAME.bmp or NAME.img, whichever the game finds), a sound with its file name.
// The site lists the game's files in this order: the page fetches them so, and holds each frame of the
// loading screen until the file that frame opens has arrived. Built from the game's own tables.
#include <cstdio>

#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"

int main()
{
    for (const Framework::ImageEntry& row : Framework::ImageTable)
        std::printf("Resource/image/%s\n", row.name);
    for (const Framework::SoundEntry& row : Framework::MusicTable)
        std::printf("Resource/sound/%s\n", row.name);
    for (const Framework::SoundEntry& row : Framework::EffectTable)
        std::printf("Resource/sound/%s\n", row.name);
    return 0;
}
