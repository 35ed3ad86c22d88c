#include "app/LimbPose.h"

#include <cmath>

namespace app {

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kTau = 6.2831853f;

float Frac(float v) {
    if (!std::isfinite(v)) return 0;
    return v - std::floor(v);
}
float Smooth(float t) {
    t = engine::Clamp01(t);
    return t * t * (3 - 2 * t);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The top end of a part after its own authored turn: where a leg meets the hip, an arm the
// shoulder.
Vec3 TopOf(const engine::ModelPart& p) {
    Quat r = Quat::Euler(p.rotationDeg.x, p.rotationDeg.y, p.rotationDeg.z);
    return p.center + r.Rotate({0, p.size.y * 0.5f, 0});
}
Vec3 BottomOf(const engine::ModelPart& p) {
    return p.center - Vec3{0, p.size.y * 0.5f, 0};
}

// The striking arm's angle about x through one attack: wind up high, strike down, recover.
float StrikeAngle(float t) {
    if (t < 0.45f) return Lerp(0, -150, Smooth(t / 0.45f));
    if (t < 0.6f) return Lerp(-150, -25, Smooth((t - 0.45f) / 0.15f));
    return Lerp(-25, 0, Smooth((t - 0.6f) / 0.4f));
}
// How far into the blow the body leans (0 at rest, 1 at the hit).
float StrikeLean(float t) {
    if (t < 0.45f) return Smooth(t / 0.45f) * 0.3f;
    if (t < 0.6f) return Lerp(0.3f, 1, Smooth((t - 0.45f) / 0.15f));
    return Lerp(1, 0, Smooth((t - 0.6f) / 0.4f));
}

bool Is(std::string_view a, const char* b) {
    return a == b;
}

}  // namespace

MotionState MotionOf(const engine::Animator* a) {
    MotionState m;
    if (!a) return m;
    const std::string& s = a->CurrentStateName();
    float n = a->NormalizedTime();
    if (s == "Slash") return {Motion::Slash, engine::Clamp01(n)};
    if (s == "Attack") return {Motion::Attack, Frac(n)};
    if (s == "Walk") return {Motion::Walk, Frac(n)};
    if (s == "Idle") return {Motion::Idle, Frac(n)};
    if (a->GetBool("IsAttacking")) return {Motion::Attack, Frac(n)};
    if (a->GetBool("IsWalking")) return {Motion::Walk, Frac(n)};
    return {Motion::Idle, Frac(n)};
}

ModelRig ModelRig::Of(const engine::Model& model) {
    ModelRig rig;
    float top = 0;
    for (const auto& p : model.parts) {
        top = std::fmax(top, p.center.y + p.size.y * 0.5f);
        if (Is(p.part, "legL") || Is(p.part, "legR")) rig.hasLegs = true;
        if (Is(p.part, "armR") && !rig.hasArmR) {
            rig.hasArmR = true;
            rig.shoulderR = TopOf(p);
        }
        if (Is(p.part, "armL") && !rig.hasArmL) {
            rig.hasArmL = true;
            rig.shoulderL = TopOf(p);
        }
    }
    rig.height = top > 0.05f ? top : 1;
    return rig;
}

LimbPose PoseLimb(const engine::ModelPart& part, const ModelRig& rig, const MotionState& m) {
    LimbPose pose;
    const std::string_view name = part.part;
    if (name.empty() || m.motion == Motion::None) return pose;
    const float k = rig.height;  // bobs and lunges scale with the model

    // The weapon is held in the hand on its side of the body and moves with that arm.
    bool heldRight = name == "weapon" && rig.hasArmR && (part.center.x >= 0 || !rig.hasArmL);
    bool heldLeft = name == "weapon" && !heldRight && rig.hasArmL;
    auto armPose = [&](bool right, float angleX, float angleY = 0) {
        // Every part of an arm (a shield strapped to it too) turns about the same shoulder.
        pose.pivot = right ? rig.shoulderR : rig.shoulderL;
        pose.rotation = Quat::Euler(angleX, angleY, 0);
    };

    switch (m.motion) {
        case Motion::Walk: {
            float s = std::sin(kTau * m.t);
            float bob = 0.025f * k * std::fabs(s);
            if (name == "legL" || name == "legR") {
                pose.pivot = TopOf(part);
                pose.rotation = Quat::AngleAxis((name == "legL" ? 35.0f : -35.0f) * s, Vec3::Right());
            } else if (name == "armL" || heldLeft) {
                armPose(false, -25.0f * s);
                pose.offset = {0, bob, 0};
            } else if (name == "armR" || heldRight) {
                armPose(true, 25.0f * s);
                pose.offset = {0, bob, 0};
            } else if ((name == "body" || name == "tail") && !rig.hasLegs) {
                // Legless: the body slithers, each segment a little behind the one before.
                pose.offset = {0.14f * k * std::sin(kTau * m.t + part.center.z * 2.5f), 0, 0};
            } else if (name == "body" || name == "head") {
                pose.offset = {0, bob, 0};
            } else if (name == "tail") {
                pose.pivot = part.center + Vec3{0, 0, part.size.z * 0.5f};
                pose.rotation = Quat::AngleAxis(20.0f * s, Vec3::Up());
            } else if (name == "wingL" || name == "wingR") {
                float flap = 22.0f * std::sin(2 * kTau * m.t);
                bool left = name == "wingL";
                pose.pivot = part.center + Vec3{(left ? 0.5f : -0.5f) * part.size.x, 0, 0};
                pose.rotation = Quat::AngleAxis(left ? -flap : flap, Vec3::Forward());
            }
            break;
        }
        case Motion::Attack: {
            float lean = StrikeLean(m.t);
            if (name == "armR" || heldRight) {
                armPose(true, StrikeAngle(m.t));
            } else if (name == "armL" || heldLeft) {
                armPose(false, StrikeAngle(m.t) * 0.8f);
            } else if (name == "body") {
                if (rig.hasLegs) {
                    pose.pivot = BottomOf(part);
                    pose.rotation = Quat::AngleAxis(12.0f * lean, Vec3::Right());
                }
            } else if (name == "head") {
                // A legless biter lunges with its head; the others' heads follow the lean.
                pose.offset = {0, 0, (rig.hasLegs ? 0.06f : 0.2f) * k * lean};
            } else if (name == "tail") {
                pose.pivot = part.center + Vec3{0, 0, part.size.z * 0.5f};
                pose.rotation = Quat::AngleAxis(30.0f * std::sin(2 * kTau * m.t), Vec3::Up());
            } else if (name == "wingL" || name == "wingR") {
                bool left = name == "wingL";
                pose.pivot = part.center + Vec3{(left ? 0.5f : -0.5f) * part.size.x, 0, 0};
                pose.rotation = Quat::AngleAxis((left ? -35.0f : 35.0f) * lean, Vec3::Forward());
            }
            break;
        }
        case Motion::Slash: {
            // The sword arm comes down from high behind the shoulder across the front.
            float e = Smooth(m.t);
            if (name == "armR" || heldRight) {
                armPose(true, Lerp(-165, -35, e), Lerp(35, -45, e));
            } else if (name == "body" || name == "head") {
                pose.pivot = {0, 0, 0};
                pose.rotation = Quat::AngleAxis(Lerp(12, -14, e), Vec3::Up());
            }
            break;
        }
        case Motion::Idle: {
            float s = std::sin(kTau * m.t);
            if (name == "body" || name == "head" || name == "armL" || name == "armR" || name == "weapon")
                pose.offset = {0, 0.012f * k * s, 0};
            else if (name == "tail") {
                pose.pivot = part.center + Vec3{0, 0, part.size.z * 0.5f};
                pose.rotation = Quat::AngleAxis(8.0f * s, Vec3::Up());
            }
            break;
        }
        case Motion::None:
            break;
    }
    return pose;
}

}  // namespace app
