// Text placed into the pages the game writes (the balance report, the screens album).
#pragma once

#include <string>

namespace content {

// `s` with the characters that mean something in HTML text and attribute values written as
// entities.
inline std::string HtmlEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace content
