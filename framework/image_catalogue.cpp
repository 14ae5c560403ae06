/*
 * Loads the picture sheets row by row into fixed global slot arrays. LoadImageEntry picks a row of
 * the table and LoadImageSheet tries up to three ways of reading its file, gathering the cell
 * handles in a temporary array. Handles reach the slots only after a whole sheet has loaded, and
 * cell sizes are filled in after that, so a failed row leaves its slots as they were.
 */
#include "framework/image_catalogue.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/file_read.h"
#include "platform/game_folders.h"
#include "platform/platform.h"

namespace Framework {

// Each array must hold exactly cellsAcross * cellsDown slots of its row, as toki does with 8 * 4 =
// 32; the loading loops write that many without a bounds check.
ImageSlot title[1], menu[4], logo[1], shine[1], shine_s[1], credit[1], moon[1], toki[32], sylphie[16], mimi[32],
    kaede[4], weapon1[1], weapon2[2], weapon3[6], weapon4[16], dropmark[1], circle[1], circle2[1], star[4], bomb2[8],
    talk[32], sysmes[2];

// clang-format off
const ImageEntry ImageTable[ImageRowCount] = {
    {title, "title", 1, 1, 800, 600},     {menu, "menu", 1, 4, 256, 32},
    {logo, "logo", 1, 1, 256, 256},       {shine, "shine", 1, 1, 800, 600},
    {shine_s, "shine_s", 1, 1, 512, 384}, {credit, "credit", 1, 1, 512, 384},
    {moon, "moon", 1, 1, 800, 600},       {toki, "toki", 8, 4, 32, 32},
    {sylphie, "sylphie", 4, 4, 64, 64},   {mimi, "mimi", 8, 4, 32, 32},
    {kaede, "kaede", 1, 4, 128, 64},      {weapon1, "weapon1", 1, 1, 64, 64},
    {weapon2, "weapon2", 1, 2, 64, 32},   {weapon3, "weapon3", 6, 1, 32, 32},
    {weapon4, "weapon4", 8, 2, 64, 64},   {dropmark, "dropmark", 1, 1, 32, 32},
    {circle, "circle", 1, 1, 128, 128},   {circle2, "circle2", 1, 1, 32, 32},
    {star, "star", 2, 2, 32, 32},         {bomb2, "bomb2", 8, 1, 64, 64},
    {talk, "talk", 4, 8, 64, 32},         {sysmes, "sysmes", 1, 2, 256, 64},
};
// clang-format on

namespace {

void CopyHandles(ImageSlot* slots, const int* handles, int n)
{
    for (int k = 0; k < n; ++k)
        slots[k].handle = handles[k];
}

// A scrambled .img is a BMP stored with every byte complemented; its first two bytes may hold anything.
bool LoadScrambled(const char* path, ImageSlot* slots, int n, int across, int down, int cellWidth, int cellHeight,
                   int* handles)
{
    std::vector<unsigned char> bytes;
    // Too short to hold even the signature that is forced below.
    if (!Platform::ReadWholeFile(Platform::DataPath(path).c_str(), Platform::MaxPictureFileBytes, bytes) ||
        bytes.size() < 2)
        return false;
    // Complementing twice gives the byte back, so this undoes the scrambling: a stored 189 becomes
    // 66, the letter B.
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(255 - b);
    // Set after the loop, which would otherwise flip these two bytes as well; a BMP reader expects
    // them to be "BM".
    bytes[0] = 'B';
    bytes[1] = 'M';
    if (Platform::CreateImageDividedFromMemory(bytes.data(), static_cast<int>(bytes.size()), n, across, down, cellWidth,
                                               cellHeight, handles, Platform::Drawable, Platform::NotMirrored,
                                               Platform::NoAlphaImage, 0) != 0)
        return false;
    CopyHandles(slots, handles, n);
    return true;
}

} // namespace

bool LoadImageSheet(ImageSlot* slots, const char* name, int cellsAcross, int cellsDown, int cellWidth, int cellHeight)
{
    const int n = cellsAcross * cellsDown;
    // The nothrow form makes a failed allocation an ordinary false return, and the trailing
    // parentheses start every handle at 0.
    std::unique_ptr<int[]> handles(new (std::nothrow) int[static_cast<size_t>(n)]());
    if (!handles)
        return false;
    char path[260];
    std::snprintf(path, sizeof path, "%s/%s/%s.bmp", "Resource", "image", name);
    if (Platform::LoadImageDivided(path, n, cellsAcross, cellsDown, cellWidth, cellHeight, handles.get(),
                                   Platform::ForDrawing) == 0) {
        CopyHandles(slots, handles.get(), n);
        return true;
    }
    // The buffer now names the .img file and must keep doing so, because LoadScrambled reads the
    // same path if the plain attempt fails.
    std::snprintf(path, sizeof path, "%s/%s/%s.img", "Resource", "image", name);
    if (Platform::LoadImageDivided(path, n, cellsAcross, cellsDown, cellWidth, cellHeight, handles.get(),
                                   Platform::ForDrawing) == 0) {
        CopyHandles(slots, handles.get(), n);
        return true;
    }
    return LoadScrambled(path, slots, n, cellsAcross, cellsDown, cellWidth, cellHeight, handles.get());
}

int LoadImageEntry(int row, int& count)
{
    // Written before the row is checked, so the caller learns the total even from a bad row and
    // can use it as the end of its loading loop.
    count = ImageRowCount;
    if (row < 0 || row >= ImageRowCount)
        return -1;
    const ImageEntry& entry = ImageTable[row];
    if (!LoadImageSheet(entry.slots, entry.name, entry.cellsAcross, entry.cellsDown, entry.cellWidth, entry.cellHeight))
        return -1;
    // The size comes from the table, not from the picture. LoadImageSheet does not set it, so a
    // direct call there changes handles only.
    for (int k = 0; k < entry.cellsAcross * entry.cellsDown; ++k) {
        entry.slots[k].width = entry.cellWidth;
        entry.slots[k].height = entry.cellHeight;
    }
    return 0;
}

} // namespace Framework
