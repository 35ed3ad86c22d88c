/*
 * Reads material and effect properties by name; a name not found gives a fixed default and adds no
 * entry.
 */
#include "engine/render.h"

namespace engine {

Color Material::GetColor(std::string_view prop) const {
    if (IsMain(prop)) return color();
    auto it = colors_.find(prop);
    return it == colors_.end() ? Color::White() : it->second;
}

int Material::GetInt(std::string_view prop) const {
    auto it = ints_.find(prop);
    return it == ints_.end() ? 0 : it->second;
}

Material& MeshRenderer::material() {
    // front() needs an element, so asking an empty list for its material adds one to it.
    if (materials.empty()) materials.emplace_back("Default");
    return materials.front();
}

Color VisualEffect::GetVector4(std::string_view prop) const {
    auto it = vectors.find(prop);
    return it == vectors.end() ? Color::Clear() : it->second;
}

}  // namespace engine
