// assetgen OUTDIR: writes OUTDIR/image/* and OUTDIR/sound/*. Same sources, same bytes.
#include "assetgen.h"

#include <cstdio>
#include <filesystem>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out / "image", error);
    std::filesystem::create_directories(out / "sound", error);
    if (error) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    bool ok = Assetgen::WriteImages(out / "image");
    ok = Assetgen::WriteSounds(out / "sound") && ok;
    ok = Assetgen::WriteMusic(out / "sound") && ok;
    // Let Cairo and fontconfig drop their caches, so a leak checker sees only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}
