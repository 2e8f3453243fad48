#pragma once

#include "engine/Behaviour.h"

namespace game {

// An inert part of the legacy unit shop's scene: it holds nothing and does nothing.
class BlockChainDecorator : public engine::Behaviour {};

} // namespace game
