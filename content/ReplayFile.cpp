/*
 * Turns a recorded game into text and back, refusing text that breaks the layout. ReplayWriter
 * appends lines to one growing body and, on request, closes a copy of it with a frame count and a
 * check sum; WriteReplay feeds a whole Replay through that writer. ReadReplay works from the
 * outside in: first line, closing line, check sum, start line, then the lines between, and hands
 * out a Replay only when the last of them has passed. Both sides share the frame numbers kept as
 * differences, the flag bits and Printable, so a change on one side needs its match on the other.
 */
#include "content/ReplayFile.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/floattext.h"

#ifndef WAVETAP_SOURCE_REVISION
// Used when the build does not define the revision; replays still work, since the reader compares
// the rules number and not the build name.
#define WAVETAP_SOURCE_REVISION "unknown"
#endif

namespace content {

namespace {

// The trailing space is part of the marker: the reader takes what follows this constant's length,
// up to the line break, as the format number.
constexpr std::string_view kMagic = "wavetap replay ";
constexpr std::string_view kEnd = "end ";

// Flags of an input line.
constexpr int kDown = 1, kUp = 2, kHeld = 4, kBack = 8;

// ToChars writes no closing zero, so the string's length comes from the returned end pointer.
std::string Float(float v) {
    char buf[32];
    auto r = engine::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Eight digits are the most 32 bits need. There is no padding and no prefix: 255 becomes "ff",
// which Whole reads back with base 16.
std::string Hex32(uint32_t v) {
    char buf[9];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    return std::string(buf, r.ptr);
}

// Whether the JSON library takes the bytes as a string (valid UTF-8 by its strict rules).
bool IsJsonText(const std::string& bytes) {
    // Building the JSON value does not look at the encoding; dump() does, and throws on bytes that
    // are not UTF-8. The text itself is thrown away, only the outcome counts.
    try {
        (void)nlohmann::json(bytes).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// A file's bytes in the start line: as text where they are UTF-8, else as hex digits.
void PutBytes(nlohmann::ordered_json& j, const char* name, const std::optional<std::string>& bytes) {
    // A missing file becomes null and an empty file becomes "", so GetBytes can tell the two apart
    // when the game is set up again.
    if (!bytes) {
        j[name] = nullptr;
    } else if (IsJsonText(*bytes)) {
        j[name] = *bytes;
    } else {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(bytes->size() * 2);
        for (unsigned char c : *bytes) {
            // High half first: the byte 0xC3 gives 'c' (12) and then '3'. The unsigned char in the
            // loop keeps the shifted value within 0 to 15, inside the digit table.
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        // The nested braces make an object with the single key "hex", the shape GetBytes asks for,
        // so hex digits cannot be mistaken for a file whose text happens to look like them.
        j[name] = {{"hex", hex}};
    }
}

// Reverses PutBytes. False means the key is absent or its value has none of the three shapes; null
// is a good answer and leaves `out` empty. `out` is only touched on success.
bool GetBytes(const nlohmann::json& j, const char* name, std::optional<std::string>& out) {
    auto it = j.find(name);
    if (it == j.end()) return false;
    if (it->is_null()) {
        out.reset();
        return true;
    }
    if (it->is_string()) {
        out = it->get<std::string>();
        return true;
    }
    if (!it->is_object() || it->size() != 1 || !it->contains("hex") || !(*it)["hex"].is_string())
        return false;
    const std::string& hex = (*it)["hex"].get_ref<const std::string&>();
    // Two digits make a byte, so an odd count means a digit was lost.
    if (hex.size() % 2) return false;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        // Both digits must be used up: "4g" stops after the 4 and is refused instead of being read
        // as the byte 4.
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return false;
        bytes += static_cast<char>(v);
    }
    out = std::move(bytes);
    return true;
}

// Splits a line into words at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        size_t sp = line.find(' ', from);
        // Two spaces in a row give an empty word, and an empty line gives one empty word. The
        // number readers refuse empty words, so stray spaces show up as damage. The words are
        // views into `line` and live no longer than its bytes.
        out.push_back(line.substr(from, sp == std::string_view::npos ? std::string_view::npos : sp - from));
        if (sp == std::string_view::npos) return out;
        from = sp + 1;
    }
}

// Reads a whole number that must fill all of `s`: "12x", an empty word and a value too large for T
// are refused. Decimal "0" passes but "007" does not; in base 16 leading zeros are allowed.
template <class T>
bool Whole(std::string_view s, T& out, int base = 10) {
    if (s.empty() || s[0] == '+' || (s.size() > 1 && s[0] == '0' && base == 10)) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Same strictness for floats, and infinities and NaN are refused too, so a replayed pointer
// position or canvas size is an ordinary number.
bool Finite(std::string_view s, float& out) {
    if (s.empty() || s[0] == '+') return false;
    auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// A canvas no display has (or none at all) is a damaged value.
bool CanvasSize(engine::Vec2 v) {
    // NaN fails these comparisons as well, since it compares false with everything.
    return v.x >= 1 && v.y >= 1 && v.x <= 65536 && v.y <= 65536;
}

// Makes a scene name fit for one word of a sample line: "Boss Room" becomes "Boss_Room" and an
// empty name becomes "_", so the word count stays at seven. Bytes above 127 turn into '_' whether
// char is signed or not. Applying it twice changes nothing, which the reader uses as its check.
std::string Printable(std::string_view s) {
    std::string out(s.empty() ? "_" : s);
    for (char& c : out)
        if (c <= ' ' || c > '~') c = '_';
    return out;
}

}  // namespace

// Joins the differing fields with "; ", for example "wave 12 recorded, 13 now; kills 40 recorded,
// 41 now". The two hashes can only be named as different, since their numbers tell a person
// nothing. The frame is not compared, so samples that differ in it alone give an empty string.
std::string DescribeDifference(const StateSample& a, const StateSample& b) {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    auto num = [&](const char* name, int64_t x, int64_t y) {
        if (x != y)
            add(std::string(name) + " " + std::to_string(x) + " recorded, " + std::to_string(y) + " now");
    };
    if (a.scene != b.scene) add("scene " + a.scene + " recorded, " + b.scene + " now");
    num("wave", a.wave, b.wave);
    num("xp", a.xp, b.xp);
    num("health", a.health, b.health);
    num("kills", a.kills, b.kills);
    if (a.record != b.record) add("the player's record differs");
    if (a.world != b.world) add("the clock or the enemies' places differ");
    return out;
}

// Clang defines __GNUC__ too, so it has to be asked for first or it would be named gcc.
std::string ReplayBuildName() {
    std::string compiler =
#if defined(__clang__)
        "clang " __clang_version__;
#elif defined(__GNUC__)
        "gcc " __VERSION__;
#else
        "unknown compiler";
#endif
    std::string arch =
#if defined(__x86_64__)
        "x86-64";
#elif defined(__aarch64__)
        "arm64";
#elif defined(__wasm__)
        "wasm";
#else
            "unknown processor";
#endif
    return std::string("wavetap ") + WAVETAP_SOURCE_REVISION + " (" + arch + ", " + compiler + ")";
}

// The byte is mixed in before the multiplication, which wraps at 64 bits by design. Bytes are
// taken as unsigned so that those above 127 give the same sum on processors where char is signed.
// Leading zeros are not written, and the reader compares the digits as text, so the spelling must
// stay as it is.
std::string ReplayCheckSum(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char buf[17];
    auto r = std::to_chars(buf, buf + sizeof buf, h, 16);
    return std::string(buf, r.ptr);
}

ReplayWriter::ReplayWriter(const ReplayStart& start) {
    // The ordered kind keeps the keys in the order they are set here, so equal starts give equal
    // bytes.
    nlohmann::ordered_json j;
    j["rules"] = start.rules;
    j["build"] = start.build;
    j["seed"] = start.seed;
    j["screen"] = {start.screen.x, start.screen.y};
    PutBytes(j, "record", start.record);
    PutBytes(j, "settings", start.settings);
    // dump() without an indent puts the object on one line and escapes line breaks inside strings,
    // which keeps a save file with many lines within the single start line.
    body_ = std::string(kMagic) + std::to_string(kReplayFormat) + "\n" + j.dump() + "\n";
}

// Writes the frame as the distance from the line before: frames 0, 60 and 62 come out as 0, 60 and
// 2. Callers must pass frames that do not go down, because the reader refuses a negative distance.
// Events and samples share `last_`, so their lines must be written in one common order.
void ReplayWriter::Line(char code, int64_t frame, std::string_view rest) {
    body_ += code;
    body_ += std::to_string(frame - last_);
    last_ = frame;
    if (!rest.empty()) {
        body_ += ' ';
        body_ += rest;
    }
    body_ += '\n';
}

void ReplayWriter::Add(const ReplayEvent& e) {
    if (ended_) return;
    switch (e.kind) {
        case ReplayEventKind::Input: {
            const engine::FrameInput& in = e.input;
            // Packs the four switches into one number: pointer down and held gives 1 + 4 = 5.
            int flags = (in.pointerDown ? kDown : 0) | (in.pointerUp ? kUp : 0) |
                        (in.pointerHeld ? kHeld : 0) | (in.backPressed ? kBack : 0);
            Line('i', e.frame,
                 std::to_string(flags) + " " + Float(in.pointerPosition.x) + " " +
                     Float(in.pointerPosition.y));
            break;
        }
        case ReplayEventKind::FocusLost:
            Line('f', e.frame, {});
            break;
        case ReplayEventKind::Background:
            Line('b', e.frame, {});
            break;
        case ReplayEventKind::Screen:
            Line('s', e.frame, Float(e.screen.x) + " " + Float(e.screen.y));
            break;
    }
}

// The order of these seven words is the order ReadReplay expects; the scene goes through Printable
// so it cannot split into more words.
void ReplayWriter::Add(const StateSample& s) {
    if (ended_) return;
    Line('h', s.frame,
         Printable(s.scene) + " " + std::to_string(s.wave) + " " + std::to_string(s.xp) + " " +
             std::to_string(s.health) + " " + std::to_string(s.kills) + " " + Hex32(s.world) + " " +
             Hex32(s.record));
}

// Only the first call counts, and later events and samples are dropped, because the reader accepts
// nothing after the 'e' line.
void ReplayWriter::End(int64_t frames, const std::string& results) {
    if (ended_) return;
    Line('e', frames, results);
    ended_ = true;
    endFrames_ = frames;
}

// Closes a copy, so recording can go on after a save; the cost is copying and summing the whole
// body at each call. Once the game has ended the argument is ignored: the closing count must equal
// the frame of the 'e' line.
std::string ReplayWriter::Text(int64_t frames) const {
    std::string text = body_;
    text += kEnd;
    text += std::to_string(ended_ ? endFrames_ : frames);
    text += ' ';
    text += ReplayCheckSum(body_);
    text += '\n';
    return text;
}

std::string WriteReplay(const Replay& r) {
    ReplayWriter w(r.start);
    size_t e = 0, s = 0;
    // Events and samples in frame order; at one frame the events (which reach the frame before it is
    // played) come after the sample taken when the frame before it ended.
    while (e < r.events.size() || s < r.samples.size()) {
        // With a sample and an input both at frame 60 the sample goes first: "h60 ..." and then
        // "i0 ...". Both lists must already be in frame order for this merge to work. The end of
        // the event list is tested before its next entry is looked at.
        if (s < r.samples.size() && (e == r.events.size() || r.samples[s].frame <= r.events[e].frame))
            w.Add(r.samples[s++]);
        else
            w.Add(r.events[e++]);
    }
    if (r.ended) w.End(r.frames, r.results);
    return w.Text(r.frames);
}

ReplayRead ReadReplay(std::string_view bytes, bool checkSum) {
    ReplayRead out;
    // Clears the replay and returns a copy of the result, so a caller sees either a replay or a
    // problem with its reason.
    auto fail = [&](ReplayProblem p, std::string why) {
        out.replay.reset();
        out.problem = p;
        out.error = std::move(why);
        return out;
    };
    if (bytes.size() > kMostReplayBytes)
        return fail(ReplayProblem::Damaged, "larger than " + std::to_string(kMostReplayBytes) + " bytes");
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return fail(ReplayProblem::NotAReplay, "not a wavetap replay");
    const size_t firstEnd = bytes.find('\n');
    if (firstEnd == std::string_view::npos)
        return fail(ReplayProblem::Damaged, "cut short in its first line");
    int format = 0;
    if (!Whole(bytes.substr(kMagic.size(), firstEnd - kMagic.size()), format))
        return fail(ReplayProblem::Damaged, "its first line names no format");
    // Asked before the closing line and the check sum, so a file in another format is reported as
    // another build's and not as damaged.
    if (format != kReplayFormat)
        return fail(ReplayProblem::OtherBuild, "written in replay format " + std::to_string(format) +
                                                   "; this build reads format " +
                                                   std::to_string(kReplayFormat));

    // The last line: the frame count and the check sum of everything before it.
    if (bytes.empty() || bytes.back() != '\n')
        return fail(ReplayProblem::Damaged, "cut short: it does not end with its closing line");
    // The search starts before the final line break and finds the one that opens the last line. In
    // a file of one line it finds nothing, and npos + 1 wraps to 0, so the first line itself is
    // tested and fails for lack of "end ".
    const size_t lastStart = bytes.rfind('\n', bytes.size() - 2) + 1;
    const std::string_view last = bytes.substr(lastStart, bytes.size() - 1 - lastStart);
    if (last.substr(0, kEnd.size()) != kEnd)
        return fail(ReplayProblem::Damaged, "cut short: it does not end with its closing line");
    const std::vector<std::string_view> endWords = Words(last.substr(kEnd.size()));
    Replay r;
    if (endWords.size() != 2 || !Whole(endWords[0], r.frames) || r.frames > kMostReplayFrames)
        return fail(ReplayProblem::Damaged, "its closing line is damaged");
    const std::string_view body = bytes.substr(0, lastStart);
    if (checkSum && endWords[1] != ReplayCheckSum(body))
        return fail(ReplayProblem::Damaged, "its check sum does not match: bytes were changed or lost");

    // The start.
    const size_t startEnd = body.find('\n', firstEnd + 1);
    if (startEnd == std::string_view::npos) return fail(ReplayProblem::Damaged, "no start line");
    const std::string_view startText = body.substr(firstEnd + 1, startEnd - firstEnd - 1);
    // The last argument turns exceptions off; broken JSON comes back as a discarded value instead.
    nlohmann::json j = nlohmann::json::parse(startText.begin(), startText.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return fail(ReplayProblem::Damaged, "its start line is no JSON object");
    ReplayStart& st = r.start;
    auto rules = j.find("rules");
    if (rules == j.end() || !rules->is_number_integer())
        return fail(ReplayProblem::Damaged, "its start line names no rules");
    auto build = j.find("build");
    if (build != j.end() && build->is_string()) st.build = build->get<std::string>();
    // Tested after the check sum, so a changed byte in the rules number is reported as damage. The
    // build name is read first because the message uses it.
    if (rules->get<int64_t>() != kReplayRules)
        return fail(ReplayProblem::OtherBuild,
                    "recorded by " + (st.build.empty() ? std::string("another build") : st.build) +
                        ", which plays by rules " + std::to_string(rules->get<int64_t>()) + "; this build (" +
                        ReplayBuildName() + ") plays by rules " + std::to_string(kReplayRules) +
                        ": play it with the build that recorded it");
    st.rules = kReplayRules;
    auto seed = j.find("seed");
    auto screen = j.find("screen");
    // Only an unsigned number will do, which keeps seeds above the signed 64-bit range whole and
    // refuses negative ones and fractions.
    if (seed == j.end() || !seed->is_number_unsigned()) return fail(ReplayProblem::Damaged, "no seed");
    st.seed = seed->get<uint64_t>();
    if (screen == j.end() || !screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number() ||
        !(*screen)[1].is_number())
        return fail(ReplayProblem::Damaged, "no canvas size");
    // The range is tested on the doubles, before they are narrowed to float.
    const double sw = (*screen)[0].get<double>(), sh = (*screen)[1].get<double>();
    if (!(sw >= 1 && sh >= 1 && sw <= 65536 && sh <= 65536))
        return fail(ReplayProblem::Damaged, "a canvas size out of range");
    st.screen = {static_cast<float>(sw), static_cast<float>(sh)};
    if (!GetBytes(j, "record", st.record) || !GetBytes(j, "settings", st.settings))
        return fail(ReplayProblem::Damaged, "the save file or the settings are damaged in its start line");

    // Events, samples and the end, a line each.
    int64_t frame = 0;
    size_t at = startEnd + 1;
    int lineNo = 2;
    while (at < body.size()) {
        ++lineNo;
        // A line break is certain to be found: the body was cut right after one, and `at` still
        // lies inside it.
        const size_t nl = body.find('\n', at);
        const std::string_view line = body.substr(at, nl - at);
        at = nl + 1;
        auto bad = [&](const std::string& what) {
            return fail(ReplayProblem::Damaged, "line " + std::to_string(lineNo) + ": " + what);
        };
        if (r.ended) return bad("more after the game's end");
        if (line.empty()) return bad("empty");
        const char code = line[0];
        const size_t sp = line.find(' ');
        const std::string_view delta =
            line.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
        int64_t d = 0;
        // The limit is written as a subtraction so that adding `d` to `frame` cannot overflow. A
        // distance of 0 is fine: several lines may belong to one frame.
        if (!Whole(delta, d) || d < 0 || d > kMostReplayFrames - frame) return bad("no frame number");
        frame += d;
        if (frame > r.frames) return bad("beyond the frames the file holds");
        const std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
        // An empty rest gives no words here, where Words would give one empty word, so the focus
        // and background cases can simply ask for none.
        const std::vector<std::string_view> w = rest.empty() ? std::vector<std::string_view>{} : Words(rest);
        ReplayEvent e;
        e.frame = frame;
        switch (code) {
            case 'i': {
                int flags = 0;
                // Four flag bits make 15 the highest value.
                if (w.size() != 3 || !Whole(w[0], flags) || flags < 0 || flags > 15 ||
                    !Finite(w[1], e.input.pointerPosition.x) || !Finite(w[2], e.input.pointerPosition.y))
                    return bad("a damaged input");
                e.input.pointerDown = flags & kDown;
                e.input.pointerUp = flags & kUp;
                e.input.pointerHeld = flags & kHeld;
                e.input.backPressed = flags & kBack;
                r.events.push_back(e);
                break;
            }
            case 'f':
            case 'b':
                if (!w.empty()) return bad("a damaged focus or background event");
                e.kind = code == 'f' ? ReplayEventKind::FocusLost : ReplayEventKind::Background;
                r.events.push_back(e);
                break;
            case 's':
                e.kind = ReplayEventKind::Screen;
                if (w.size() != 2 || !Finite(w[0], e.screen.x) || !Finite(w[1], e.screen.y) ||
                    !CanvasSize(e.screen))
                    return bad("a damaged canvas size");
                r.events.push_back(e);
                break;
            case 'h': {
                StateSample s;
                s.frame = frame;
                if (w.size() != 7 || !Whole(w[1], s.wave) || !Whole(w[2], s.xp) || !Whole(w[3], s.health) ||
                    !Whole(w[4], s.kills) || !Whole(w[5], s.world, 16) || !Whole(w[6], s.record, 16))
                    return bad("a damaged state sample");
                s.scene = std::string(w[0]);
                // A name the writer made passes through Printable unchanged; one that changes was
                // not written by it.
                if (s.scene != Printable(s.scene)) return bad("a damaged state sample");
                // Frames do not go down, so a second sample of a frame can only follow the first
                // directly, and the last entry is enough to look at.
                if (!r.samples.empty() && r.samples.back().frame == frame)
                    return bad("two samples of one frame");
                r.samples.push_back(std::move(s));
                break;
            }
            case 'e': {
                // Parsed only to test it. The text is kept as written, since RunReplay compares
                // results lines character by character.
                nlohmann::json res = nlohmann::json::parse(rest.begin(), rest.end(), nullptr, false);
                if (res.is_discarded() || !res.is_object()) return bad("a damaged results line");
                if (frame != r.frames) return bad("the game's end is not at the last frame");
                r.ended = true;
                r.results = std::string(rest);
                break;
            }
            default:
                return bad("unknown");
        }
    }
    // The replay is handed over only here, after the last line has passed, so a failure halfway
    // leaves no partial game behind.
    out.replay = std::move(r);
    return out;
}

}  // namespace content
