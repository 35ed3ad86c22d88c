// Just the physics the game needs: box trigger volumes, bodies moved by their velocity, and contact
// start/end reports. A contact exists between volumes of two objects of which at least one carries
// a body. Deactivating or destroying a volume ends its contacts without end reports; activating it
// again reports starts afresh for whatever already overlaps.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class PhysicsWorld;  // the scene's contact pass, the engine's own

// A box volume: centre and size in the object's local space, turned and scaled by its world
// transform. Reports go to the components of its own object.
class Collider final : public Component {
  public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    bool isTrigger = true;

    void OnCreate() override;
    void OnActivated() override;
    void OnDeactivated() override;
    ~Collider() override;

    // World-space box (centre, half extents along the three rotated axes).
    struct WorldBox {
        Vec3 center;
        Vec3 axis[3];
        Vec3 half;
    };
    WorldBox ComputeWorldBox() const;

    uint32_t physicsId() const { return physicsId_; }

  private:
    friend class PhysicsWorld;
    void Register();
    uint32_t physicsId_ = 0;
    PhysicsWorld* world_ = nullptr;  // the world it is registered with, or nullptr
};

// A body whose velocity is set by game code; the fixed step moves its object by velocity × dt.
class Body final : public Component {
  public:
    Vec3 velocity{0, 0, 0};
    void OnCreate() override;
    void OnActivated() override;
    void OnDeactivated() override;
    ~Body() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // the world that moves it, or nullptr
    uint32_t slot_ = 0;              // index in that world's body list
    bool moving_ = false;            // active and enabled
};

}  // namespace engine
