#include "game/profile/PlayerStatsJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/floattext.h"
#include "engine/math.h"
#include "game/profile/PlayerStatsField.h"

namespace {

using Json = nlohmann::json;

void AppendInt(std::string& out, int v) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void AppendFloat(std::string& out, float v) {
    // JSON has no NaN or infinity; null reads back as an unreadable member that keeps its default,
    // which is better than a file no reader accepts.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // "-0" would read back as the integer 0 and lose its sign.
    if (v == 0 && std::signbit(v)) {
        out += "-0.0";
        return;
    }
    out += engine::FloatToShortestText(v);
}

void AppendVector(std::string& out, const engine::Vec3& v) {
    out += "{\"x\":";
    AppendFloat(out, v.x);
    out += ",\"y\":";
    AppendFloat(out, v.y);
    out += ",\"z\":";
    AppendFloat(out, v.z);
    out += '}';
}

// Builds the document from the library's parse events. It exists for one reason: a float member
// must be converted from its own text straight to a 32-bit float. Going through the library's
// double and then to float rounds twice, and a few values (7.038531e-26 is one) come back one bit
// off. Everything else is stored as the library reports it.
class DocumentBuilder {
  public:
    explicit DocumentBuilder(Json& root) : root_(root) {}
    std::string error;

    bool null() { return Add(nullptr); }
    bool boolean(bool v) { return Add(v); }
    bool number_integer(Json::number_integer_t v) { return Add(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Add(v); }
    bool number_float(Json::number_float_t v, const std::string& text) {
        float f;
        auto res = engine::FromChars(text.data(), text.data() + text.size(), f);
        if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return Add(static_cast<double>(f));
        return Add(v);  // out of float range: kept as read, the member check refuses it
    }
    bool string(std::string& v) { return Add(std::move(v)); }
    bool binary(Json::binary_t&) { return false; }  // JSON text has no binary values
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }

  private:
    // Only the open containers are kept; a container is complete before its parent grows again,
    // so these pointers stay valid.
    Json* Place(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Json& slot = parent[key_];  // a repeated key: the last one wins
        slot = std::move(v);
        return &slot;
    }
    bool Add(Json&& v) {
        Place(std::move(v));
        return true;
    }
    bool Open(Json&& container) {
        open_.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
    std::string key_;
};

// --- reading: every value is checked for its JSON type and its range here; the library's own
// conversions would wrap 3000000000 into a negative int or truncate 2.7 without a word ---

bool ReadBool(const Json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool ReadInt(const Json& v, int& out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    return false;  // floats (1e20, 2.5), and integers too long for 64 bits, which parse as floats
}

bool ReadFloat(const Json& v, float& out) {
    float f;
    // Each kind converts straight to float, so the one rounding is the correct one.
    if (v.is_number_unsigned())
        f = static_cast<float>(v.get<std::uint64_t>());
    else if (v.is_number_integer())
        f = static_cast<float>(v.get<std::int64_t>());
    else if (v.is_number_float()) {
        double d = v.get<double>();
        // At or beyond the largest float plus half its step the value would round to infinity.
        const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
        if (!(std::fabs(d) < limit)) return false;
        f = static_cast<float>(d);
    } else
        return false;
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

bool ReadVector(const Json& v, engine::Vec3& out) {
    if (!v.is_object()) return false;
    engine::Vec3 r;
    auto component = [&](const char* key, float& dst) {
        auto it = v.find(key);
        return it != v.end() && ReadFloat(*it, dst);
    };
    if (!component("x", r.x) || !component("y", r.y) || !component("z", r.z)) return false;
    out = r;
    return true;
}

bool ReadBoolArray(const Json& v, std::optional<std::vector<bool>>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_array()) return false;
    std::vector<bool> flags;
    flags.reserve(v.size());
    for (const auto& e : v) {
        if (!e.is_boolean()) return false;
        flags.push_back(e.get<bool>());
    }
    out = std::move(flags);
    return true;
}

bool ReadMember(const PlayerStatsField& field, const Json& v, PlayerStats& stats) {
    switch (field.type()) {
        case PlayerStatsFieldType::Bool:
            return ReadBool(v, *field.In<bool>(stats));
        case PlayerStatsFieldType::Int:
            return ReadInt(v, *field.In<int>(stats));
        case PlayerStatsFieldType::Float:
            return ReadFloat(v, *field.In<float>(stats));
        case PlayerStatsFieldType::Vector:
            return ReadVector(v, *field.In<engine::Vec3>(stats));
        case PlayerStatsFieldType::BoolArray:
            return ReadBoolArray(v, *field.In<PlayerStatsField::BoolArray>(stats));
    }
    return false;
}

}  // namespace

std::string PlayerStatsJson::Write(const PlayerStats& stats) {
    std::string out;
    out.reserve(2048);
    out += '{';
    bool first = true;
    for (const auto& field : PlayerStatsField::All()) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += field.name;  // plain ASCII identifiers: nothing to escape
        out += "\":";
        switch (field.type()) {
            case PlayerStatsFieldType::Bool:
                out += *field.In<bool>(stats) ? "true" : "false";
                break;
            case PlayerStatsFieldType::Int:
                AppendInt(out, *field.In<int>(stats));
                break;
            case PlayerStatsFieldType::Float:
                AppendFloat(out, *field.In<float>(stats));
                break;
            case PlayerStatsFieldType::Vector:
                AppendVector(out, *field.In<engine::Vec3>(stats));
                break;
            case PlayerStatsFieldType::BoolArray: {
                const auto& flags = *field.In<PlayerStatsField::BoolArray>(stats);
                if (!flags) {
                    out += "null";
                    break;
                }
                out += '[';
                for (std::size_t i = 0; i < flags->size(); ++i) {
                    if (i) out += ',';
                    out += (*flags)[i] ? "true" : "false";
                }
                out += ']';
                break;
            }
        }
    }
    out += '}';
    return out;
}

PlayerStatsJson::ReadResult PlayerStatsJson::Read(std::string_view text) {
    ReadResult result;
    if (text.size() > kMaxBytes) {
        result.problem = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return result;
    }
    // The JSON reader stops at a NUL byte as if the text ended there; a file padded with NULs
    // after a power cut is not a whole save.
    if (text.find('\0') != std::string_view::npos) {
        result.problem = "contains NUL bytes";
        return result;
    }
    Json doc;
    DocumentBuilder builder(doc);
    // Whole-input parse: a second value or any trailing byte but white space is an error.
    if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true)) {
        result.problem = builder.error.empty() ? "not valid JSON" : builder.error;
        return result;
    }
    if (!doc.is_object()) {
        result.problem = std::string("not a JSON object but ") + doc.type_name();
        return result;
    }

    // Start from a new record, so whatever cannot be read keeps a new record's value.
    for (const auto& field : PlayerStatsField::All()) {
        auto it = doc.find(field.name);
        if (it == doc.end() || !ReadMember(field, *it, result.stats))
            result.unreadMembers.emplace_back(field.name);
    }
    result.status = result.unreadMembers.empty() ? Status::Ok : Status::Partial;
    return result;
}
