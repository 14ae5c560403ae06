// The three pieces of music: note tables beside this file, written out as General MIDI files.
#include "assetgen.h"
#include "audio/midi_writer.h"
#include "audio/note_table.h"

namespace Assetgen {

bool WriteMusic(const std::filesystem::path& soundDir)
{
    struct Piece {
        const char* table;
        const char* file;
        const char* title;
    };
    const Piece pieces[] = {
        {"joy_to_the_world.txt", "morobito_l.mid", "Joy to the World"},
        {"jingle_bells.txt", "jinglebells_l.mid", "Jingle Bells"},
        {"silent_night.txt", "kiyosi_l.mid", "Silent Night"},
    };
    bool ok = true;
    for (const Piece& piece : pieces) {
        Song song;
        ok = ReadNoteTable(std::filesystem::path(ASSETGEN_SOURCE_DIR) / "audio" / piece.table, song) &&
             WriteMidi(soundDir / piece.file, song, piece.title) && ok;
    }
    return ok;
}

} // namespace Assetgen
