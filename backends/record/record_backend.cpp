/*
 * Answers the game's platform calls from counters, tables and a seeded generator, so neither real
 * time nor a device steers a run. The loaders check a file's content and append its name to
 * `cells` or `sounds`; the handle given out is a position in that table, which later draw and
 * sound calls turn back into a name for the trace. ClearScreen opens a frame and moves the count
 * by which ReadPadInput looks up the tape, so it has to come before the pad is read. PumpMessages
 * keeps a count of its own for the frame limit.
 */
#include "backends/record/record_backend.h"

#include <cstdarg>
#include <cstring>

#include "formats/bmp_decode.h"
#include "platform/file_read.h"
#include "formats/image_header.h"
#include "formats/midi_song.h"
#include "platform/random_draw.h"
#include "formats/wav_decode.h"
#include "platform/arguments.h"

namespace Platform {

namespace {

const char* BlendName(int mode)
{
    switch (mode) {
    case BlendNone: return "BlendNone";
    case BlendAlpha: return "BlendAlpha";
    case BlendAdd: return "BlendAdd";
    default: return "BlendUnknown";
    }
}

const char* PlayTypeName(int type)
{
    return type == PlayLoop ? "PlayLoop" : type == PlayBack ? "PlayBack" : "PlayOther";
}

std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // Quotes and backslashes get a backslash in front, so a quote inside the text can't be
        // taken for its end: a"b is written as "a\"b".
        if (*p == '"' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out + '"';
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Decodes an image file held in memory and checks that it holds the requested cells.
bool DecodesToSheet(const void* bytes, size_t size, int across, int down, int cellWidth, int cellHeight)
{
    DecodedPicture picture;
    // The order matters: the header is checked before the decoder runs, and CellsFit needs the
    // width and height that DecodeBmp fills in.
    return ImageHeaderSane(static_cast<const unsigned char*>(bytes), size) &&
           DecodeBmp(static_cast<const unsigned char*>(bytes), size, picture) &&
           CellsFit(across, down, cellWidth, cellHeight, picture.width, picture.height);
}

} // namespace

RecordBackend::RecordBackend(std::FILE* trace_, unsigned seed) : trace(trace_), random(seed) {}

void RecordBackend::Line(const char* format, ...)
{
    // Returning here skips the formatting only; the caller has already built its arguments. That
    // is why the draw methods that need a name or quoted text test `trace` themselves first.
    if (!trace)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(trace, format, args);
    va_end(args);
    std::fputc('\n', trace);
}

const char* RecordBackend::ImageName(int handle)
{
    // Image handles start at 1, so 0, negative numbers and those past the table come out as "?#0"
    // and the like. The result lives in the one shared buffer and the next call overwrites it: use
    // it before asking for another name. Longer names are cut to fit.
    if (handle >= 1 && handle <= static_cast<int>(cells.size())) {
        const Cell& cell = cells[static_cast<size_t>(handle - 1)];
        std::snprintf(nameBuffer, sizeof nameBuffer, "%s#%d", cell.name.c_str(), cell.cell);
    } else {
        std::snprintf(nameBuffer, sizeof nameBuffer, "?#%d", handle);
    }
    return nameBuffer;
}

const char* RecordBackend::SoundName(int handle) const
{
    // Unlike image handles these start at 0, and the -1 of a failed load gives "?". The pointer
    // belongs to the table's string, so don't keep it across a later load.
    if (handle >= 0 && handle < static_cast<int>(sounds.size()))
        return sounds[static_cast<size_t>(handle)].c_str();
    return "?";
}

int RecordBackend::AddCells(const std::string& name, int cellCount, int* handles)
{
    for (int k = 0; k < cellCount; ++k) {
        cells.push_back(Cell{name, k});
        // Taken after the push, which makes it 1-based: with 10 cells in the table, three new ones
        // get 11, 12 and 13. The caller must have checked that `handles` is usable for `cellCount`
        // entries.
        handles[k] = static_cast<int>(cells.size());
    }
    return 0;
}

void RecordBackend::SetWindowTitle(const char* utf8) { Line("SetWindowTitle %s", Quoted(utf8).c_str()); }
void RecordBackend::ChangeWindowMode(int windowed) { Line("ChangeWindowMode %d", windowed); }
void RecordBackend::SetHardwareRendering(int flag) { Line("SetHardwareRendering %d", flag); }
void RecordBackend::SetVSyncWait(int flag) { Line("SetVSyncWait %d", flag); }
void RecordBackend::SetScreenMode(int width, int height, int bits, int refreshHz)
{
    Line("SetScreenMode %d %d %d %d", width, height, bits, refreshHz);
}
void RecordBackend::EnablePlatformLog(int flag) { Line("EnablePlatformLog %d", flag); }
void RecordBackend::MoveWindowTo(int x, int y) { Line("MoveWindowTo %d %d", x, y); }
void RecordBackend::SelectGraphicsDevice(int index) { Line("SelectGraphicsDevice %d", index); }
int RecordBackend::InitPlatform()
{
    Line("InitPlatform 0");
    return 0;
}
void RecordBackend::EndPlatform()
{
    Line("EndPlatform");
    // The stream is only flushed here, not closed, so whoever opened it can still use it.
    if (trace)
        std::fflush(trace);
}
void RecordBackend::SetDrawTargetBackBuffer() { Line("SetDrawTargetBackBuffer"); }
void RecordBackend::SetTransparentColor(int r, int g, int b) { Line("SetTransparentColor %d %d %d", r, g, b); }
void RecordBackend::SetMidiPlaybackMode(int mode) { Line("SetMidiPlaybackMode %d", mode); }

std::uint32_t RecordBackend::GetTimeMs()
{
    // Every pass of the loop runs a frame: 16, 17, 17 ms steps make exactly 60 frames a second.
    const std::uint32_t now = clock;
    // The old value is what gets returned: calls give 1000000, 1000016, 1000033, 1000050. The mask
    // keeps the clock within 31 bits, so it wraps to the bottom instead of turning negative when
    // held in a signed int.
    clock = (clock + (clockStep == 0 ? 16 : 17)) & 0x7FFFFFFF;
    clockStep = (clockStep + 1) % 3;
    return now;
}

void RecordBackend::ClearScreen()
{
    // Printed before the count goes up, so the first frame is 0 and the frame in progress is
    // framesStarted - 1 from here on.
    Line("frame %d", framesStarted);
    ++framesStarted;
    Line("ClearScreen");
}

void RecordBackend::PresentFrame() { Line("PresentFrame"); }

int RecordBackend::PumpMessages()
{
    ++framesPumped;
    // With a limit of 3 the first two calls return 0 and the third returns 1, as does each call
    // after it. A limit of 0 ends at the first call.
    return frameLimit >= 0 && framesPumped >= frameLimit ? 1 : 0;
}

int RecordBackend::IsKeyDown(int) { return 0; }

int RecordBackend::ReadPadInput(int which)
{
    // The frame in progress is the last one started.
    const int bits = tape ? tape->BitsAt(framesStarted - 1, 0) : 0;
    Line("ReadPadInput %d 0x%03X", which, static_cast<unsigned>(bits));
    return bits;
}

int RecordBackend::GetRandom(int max)
{
    // Each draw moves the generator on, so one call more or fewer changes the numbers that follow.
    // Tracing both the bound and the value shows where two runs part.
    const int value = DrawRandom(random, max);
    Line("GetRandom %d %d", max, value);
    return value;
}

void RecordBackend::ShowErrorBox(const char* text, const char* caption)
{
    // Goes to stderr rather than the trace, so the message appears even when `trace` is null.
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void RecordBackend::SetBrightness(int r, int g, int b) { Line("SetBrightness %d %d %d", r, g, b); }
void RecordBackend::SetBlendMode(int mode, int parameter) { Line("SetBlendMode %s %d", BlendName(mode), parameter); }

void RecordBackend::DrawImage(int x, int y, int image, int transparent)
{
    if (trace)
        Line("DrawImage %d %d %s %d", x, y, ImageName(image), transparent);
}

void RecordBackend::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    if (trace)
        Line("DrawImageStretched %d %d %d %d %s %d", x1, y1, x2, y2, ImageName(image), transparent);
}

void RecordBackend::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    if (trace)
        Line("DrawImageRotated %d %d %.6f %.6f %s %d %d", x, y, scale, angle, ImageName(image), transparent, mirror);
}

void RecordBackend::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                       int transparent, int mirror)
{
    if (trace)
        Line("DrawImageRotatedAt %d %d %d %d %.6f %.6f %s %d %d", x, y, cx, cy, scale, angle, ImageName(image),
             transparent, mirror);
}

void RecordBackend::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    // Only the low 24 bits are printed, so the colour has exactly six digits: 0xFF123456 becomes
    // #123456.
    Line("DrawRect %d %d %d %d #%06X %d", x1, y1, x2, y2, static_cast<unsigned>(colour & 0xFFFFFF), filled);
}

void RecordBackend::DrawText(int x, int y, Color colour, const char* text)
{
    if (trace)
        Line("DrawText %d %d #%06X %s", x, y, static_cast<unsigned>(colour & 0xFFFFFF), Quoted(text).c_str());
}

int RecordBackend::LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth,
                                    int cellHeight, int* handles, int)
{
    // Kept before anything is checked, because CreateImageDividedFromMemory names its cells after
    // this path even when loading the file here fails.
    lastImagePath = path;
    std::vector<unsigned char> bytes;
    int result = -1;
    // The request is checked before the file is touched, and cells are added only once everything
    // has passed. On failure `handles` is left unwritten and the result stays -1.
    if (CellRequestValid(cellCount, across, down, cellWidth, cellHeight, handles) &&
        Platform::ReadWholeFile(path, MaxPictureFileBytes, bytes) &&
        DecodesToSheet(bytes.data(), bytes.size(), across, down, cellWidth, cellHeight))
        result = AddCells(BaseName(path), cellCount, handles);
    Line("LoadImageDivided %s %d %d %d %d %d %d", path, cellCount, across, down, cellWidth, cellHeight, result);
    return result;
}

int RecordBackend::CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                                int cellWidth, int cellHeight, int* handles, int, int, int, int)
{
    int result = -1;
    // Images from memory are the unscrambled files: they take the name of the file last asked for.
    if (CellRequestValid(cellCount, across, down, cellWidth, cellHeight, handles) && bytes && size > 0 &&
        DecodesToSheet(bytes, static_cast<size_t>(size), across, down, cellWidth, cellHeight))
        result = AddCells(BaseName(lastImagePath), cellCount, handles);
    Line("CreateImageDividedFromMemory %d %d %d %d %d %d %d", size, cellCount, across, down, cellWidth, cellHeight,
         result);
    return result;
}

int RecordBackend::LoadSound(const char* path, int, int)
{
    int handle = -1;
    std::vector<unsigned char> bytes;
    DecodedSound sound;
    // The decoded sound serves only as proof that the file is good; just its name is kept. Loading
    // the same file twice gives two handles.
    if (ReadWholeFile(path, MaxSoundFileBytes, bytes) && DecodeWav(bytes.data(), bytes.size(), sound)) {
        sounds.push_back(FileName(path));
        handle = static_cast<int>(sounds.size()) - 1;
    }
    // The trace shows success or failure as 0 or -1, not the handle itself.
    Line("LoadSound %s %d", path, handle < 0 ? -1 : 0);
    return handle;
}

// The trace puts the sound's name before the volume, the reverse of the parameter order.
void RecordBackend::SetSoundVolume(int volume, int handle) { Line("SetSoundVolume %s %d", SoundName(handle), volume); }

void RecordBackend::StartSound(int handle, int playType, int fromStart)
{
    Line("StartSound %s %s %d", SoundName(handle), PlayTypeName(playType), fromStart);
}

void RecordBackend::StopSound(int handle) { Line("StopSound %s", SoundName(handle)); }

int RecordBackend::LoadMusicMem(const char* path)
{
    std::vector<unsigned char> bytes;
    int handle = -1;
    // Any complete Standard MIDI File is accepted, as in the game, where a missing synthesiser only
    // means silence.
    if (ReadWholeFile(path, MaxMusicFileBytes, bytes) && MidiFileComplete(bytes.data(), bytes.size())) {
        // Songs share the table with sounds, so their handles never collide: after two sounds, the
        // first song gets 2.
        sounds.push_back(FileName(path));
        handle = static_cast<int>(sounds.size()) - 1;
    }
    Line("LoadMusicMem %s %d", path, handle < 0 ? -1 : 0);
    return handle;
}

void RecordBackend::StartMusic(int handle, int playType)
{
    // A song that failed to load still leaves a line here, with "?" as its name.
    Line("StartMusic %s %s", SoundName(handle), PlayTypeName(playType));
}

void RecordBackend::HaltMusic(int handle) { Line("HaltMusic %s", SoundName(handle)); }
void RecordBackend::SetMusicVolume(int volume) { Line("SetMusicVolume %d", volume); }

} // namespace Platform
