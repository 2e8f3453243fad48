#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

#include <string>

namespace engine {

// Draws one skinned 2D sprite mesh with the bones of its model. Headless: it holds the name of the mesh
// it draws (empty for none), so tests and the front end can read it.
class SpriteMeshRenderer : public Behaviour {
public:
    std::string spriteMesh;
    Color color;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    bool HasMesh() const { return !spriteMesh.empty(); }
};

} // namespace engine
