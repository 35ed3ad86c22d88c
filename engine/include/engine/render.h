// What the renderer needs to draw the 3D world: the camera, models made of coloured boxes with
// material instances, visual effects with named vector properties, and where the front end reads
// animation from. The engine itself draws nothing; the front end reads these components.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Camera final : public Component {
  public:
    bool isMain = true;
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 200;
    Color background{0.1f, 0.1f, 0.12f, 1};
};

// A material instance: named colour and integer properties ("_Color", "_EmissionColor", "_Cull").
// The main colour, "_Color", which nearly every material has alone, is kept in the material itself:
// copying a model's materials onto a renderer (every enemy that comes) takes no look-up tree for it.
struct Material {
    std::string name;

    Material() = default;
    explicit Material(std::string n, Color main = Color::White())
        : name(std::move(n)), main_(main), hasMain_(true) {}
    bool HasColor(std::string_view prop) const {
        return IsMain(prop) ? hasMain_ : colors_.find(prop) != colors_.end();
    }
    Color GetColor(std::string_view prop) const;
    void SetColor(std::string_view prop, Color c) {
        if (IsMain(prop)) {
            main_ = c;
            hasMain_ = true;
        } else {
            colors_[std::string(prop)] = c;
        }
    }
    int GetInt(std::string_view prop) const;
    void SetInt(std::string_view prop, int v) { ints_[std::string(prop)] = v; }
    Color color() const { return hasMain_ ? main_ : Color::White(); }
    void SetMainColor(Color c) { SetColor("_Color", c); }

  private:
    static bool IsMain(std::string_view prop) { return prop == "_Color"; }
    Color main_ = Color::White();
    bool hasMain_ = false;
    std::map<std::string, Color, std::less<>> colors_;  // every colour but the main one
    std::map<std::string, int, std::less<>> ints_;
};

// One box of a model, in the object's local space. `material` picks the renderer's material whose
// "_Color" tints it; `part` names a limb the front end animates ("body", "head", "armL", "armR",
// "legL", "legR", "weapon", "tail" ...).
struct ModelPart {
    Vec3 center{};
    Vec3 size{1, 1, 1};
    int material = 0;
    std::string part;
    Vec3 rotationDeg{};
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;
};

class MeshRenderer final : public Component {
  public:
    std::shared_ptr<const Model> model;
    std::vector<Material> materials;
    bool visible = true;

    // The renderer's own first material instance (created if it has none).
    Material& material();
    void SetMaterials(std::vector<Material> m) { materials = std::move(m); }
};

// A visual effect with named four-component properties ("InnerGateColor", "OuterGateColor").
// `effect` names what the front end draws ("gate", "blood", "hit", "tapring" ...).
class VisualEffect final : public Component {
  public:
    std::string effect;
    std::map<std::string, Color, std::less<>> vectors;
    float size = 1;
    void SetVector4(std::string_view prop, Color v) { vectors[std::string(prop)] = v; }
    Color GetVector4(std::string_view prop) const;
    bool HasVector4(std::string_view prop) const { return vectors.find(prop) != vectors.end(); }
};

// Background scenery drawn behind the world: a ground colour, a sky colour and props.
class Backdrop final : public Component {
  public:
    Color sky{0.3f, 0.5f, 0.8f, 1};
    Color ground{0.3f, 0.5f, 0.3f, 1};
};

}  // namespace engine
