// The rules every backend applies to the game's arguments, each written once. A backend takes the
// arguments as the game gives them (the record backend writes them to its trace so) and decides with
// these what they mean.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// A colour channel, a brightness or a blend parameter: 0 .. 255.
constexpr int Clamp255(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// A volume of 0 .. 255 (clamped) in the desktop mixer's 128 steps, rounded down: 255 is 128, 1 is 0.
constexpr int VolumeSteps = 128;
constexpr int MixerVolume(int volume) { return Clamp255(volume) * VolumeSteps / 255; }

// A sheet cut into cells: one handle for each of the across × down cells, counted row by row, each
// cell at least one pixel. The game asks for every cell of its sheets; any other count is refused.
bool CellRequestValid(int cellCount, int across, int down, int cellWidth, int cellHeight, const int* handles);
// Whether across × down cells of cellWidth × cellHeight fit in a picture of width × height pixels.
bool CellsFit(int across, int down, int cellWidth, int cellHeight, int width, int height);

// A file's name without its folder and its extension: "Resource/sound/kiyosi_l.mid" is "kiyosi_l".
std::string BaseName(std::string_view path);

} // namespace Platform
