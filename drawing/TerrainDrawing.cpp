// What is drawn of the ground and the sky: the terrain's chunks, the water, the scan rings that hug
// the ground, the sky dome, and the splats, stains and cracks laid in the level.
#include "drawing/FogDrawing.h"
#include "drawing/TerrainDrawing.h"

#include "drawing/WorldFrame.h"
#include "platform/ConfigFile.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/GraphicsDevice.h"
#include "render/IndexedMesh.h"
#include "render/MeshBuffers.h"
#include "render/RenderStateCache.h"
#include "render/TextureManager.h"
#include "render/ViewFrustum.h"
#include "terrain/Minimap.h"
#include "terrain/ScanPulses.h"
#include "terrain/Skybox.h"
#include "terrain/SplatPool.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "world/Entity.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool DrawUnseenGroundBlack = true;

namespace {

constexpr float SKY_SCALE = 10.0f;
constexpr const char* SKY_TEXTURE = "data/textures/skys/skybox.dds";

// Ground under a black fog of war comes out black whatever its textures and light: there the
// mesh is drawn through its effects' "unseen" technique, which writes that black (and the
// same depth and coverage) without texturing or lighting it. A mesh with an effect that has
// no such technique is drawn as it is. The mini terrain is drawn under a white fog target,
// so it is always shaded.
void RenderGroundMesh(IndexedMesh* mesh, int pass)
{
    const bool unseen = pass == 0 && DrawUnseenGroundBlack && IsGroundNeverSeen(mesh->boundsMin, mesh->boundsMax);
    struct Swapped {
        Effect* effect;
        EffectTechniqueHandle main;
    };
    Swapped swapped[4];
    int count = 0;
    bool usable = unseen;
    for (const SubMesh& sub : mesh->subMeshes) {
        if (!usable) break;
        Effect* effect = sub.effect;
        EffectTechniqueHandle technique = effect && effect->effect ? effect->effect->GetTechniqueByName("unseen") : nullptr;
        bool known = false;
        for (int i = 0; i < count; ++i) known = known || swapped[i].effect == effect;
        if (!technique || (!known && count == 4)) usable = false;
        else if (!known) swapped[count++] = {effect, effect->mainTechnique};
    }
    if (usable)
        for (int i = 0; i < count; ++i)
            swapped[i].effect->mainTechnique = swapped[i].effect->effect->GetTechniqueByName("unseen");
    mesh->Render(pass, false);
    if (usable)
        for (int i = 0; i < count; ++i) swapped[i].effect->mainTechnique = swapped[i].main;
}

// The ground mesh, then (with terrainDetail on) the splats over it.
void DrawChunk(TerrainChunk& chunk, int pass)
{
    if (chunk.groundMesh) RenderGroundMesh(chunk.groundMesh.get(), pass);
    if (!chunk.splatMesh || !Config || !Config->terrainDetail) return;
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    RenderGroundMesh(chunk.splatMesh.get(), pass);
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
}

// A splat shows the textures its material names (the pool names a stain's stage as it
// spreads, and marks the entry's textures due).
bool TakeSplatTextures(IndexedMesh* mesh)
{
    if (!Textures || mesh->materials.empty()) return false;
    const MeshMaterial& material = mesh->materials[0];
    TextureRecord* diffuseTexture = Textures->GetTexture(material.textureName);
    TextureRecord* normalTexture = Textures->GetTexture(material.normalMapName);
    for (SubMesh& sub : mesh->subMeshes) {
        sub.diffuseTexture = diffuseTexture;
        sub.normalMap = normalTexture;
    }
    return true;
}

void Grow(Vec3* low, Vec3* high, const Vec3& p)
{
    low->x = std::min(low->x, p.x), low->y = std::min(low->y, p.y), low->z = std::min(low->z, p.z);
    high->x = std::max(high->x, p.x), high->y = std::max(high->y, p.y), high->z = std::max(high->z, p.z);
}

// Writes one pulse's ring into the shared ring mesh (made when the pulses have none yet).
void RewriteRing(ScanEffects& scans, const ScanRecord& record)
{
    if (!scans.ringMesh && !scans.BuildRingMesh()) return;
    IndexedMesh* ringMesh = scans.ringMesh;
    if (ringMesh->subMeshes.empty()) return;
    SubMesh& sub = ringMesh->subMeshes[0];
    const int count = 2 * record.segments;
    if ((int)sub.vertices.size() < count) return;
    std::vector<Vec3> positions((size_t)count);
    ScanEffects::RingPositions(record, positions.data());
    const Vec3 up(0.0f, 1.0f, 0.0f);
    // Mesh vertices keep x mirrored and the ring is drawn without a world transform: its
    // world x goes in mirrored once more, or the ring lies on the far side of x = 0.
    for (int k = 0; k < count; ++k) {
        const Vec3& at = positions[(size_t)k];
        WriteMirrored(Vec3(-at.x, at.y, at.z), up, &sub.vertices[(size_t)k]);
        const float* p = sub.vertices[(size_t)k].position;
        const Vec3 mirrored(p[0], p[1], p[2]);
        Grow(&sub.boundsMin, &sub.boundsMax, mirrored);
        Grow(&ringMesh->boundsMin, &ringMesh->boundsMax, mirrored);
    }
    sub.verticesChanged = true;
}

void DrawRing(IndexedMesh* ringMesh, int pass)
{
    if (!ringMesh || !Graphics || !Graphics->device) return;
    Matrix identity;
    MatrixIdentity(&identity);
    WorldMatrix = identity;
    Graphics->SetTransform(TS_WORLD, &identity);
    if (pass != MESH_PASS_GLOW) {
        RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
        RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        RenderStates.SetRenderState(RS_DESTBLEND, BLEND_ONE);
    }
    ringMesh->Render(pass, false);
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
}

}  // namespace

void DrawTerrain(Terrain& terrain, int pass, bool cull)
{
    if (!terrain.created) return;
    Matrix identity;
    MatrixIdentity(&identity);
    WorldMatrix = identity;
    if (Graphics) Graphics->SetTransform(TS_WORLD, &identity);
    MeshRenderPosition = Vec3();
    EffectValues.objectId = 255.0f;
    // The splats and the meshes standing on the ground read the baked light through these.
    EffectValues.terrainAlpha = terrain.alphaTexture ? terrain.alphaTexture->texture : nullptr;
    EffectValues.mapWidth = EffectValues.mapHeight = MAP_WORLD_SIZE;

    for (auto& chunk : terrain.chunks) {
        if (!chunk->groundMesh) continue;
        if (cull && Frustum &&
            Frustum->ClassifyBox(chunk->groundMesh->boundsMin, chunk->groundMesh->boundsMax) == ViewFrustum::OUTSIDE)
            continue;
        DrawChunk(*chunk, pass);
    }
}

void DrawWater(WaterSet& water, int pass, bool cull)
{
    if (pass != 0 || water.count == 0) return;
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    for (int i = 0; i < water.count; ++i) {
        IndexedMesh* mesh = water.meshes[i].get();
        if (!mesh) continue;
        if (cull && Frustum && Frustum->ClassifyBox(mesh->boundsMin, mesh->boundsMax) == ViewFrustum::OUTSIDE) continue;
        MeshRenderPosition = Vec3();
        mesh->Render(pass, false);
    }
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
}

void DrawScanRings(ScanEffects& scans, int pass)
{
    for (PooledList<ScanRecord>::Node* node = scans.list.head; node; node = node->next) {
        const ScanRecord& record = node->value;
        if (!record.active || !record.entity.Get()) continue;
        // The pulses share one ring: each writes its own into it before it is drawn.
        if (pass == 0) RewriteRing(scans, record);
        if (pass != 1 && pass != 2) DrawRing(scans.ringMesh, pass);
    }
}

void DrawSplats(const SplatPool& splats, int pass)
{
    if (!splats.active.head) return;
    // Stains fade through their vertex alpha and lie on the ground without hiding it.
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    for (auto* node = splats.active.head; node; node = node->next) {
        SplatPool::Entry* entry = node->value;
        Entity* entity = entry->entity;
        IndexedMesh* mesh = entity->mesh;
        if (!mesh) continue;
        Vec3 at = entity->GetPosition();
        if (Frustum && Frustum->ClassifyBox(mesh->boundsMin + at, mesh->boundsMax + at) == ViewFrustum::OUTSIDE)
            continue;
        Matrix world = entity->rotation * entity->world;
        // Far from the camera the ground's depth grows coarse: the splat stands a little higher.
        const Vec3 fromEye = at - GameCamera.eye;
        const float distance = Vec3Length(&fromEye);
        if (distance >= 50.0f) world._42 += distance * 0.001f;
        if (entry->texturesDue && TakeSplatTextures(mesh)) entry->texturesDue = false;
        WorldMatrix = world;
        MeshRenderPosition = at;
        if (Graphics) Graphics->SetTransform(TS_WORLD, &world);
        DrawEntityMesh(entity, pass);
    }
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
}

void DrawSky(int pass, bool draw)
{
    IndexedMesh* mesh = Skybox::mesh;
    if (!mesh || !(mesh->flags & MESH_BUILT) || !Graphics || pass == MESH_PASS_DEPTH || pass == MESH_PASS_GLOW) return;
    GfxVertexDeclaration* declaration = GetMeshVertexDeclaration();
    if (!declaration) return;

    Matrix world, view = ViewMatrix;
    MatrixScaling(&world, SKY_SCALE, SKY_SCALE, SKY_SCALE);
    view._41 = view._42 = view._43 = 0.0f;
    Graphics->SetTransform(TS_WORLD, &world);
    Graphics->SetTransform(TS_VIEW, &view);
    Graphics->SetTransform(TS_PROJECTION, &ProjectionMatrix);

    // The sky's colours are its texture's alone; mirrored addressing hides the seam where the
    // dome's texture coordinates wrap.
    Graphics->SetProgram(nullptr);
    RenderStates.SetRenderState(RS_LIGHTING, 0);
    RenderStates.SetRenderState(RS_FOGENABLE, 0);
    RenderStates.SetRenderState(RS_CULLMODE, CULL_NONE);
    RenderStates.SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    RenderStates.SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    RenderStates.SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    RenderStates.SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    RenderStates.SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    RenderStates.SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    RenderStates.SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_MIRROR);
    RenderStates.SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_MIRROR);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 0);
    RenderStates.SetRenderState(RS_ZFUNC, CMP_ALWAYS);
    // The sky's texture is fetched when it is first drawn after the sky was loaded.
    if (!Skybox::texture && Textures) Skybox::texture = Textures->GetTexture(SKY_TEXTURE);
    Graphics->SetTexture(Skybox::texture, 0);
    RenderStates.SetVertexDeclaration(declaration);
    for (int i = 0; i < mesh->SubMeshCount(); ++i) {
        if (!draw) break;
        const SubMeshBuffers* gpu = HeldBuffersOf(*mesh, i);
        if (!gpu || !gpu->vertexBuffer || !gpu->indexBuffer || gpu->bufferIndices < 3) continue;
        Graphics->SetStreamSource(gpu->vertexBuffer.Get(), sizeof(MeshGpuVertex));
        Graphics->SetIndices(gpu->indexBuffer.Get());
        Graphics->DrawIndexedPrimitive(PT_TRIANGLELIST, gpu->bufferVertices, gpu->bufferIndices / 3);
    }
    RenderStates.SetRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
    RenderStates.SetRenderState(RS_CULLMODE, CULL_CCW);
    RenderStates.SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_WRAP);
    RenderStates.SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_WRAP);
    Graphics->SetTexture(nullptr, 0);

    Graphics->SetTransform(TS_WORLD, &WorldMatrix);
    Graphics->SetTransform(TS_VIEW, &ViewMatrix);
}
