/*
 * Reads and writes button scripts as text: lines with a frame number and the buttons held from
 * that frame on. A recording is such a script with a first line naming its format and a header
 * giving game version, seed and settings. LoadInputScript reads the text and ParseInputScript
 * checks it line by line into an InputScript, whose steps StepAt then searches by frame.
 * RecordingWriter produces the same format: Start writes the header, Frame a line when the buttons
 * change, Finish the end line. Its fd is -1 whenever nothing is being recorded, which turns Frame
 * and Finish into no-ops.
 */
#include "replay/input_script.h"

#include "platform/file_read.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace Platform {

namespace {

struct ButtonName {
    const char* name;
    int bits; // 0: Escape
};

// The first twelve are the names a recording is written with, in the game's button order.
// clang-format off
const ButtonName ButtonNames[] = {
    {"Up", PadUp},             {"Down", PadDown},         {"Left", PadLeft},         {"Right", PadRight},
    {"Button1", PadButton(1)}, {"Button2", PadButton(2)}, {"Button3", PadButton(3)}, {"Button4", PadButton(4)},
    {"Button5", PadButton(5)}, {"Button6", PadButton(6)}, {"Button7", PadButton(7)}, {"Button8", PadButton(8)},
    {"Z", PadButton(1)},       {"X", PadButton(2)},       {"C", PadButton(3)},       {"A", PadButton(4)},
    {"S", PadButton(5)},       {"D", PadButton(6)},       {"Q", PadButton(7)},       {"W", PadButton(8)},
    {"Escape", 0},
};
// clang-format on
constexpr int WrittenButtonCount = 12;

constexpr const char* Magic = "mimi-recording";

// Plain decimal digits, at most `high`.
bool ParseCount(const std::string& word, long long high, long long& value)
{
    // Ten digits hold every limit used here (4294967295 has ten) and cannot overflow strtoll.
    // Leading zeros count towards the ten.
    if (word.empty() || word.size() > 10)
        return false;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
    }
    value = std::strtoll(word.c_str(), nullptr, 10);
    return value <= high;
}

bool ParseFrame(const std::string& word, int& frame)
{
    long long value = 0;
    if (!ParseCount(word, INT_MAX, value))
        return false;
    frame = static_cast<int>(value);
    return true;
}

// A setting's value: decimal digits with an optional minus sign, within int.
bool ParseSettingValue(const std::string& word, int& value)
{
    // A lone minus sign leaves an empty word, which ParseCount refuses.
    const bool negative = !word.empty() && word[0] == '-';
    long long magnitude = 0;
    // The limit is one above INT_MAX so that -2147483648 gets through; the next check refuses the
    // same magnitude without the sign.
    if (!ParseCount(negative ? word.substr(1) : word, static_cast<long long>(INT_MAX) + 1, magnitude))
        return false;
    if (!negative && magnitude > INT_MAX)
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

std::string At(int lineNumber) { return "line " + std::to_string(lineNumber) + ": "; }

// The recording's header, read line by line until the first line of buttons.
class HeaderReader {
public:
    // Keeps a reference to the script and a view of the keys, so both must outlive the reader.
    // script.settings must already have one entry per key before a setting line arrives.
    HeaderReader(InputScript& script_, std::span<const IniKey> keys_)
        : script(script_), keys(keys_), seen(keys_.size(), false)
    {}

    // Takes one header line already split into words; there must be at least one. On false, error
    // holds the message with its line number.
    bool Line(const std::vector<std::string>& words, int lineNumber, std::string& error)
    {
        const std::string& what = words[0];
        if (what == "game" && words.size() == 2) {
            if (haveGame)
                return Fail(error, lineNumber, "the game's version is given twice");
            script.gameVersion = words[1];
            haveGame = true;
            return true;
        }
        if (what == "seed" && words.size() == 2) {
            long long seed = 0;
            if (!ParseCount(words[1], UINT32_MAX, seed))
                return Fail(error, lineNumber,
                            "the seed must be a whole number from 0 to 4294967295, not \"" + words[1] + "\"");
            if (haveSeed)
                return Fail(error, lineNumber, "the seed is given twice");
            script.seed = static_cast<std::uint32_t>(seed);
            haveSeed = true;
            return true;
        }
        if (what == "setting" && words.size() == 4) {
            size_t k = 0;
            // Section and key match without regard to case. The index found serves keys, seen and
            // script.settings alike, so all three must keep the same order.
            while (k < keys.size() && (strcasecmp(keys[k].section, words[1].c_str()) != 0 ||
                                       strcasecmp(keys[k].key, words[2].c_str()) != 0))
                ++k;
            if (k == keys.size())
                return Fail(error, lineNumber, "unknown setting " + words[1] + " " + words[2]);
            if (seen[k])
                return Fail(error, lineNumber, "setting " + words[1] + " " + words[2] + " is given twice");
            if (!ParseSettingValue(words[3], script.settings[k]))
                return Fail(error, lineNumber,
                            "setting " + words[1] + " " + words[2] + " needs a whole number, not \"" + words[3] + "\"");
            seen[k] = true;
            return true;
        }
        // A known word gets here only when its word count matched none of the branches above.
        if (what == "game" || what == "seed" || what == "setting")
            return Fail(error, lineNumber, "\"" + what + "\" with the wrong number of words");
        return Fail(error, lineNumber,
                    "expected a header line (game, seed, setting) or a frame number, got \"" + what + "\"");
    }

    // Whether everything a recording must say came before `lineNumber`, where its buttons begin.
    bool Complete(int lineNumber, std::string& error) const
    {
        std::string missing;
        if (!haveGame)
            missing = "the game's version";
        else if (!haveSeed)
            missing = "the seed";
        // Stops at the first thing missing, so the message names just one.
        for (size_t k = 0; missing.empty() && k < keys.size(); ++k) {
            if (!seen[k])
                missing = std::string("setting ") + keys[k].section + " " + keys[k].key;
        }
        if (missing.empty())
            return true;
        error = At(lineNumber) + "the header ends here without " + missing;
        return false;
    }

private:
    // Returns false every time, so that a caller can report and give up in one statement.
    static bool Fail(std::string& error, int lineNumber, const std::string& message)
    {
        error = At(lineNumber) + message;
        return false;
    }

    InputScript& script;
    std::span<const IniKey> keys;
    std::vector<bool> seen;
    bool haveGame = false;
    bool haveSeed = false;
};

// The steady clock does not jump when the system time is changed, so intervals measured with it
// stay true.
std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Each line loses its line end and its comment, is split into words, and is then taken as first
// line, header line, mark (reached, end) or step. When this returns false, script may be partly
// filled and should not be used.
bool ParseInputScript(const std::string& text, InputScript& script, std::string& error,
                      std::span<const IniKey> settings)
{
    script = InputScript();
    HeaderReader header(script, settings);
    bool inHeader = false;
    bool started = false; // a line with words has been seen
    int lastFrame = -1;
    int lineNumber = 0;
    // A byte-order mark, as some editors put at the start of a UTF-8 file, is no part of the first line.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        ++lineNumber;
        const size_t newline = text.find('\n', at);
        // False only for a last line without a newline. A plain script may end that way, but in a
        // recording "reached 12" could be what is left of "reached 1200".
        const bool complete = newline != std::string::npos;
        std::string line = text.substr(at, complete ? newline - at : std::string::npos);
        at = complete ? newline + 1 : text.size();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;)
            words.push_back(word);
        // Counts only lines with words, so blank lines and comments may stand before the
        // recording's first line.
        const bool first = !started && !words.empty();
        started = started || first;
        if (first && words[0] == Magic) {
            long long format = 0;
            if (words.size() != 2 || !ParseCount(words[1], INT_MAX, format)) {
                error = At(lineNumber) + "expected \"" + Magic + " FORMAT\"";
                return false;
            }
            if (format != RecordingFormat) {
                error = At(lineNumber) + "this is a recording of format " + words[1] + "; this build reads format " +
                        std::to_string(RecordingFormat) + " only";
                return false;
            }
            script.recording = true;
            // Gives every setting its place before HeaderReader writes into it by index.
            script.settings.assign(settings.size(), 0);
            inHeader = true;
        }
        // The writer only ever writes whole lines: a recording's last line without its end was cut off.
        if (!complete && script.recording) {
            error = At(lineNumber) + "the recording is cut off in the middle of this line";
            return false;
        }
        if (words.empty() || (first && script.recording))
            continue; // blank, comment, or the recording's first line

        int frame = 0;
        const bool isFrame = ParseFrame(words[0], frame);
        const bool isMark = words[0] == "reached" || words[0] == "end";
        // The first frame number or mark ends the header. That same line is then handled below as
        // the first line of the body.
        if (inHeader) {
            if (!isFrame && !isMark) {
                if (!header.Line(words, lineNumber, error))
                    return false;
                continue;
            }
            if (!header.Complete(lineNumber, error))
                return false;
            inHeader = false;
        }

        if (script.ended) {
            error = At(lineNumber) + "nothing may follow the end line";
            return false;
        }
        // "end" counts frames: one past the last frame there can be.
        long long mark = 0;
        if (isMark) {
            const long long high = words[0] == "end" ? static_cast<long long>(INT_MAX) + 1 : INT_MAX;
            if (words.size() != 2 || !ParseCount(words[1], high, mark)) {
                error = At(lineNumber) + "expected \"" + words[0] + " FRAME\"";
                return false;
            }
        } else if (!isFrame) {
            // The first line decides what the file is: neither a recording's header nor a frame.
            if (first)
                error = At(lineNumber) + "not a recording (it does not begin with \"" + Magic +
                        "\") nor an input script (it does not begin with a frame number)";
            else
                error = At(lineNumber) + "expected a frame number, got \"" + words[0] + "\"";
            return false;
        }
        // Frame numbers must rise strictly, which StepAt's search relies on. lastFrame starts at
        // -1, so frame 0 is allowed. After a line for frame 41, "end" must say at least 42.
        const long long number = isMark ? mark : frame;
        if (number <= lastFrame) {
            error = At(lineNumber) + "frame " + std::to_string(number) + " does not follow frame " +
                    std::to_string(lastFrame);
            return false;
        }
        if (words[0] == "end") {
            script.ended = true;
            script.frames = number;
            continue;
        }
        // The cast cannot overflow: only "end" may exceed INT_MAX, and it has already left the
        // loop body.
        lastFrame = static_cast<int>(number);
        // A reached line moves lastFrame on, and so the script's length, but changes no buttons.
        if (words[0] == "reached")
            continue;

        // A step is the whole set of buttons, not a change to the one before: "10 Up" and then
        // "20" alone means Up is held for frames 10 to 19 and nothing from 20.
        InputStep step{frame, 0, false};
        for (size_t w = 1; w < words.size(); ++w) {
            if (!AddButton(words[w], step)) {
                error = At(lineNumber) + "unknown button \"" + words[w] + "\"";
                return false;
            }
        }
        script.steps.push_back(step);
    }
    // A recording with no line after its header is accepted, provided the header is complete. The
    // error points to the line after the last one.
    if (inHeader && !header.Complete(lineNumber + 1, error))
        return false;
    // Without an end line the length comes from the last frame named: 41 gives 42 frames, and a
    // script with no frames gives 0. The sum is done in long long because lastFrame may be
    // INT_MAX.
    if (!script.ended)
        script.frames = static_cast<long long>(lastFrame) + 1;
    return true;
}

// Names must match exactly, including case. Two names may mean one button, as "Button1" and "Z"
// do, and naming it twice changes nothing. An unknown name leaves the step as it was.
bool AddButton(const std::string& name, InputStep& step)
{
    for (const ButtonName& button : ButtonNames) {
        if (name != button.name)
            continue;
        if (button.bits == 0)
            step.escape = true;
        else
            step.bits |= button.bits;
        return true;
    }
    return false;
}

// Finds the last step at or before the frame; steps must be sorted by frame. With steps at 10 and
// 20, frame 15 gives the step at 10, frame 20 the one at 20, and frame 9 gives null. The pointer
// goes into the vector and dies when the vector changes.
const InputStep* StepAt(const std::vector<InputStep>& steps, int frame)
{
    auto after = std::upper_bound(steps.begin(), steps.end(), frame,
                                  [](int f, const InputStep& step) { return f < step.frame; });
    return after == steps.begin() ? nullptr : &*(after - 1);
}

bool LoadInputScript(const char* path, InputScript& script, std::string& error, std::span<const IniKey> settings)
{
    std::string text;
    if (!ReadInputFile(path, text, error))
        return false;
    if (ParseInputScript(text, script, error, settings))
        return true;
    // Only parse errors get the path put in front; ReadInputFile already names its source.
    error = std::string(path) + ": " + error;
    return false;
}

// The path "-" means standard input. On failure text is left empty and error says which source
// failed and why.
bool ReadInputFile(const char* path, std::string& text, std::string& error)
{
    text.clear();
    // Standard input may well be a pipe: read to its end, but never past the limit. A named file must
    // be a regular one (a FIFO would wait for a writer, a device never ends).
    const bool standardInput = std::strcmp(path, "-") == 0;
    std::vector<unsigned char> bytes;
    FileFault fault = FileFault::None;
    if (standardInput ? !ReadWholeStandardInput(MaxScriptFileBytes, bytes, &fault)
                      : !ReadWholeFile(path, MaxScriptFileBytes, bytes, &fault)) {
        error = std::string(standardInput ? "standard input" : path) + " " + DescribeFileFault(fault);
        if (fault == FileFault::TooLarge)
            error += " (at most " + std::to_string(MaxScriptFileBytes) + " bytes)";
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// ---- Writing -------------------------------------------------------------------------------------

RecordingWriter::RecordingWriter(Clock clock_) : clock(clock_ ? clock_ : SteadyMs) {}

// Closes without an end line. The file can still be read, its length then taken from the last line
// written.
RecordingWriter::~RecordingWriter()
{
    if (fd >= 0)
        close(fd);
}

// Empties a file that already exists. False means that nothing is being recorded, whether the open
// or the header failed; the game can carry on calling Frame and Finish.
bool RecordingWriter::Start(const char* path_, const char* gameVersion, std::uint32_t seed,
                            std::span<const IniKey> keys, std::span<const int> settings)
{
    path = path_;
    // Not blocking in open: a FIFO nobody reads would hold the game up before its first frame.
    fd = open(path_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    // Blocking is switched back on once the file is open, so that a later write to a slow pipe
    // waits instead of failing.
    if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // The message comes before close, which could overwrite errno.
        std::fprintf(stderr, "mimi: cannot create the recording %s (%s); the game goes on without recording\n", path_,
                     std::strerror(errno));
        if (fd >= 0)
            close(fd);
        fd = -1;
        return false;
    }
    std::string header = std::string(Magic) + " " + std::to_string(RecordingFormat) + "\n" +
                         "# A game of mimi, button by button: \"mimi --replay FILE\" plays it again in the window,\n"
                         "# \"mimi-trace --input FILE\" traces it.\n" +
                         "game " + gameVersion + "\n" + "seed " + std::to_string(seed) + "\n";
    for (size_t k = 0; k < keys.size() && k < settings.size(); ++k)
        header +=
            std::string("setting ") + keys[k].section + " " + keys[k].key + " " + std::to_string(settings[k]) + "\n";
    // Starts from no buttons held, so nothing is written for the first frames until one is
    // pressed; StepAt gives null for those frames.
    lastBits = 0;
    framesSeen = 0;
    lastFrameWritten = -1;
    written = 0;
    lastWriteMs = clock();
    return Write(header.data(), header.size());
}

// Call once per frame with rising frame numbers, since the parser refuses a frame that does not
// follow the last. Only changes are written: Up held from frame 10 to 19 gives "10 Up" and then
// "20".
void RecordingWriter::Frame(int frame, int bits)
{
    if (fd < 0)
        return;
    framesSeen = static_cast<long long>(frame) + 1;
    bits &= PadAllBits;
    // Room to spare: a ten-digit frame, all twelve names with their spaces and the newline come to
    // 94 characters.
    char line[200];
    int length = 0;
    if (bits != lastBits) {
        length = std::snprintf(line, sizeof line, "%d", frame);
        for (int b = 0; b < WrittenButtonCount; ++b) {
            if (bits & ButtonNames[b].bits)
                length += std::snprintf(line + length, sizeof line - length, " %s", ButtonNames[b].name);
        }
        // Overwrites the terminating zero, which is not needed because Write is given the length.
        line[length++] = '\n';
        lastBits = bits;
    } else {
        // A crashed game's recording still says how far the game got.
        if (frame <= lastFrameWritten || clock() - lastWriteMs < 1000)
            return;
        // Written at most once a second, counted from the last line of either kind.
        length = std::snprintf(line, sizeof line, "reached %d\n", frame);
    }
    if (Write(line, static_cast<size_t>(length))) {
        lastFrameWritten = frame;
        lastWriteMs = clock();
    }
}

// The end line gives a count, not a frame number: if the last frame was 41, it says "end 42".
void RecordingWriter::Finish()
{
    if (fd < 0)
        return;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "end %lld\n", framesSeen);
    // When this fails, Write has already reported it and closed the file.
    if (!Write(line, static_cast<size_t>(length)))
        return;
    // close can report a write error that write itself did not.
    if (close(fd) != 0)
        std::fprintf(stderr, "mimi: cannot write the recording %s (%s)\n", path.c_str(), std::strerror(errno));
    fd = -1;
}

// Writes the whole text or drops it and ends the recording. The file must be open.
bool RecordingWriter::Write(const char* text, std::size_t length)
{
    const char* failure = nullptr;
    // The same limit that ReadInputFile applies, so a recording does not grow too large to be read
    // back.
    if (static_cast<unsigned long long>(written) + length > MaxScriptFileBytes)
        failure = "it has grown to the largest size a recording may have";
    size_t done = 0;
    while (!failure && done < length) {
        const ssize_t n = write(fd, text + done, length - done);
        // A signal may interrupt the call before anything is written; it is simply tried again. A
        // partial write goes on from done.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failure = n < 0 ? std::strerror(errno) : "nothing could be written";
        else
            done += static_cast<size_t>(n);
    }
    if (!failure) {
        // Counts only text that went out whole, which makes it the length to cut back to if a
        // later write fails.
        written += static_cast<long long>(length);
        return true;
    }
    std::fprintf(stderr, "mimi: cannot write the recording %s (%s); the game goes on without recording\n", path.c_str(),
                 failure);
    // Whole lines only, so what was written stays a recording that can be read.
    if (ftruncate(fd, written) != 0) {
        // A pipe or a device: nothing to take back.
    }
    close(fd);
    fd = -1;
    return false;
}

} // namespace Platform
