// The world's effects as particle systems: a system spawned from its template by name, placed
// on its owner or at its point, stepped once a frame as the owners are drawn.
#include "drawing/EffectDrawing.h"

#include "host/Log.h"
#include "host/System.h"
#include "mechanics/Scene.h"
#include "render/IndexedMesh.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include "render/TextureManager.h"
#include "world/Effects.h"
#include "world/Entity.h"

#include <optional>
#include <vector>

// Null outside the span from StartParticles to FreeParticles; each effect hook checks it before
// using a system.
ParticleManager* TheParticles = nullptr;

bool StartParticles()
{
    // A second call keeps the existing manager. The function always reports success.
    if (!TheParticles) TheParticles = new ParticleManager();
    return true;
}

void FreeParticles()
{
    // Handles the world still holds become stale, which is why every hook that takes a system
    // tests TheParticles first.
    delete TheParticles;
    TheParticles = nullptr;
}

namespace {

ParticleSystem* Spawn(const char* name)
{
    // A null name or a missing manager gives null, so each starter below returns null or false.
    return TheParticles && name ? TheParticles->SpawnSystem(name) : nullptr;
}

// Answers the world's effect hooks by spawning, flagging and steering particle systems of
// TheParticles; the world keeps only the returned handles.
class DrawnEffects final : public EffectHooks {
public:
    ParticleSystem* Start(const char* name, Entity* owner, const Vec3& offset, uint32_t how) override
    {
        ParticleSystem* system = Spawn(name);
        if (!system) return nullptr;
        system->owner = owner;
        system->offset = offset;
        // Without an owner, the offset is measured from the world origin.
        if (!owner) system->flags |= PARTICLE_OFFSET_ORIGIN;
        // A one-shot effect becomes timed; without EFFECT_ONCE it keeps running until stopped.
        if (how & EFFECT_ONCE) system->flags |= PARTICLE_TIMED;
        if (how & EFFECT_ALONG_DIRECTION) system->flags |= PARTICLE_USE_DIRECTION;
        return system;
    }

    ParticleSystem* Place(const char* name, const Vec3& position) override
    {
        ParticleSystem* system = Spawn(name);
        if (system) system->position = position;
        return system;
    }

    ParticleSystem* StartWorkBeam(const char* name, Entity* owner, const Vec3& direction) override
    {
        ParticleSystem* beam = Spawn(name);
        if (!beam) return nullptr;
        Vec3 along = direction;
        // The owner must not be null: its position is read below.
        float length = Vec3Length(&along);
        beam->position = owner->GetPosition();
        // A direction of (3,0,4) has length 5 and becomes (0.6,0,0.8). A zero direction falls back
        // to +z.
        beam->direction = length > 0.0f ? along * (1.0f / length) : Vec3(0.0f, 0.0f, 1.0f);
        beam->owner = owner;
        // Ten steps of 0.1 run the beam one second ahead before it is returned.
        for (int i = 0; i < 10; ++i) beam->Step(0.1f);
        return beam;
    }

    // Weather and lava follow the view, not an emitter, and run until stopped.
    ParticleSystem* StartOverLevel(const char* name, LevelEffectPlace place) override
    {
        ParticleSystem* system = Spawn(name);
        if (!system) {
            Log("WARNING: the level effect \"%s\" cannot be made\n", name);
            return nullptr;
        }
        // Any place that is neither weather front nor ground weather counts as water.
        uint32_t flag = PARTICLE_WATER;
        if (place == LEVEL_EFFECT_WEATHER_FRONT) flag = PARTICLE_WEATHER_FRONT;
        if (place == LEVEL_EFFECT_GROUND_WEATHER) flag = PARTICLE_GROUND_WEATHER;
        // The timed flag is cleared so the system runs until stopped, and exactly one placement
        // flag is added.
        system->flags = (system->flags & ~PARTICLE_TIMED) | flag;
        return system;
    }

    bool StartFromFile(const char* file, const Vec3* at) override
    {
        ParticleSystem* loaded = TheParticles ? TheParticles->LoadTemplate(file) : nullptr;
        if (!loaded) return false;
        // The new instance is spawned by the loaded template's name. The call reports true even if
        // that spawn fails.
        if (ParticleSystem* system = TheParticles->SpawnSystem(loaded->name))
            if (at) system->position = *at;
        return true;
    }

    // A handle outlives the particles only at shutdown, when they are gone.
    void Stop(ParticleSystem* effect) override
    {
        if (TheParticles) effect->Stop();
    }

    void Fade(ParticleSystem* effect) override
    {
        // Emission stops and the system is marked finished, without the immediate Stop that Stop
        // issues.
        if (TheParticles) effect->flags |= PARTICLE_EMIT_OFF | PARTICLE_FINISHED;
    }

    void Move(ParticleSystem* effect, const Vec3& offset) override
    {
        if (TheParticles) effect->offset = offset;
    }

    void Aim(ParticleSystem* effect, const Vec3& direction) override
    {
        if (TheParticles) effect->direction = direction;
    }

    void StopNamed(const char* name) override
    {
        if (!TheParticles) return;
        for (auto* node = TheParticles->active.head; node; node = node->next)
            if (node->value && StrICmp(node->value->name, name) == 0) node->value->flags |= PARTICLE_STOP;
    }

    void StopAllOf(Entity* owner) override
    {
        if (TheParticles) TheParticles->StopSystemsOf(owner);
    }

    void LetGoOf(Entity* entity) override
    {
        if (!TheParticles) return;
        for (auto* node = TheParticles->active.head; node; node = node->next) {
            if (node->value->owner != entity) continue;
            node->value->Stop();
            // The owner is cleared after stopping, so the system no longer refers to the entity.
            node->value->owner = nullptr;
        }
    }

    Entity* Owner(const ParticleSystem* effect) override { return TheParticles ? effect->owner : nullptr; }

    const char* Name(const ParticleSystem* effect) override { return TheParticles ? effect->name : ""; }

    void Advance() override
    {
        if (!TheParticles) return;
        // The particles follow what they hang on as it is drawn; nothing else need be carried.
        std::optional<CarriedPoses> drawn;
        const std::vector<const Entity*>& followed = TheParticles->FollowedEntities();
        if (!followed.empty()) drawn.emplace(TheScene, followed);
        TheParticles->Update();
    }

    void Clear() override
    {
        if (TheParticles) TheParticles->KillAll();
    }

    void PaintSplat(Entity* splat, const char* colour, const char* normal) override
    {
        if (!splat || !splat->mesh || !Textures) return;
        TextureRecord* colourTexture = Textures->GetTexture(colour);
        TextureRecord* normalTexture = Textures->GetTexture(normal);
        // Every sub-mesh gets the same colour and normal textures, whatever each had before.
        for (SubMesh& part : splat->mesh->subMeshes) {
            part.diffuseTexture = colourTexture;
            part.normalMap = normalTexture;
        }
    }
};

// One shared instance, which DrawnEffectAnswers returns on every call.
DrawnEffects Answers;

}  // namespace

EffectHooks* DrawnEffectAnswers()
{
    return &Answers;
}
