/*
 * Supplies default EffectHooks whose every method does nothing and gives no handle: null, an empty
 * name, or true from StartFromFile. An instance of them sits in TheEffectHooks until something
 * else is assigned there. Each free function forwards its call to whatever TheEffectHooks points
 * at when it is called, so replacing the pointer redirects every later call. The pointer-to-handle
 * stops clear the caller's handle whether or not it held one. The functions taking a single handle
 * answer a null handle themselves without asking the hooks.
 */
#include "world/Effects.h"

// ---- The simulation's own answers: a world with no screen shows nothing.

ParticleSystem* EffectHooks::Start(const char*, Entity*, const Vec3&, uint32_t)
{
    return nullptr;
}

ParticleSystem* EffectHooks::Place(const char*, const Vec3&)
{
    return nullptr;
}

ParticleSystem* EffectHooks::StartWorkBeam(const char*, Entity*, const Vec3&)
{
    return nullptr;
}

ParticleSystem* EffectHooks::StartOverLevel(const char*, LevelEffectPlace)
{
    return nullptr;
}

// A scene's effect is only seen: with nothing to show it, no file is wanting.
bool EffectHooks::StartFromFile(const char*, const Vec3*)
{
    return true;
}

void EffectHooks::Stop(ParticleSystem*) {}

void EffectHooks::Fade(ParticleSystem*) {}

void EffectHooks::Move(ParticleSystem*, const Vec3&) {}

void EffectHooks::Aim(ParticleSystem*, const Vec3&) {}

void EffectHooks::StopNamed(const char*) {}

void EffectHooks::StopAllOf(Entity*) {}

void EffectHooks::LetGoOf(Entity*) {}

Entity* EffectHooks::Owner(const ParticleSystem*)
{
    return nullptr;
}

const char* EffectHooks::Name(const ParticleSystem*)
{
    return "";
}

void EffectHooks::Advance() {}

void EffectHooks::Clear() {}


void EffectHooks::PaintSplat(Entity*, const char*, const char*) {}

namespace {

// File-local with static storage, so TheEffectHooks points at a live object from the start.
// Whatever replaces it is reached through this raw pointer, so it has to stay alive while
// installed.
EffectHooks WorldEffectAnswers;

}  // namespace

EffectHooks* TheEffectHooks = &WorldEffectAnswers;

// ---- What the world calls

ParticleSystem* StartEffect(const char* name, Entity* owner, const Vec3& offset, uint32_t how)
{
    return TheEffectHooks->Start(name, owner, offset, how);
}

ParticleSystem* PlaceEffect(const char* name, const Vec3& position)
{
    return TheEffectHooks->Place(name, position);
}

ParticleSystem* StartWorkBeam(const char* name, Entity* owner, const Vec3& direction)
{
    return TheEffectHooks->StartWorkBeam(name, owner, direction);
}

ParticleSystem* StartLevelEffect(const char* name, LevelEffectPlace place)
{
    return TheEffectHooks->StartOverLevel(name, place);
}

bool StartEffectFromFile(const char* file, const Vec3* at)
{
    return TheEffectHooks->StartFromFile(file, at);
}

void StopEffect(ParticleSystem** effect)
{
    // The handle pointer itself is dereferenced, so it may not be null. The handle it holds is set
    // to null whether or not it was one.
    if (*effect) TheEffectHooks->Stop(*effect);
    *effect = nullptr;
}

void FadeEffect(ParticleSystem** effect)
{
    // Same as StopEffect, but Fade is asked instead of Stop.
    if (*effect) TheEffectHooks->Fade(*effect);
    *effect = nullptr;
}

void MoveEffect(ParticleSystem* effect, const Vec3& offset)
{
    if (effect) TheEffectHooks->Move(effect, offset);
}

void AimEffect(ParticleSystem* effect, const Vec3& direction)
{
    if (effect) TheEffectHooks->Aim(effect, direction);
}

void StopEffectsNamed(const char* name)
{
    TheEffectHooks->StopNamed(name);
}

void StopEffectsOf(Entity* owner)
{
    TheEffectHooks->StopAllOf(owner);
}

void ForgetEffectsOf(Entity* entity)
{
    TheEffectHooks->LetGoOf(entity);
}

Entity* EffectOwner(const ParticleSystem* effect)
{
    // A null handle gives no owner here, and EffectName gives the empty name, without consulting
    // the hooks.
    return effect ? TheEffectHooks->Owner(effect) : nullptr;
}

const char* EffectName(const ParticleSystem* effect)
{
    return effect ? TheEffectHooks->Name(effect) : "";
}

void AdvanceEffects()
{
    TheEffectHooks->Advance();
}

void ClearEffects()
{
    TheEffectHooks->Clear();
}


void PaintSplat(Entity* splat, const char* colour, const char* normal)
{
    TheEffectHooks->PaintSplat(splat, colour, normal);
}
