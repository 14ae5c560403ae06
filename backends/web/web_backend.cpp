#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/bmp_decode.h"
#include "platform/file_read.h"
#include "formats/image_header.h"
#include "formats/midi_song.h"
#include "platform/random_draw.h"
#include "formats/text_grid.h"
#include "formats/wav_decode.h"

// The runtime's side of each call (backends/web/runtime.js, in the same module scope).
EM_JS(void, mimi_set_title, (const char* utf8), { MimiWeb.setTitle(UTF8ToString(utf8)); });
EM_JS(int, mimi_start, (int width, int height, int fullScreen), { return MimiWeb.start(width, height, fullScreen); });
EM_JS(void, mimi_end, (), { MimiWeb.end(); });
EM_JS(double, mimi_now, (), { return MimiWeb.now(); });
EM_JS(void, mimi_show_error, (const char* text, const char* caption),
      { MimiWeb.showError(UTF8ToString(caption), UTF8ToString(text)); });

EM_JS(void, mimi_clear, (), { MimiWeb.clear(); });
EM_JS(void, mimi_present, (), { MimiWeb.present(); });
EM_JS(void, mimi_set_brightness, (int r, int g, int b), { MimiWeb.setBrightness(r, g, b); });
EM_JS(void, mimi_set_blend, (int mode, int parameter), { MimiWeb.setBlend(mode, parameter); });
EM_JS(int, mimi_add_sheet, (const void* opaque, const void* keyed, int width, int height, int hasAlpha),
      { return MimiWeb.addSheet(opaque, keyed, width, height, hasAlpha); });
EM_JS(void, mimi_draw, (int sheet, int keyed, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh),
      { MimiWeb.draw(sheet, keyed, sx, sy, sw, sh, dx, dy, dw, dh); });
EM_JS(void, mimi_draw_turned,
      (int sheet, int keyed, int sx, int sy, int sw, int sh, double x, double y, double w, double h, double angle,
       double pivotX, double pivotY, int mirror),
      { MimiWeb.drawTurned(sheet, keyed, sx, sy, sw, sh, x, y, w, h, angle, pivotX, pivotY, mirror); });
EM_JS(void, mimi_fill, (int x, int y, int w, int h, int rgb), { MimiWeb.fill(x, y, w, h, rgb); });
EM_JS(void, mimi_text_picture, (int slot, const void* rgba, int width, int height),
      { MimiWeb.textPicture(slot, rgba, width, height); });
EM_JS(void, mimi_draw_text, (int slot, int x, int y, int width, int height),
      { MimiWeb.drawText(slot, x, y, width, height); });
EM_JS(void, mimi_warn, (const char* text), { console.warn(UTF8ToString(text)); });

EM_JS(int, mimi_add_sound, (const float* planar, int channels, int frames, int rate, int buffers),
      { return MimiWeb.addSound(planar, channels, frames, rate, buffers); });
EM_JS(void, mimi_sound_volume, (int handle, double gain), { MimiWeb.soundVolume(handle, gain); });
EM_JS(void, mimi_sound_start, (int handle, int loop, int fromStart), { MimiWeb.soundStart(handle, loop, fromStart); });
EM_JS(void, mimi_sound_stop, (int handle), { MimiWeb.soundStop(handle); });
EM_JS(int, mimi_add_music, (const char* name), { return MimiWeb.addMusic(UTF8ToString(name)); });
EM_JS(void, mimi_music_start, (int handle, int loop), { MimiWeb.musicStart(handle, loop); });
EM_JS(void, mimi_music_halt, (int handle), { MimiWeb.musicHalt(handle); });
EM_JS(void, mimi_music_volume, (double gain), { MimiWeb.musicVolume(gain); });

namespace Platform {

namespace {

constexpr const char* GlyphIndexFile = "/web/glyphs.txt";
constexpr const char* GlyphSheetFile = "/web/glyphs.bmp";

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The volume steps of the desktop mixer (0..128).
double MixerGain(int volume) { return (Clamp255(volume) * 128 / 255) / 128.0; }

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

} // namespace

WebBackend::WebBackend() : random(static_cast<std::mt19937::result_type>(emscripten_get_now() * 1000.0)) {}

void WebBackend::SetWindowTitle(const char* utf8) { mimi_set_title(utf8 ? utf8 : ""); }

void WebBackend::ChangeWindowMode(int flag) { windowed = flag != 0; }

void WebBackend::SetScreenMode(int width, int height, int, int)
{
    if (width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide) {
        screenWidth = width;
        screenHeight = height;
    }
}

int WebBackend::InitPlatform()
{
    if (started)
        return 0;
    if (mimi_start(screenWidth, screenHeight, windowed ? 0 : 1) != 0)
        return -1;
    input.Start();
    // Without the glyphs the game still runs, only its text is missing (as on a desktop without the font).
    LoadGlyphs();
    started = true;
    return 0;
}

void WebBackend::LoadGlyphs()
{
    std::vector<unsigned char> index, sheet;
    DecodedPicture picture;
    std::string error = "the files are missing or broken";
    if (ReadWholeFile(GlyphIndexFile, MaxIniFileBytes, index) &&
        ReadWholeFile(GlyphSheetFile, MaxPictureFileBytes, sheet) && DecodeBmp(sheet.data(), sheet.size(), picture)) {
        // The sheet's grey level is the coverage.
        std::vector<std::uint8_t> levels(picture.pixels.size());
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = static_cast<std::uint8_t>(picture.pixels[i] >> 16);
        haveGlyphs = glyphs.Load(std::string_view(reinterpret_cast<const char*>(index.data()), index.size()),
                                 levels.data(), picture.width, picture.height, error);
    }
    if (!haveGlyphs)
        mimi_warn(("No glyph sheet (" + error + "): the game's texts are not shown.").c_str());
}

void WebBackend::EndPlatform()
{
    if (started)
        mimi_end();
    started = false;
}

void WebBackend::SetTransparentColor(int r, int g, int b)
{
    key = static_cast<std::uint32_t>(Clamp255(r)) << 16 | static_cast<std::uint32_t>(Clamp255(g)) << 8 |
          static_cast<std::uint32_t>(Clamp255(b));
}

std::uint32_t WebBackend::GetTimeMs()
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(mimi_now()) & 0x7FFFFFFF);
}

void WebBackend::ClearScreen() { mimi_clear(); }
void WebBackend::PresentFrame() { mimi_present(); }

int WebBackend::IsKeyDown(int key) { return input.IsKeyDown(key) ? 1 : 0; }
int WebBackend::ReadPadInput(int which) { return input.Read(which); }

int WebBackend::GetRandom(int max) { return DrawRandom(random, max); }

void WebBackend::ShowErrorBox(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    mimi_show_error(text ? text : "", caption ? caption : "");
}

// ---- Drawing -------------------------------------------------------------------------------------

void WebBackend::SetBrightness(int r, int g, int b)
{
    brightR = Clamp255(r);
    brightG = Clamp255(g);
    brightB = Clamp255(b);
    mimi_set_brightness(brightR, brightG, brightB);
}

void WebBackend::SetBlendMode(int mode, int parameter)
{
    mimi_set_blend(mode == BlendAlpha || mode == BlendAdd ? mode : BlendNone, Clamp255(parameter));
}

const WebBackend::Cell* WebBackend::FindCell(int image) const
{
    if (!started || image < 1 || static_cast<std::size_t>(image) > cells.size())
        return nullptr;
    return &cells[static_cast<std::size_t>(image) - 1];
}

void WebBackend::DrawImage(int x, int y, int image, int transparent)
{
    if (const Cell* c = FindCell(image))
        mimi_draw(c->sheet, transparent, c->x, c->y, c->w, c->h, x, y, c->w, c->h);
}

void WebBackend::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    const Cell* c = FindCell(image);
    if (c && x2 > x1 && y2 > y1)
        mimi_draw(c->sheet, transparent, c->x, c->y, c->w, c->h, x1, y1, x2 - x1, y2 - y1);
}

void WebBackend::DrawCell(const Cell& c, int transparent, double x, double y, double w, double h, double angle,
                          double pivotX, double pivotY, int mirror)
{
    if (!(w > 0.0) || !(h > 0.0))
        return;
    mimi_draw_turned(c.sheet, transparent, c.x, c.y, c.w, c.h, x, y, w, h, angle, pivotX, pivotY, mirror ? 1 : 0);
}

void WebBackend::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    const Cell* c = FindCell(image);
    if (!c)
        return;
    const double w = c->w * scale, h = c->h * scale;
    DrawCell(*c, transparent, x - w / 2, y - h / 2, w, h, angle, w / 2, h / 2, mirror);
}

void WebBackend::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                    int transparent, int mirror)
{
    // (cx, cy) is already in scaled pixels from the cell's top-left corner.
    if (const Cell* c = FindCell(image))
        DrawCell(*c, transparent, x - cx, y - cy, c->w * scale, c->h * scale, angle, cx, cy, mirror);
}

Color WebBackend::Modulated(Color colour) const
{
    const Color r = ((colour >> 16) & 0xFF) * static_cast<Color>(brightR) / 255;
    const Color g = ((colour >> 8) & 0xFF) * static_cast<Color>(brightG) / 255;
    const Color b = (colour & 0xFF) * static_cast<Color>(brightB) / 255;
    return r << 16 | g << 8 | b;
}

void WebBackend::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    if (!started)
        return;
    const int x = std::min(x1, x2), y = std::min(y1, y2), w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    if (w == 0 || h == 0)
        return;
    const int rgb = static_cast<int>(Modulated(colour));
    if (filled || w <= 2 || h <= 2) {
        mimi_fill(x, y, w, h, rgb);
        return;
    }
    // The outline as four strips that do not overlap, so a blended outline is even at the corners.
    mimi_fill(x, y, w, 1, rgb);
    mimi_fill(x, y + h - 1, w, 1, rgb);
    mimi_fill(x, y + 1, 1, h - 2, rgb);
    mimi_fill(x + w - 1, y + 1, 1, h - 2, rgb);
}

void WebBackend::DrawText(int x, int y, Color colour, const char* text)
{
    if (!started || !haveGlyphs || !text || !*text)
        return;
    int width = 0, height = 0;
    const int slot = TextPicture(text, Modulated(colour), width, height);
    if (slot >= 0)
        mimi_draw_text(slot, x, y, width, height);
}

// The slot of the text's picture in that colour, composed now if no slot holds it; -1 for a text that
// shows nothing.
int WebBackend::TextPicture(const char* text, Color rgb, int& width, int& height)
{
    ++textClock;
    int oldest = 0;
    for (int i = 0; i < TextSlots; ++i) {
        TextPictureSlot& slot = textSlots[i];
        if (slot.lastUse != 0 && slot.rgb == rgb && slot.text == text) {
            slot.lastUse = textClock;
            width = slot.width;
            height = slot.height;
            return i;
        }
        if (slot.lastUse < textSlots[oldest].lastUse)
            oldest = i;
    }
    auto glyphOf = [this](char32_t ch) -> const GlyphImage& { return glyphs.Find(ch); };
    const TextExtent extent = MeasureText(text, glyphOf);
    if (extent.width <= 0 || extent.height <= 0)
        return -1;
    const std::size_t count = static_cast<std::size_t>(extent.width) * static_cast<std::size_t>(extent.height);
    coverage.assign(count, 0);
    ComposeText(text, glyphOf, extent, CoveragePlane{coverage.data(), extent.width, 1});
    // The text's colour everywhere, its coverage as alpha.
    textPixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        textPixels[4 * i] = static_cast<std::uint8_t>(rgb >> 16);
        textPixels[4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        textPixels[4 * i + 2] = static_cast<std::uint8_t>(rgb);
        textPixels[4 * i + 3] = coverage[i];
    }
    mimi_text_picture(oldest, textPixels.data(), extent.width, extent.height);
    TextPictureSlot& slot = textSlots[oldest];
    slot.text = text;
    slot.rgb = rgb;
    slot.width = width = extent.width;
    slot.height = height = extent.height;
    slot.lastUse = textClock;
    return oldest;
}

// ---- Images --------------------------------------------------------------------------------------

int WebBackend::LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight,
                                 int* handles, int)
{
    std::vector<unsigned char> bytes;
    if (!path || !ReadWholeFile(path, MaxPictureFileBytes, bytes))
        return -1;
    return LoadSheet(bytes.data(), bytes.size(), cellCount, across, down, cellWidth, cellHeight, handles);
}

int WebBackend::CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                             int cellWidth, int cellHeight, int* handles, int, int, int, int)
{
    if (!bytes || size <= 0)
        return -1;
    return LoadSheet(static_cast<const unsigned char*>(bytes), static_cast<std::size_t>(size), cellCount, across, down,
                     cellWidth, cellHeight, handles);
}

int WebBackend::LoadSheet(const unsigned char* bytes, std::size_t size, int cellCount, int across, int down,
                          int cellWidth, int cellHeight, int* handles)
{
    if (!started || !handles || cellCount <= 0 || across <= 0 || down <= 0 || cellWidth <= 0 || cellHeight <= 0 ||
        static_cast<long long>(across) * down < cellCount)
        return -1;
    DecodedPicture picture;
    if (!ImageHeaderSane(bytes, size) || !DecodeBmp(bytes, size, picture) ||
        static_cast<long long>(across) * cellWidth > picture.width ||
        static_cast<long long>(down) * cellHeight > picture.height)
        return -1;
    // Canvas pixels are R, G, B, A in memory; the keyed copy has the transparent colour cut out.
    const std::size_t count = picture.pixels.size();
    std::vector<std::uint8_t> opaque(count * 4), keyed;
    bool anyKey = false, anyAlpha = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = picture.pixels[i];
        opaque[4 * i] = static_cast<std::uint8_t>(p >> 16);
        opaque[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        opaque[4 * i + 2] = static_cast<std::uint8_t>(p);
        opaque[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
        anyKey = anyKey || (p & 0xFFFFFF) == key;
        anyAlpha = anyAlpha || p >> 24 != 0xFF;
    }
    if (anyKey) {
        keyed = opaque;
        for (std::size_t i = 0; i < count; ++i)
            if ((picture.pixels[i] & 0xFFFFFF) == key)
                keyed[4 * i] = keyed[4 * i + 1] = keyed[4 * i + 2] = keyed[4 * i + 3] = 0;
    }
    const int sheet =
        mimi_add_sheet(opaque.data(), anyKey ? keyed.data() : nullptr, picture.width, picture.height, anyAlpha ? 1 : 0);
    if (sheet < 0)
        return -1;
    for (int i = 0; i < cellCount; ++i) {
        cells.push_back({sheet, (i % across) * cellWidth, (i / across) * cellHeight, cellWidth, cellHeight});
        handles[i] = static_cast<int>(cells.size()); // handles count from 1; 0 is "no image"
    }
    return 0;
}

// ---- Sound and music -----------------------------------------------------------------------------

int WebBackend::LoadSound(const char* path, int buffers, int)
{
    std::vector<unsigned char> bytes;
    DecodedSound sound;
    if (!started || !path || !ReadWholeFile(path, MaxSoundFileBytes, bytes) ||
        !DecodeWav(bytes.data(), bytes.size(), sound))
        return -1;
    // Web Audio takes one array per channel.
    const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(sound.channels);
    std::vector<float> planar(sound.samples.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < sound.channels; ++c)
            planar[static_cast<std::size_t>(c) * frames + f] =
                sound.samples[f * static_cast<std::size_t>(sound.channels) + static_cast<std::size_t>(c)];
    const int handle =
        mimi_add_sound(planar.data(), sound.channels, static_cast<int>(frames), sound.rate, std::clamp(buffers, 1, 16));
    if (handle >= 0)
        ++sounds;
    return handle;
}

void WebBackend::SetSoundVolume(int volume, int handle)
{
    if (handle >= 0 && handle < sounds)
        mimi_sound_volume(handle, MixerGain(volume));
}

void WebBackend::StartSound(int handle, int playType, int fromStart)
{
    if (handle >= 0 && handle < sounds)
        mimi_sound_start(handle, playType == PlayLoop ? 1 : 0, fromStart);
}

void WebBackend::StopSound(int handle)
{
    if (handle >= 0 && handle < sounds)
        mimi_sound_stop(handle);
}

// The MIDI file is checked as on the desktop; what plays is the piece rendered from it at build time.
int WebBackend::LoadMusicMem(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!started || !path || !ReadWholeFile(path, MaxMusicFileBytes, bytes) ||
        !MidiFileComplete(bytes.data(), bytes.size()))
        return -1;
    const int handle = mimi_add_music(BaseName(path).c_str());
    if (handle >= 0)
        ++musics;
    return handle;
}

void WebBackend::StartMusic(int handle, int playType)
{
    if (handle >= 0 && handle < musics)
        mimi_music_start(handle, playType == PlayLoop ? 1 : 0);
}

void WebBackend::HaltMusic(int handle)
{
    if (handle >= 0 && handle < musics)
        mimi_music_halt(handle);
}

void WebBackend::SetMusicVolume(int volume) { mimi_music_volume(MixerGain(volume)); }

} // namespace Platform
