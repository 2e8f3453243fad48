#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

#include <string>

namespace engine {

// The renderers of the battle scene. Each holds the name of what it draws, so tests and the front end
// can read it.

class SpriteRenderer : public Behaviour {
public:
    std::string sprite;
    Color color;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool flipX = false;
};

class MeshRenderer : public Behaviour {
public:
    std::string material;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

class SkinnedMeshRenderer : public Behaviour {
public:
    std::string material;
    std::string mesh;
};

} // namespace engine
