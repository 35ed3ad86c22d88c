// The game's scenes by name, in build-index order: content registers its scene builders under these
// names, and the game loads scenes and recognises the one it is in by them. One list, so no copy of
// a name is left behind when a scene is renamed.
#pragma once

#include <string_view>

namespace scenes {

inline constexpr std::string_view kStartScreen = "StartScreen";
inline constexpr std::string_view kInfiniteScene = "InfiniteScene";
inline constexpr std::string_view kCommonGate = "CommonGate";
inline constexpr std::string_view kRareGate = "RareGate";
inline constexpr std::string_view kLegendaryGate = "LegendaryGate";
inline constexpr std::string_view kMythicGate = "MythicGate";
inline constexpr std::string_view kPracticeScene = "PracticeScene";

}  // namespace scenes
