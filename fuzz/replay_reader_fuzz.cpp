// Feeds arbitrary bytes to the replay reader, once as a file (the check sum guards it) and once
// with the check sum ignored, so the lines behind it are reached too. Besides not crashing, a
// refusal always says why, and whatever is read writes out and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "content/ReplayFile.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "replay_reader_fuzz: %s\n", what);
    std::abort();
}

void Check(std::string_view text, bool checkSum) {
    const content::ReplayRead read = content::ReadReplay(text, checkSum);
    if (!read.replay) {
        if (read.error.empty() || read.problem == content::ReplayProblem::None)
            Fail("refused without a reason");
        return;
    }
    if (read.problem != content::ReplayProblem::None) Fail("read with a problem");
    const content::Replay& r = *read.replay;
    for (size_t i = 1; i < r.events.size(); ++i)
        if (r.events[i].frame < r.events[i - 1].frame) Fail("events out of frame order");
    for (const auto& e : r.events)
        if (e.frame < 0 || e.frame > r.frames) Fail("an event outside the replay's frames");
    const auto again = content::ReadReplay(content::WriteReplay(r));
    if (!again.replay) Fail("a replay read from input does not read back");
    const content::Replay& b = *again.replay;
    if (!(b.events == r.events) || !(b.samples == r.samples) || b.frames != r.frames || b.ended != r.ended ||
        b.results != r.results || b.start.seed != r.start.seed || b.start.record != r.start.record ||
        b.start.settings != r.start.settings || !(b.start.screen == r.start.screen))
        Fail("a replay read from input changes on the way back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, true);
    Check(text, false);
    return 0;
}
