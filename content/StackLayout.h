// Lays its children out top to bottom, like a list: the objective screen's rows.
#pragma once

#include "engine/object.h"

namespace content {

class StackLayout : public engine::Component {
  public:
    float spacing = 16;
    float topPadding = 10;
    void OnAfterFrame() override { Arrange(); }
    void OnStart() override { Arrange(); }
    void Arrange();
};

}  // namespace content
