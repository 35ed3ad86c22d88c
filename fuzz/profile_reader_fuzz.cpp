// Feeds arbitrary bytes to the save file reader. Besides not crashing, the reader must agree with
// the JSON library on what is a JSON object, and whatever it reads must write out and read back to
// the bit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/portable.h"
#include "game/profile/PlayerStatsField.h"
#include "game/profile/PlayerStatsJson.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "profile_reader_fuzz: %s\n", what);
    std::abort();
}

bool SameBits(float a, float b) {
    return engine::BitCast<std::uint32_t>(a) == engine::BitCast<std::uint32_t>(b);
}

bool BitEqual(const PlayerStats& a, const PlayerStats& b) {
    for (const auto& f : PlayerStatsField::All()) {
        switch (f.type()) {
            case PlayerStatsFieldType::Bool:
                if (*f.In<bool>(a) != *f.In<bool>(b)) return false;
                break;
            case PlayerStatsFieldType::Int:
                if (*f.In<int>(a) != *f.In<int>(b)) return false;
                break;
            case PlayerStatsFieldType::Float:
                if (!SameBits(*f.In<float>(a), *f.In<float>(b))) return false;
                break;
            case PlayerStatsFieldType::Vector: {
                auto& x = *f.In<engine::Vec3>(a);
                auto& y = *f.In<engine::Vec3>(b);
                if (!SameBits(x.x, y.x) || !SameBits(x.y, y.y) || !SameBits(x.z, y.z)) return false;
                break;
            }
            case PlayerStatsFieldType::BoolArray:
                if (*f.In<PlayerStatsField::BoolArray>(a) != *f.In<PlayerStatsField::BoolArray>(b))
                    return false;
                break;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = PlayerStatsJson::Read(text);

    // Same verdict as the library on whether this is one JSON object (the reader's own extra
    // refusals, NUL bytes and the size cap, aside).
    if (text.find('\0') == std::string_view::npos && size <= PlayerStatsJson::kMaxBytes) {
        auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        const bool object = !doc.is_discarded() && doc.is_object();
        if (object != (read.status != PlayerStatsJson::Status::Damaged))
            Fail("verdict differs from the JSON library");
    }

    if (read.status == PlayerStatsJson::Status::Damaged) {
        if (read.problem.empty()) Fail("damaged without a reason");
        return 0;
    }
    if ((read.status == PlayerStatsJson::Status::Ok) != read.unreadMembers.empty())
        Fail("status and unread members disagree");

    // Whatever was read is a record the writer can save and the reader takes back unchanged.
    const auto again = PlayerStatsJson::Read(PlayerStatsJson::Write(read.stats));
    if (again.status != PlayerStatsJson::Status::Ok)
        Fail("a record read from input does not read back whole");
    if (!BitEqual(again.stats, read.stats)) Fail("a record read from input changes on the way back");
    return 0;
}
