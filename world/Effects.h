#pragma once
// The effects the world shows of itself: a particle system started by its template's name at a
// point or hanging on an entity, and stopped. The particles themselves are the drawing's: they
// move as often as the frames come, on the cosmetic generator, and no rule of the world reads
// them. The world keeps an effect it started only as a handle to stop it or to tell whose and
// which it is. What shows them is answered through EffectHooks: the simulation's own answers
// show nothing (a world with no screen, as the replay verifier plays it), the drawing's
// (drawing/EffectDrawing.h) start the particles.
#include "host/Maths.h"

#include <cstdint>

class Entity;
// A started effect, as the world holds it: a handle only, never read by a rule.
class ParticleSystem;

// How an effect runs: EFFECT_ONCE runs out by itself; EFFECT_ALONG_DIRECTION throws its
// particles along the direction it is given.
enum EffectHow : uint32_t {
    EFFECT_ONCE = 1u << 0,
    EFFECT_ALONG_DIRECTION = 1u << 1,
};

// Where an effect over the whole level shows: weather in front of the view, weather on the
// ground around it, or at the water in sight (a lava glow).
enum LevelEffectPlace {
    LEVEL_EFFECT_WEATHER_FRONT,
    LEVEL_EFFECT_GROUND_WEATHER,
    LEVEL_EFFECT_OVER_WATER,
};

// Who shows the world's effects. The simulation's own answers show none: every start gives
// no handle, and there is nothing to stop or to step. The game installs the drawing's
// (InstallPlayerAnswers); a test listens by deriving and installing its own.
class EffectHooks {
public:
    virtual ~EffectHooks() = default;
    virtual ParticleSystem* Start(const char* name, Entity* owner, const Vec3& offset, uint32_t how);
    virtual ParticleSystem* Place(const char* name, const Vec3& position);
    virtual ParticleSystem* StartWorkBeam(const char* name, Entity* owner, const Vec3& direction);
    virtual ParticleSystem* StartOverLevel(const char* name, LevelEffectPlace place);
    // A scene file's own effect: its template read from a file, started at a point when given.
    // False when the file gives no effect to show.
    virtual bool StartFromFile(const char* file, const Vec3* at);
    virtual void Stop(ParticleSystem* effect);
    virtual void Fade(ParticleSystem* effect);
    virtual void Move(ParticleSystem* effect, const Vec3& offset);
    virtual void Aim(ParticleSystem* effect, const Vec3& direction);
    virtual void StopNamed(const char* name);
    virtual void StopAllOf(Entity* owner);
    // The entity is about to be freed: its effects stop and forget it.
    virtual void LetGoOf(Entity* entity);
    virtual Entity* Owner(const ParticleSystem* effect);
    virtual const char* Name(const ParticleSystem* effect);
    virtual void Advance();
    virtual void Clear();
    // A ground splat takes other pictures (a fuel vent running low).
    virtual void PaintSplat(Entity* splat, const char* colour, const char* normal);
};
// The answers in use: the simulation's quiet ones until the game or a test puts its own here.
extern EffectHooks* TheEffectHooks;

// An effect of that template hanging on owner at an offset from it, or without an owner standing
// at the offset as a point of the world; null when there is no such template or no room.
ParticleSystem* StartEffect(const char* name, Entity* owner, const Vec3& offset, uint32_t how = 0);
// An effect that stays where it is put, at position.
ParticleSystem* PlaceEffect(const char* name, const Vec3& position);
// A work beam from the owner's feet along a direction, shown at its full length at once.
ParticleSystem* StartWorkBeam(const char* name, Entity* owner, const Vec3& direction);
// An effect over the whole level (weather, a lava glow), which runs until stopped by name.
ParticleSystem* StartLevelEffect(const char* name, LevelEffectPlace place);
// A scene file's effect, read from its own file; false when the file gives none.
bool StartEffectFromFile(const char* file, const Vec3* at);
// Stops the effect emitting (what it threw plays out) and forgets it; nothing for none.
void StopEffect(ParticleSystem** effect);
// Stops the effect and lets what is already in the air fade, and forgets it.
void FadeEffect(ParticleSystem** effect);
// Moves an effect without an owner to another point (a missile's trail, a beam's ends).
void MoveEffect(ParticleSystem* effect, const Vec3& offset);
// Turns an effect thrown along its direction (a flamer's spray) to another.
void AimEffect(ParticleSystem* effect, const Vec3& direction);
// Stops every effect of that template (case ignored).
void StopEffectsNamed(const char* name);
// Stops every effect that follows the entity (it leaves the level or dies).
void StopEffectsOf(Entity* owner);
// The entity is about to be freed: what follows it stops and forgets it, so nothing reads it
// afterwards.
void ForgetEffectsOf(Entity* entity);
// Whose the effect is now, and its template's name: the particles take a record back when it
// runs out and give it to the next effect started.
Entity* EffectOwner(const ParticleSystem* effect);
const char* EffectName(const ParticleSystem* effect);
// One frame's step of every effect in play.
void AdvanceEffects();
// Every effect gone at once (the level ends, a mission starts); handles the world still holds
// may be given to the next effects started.
void ClearEffects();
// A ground splat takes the pictures of these files.
void PaintSplat(Entity* splat, const char* colour, const char* normal);
