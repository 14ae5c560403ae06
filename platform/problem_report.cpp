/*
 * Formats a problem once, cut at 1023 bytes, prints it to standard error, then passes the same
 * text without prefix or newline to the sink, if set.
 */
#include "platform/problem_report.h"

#include <cstdarg>
#include <cstdio>

namespace Platform {

namespace {
ProblemSink sink = nullptr;
} // namespace

void ReportProblem(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "mimi: %s\n", text);
    if (sink)
        sink(text);
}

void SetProblemSink(ProblemSink newSink) { sink = newSink; }

} // namespace Platform
