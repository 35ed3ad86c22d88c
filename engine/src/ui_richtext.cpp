// Rich-text colour and bold tags in UI labels (the bestiary's "(Already Summoned)" markers and the
// like). One pass, no allocation per character beyond the runs; anything that is not a tag we know
// is shown as the author typed it.
#include <array>
#include <cstdint>
#include <utility>

#include "engine/ui.h"

namespace engine::ui {
namespace {

// Longest tag body we recognise ("color=#RRGGBBAA"); a '<' with no '>' this close is just a '<',
// which also keeps the scan linear on text full of '<'.
constexpr size_t kMaxTagBody = 15;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> ParseHex(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::array<float, 4> ch{1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

constexpr float B(int v) {
    return static_cast<float>(v) / 255.0f;
}

struct Named {
    std::string_view name;
    Color color;
};
// The usual web colour values, so authored names look as designers expect.
const std::array<Named, 12> kNames{{
    {"red", {1, 0, 0, 1}},
    {"green", {0, B(128), 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, B(165), 0, 1}},
    {"purple", {B(128), 0, B(128), 1}},
    {"grey", {B(128), B(128), B(128), 1}},
    {"gray", {B(128), B(128), B(128), 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
}};

class RunBuilder {
  public:
    void Add(char c) { pending_.push_back(c); }
    // Closes the text gathered so far under the style in force.
    void Flush(const std::optional<Color>& color, bool bold) {
        if (pending_.empty()) return;
        if (!runs_.empty() && runs_.back().color == color && runs_.back().bold == bold)
            runs_.back().text += pending_;
        else
            runs_.push_back({std::move(pending_), color, bold});
        pending_.clear();
    }
    std::vector<TextRun> Take() { return std::move(runs_); }

  private:
    std::string pending_;
    std::vector<TextRun> runs_;
};

}  // namespace

std::optional<Color> ParseColorName(std::string_view name) {
    if (!name.empty() && name.front() == '#') return ParseHex(name.substr(1));
    for (const auto& n : kNames)
        if (n.name == name) return n.color;
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
    RunBuilder out;
    std::vector<Color> colors;  // innermost last
    int boldDepth = 0;
    auto current = [&]() -> std::optional<Color> {
        if (colors.empty()) return std::nullopt;
        return colors.back();
    };
    auto flush = [&] { out.Flush(current(), boldDepth > 0); };

    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '<') {
            out.Add(c);
            ++i;
            continue;
        }
        // Find the '>' that would close this tag, giving up at another '<' or past the longest tag.
        size_t end = std::string_view::npos;
        for (size_t j = i + 1; j < text.size() && j <= i + 1 + kMaxTagBody; ++j) {
            if (text[j] == '>') {
                end = j;
                break;
            }
            if (text[j] == '<') break;
        }
        bool consumed = false;
        if (end != std::string_view::npos) {
            std::string_view body = text.substr(i + 1, end - i - 1);
            if (body == "b") {
                flush();
                ++boldDepth;
                consumed = true;
            } else if (body == "/b") {
                if (boldDepth > 0) {
                    flush();
                    --boldDepth;
                    consumed = true;
                }
            } else if (body == "/color") {
                if (!colors.empty()) {
                    flush();
                    colors.pop_back();
                    consumed = true;
                }
            } else if (body.starts_with("color=")) {
                if (auto col = ParseColorName(body.substr(6))) {
                    flush();
                    colors.push_back(*col);
                    consumed = true;
                }
            }
        }
        if (consumed) {
            i = end + 1;
        } else {
            out.Add('<');
            ++i;
        }
    }
    flush();
    return out.Take();
}

std::string StripRichText(std::string_view text) {
    std::string s;
    for (auto& run : ParseRichText(text)) s += run.text;
    return s;
}

}  // namespace engine::ui
