/*
 * Play counts each call, even while already playing; OnEnable calls it when playOnAwake is set.
 */
#include "engine/ParticleSystem.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    ++playCount_;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake)
        Play();
}

} // namespace engine
