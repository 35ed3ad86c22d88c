// Names for parameterised cases taken from the way a case prints, so CTest and GoogleTest show
// "slider_2_5" or "2_5_to_2" rather than an index: letters and digits are kept, "->" reads "to",
// a minus sign before a digit reads "minus", and any other run of marks becomes one "_".
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace case_names {

inline std::string FromText(const std::string& text) {
    std::string out;
    bool gap = false;
    auto word = [&](const std::string& w) {
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += w;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool digitNext = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (std::isalnum(c)) {
            word(std::string(1, static_cast<char>(c)));
        } else if (text.compare(i, 2, "->") == 0) {
            gap = true;
            word("to");
            gap = true;
            ++i;
        } else if (c == '-' && digitNext) {
            gap = true;
            word("minus");
        } else {
            gap = true;
        }
    }
    return out.empty() ? "empty" : out;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the case as PrintTo shows it.
struct Printed {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return FromText(::testing::PrintToString(info.param));
    }
};

// The same, after the case's place in the list, for lists where two cases may print alike.
struct NumberedPrinted {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return std::to_string(info.index) + "_" + FromText(::testing::PrintToString(info.param));
    }
};

}  // namespace case_names
