// An object's placement as one matrix (rotation and scale in the columns, then the translation),
// so a model's corners are placed with three multiply-adds each instead of a walk up the parents.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace app {

struct Affine {
    engine::Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};
    engine::Vec3 t{0, 0, 0};

    static Affine FromTRS(engine::Vec3 translation, engine::Quat rotation, engine::Vec3 scale) {
        Affine m;
        m.c0 = rotation.Rotate({scale.x, 0, 0});
        m.c1 = rotation.Rotate({0, scale.y, 0});
        m.c2 = rotation.Rotate({0, 0, scale.z});
        m.t = translation;
        return m;
    }
    engine::Vec3 Dir(engine::Vec3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    engine::Vec3 Point(engine::Vec3 p) const { return Dir(p) + t; }
    Affine operator*(const Affine& b) const {
        Affine m;
        m.c0 = Dir(b.c0);
        m.c1 = Dir(b.c1);
        m.c2 = Dir(b.c2);
        m.t = Point(b.t);
        return m;
    }
};

// The object's local-to-world matrix through all its parents.
inline Affine WorldAffine(const engine::Transform& t) {
    Affine m = Affine::FromTRS(t.localPosition, t.localRotation, t.localScale);
    for (const engine::GameObject* p = t.parent(); p; p = p->transform.parent()) {
        const engine::Transform& pt = p->transform;
        m = Affine::FromTRS(pt.localPosition, pt.localRotation, pt.localScale) * m;
    }
    return m;
}

}  // namespace app
