/*
 * Runs the scan pulses. BeginScan lists a record for a unit that has the Scan command and no wait
 * left. Once a frame, Update runs every record's wait down, grows its ring while active and hands
 * ScanPulse the ring's centre and outer radius, then unlinks records whose wait is over or whose
 * unit is gone. One ring mesh, built once by BuildRingMesh, serves every pulse, and RingPositions
 * gives the ground-hugging positions a pulse's ring takes. The Scan button hears of starts and
 * waits through TheScanHooks, which show nothing until replaced.
 */
#include "terrain/ScanPulses.h"

#include "host/SteadyMath.h"
#include "mechanics/Game.h"
#include "platform/GameSeam.h"
#include "platform/Timer.h"
#include "render/IndexedMesh.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/WorldQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* const SCAN_EFFECT = "Data/shaders/scanglow.fx";
const char* const SCAN_TEXTURE = "Data/textures/green_alpha.dds";
constexpr uint32_t INNER_COLOUR = 0x80FFFFFF;
constexpr uint32_t OUTER_COLOUR = 0x20FFFFFF;
// The ring stands this far above the ground it follows.
constexpr float RING_LIFT = 1.0f;
constexpr float DEGREES = 3.14159265f / 180.0f;

bool CanScan(Entity* entity)
{
    return entity && (entity->flags & ENTITY_AGENT) && (static_cast<Agent*>(entity)->commandWord & COMMAND_SCAN);
}

void ShowWait(float wait)
{
    if (TheScanHooks) TheScanHooks->ShowScanWait(wait);
}

}  // namespace

ScanEffects TheScanEffects;

ScanEffects::ScanEffects()
{
    list.Init(CAPACITY);
}

ScanEffects::~ScanEffects()
{
    drawing.reset();
    delete ringMesh;
}

void ScanEffects::Clear()
{
    list.Clear();
    ShowWait(0.0f);
}

float ScanEffects::GetCooldown(const Entity* entity) const
{
    for (const PooledList<ScanRecord>::Node* node = list.head; node; node = node->next)
        if (node->value.entity.entity == entity && node->value.entity.Get() == entity) return node->value.wait;
    return 0.0f;
}

bool ScanEffects::BeginScan(Entity* entity)
{
    if (!CanScan(entity) || GetCooldown(entity) > 0.0f) return false;
    // Sixteen pulses at once is all there is room for: one more waits for a free place.
    if (list.IsFull()) return false;
    ScanRecord record;
    record.entity.Set(entity);
    record.active = true;
    record.ready = false;
    // The wait starts at the full cooldown, 5 s by default, and the record stays listed until the
    // wait runs out, well after the ring's one second.
    record.wait = record.cooldown;
    if (!list.PushBack(record)) return false;
    if (TheScanHooks) TheScanHooks->ScanStarted();
    return true;
}

void ScanEffects::RingPositions(const ScanRecord& record, Vec3* out)
{
    const int n = record.segments;
    const Vec3& p = record.position;
    for (int circle = 0; circle < 2; ++circle) {
        // Both circles grow by the same phase, so the ring keeps its width of outerRadius minus
        // innerRadius, 3 by default, as it spreads.
        float r = (circle == 0 ? record.innerRadius : record.outerRadius) + record.phase;
        for (int i = 0; i < n; ++i) {
            // With 24 segments each step is 15 degrees; sine goes to x and cosine to z, so vertex
            // 0 lies on +z. The out array must hold 2 x segments positions.
            float a = (360.0f / (float)n) * (float)i * DEGREES;
            float s, c;
            SinCos(a, &s, &c);
            float x = p.x + r * s, z = p.z + r * c;
            // Without a created terrain the ring sits at height 0 plus the lift.
            float ground = TheTerrain.created ? TheTerrain.GetHeight(Vec3(x, p.y + 6.0f, z)) : 0.0f;
            out[circle * n + i] = Vec3(x, ground + RING_LIFT, z);
        }
    }
}

bool ScanEffects::BuildRingMesh()
{
    if (ringMesh) return true;
    ScanRecord defaults;
    // The mesh takes its size from a default record's segments: 24 segments give 48 vertices and
    // 48 triangles.
    const int n = defaults.segments;
    IndexedMesh* mesh = new IndexedMesh();
    std::snprintf(mesh->name, sizeof mesh->name, "%s", "scan_ring");
    mesh->materials.emplace_back();
    MeshMaterial& material = mesh->materials.back();
    std::snprintf(material.effectName, sizeof material.effectName, "%s", SCAN_EFFECT);
    std::snprintf(material.textureName, sizeof material.textureName, "%s", SCAN_TEXTURE);
    std::snprintf(material.techniqueName, sizeof material.techniqueName, "%s", "main");
    material.repeatU = material.repeatV = 1.0f;
    MeshGeometry& geometry = material.EditGeometry();
    geometry.vertices.resize((size_t)2 * n);
    for (int i = 0; i < 2 * n; ++i) {
        MeshVertex& v = geometry.vertices[(size_t)i];
        float r = i < n ? defaults.innerRadius : defaults.outerRadius;
        float a = (360.0f / (float)n) * (float)(i % n) * DEGREES;
        float s, c;
        SinCos(a, &s, &c);
        v.position = Vec3(r * s, 6.0f, r * c);
        v.normal = Vec3(0.0f, 1.0f, 0.0f);
        // The inner and outer circles take different colours, so the colour changes across the
        // ring's width.
        v.colour = i < n ? INNER_COLOUR : OUTER_COLOUR;
    }
    for (int i = 0; i < n; ++i) {
        // The modulo closes the ring: segment 23 joins back to vertex 0.
        int next = (i + 1) % n;
        MeshTriangle a, b;
        // Wound for the world positions the pulses write (see RewriteRing).
        a.index[0] = i, a.index[1] = n + next, a.index[2] = n + i;
        b.index[0] = i, b.index[1] = next, b.index[2] = n + next;
        geometry.triangles.push_back(a);
        geometry.triangles.push_back(b);
    }
    // Every pulse rewrites the ring before it is drawn.
    if (!mesh->BuildBuffers(nullptr, true)) {
        delete mesh;
        // On failure ringMesh stays null, so a later call tries again.
        return false;
    }
    ringMesh = mesh;
    if (TheTerrainHooks) TheTerrainHooks->ScanRingMade(*this);
    return true;
}

void ScanEffects::Update()
{
    // While the game is paused dt is 0, so waits and rings stand still.
    const float dt = GamePaused ? 0.0f : WorldStep();
    Entity* selected = GetGameSeam().GetFirstSelected();
    PooledList<ScanRecord>::Node* previous = nullptr;
    PooledList<ScanRecord>::Node* node = list.head;
    while (node) {
        PooledList<ScanRecord>::Node* next = node->next;
        ScanRecord& record = node->value;
        Entity* agent = record.entity.Get();
        record.wait -= dt;
        if (record.wait <= 0.0f) {
            record.wait = 0.0f;
            record.ready = true;
        }
        // The button follows only the first selected unit.
        if (agent && agent == selected && CanScan(agent)) ShowWait(record.wait);
        // A unit gone from the level needs no pulse; one that has waited enough neither.
        if (record.wait <= 0.0f || !agent) {
            list.Unlink(previous, node);
            node = next;
            continue;
        }
        if (record.active) {
            record.position = agent->GetPosition();
            record.phase += record.speed * dt;
            // With speed and maxPhase both 7.5, the ring grows for about one second; it then
            // stops, but the record keeps running its wait down.
            if (record.phase > record.maxPhase) {
                record.phase = 0.0f;
                record.active = false;
            } else {
                // At phase 3 with the defaults, the outer radius is 4 + 3 = 7.
                record.currentOuter = record.outerRadius + record.phase;
                ScanPulse(record.position, record.currentOuter);
            }
        }
        previous = node;
        node = next;
    }
}

void ScanEffects::ReleaseBuffers()
{
    if (ringMesh) ringMesh->ReleaseBuffers();
}

void ScanEffects::RestoreBuffers()
{
    if (ringMesh) ringMesh->RestoreBuffers();
}

void ScanEffects::Release()
{
    // Unlike ReleaseBuffers, this deletes the mesh, so BuildRingMesh makes it anew, and it drops
    // every pulse without telling the Scan button.
    delete ringMesh;
    ringMesh = nullptr;
    list.Clear();
}

void UpdateScanButton()
{
    Entity* selected = GetGameSeam().GetFirstSelected();
    // With no scanning unit selected, the button is left as it is.
    if (!CanScan(selected)) return;
    ShowWait(TheScanEffects.GetCooldown(selected));
}

// Without a HUD there is no Scan button to show anything on.
namespace {
ScanHooks TerrainScanAnswers;
}  // namespace

ScanHooks* TheScanHooks = &TerrainScanAnswers;

void ScanHooks::ScanStarted() {}

void ScanHooks::ShowScanWait(float) {}
