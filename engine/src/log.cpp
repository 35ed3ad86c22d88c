/*
 * Sends each message to a sink kept per thread, which is stderr until replaced. A CapturingLog
 * swaps in a sink that stores the lines, and puts the earlier one back when it ends. Captures that
 * overlap on a thread must therefore end in reverse order of their start.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Each thread has its own sink: games played side by side on several threads each log where their
// own thread was told to.
Log::Sink& CurrentSink() {
    thread_local Log::Sink sink = &Log::StderrSink;
    return sink;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    // An empty sink drops the message.
    if (auto& sink = CurrentSink()) sink(level, text);
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::StderrSink(LogLevel level, std::string_view text) {
    // A string_view need not end in a zero, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

CapturingLog::CapturingLog() {
    // The sink holds this object's address, so the object must stay in place while it is
    // installed.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

CapturingLog::~CapturingLog() {
    Log::SetSink(std::move(previous_));
}

bool CapturingLog::Contains(LogLevel level, std::string_view text) const {
    return Count(level, text) > 0;
}

int CapturingLog::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level && l.text == text) ++n;
    return n;
}

int CapturingLog::CountLevel(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

}  // namespace engine
