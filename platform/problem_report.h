// A problem the player should hear of (a file that cannot be used, a setting that cannot be read):
// said on standard error as "mimi: ..." and, when the game keeps a log, in the log too, so the log
// tells the whole story and a run without one still says what went wrong. Not for the frame loop.
#pragma once

namespace Platform {

void ReportProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the log's copy goes; null (the default) for none. The backend that keeps the log sets it.
using ProblemSink = void (*)(const char* text);
void SetProblemSink(ProblemSink sink);

} // namespace Platform
