// A mesh on the graphics device: the textures and effect of its materials, its vertex and
// index buffers (made, filled from the sub-mesh arrays, released and restored around a device
// reset) and drawing through effects or the fixed-function pipeline.
#include "render/IndexedMesh.h"

#include "host/EffectObject.h"
#include "host/GfxDevice.h"
#include "host/Log.h"
#include "host/System.h"
#include "platform/Files.h"
#include "platform/Timer.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/GraphicsDevice.h"
#include "render/MeshBuffers.h"
#include "render/MeshLibrary.h"
#include "render/RenderStateCache.h"
#include "render/TextureManager.h"
#include "render/ViewFrustum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// World position added to each sub-mesh's scaled bounds before the frustum test in DrawSubMeshes;
// it must be set before a mesh is rendered.
Vec3 MeshRenderPosition;
// Counts every sub-mesh that survives frustum culling and the glow-pass skip. It is counted before
// the upload, so a sub-mesh whose upload fails still counts.
int MeshDrawCount = 0;
// Counts sub-mesh draws through the main technique of an effect that glows.
int GlowingMeshDrawCount = 0;

namespace {

// Sets both the buffer sizes and the stream stride, so it must equal the element layout below,
// whose last element ends at byte 44 + 8 = 52.
constexpr uint32_t MESH_VERTEX_STRIDE = sizeof(MeshGpuVertex);
// Bound when a material names no normal map (null, empty or "none"), so a normal-mapping effect
// still has a texture to sample.
constexpr const char* NO_NORMAL_MAP = "data/textures/normalMapNone.dds";

// The 52-byte vertex: position, normal, colour, texture coordinates, tangent, and a second
// texture coordinate set over the tangent's z and w.
const VertexElement MESH_VERTEX_ELEMENTS[] = {
    {0, 0, DECLTYPE_FLOAT3, DECLMETHOD_DEFAULT, DECLUSAGE_POSITION, 0},
    {0, 12, DECLTYPE_FLOAT3, DECLMETHOD_DEFAULT, DECLUSAGE_NORMAL, 0},
    {0, 24, DECLTYPE_D3DCOLOR, DECLMETHOD_DEFAULT, DECLUSAGE_COLOR, 0},
    {0, 28, DECLTYPE_FLOAT2, DECLMETHOD_DEFAULT, DECLUSAGE_TEXCOORD, 0},
    {0, 36, DECLTYPE_FLOAT4, DECLMETHOD_DEFAULT, DECLUSAGE_TANGENT, 0},
    {0, 44, DECLTYPE_FLOAT2, DECLMETHOD_DEFAULT, DECLUSAGE_TEXCOORD, 1},
    DECL_END(),
};

// Shared by every mesh and made on first use by GetMeshVertexDeclaration. It is dropped and remade
// when the current device is no longer the one it was made on.
GfxVertexDeclaration* Declaration = nullptr;

// What glows on the screen this frame, and whether the glow pass leaves out the occluders that
// lie outside it. A margin of a few glow texels keeps the rounding of the renderer's own vertex
// work on the right side.
constexpr float GLOW_AREA_MARGIN = 0.03f;
// The union of the screen areas of the glowing sub-meshes drawn since ForgetGlowingArea.
ScreenArea GlowingArea;
// Set when a glowing sub-mesh could not be projected; the glow then counts as covering the whole
// screen, and no occluder is left out.
bool GlowingAreaWhole = false;
bool CullGlowOccluders = false;

// Rectangle overlap test, with each edge widened by the margin. Example: a.x1 = 0.50 and b.x0 =
// 0.52 still meet, because 0.52 <= 0.50 + 0.03.
bool AreasMeet(const ScreenArea& a, const ScreenArea& b)
{
    return a.x0 <= b.x1 + GLOW_AREA_MARGIN && b.x0 <= a.x1 + GLOW_AREA_MARGIN && a.y0 <= b.y1 + GLOW_AREA_MARGIN &&
           b.y0 <= a.y1 + GLOW_AREA_MARGIN;
}

// Grows the union by one sub-mesh's area; a sub-mesh that cannot be projected marks the whole
// screen instead.
void WidenGlowingArea(const SubMesh& sub)
{
    ScreenArea area;
    if (!SubMeshScreenArea(sub, &area)) {
        GlowingAreaWhole = true;
        return;
    }
    GlowingArea.x0 = std::min(GlowingArea.x0, area.x0);
    GlowingArea.y0 = std::min(GlowingArea.y0, area.y0);
    GlowingArea.x1 = std::max(GlowingArea.x1, area.x1);
    GlowingArea.y1 = std::max(GlowingArea.y1, area.y1);
}

// A glow-pass draw through a black technique that cannot touch anything glowing.
bool HidesNothingGlowing(const SubMesh& sub)
{
    // With culling off, or with the glow covering the whole screen, every black draw is still
    // sent.
    if (!CullGlowOccluders || GlowingAreaWhole) return false;
    ScreenArea area;
    // A sub-mesh whose area cannot be found is kept; only one that projects and misses the widened
    // union is skipped.
    return SubMeshScreenArea(sub, &area) && !AreasMeet(area, GlowingArea);
}

// The technique whose scene values were set last, and in which frame.
EffectTechniqueHandle SceneTechnique = nullptr;
// -1 matches no frame count, so the first draw after a reset sets the scene values.
int SceneFrame = -1;

GfxDevice* CurrentDevice()
{
    return Graphics ? Graphics->device : nullptr;
}

// A null name, an empty one, or "none" in any letter case all mean "no texture".
bool IsNone(const char* name)
{
    return !name || !name[0] || StrICmp(name, "none") == 0;
}

// Missing names give null without asking the texture manager; the variant picks, for example, the
// cube form.
TextureRecord* OptionalTexture(const char* name, int variant = 0)
{
    return IsNone(name) ? nullptr : Textures->GetTexture(name, variant);
}

GfxBaseTexture* TextureOf(const TextureRecord* record)
{
    return record ? record->texture : nullptr;
}

ColorValue Colour(float r, float g, float b, float a)
{
    ColorValue c;
    c.r = r, c.g = g, c.b = b, c.a = a;
    return c;
}

}  // namespace

// Starts a new union: the area goes back to a default ScreenArea and the whole-screen flag is
// cleared.
void ForgetGlowingArea()
{
    GlowingArea = ScreenArea();
    GlowingAreaWhole = false;
}

void SetGlowOccluderCulling(bool on)
{
    CullGlowOccluders = on;
}

// Takes the object-space box of all the sub-mesh's vertices, projects its eight corners through
// world, view and projection, and returns the rectangle around them after the divide by w. It
// fails on an empty sub-mesh, on a corner whose w is not above 1e-3 (NaN included, because of the
// negated test), or on a result that is not finite.
bool SubMeshScreenArea(const SubMesh& sub, ScreenArea* out)
{
    // All the vertices the sub-mesh holds: a buffer drawn holds these or fewer.
    const size_t count = sub.vertices.size();
    if (count == 0) return false;
    const MeshGpuVertex* v = sub.vertices.data();
    // The box is seeded from the first vertex, so it needs no sentinel values; count is known to
    // be at least 1 here.
    float low[3] = {v[0].position[0], v[0].position[1], v[0].position[2]};
    float high[3] = {low[0], low[1], low[2]};
    for (size_t i = 1; i < count; ++i)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[i].position[k]);
            high[k] = std::max(high[k], v[i].position[k]);
        }
    Matrix worldView, m;
    // Row-vector order: world first, then view, then projection, matching the column sums used
    // below.
    MatrixMultiply(&worldView, &WorldMatrix, &ViewMatrix);
    MatrixMultiply(&m, &worldView, &ProjectionMatrix);
    ScreenArea area;
    // Bits 0, 1 and 2 of the corner number choose high or low x, y and z; corner 5 (binary 101) is
    // (high x, low y, high z).
    for (int corner = 0; corner < 8; ++corner) {
        const float x = corner & 1 ? high[0] : low[0], y = corner & 2 ? high[1] : low[1],
                    z = corner & 4 ? high[2] : low[2];
        // The fourth column gives the clip w of the corner.
        const float w = x * m._14 + y * m._24 + z * m._34 + m._44;
        // Near the eye's plane the divide says nothing about where the triangles land.
        if (!(w > 1e-3f)) return false;
        const float sx = (x * m._11 + y * m._21 + z * m._31 + m._41) / w;
        const float sy = (x * m._12 + y * m._22 + z * m._32 + m._42) / w;
        // Guards against w values tiny enough to overflow the division.
        if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
        area.x0 = std::min(area.x0, sx), area.x1 = std::max(area.x1, sx);
        area.y0 = std::min(area.y0, sy), area.y1 = std::max(area.y1, sy);
    }
    *out = area;
    return true;
}

// Makes the next effect draw set its scene values again, even for the same technique in the same
// frame.
void ForgetMeshSceneParameters()
{
    SceneTechnique = nullptr;
    SceneFrame = -1;
}

GfxVertexDeclaration* GetMeshVertexDeclaration()
{
    GfxDevice* device = CurrentDevice();
    if (!device) return nullptr;
    // A declaration outlives the device it was made on only as an empty shell.
    if (Declaration && Declaration->GetDevice() != device) ReleaseMeshVertexDeclaration();
    // On a failed create the pointer goes back to null, so the next call tries again; until then
    // DrawSubMeshes draws nothing.
    if (!Declaration && GfxFailed(device->CreateVertexDeclaration(MESH_VERTEX_ELEMENTS, &Declaration))) {
        Log("ERROR: the mesh vertex declaration could not be made\n");
        Declaration = nullptr;
    }
    return Declaration;
}

void ReleaseMeshVertexDeclaration()
{
    // The render-state cache must not take a later declaration at the same address for this one.
    if (Declaration) RenderStates.Reset();
    // Leaves Declaration null, so the next GetMeshVertexDeclaration makes a new one.
    SafeRelease(&Declaration);
}

// ---- Materials


void IndexedMesh::BindMaterial(int i)
{
    // Material i and sub-mesh i must both exist; the index is not checked.
    MeshMaterial& material = materials[i];
    SubMesh& sub = subMeshes[i];
    // Fixed-function material: full white diffuse and ambient, with no specular and no emission.
    sub.material.Diffuse = Colour(1, 1, 1, 1);
    sub.material.Ambient = Colour(1, 1, 1, 1);
    sub.material.Specular = Colour(0, 0, 0, 1);
    sub.material.Emissive = Colour(0, 0, 0, 1);
    sub.material.Power = 1.0f;

    if (Textures) {
        // The diffuse map and the normal map are always looked up when a texture manager exists;
        // the other maps only when they are named.
        sub.diffuseTexture = Textures->GetTexture(material.textureName, 0);
        sub.cubeMap = OptionalTexture(material.cubeMapName, TEXTURE_VARIANT_CUBE);
        sub.normalMap = Textures->GetTexture(IsNone(material.normalMapName) ? NO_NORMAL_MAP : material.normalMapName, 0);
        sub.specularMap = OptionalTexture(material.specularMapName);
        sub.blendTexture = OptionalTexture(material.blendTextureName);
        sub.blendNormalMap = OptionalTexture(material.blendNormalMapName);
        sub.alphaMap = OptionalTexture(material.alphaMapName);
    }
    // Only the exact, case-sensitive name "none" is replaced. The new name is written into the
    // material, so later binds keep "textured" or "untextured" even if the texture's load state
    // changes.
    if (strcmp(material.techniqueName, "none") == 0) {
        bool textured = sub.diffuseTexture && sub.diffuseTexture->IsLoaded();
        CopyText(material.techniqueName, sizeof material.techniqueName, textured ? "textured" : "untextured");
    }
    // Cleared first, so without an effect manager the effect path of DrawSubMeshes finds no
    // technique for this sub-mesh.
    sub.effect = nullptr;
    if (TheEffectManager) {
        sub.effect = TheEffectManager->GetEffect(material.effectName);
        TheEffectManager->LoadEffect(sub.effect, material.techniqueName);
    }
}

// ---- Buffers

bool IndexedMesh::UploadBuffers(int i)
{
    // Ensures sub-mesh i has buffers on the current device that are large enough and hold its
    // current arrays. It returns false with no device, a bad index, empty arrays, too many
    // vertices, or a failed create or lock.
    GfxDevice* device = CurrentDevice();
    if (!device || i < 0 || i >= SubMeshCount()) return false;
    SubMesh& sub = DrawnSubMesh(i);
    if (sub.vertices.empty() || sub.indices.empty()) return false;
    SubMeshBuffers& gpu = BuffersOf(*this, i);
    if (sub.vertices.size() > (size_t)MAX_SUBMESH_VERTICES) {
        // 16-bit indices cannot reach the rest; drawing it would fold the far vertices onto
        // the first ones.
        Log("ERROR: mesh %s: sub-mesh %d holds %u vertices, more than one draw can index\n", name, i,
            (unsigned)sub.vertices.size());
        return false;
    }

    // Buffers of a device that has gone are empty shells.
    if (gpu.vertexBuffer && gpu.vertexBuffer.Get()->GetDevice() != device) {
        // Dropping the buffer and zeroing its count forces a create and a full copy below.
        gpu.vertexBuffer.Reset();
        gpu.bufferVertices = 0;
    }
    if (gpu.indexBuffer && gpu.indexBuffer.Get()->GetDevice() != device) {
        gpu.indexBuffer.Reset();
        gpu.indexBufferShared = false;
        gpu.bufferIndices = 0;
    }

    // For example, 1000 vertices take 1000 * 52 = 52000 bytes.
    const uint32_t vertexBytes = (uint32_t)(sub.vertices.size() * MESH_VERTEX_STRIDE);
    // Buffers only grow: a larger buffer is kept for smaller arrays. That is why bufferVertices,
    // not the buffer length, says how much is drawn.
    if (!gpu.vertexBuffer || gpu.vertexBuffer.Get()->GetLength() < vertexBytes) {
        uint32_t usage = USAGE_WRITEONLY;
        // Skinned and dynamic meshes rewrite their vertices, so they get a dynamic buffer.
        if (flags & (MESH_SKINNED | MESH_DYNAMIC)) usage |= USAGE_DYNAMIC;
        // Out() releases the old buffer before the create, so the count is zeroed with it; a
        // failed create leaves no buffer and a count of 0.
        gpu.bufferVertices = 0;
        if (!Graphics->CreateVertexBuffer(vertexBytes, usage, 0, gpu.vertexBuffer.Out())) return false;
        // A new buffer holds nothing yet, so the copy below must run.
        sub.verticesChanged = true;
    }
    // Copies when the arrays were marked changed or their length differs from what the buffer
    // holds.
    if (sub.verticesChanged || gpu.bufferVertices != sub.vertices.size()) {
        void* data = nullptr;
        if (!Graphics->LockVertexBuffer(vertexBytes, &data, gpu.vertexBuffer.Get())) return false;
        memcpy(data, sub.vertices.data(), vertexBytes);
        Graphics->UnlockBuffer(gpu.vertexBuffer.Get());
        gpu.bufferVertices = (uint32_t)sub.vertices.size();
        sub.verticesChanged = false;
    }

    // Two bytes per 16-bit index: 300 indices take 600 bytes.
    const uint32_t indexBytes = (uint32_t)(sub.indices.size() * sizeof(uint16_t));
    // Only this mesh's reference is released; the other holder keeps the buffer, and its own
    // shared flag stays set.
    if (gpu.indexBufferShared && (sub.indicesChanged || gpu.bufferIndices != sub.indices.size())) {
        // Another mesh draws from this buffer: new indices go into one of our own.
        gpu.indexBuffer.Reset();
        gpu.indexBufferShared = false;
    }
    if (!gpu.indexBuffer || gpu.indexBuffer.Get()->GetLength() < indexBytes) {
        gpu.bufferIndices = 0;
        // FMT_INDEX16 matches the uint16_t indices copied below and the MAX_SUBMESH_VERTICES limit
        // checked above.
        if (!Graphics->CreateIndexBuffer(indexBytes, USAGE_WRITEONLY, FMT_INDEX16, gpu.indexBuffer.Out())) return false;
        sub.indicesChanged = true;
    }
    if (sub.indicesChanged || gpu.bufferIndices != sub.indices.size()) {
        void* data = nullptr;
        if (!Graphics->LockIndexBuffer(indexBytes, &data, gpu.indexBuffer.Get())) return false;
        memcpy(data, sub.indices.data(), indexBytes);
        Graphics->UnlockBuffer(gpu.indexBuffer.Get());
        gpu.bufferIndices = (uint32_t)sub.indices.size();
        sub.indicesChanged = false;
    }
    return true;
}

// With a source, sub-mesh i takes a reference to the source's index buffer when the source's
// indices are unchanged, equal to this one's, fully uploaded, and on the current device. It then
// uploads anything still missing, if a device exists.
bool IndexedMesh::MakeDeviceBuffers(int i, const IndexedMesh* source)
{
    SubMesh& sub = subMeshes[i];
    // A copy indexes like its source: one index buffer serves both until one of them
    // rewrites its indices.
    if (source && i < source->SubMeshCount()) {
        const SubMesh& original = source->subMeshes[i];
        const SubMeshBuffers* held = HeldBuffersOf(*source, i);
        if (held && held->indexBuffer && !original.indicesChanged && original.indices == sub.indices &&
            held->bufferIndices == sub.indices.size() && Graphics &&
            held->indexBuffer.Get()->GetDevice() == Graphics->device) {
            // BuffersOf writes through the source's const reference, because the shared flag must
            // be set on the source's side too.
            SubMeshBuffers& originalGpu = BuffersOf(*source, i);
            SubMeshBuffers& gpu = BuffersOf(*this, i);
            // Share adds a reference, so each mesh releases only its own when it lets go.
            gpu.indexBuffer.Share(originalGpu.indexBuffer.Get());
            gpu.bufferIndices = originalGpu.bufferIndices;
            // Both sides are flagged, so whichever rewrites its indices first moves to a buffer of
            // its own.
            gpu.indexBufferShared = originalGpu.indexBufferShared = true;
            // With the flag clear and the counts equal, the UploadBuffers call below keeps the
            // shared buffer instead of rewriting it.
            sub.indicesChanged = false;
        }
    }
    // Without a device the mesh gets its buffers when it is first drawn.
    return !(Graphics && Graphics->device) || UploadBuffers(i);
}

// After a device reset, marks every non-empty sub-mesh's arrays changed and uploads them again. It
// keeps going past a failure and returns false if any upload failed.
bool IndexedMesh::RemakeBuffers()
{
    bool restored = true;
    for (int i = 0; i < SubMeshCount(); ++i) {
        SubMesh& sub = DrawnSubMesh(i);
        if (sub.vertices.empty() || sub.indices.empty()) continue;
        // Forces the copy even into buffers that survived the reset, whose contents may be lost.
        sub.verticesChanged = sub.indicesChanged = true;
        if (!UploadBuffers(i)) restored = false;
    }
    return restored;
}

// ---- Drawing

void IndexedMesh::DrawSubMeshes(int pass, bool fixedFunction)
{
    // A mesh not yet built, or one with no sub-meshes, draws nothing.
    if (!(flags & MESH_BUILT) || subMeshes.empty()) return;
    GfxDevice* device = CurrentDevice();
    GfxVertexDeclaration* declaration = GetMeshVertexDeclaration();
    if (!device || !declaration) return;
    SkinForDrawing();
    RenderStates.SetRenderState(RS_LIGHTING, 0);

    // Per-sub-mesh frustum tests run only when there is more than one sub-mesh and a frustum
    // exists.
    const bool cull = SubMeshCount() > 1 && Frustum;
    for (int i = 0; i < SubMeshCount(); ++i) {
        SubMesh& sub = subMeshes[i];
        // Fewer than 3 vertices cannot make a triangle.
        if (sub.vertexCount < 3) continue;
        if (cull) {
            // The bounds are only scaled and offset, with no rotation applied.
            Vec3 low = sub.boundsMin * scale + MeshRenderPosition;
            Vec3 high = sub.boundsMax * scale + MeshRenderPosition;
            if (Frustum->ClassifyBox(low, high) == ViewFrustum::OUTSIDE) continue;
        }
        // Black in the glow pass, where nothing glows: not sent.
        const Effect* own = sub.effect;
        // Only in the glow pass of the effect path, for an effect that has a glow technique but
        // does not glow.
        if (pass == MESH_PASS_GLOW && !fixedFunction && own && own->effect && own->glowTechnique && !own->glows &&
            HidesNothingGlowing(sub))
            continue;
        ++MeshDrawCount;
        if (!UploadBuffers(i)) continue;
        const SubMeshBuffers& gpu = BuffersOf(*this, i);

        // Only what the buffers hold is drawn: an instance batch holds as many instances as
        // its 16-bit indices reach, whatever the instance list says.
        uint32_t triangles = gpu.bufferIndices / 3;
        // Example: 400 vertices in the buffer over 40 per instance is 10 instances; with 20
        // triangles each, at most 200 triangles are drawn, however many indices the buffer holds.
        if ((flags & MESH_INSTANCED) && sub.vertexCount > 0) {
            uint32_t instances = gpu.bufferVertices / (uint32_t)sub.vertexCount;
            triangles = std::min<uint32_t>(triangles, (uint32_t)sub.triangleCount * instances);
        }
        if (triangles == 0) continue;

        // A nonzero pass modulates by the diffuse texture; pass 0 turns off the colour stage of
        // texture stage 0.
        if (fixedFunction) {
            Graphics->SetStreamSource(gpu.vertexBuffer.Get(), MESH_VERTEX_STRIDE);
            Graphics->SetMaterial(&sub.material);
            if (pass) {
                Graphics->SetTexture(sub.diffuseTexture, 0);
                RenderStates.SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
            } else {
                RenderStates.SetTextureStageState(0, TSS_COLOROP, TOP_DISABLE);
                RenderStates.SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
            }
            // No program, so the fixed-function pipeline handles the vertices.
            Graphics->SetProgram(nullptr);
            RenderStates.SetVertexDeclaration(declaration);
            Graphics->SetIndices(gpu.indexBuffer.Get());
            Graphics->DrawIndexedPrimitive(PT_TRIANGLELIST, gpu.bufferVertices, triangles);
            continue;
        }

        Effect* effect = sub.effect;
        EffectObject* fx = effect ? effect->effect : nullptr;
        EffectTechniqueHandle technique = nullptr;
        if (fx) {
            // The depth pass, the glow pass and every other pass each pick their own technique of
            // the effect.
            technique = pass == MESH_PASS_DEPTH  ? effect->zpassTechnique
                        : pass == MESH_PASS_GLOW ? effect->glowTechnique
                                                 : effect->mainTechnique;
        }
        if (!technique) return;  // nothing of this mesh can be drawn in this pass
        // Only the main technique of a glowing effect feeds the glow area that HidesNothingGlowing
        // tests against.
        if (effect->glows && technique == effect->mainTechnique) {
            ++GlowingMeshDrawCount;
            WidenGlowingArea(sub);
        }
        fx->SetTechnique(technique);
        uint32_t passes = 0;
        // A failed Begin ends the whole mesh, not just this sub-mesh.
        if (!fx->Begin(&passes, 0)) return;
        const int frame = FrameTimer.GetFrameCount();
        // Scene values are set once per technique per frame; drawing a different technique in
        // between sets them again.
        if (technique != SceneTechnique || frame != SceneFrame) {
            effect->SetSceneParameters(technique);
            SceneTechnique = technique;
            SceneFrame = frame;
        }
        EffectMaterial material;
        material.texture = TextureOf(sub.diffuseTexture);
        material.cubeMap = TextureOf(sub.cubeMap);
        material.normalMap = TextureOf(sub.normalMap);
        material.specularMap = TextureOf(sub.specularMap);
        material.blendTexture = TextureOf(sub.blendTexture);
        material.blendNormalMap = TextureOf(sub.blendNormalMap);
        material.alphaMap = TextureOf(sub.alphaMap);
        material.repeatU = sub.repeatU;
        material.repeatV = sub.repeatV;
        effect->SetObjectParameters(&material, technique);
        // A map this material does not have must not be left over from the mesh drawn before:
        // unbound, it reads black (no highlight, no reflection, nothing blended in).
        if (!material.specularMap) fx->SetTexture(effect->params.specularMap, nullptr);
        if (!material.cubeMap) fx->SetTexture(effect->params.environment, nullptr);
        if (!material.blendTexture) fx->SetTexture(effect->params.blendTexture, nullptr);
        if (!material.blendNormalMap) fx->SetTexture(effect->params.blendNormalmap, nullptr);

        // Stream, indices and declaration are bound once and serve every pass of the technique.
        Graphics->SetStreamSource(gpu.vertexBuffer.Get(), MESH_VERTEX_STRIDE);
        Graphics->SetIndices(gpu.indexBuffer.Get());
        RenderStates.SetVertexDeclaration(declaration);
        for (uint32_t p = 0; p < passes; ++p) {
            // A pass that fails to begin is skipped without EndPass; the other passes still draw.
            if (!fx->BeginPass(p)) continue;
            Graphics->DrawIndexedPrimitive(PT_TRIANGLELIST, gpu.bufferVertices, triangles);
            fx->EndPass();
        }
        fx->End();
    }
}

// ---- The device's answers to the meshes

namespace {

// Device release and restore steps ignore their context argument and act on the whole mesh
// library.
void ReleaseLibraryMeshes(void*)
{
    if (TheMeshLibrary) TheMeshLibrary->ReleaseAll();
}

void RestoreLibraryMeshes(void*)
{
    if (TheMeshLibrary) TheMeshLibrary->RestoreAll();
}

}  // namespace

// Routes each mesh hook to the drawing code in this file, or to the texture manager.
class DeviceMeshAnswers final : public MeshDeviceHooks {
public:
    bool Draws() const override { return true; }
    void BindMaterial(IndexedMesh& mesh, int i) override { mesh.BindMaterial(i); }
    bool MakeBuffers(IndexedMesh& mesh, int i, const IndexedMesh* source) override
    {
        return mesh.MakeDeviceBuffers(i, source);
    }
    bool RestoreBuffers(IndexedMesh& mesh) override { return mesh.RemakeBuffers(); }
    void Render(IndexedMesh& mesh, int pass, bool fixedFunction) override { mesh.DrawSubMeshes(pass, fixedFunction); }
    void ListLibraryForDeviceReset() override
    {
        // Registers the library's release and restore as named steps of the device-reset sequence.
        SetDeviceReleaseStep(RELEASE_MESHES, ReleaseLibraryMeshes);
        SetDeviceRestoreStep(RESTORE_MESHES, RestoreLibraryMeshes);
    }
    void ReleaseSharedLayout() override { ReleaseMeshVertexDeclaration(); }
    void BindDiffuseTexture(IndexedMesh& mesh, const char* texture) override
    {
        if (!Textures) return;
        // Every sub-mesh gets the same diffuse texture. The materials are left unchanged, so a
        // later BindMaterial brings back each material's own texture.
        for (SubMesh& sub : mesh.subMeshes) sub.diffuseTexture = Textures->GetTexture(texture);
    }
    void PaintTextures(const IndexedMesh& mesh, const char* paint) override
    {
        if (!Textures) return;
        for (const MeshMaterial& material : mesh.materials) {
            // Materials with no texture, or the "NO_TEXTURE" marker, get no paint variant.
            if (!material.textureName[0] || StrICmp(material.textureName, "NO_TEXTURE") == 0) continue;
            char key[MAX_PATH_TEXT];
            // The texture's file name, taken from its path, is the key the variant is looked up
            // by.
            GetFileName(material.textureName, key);
            Textures->FindVariant(key, paint);
        }
    }
    void ReloadTexture(const char* name) override
    {
        if (Textures) Textures->ReloadTextures(name);
    }
    void ReleaseTexture(const char* name) override
    {
        if (Textures) Textures->ReleaseTextures(name);
    }
};

MeshDeviceHooks* DeviceMeshHooks()
{
    // Never destroyed: a mesh may still ask at the program's end.
    static DeviceMeshAnswers* answers = new DeviceMeshAnswers();
    return answers;
}

// Creates the device state on first use and grows the list to i + 1 entries, so i must not be
// negative. A const mesh is changed here too, through its deviceState.
SubMeshBuffers& BuffersOf(const IndexedMesh& mesh, int i)
{
    if (!mesh.deviceState) mesh.deviceState = std::make_unique<MeshBuffers>();
    // Assumes any device state a mesh holds is a MeshBuffers.
    auto& held = static_cast<MeshBuffers&>(*mesh.deviceState).subMeshes;
    if ((int)held.size() <= i) held.resize(i + 1);
    return held[i];
}

const SubMeshBuffers* HeldBuffersOf(const IndexedMesh& mesh, int i)
{
    // Reads without creating anything, so a mesh never drawn or built with a device gives null.
    if (!mesh.deviceState || i < 0) return nullptr;
    const auto& held = static_cast<const MeshBuffers&>(*mesh.deviceState).subMeshes;
    return i < (int)held.size() ? &held[i] : nullptr;
}
