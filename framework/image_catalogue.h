// Every picture of the game: a fixed table of sheets, each cut into equally sized cells.
#pragma once

namespace Framework {

struct ImageSlot {
    int handle;
    int width;
    int height;
};

struct ImageEntry {
    ImageSlot* slots;
    const char* name;
    int cellsAcross;
    int cellsDown;
    int cellWidth;
    int cellHeight;
};

constexpr int ImageRowCount = 22;
extern const ImageEntry ImageTable[ImageRowCount];

// The slots of each image, indexed by cell (row by row from the top-left cell).
extern ImageSlot title[1];
extern ImageSlot menu[4];
extern ImageSlot logo[1];
extern ImageSlot shine[1];
extern ImageSlot shine_s[1];
extern ImageSlot credit[1];
extern ImageSlot moon[1];
extern ImageSlot toki[32];
extern ImageSlot sylphie[16];
extern ImageSlot mimi[32];
extern ImageSlot kaede[4];
extern ImageSlot weapon1[1];
extern ImageSlot weapon2[2];
extern ImageSlot weapon3[6];
extern ImageSlot weapon4[16];
extern ImageSlot dropmark[1];
extern ImageSlot circle[1];
extern ImageSlot circle2[1];
extern ImageSlot star[4];
extern ImageSlot bomb2[8];
extern ImageSlot talk[32];
extern ImageSlot sysmes[2];

// Writes the row count (22) to count, then loads that row. 0 on success, -1 on a bad row or a failed load.
int LoadImageEntry(int row, int& count);
// Loads NAME.bmp, else NAME.img as it stands, else NAME.img unscrambled, into the slots' handles.
bool LoadImageSheet(ImageSlot* slots, const char* name, int cellsAcross, int cellsDown, int cellWidth, int cellHeight);

} // namespace Framework
