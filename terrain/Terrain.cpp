// Filling the terrain for a level: the heightmap, the normals, the chunk meshes and their
// refresh after edits, and what the chunks do around a device reset (the drawing puts them in
// the device's lists, TerrainHooks::GroundCreated). The queries are in TerrainQueries.cpp,
// the colour, class and alpha layers and the splats in TerrainLayers.cpp, drawing in
// drawing/TerrainDrawing.cpp, environments in Environment.cpp.
#include "terrain/Terrain.h"

#include "host/Log.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "platform/UserFolders.h"
#include "render/IndexedMesh.h"
#include "terrain/Environment.h"
#include "terrain/Heightmap.h"
#include "terrain/TerrainHooks.h"
#include "terrain/Water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

Terrain TheTerrain;

namespace {

// Used when the Scene names no colour map or names "none".
constexpr const char* DEFAULT_COLOUR_MAP = "data/textures/colormaps/defaultcolor.dds";
// The effect for chunks built while no environment is current.
constexpr const char* DEFAULT_TERRAIN_EFFECT = "Data/shaders/terrain.fx";
// Ground texture coordinates repeat 16 times across the map: every 8 cells of a level.
constexpr float GROUND_TEXTURE_REPEAT = 16.0f;

// Null, empty and "none" in any case all count as no file.
bool IsNone(const char* name)
{
    return !name || !name[0] || StrICmp(name, "none") == 0;
}

uint8_t ColourByte(float c)
{
    // Written so that NaN and negatives both give 0; 0.5 rounds to 128.
    if (!(c > 0.0f)) return 0;
    if (c >= 1.0f) return 255;
    return (uint8_t)(c * 255.0f + 0.5f);
}

}  // namespace

// ---- Chunks

TerrainChunk::TerrainChunk() = default;
TerrainChunk::~TerrainChunk() = default;

void TerrainChunk::BuildGroundMesh(const Terrain& terrain, int x0_, int z0_, int x1_, int z1_)
{
    // The old mesh is dropped first, so an empty rectangle leaves the chunk with no ground mesh.
    groundMesh.reset();
    x0 = x0_, z0 = z0_, x1 = x1_, z1 = z1_;
    if (x1 <= x0 || z1 <= z0) return;

    auto mesh = std::make_unique<IndexedMesh>();
    snprintf(mesh->name, sizeof mesh->name, "terrain_%d_%d", x0, z0);
    mesh->materials.resize(1);
    MeshMaterial& material = mesh->materials[0];
    const Environment* environment = Environment::GetCurrent();
    // The current environment's shader file, taken from Data/shaders.
    if (environment)
        snprintf(material.effectName, sizeof material.effectName, "Data/shaders/%s", environment->shader);
    else
        CopyText(material.effectName, sizeof material.effectName, DEFAULT_TERRAIN_EFFECT);
    CopyText(material.techniqueName, sizeof material.techniqueName, "terrain");
    // Low ground, the normal map, slopes, mid heights, and the normal map again.
    CopyText(material.textureName, sizeof material.textureName, GroundTextureSlots[0]);
    CopyText(material.normalMapName, sizeof material.normalMapName, GroundTextureSlots[3]);
    CopyText(material.specularMapName, sizeof material.specularMapName, GroundTextureSlots[2]);
    CopyText(material.blendTextureName, sizeof material.blendTextureName, GroundTextureSlots[1]);
    CopyText(material.blendNormalMapName, sizeof material.blendNormalMapName, GroundTextureSlots[3]);
    material.repeatU = material.repeatV = GROUND_TEXTURE_REPEAT;

    MeshGeometry& geometry = material.EditGeometry();
    // The rectangle is inclusive: x0 0 and x1 31 give 32 vertices a row.
    const int columns = x1 - x0 + 1;
    geometry.vertices.reserve((size_t)columns * (size_t)(z1 - z0 + 1));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            MeshVertex vertex;
            vertex.position = terrain.MeshPosition(x, z);
            // The texture repeats 16 times across the whole grid: on a 128-wide grid, vertex x 64
            // gets u 8.
            vertex.u = GROUND_TEXTURE_REPEAT * (float)x / (float)terrain.width;
            vertex.v = GROUND_TEXTURE_REPEAT * (float)z / (float)terrain.height;
            Vec3 normal = terrain.GetNormal(x, z);
            // The normal's x is negated to match the mesh-space positions from MeshPosition.
            vertex.normal = Vec3(-normal.x, normal.y, normal.z);
            vertex.colour = terrain.PackedColour(x, z);
            geometry.vertices.push_back(vertex);
        }
    // Which terrain hole covers which vertex, asked once each (-1 not asked yet).
    const int holes = terrain.coverEntities.count;
    // Vertices are shared by several triangles, so each vertex and hole pair calls CoversPoint at
    // most once. The cache is empty when there are no holes.
    std::vector<int8_t> covers(holes > 0 ? geometry.vertices.size() * holes : 0, -1);
    auto covered = [&](int vertex, int hole, Entity* entity) {
        int8_t& known = covers[(size_t)vertex * holes + hole];
        if (known < 0) {
            // Mesh space back to query space: x negated.
            const Vec3& p = geometry.vertices[vertex].position;
            known = Terrain::CoversPoint(entity, Vec3(-p.x, p.y, p.z)) ? 1 : 0;
        }
        return known == 1;
    };
    // A triangle is dropped only when one hole covers all three corners, not when its corners are
    // split between two holes.
    auto keep = [&](int a, int b, int c) {
        int hole = 0;
        for (auto* node = terrain.coverEntities.head; node; node = node->next, ++hole)
            if (covered(a, hole, node->value) && covered(b, hole, node->value) && covered(c, hole, node->value))
                return false;
        return true;
    };
    // Two triangles a quad, wound to face up the way the mesh writes them for drawing; the
    // ground a terrain hole covers whole is left out.
    geometry.triangles.reserve((size_t)2 * (x1 - x0) * (z1 - z0));
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
            // a is the quad's first vertex, b the next in its row, c the vertex one row further
            // and d the corner opposite a. With 33 columns the first quad is 0, 1, 33, 34.
            int a = (z - z0) * columns + (x - x0), b = a + 1, c = a + columns, d = c + 1;
            if (keep(a, b, c)) geometry.triangles.push_back(MeshTriangle{{a, c, b}});
            if (keep(c, b, d)) geometry.triangles.push_back(MeshTriangle{{c, d, b}});
        }
    mesh->BuildBuffers(nullptr, Config && Config->editTerrain);
    groundMesh = std::move(mesh);
}

void TerrainChunk::RefreshVertices(const Terrain& terrain)
{
    if (!groundMesh || groundMesh->materials.empty()) return;
    MeshGeometry& geometry = groundMesh->materials[0].EditGeometry();
    // The vertices are walked in the z-then-x order BuildGroundMesh wrote them, so vertex i is
    // grid vertex (x, z); the size check stops at the vertex count.
    size_t i = 0;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1 && i < geometry.vertices.size(); ++x, ++i) {
            MeshVertex& vertex = geometry.vertices[i];
            vertex.position = terrain.MeshPosition(x, z);
            Vec3 normal = terrain.GetNormal(x, z);
            vertex.normal = Vec3(-normal.x, normal.y, normal.z);
        }
    // Heights changed, so the bounds are measured again; RefreshColours leaves them.
    groundMesh->RebuildGeometry(0, false);
    groundMesh->ComputeBounds();
}

void TerrainChunk::RefreshColours(const Terrain& terrain)
{
    if (!groundMesh || groundMesh->materials.empty()) return;
    MeshGeometry& geometry = groundMesh->materials[0].EditGeometry();
    size_t i = 0;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1 && i < geometry.vertices.size(); ++x, ++i) geometry.vertices[i].colour = terrain.PackedColour(x, z);
    groundMesh->RebuildGeometry(0, false);
}

// ---- The terrain

Terrain::Terrain() = default;

Terrain::~Terrain()
{
    drawing.reset();
}

Vec3 Terrain::MeshPosition(int x, int z) const
{
    // k is 320/128, which is 2.5 world units per grid unit. Heights are scaled by the same k.
    const float k = MAP_WORLD_SIZE * 0.0078125f;
    float h = heightmap ? heightmap->GetHeightAt(x, z) : 0.0f;
    // x and z are mirrored about the grid centre with integer halving: on a 128 grid, x 0 gives
    // 160 and x 128 gives -160.
    return Vec3((float)(width / 2 - x) * k, h * k, (float)(height / 2 - z) * k);
}

uint32_t Terrain::PackedColour(int x, int z) const
{
    // Without a colour layer, or off the grid, the vertex is opaque white.
    if (colours.empty() || x < 0 || z < 0 || x >= width || z >= height) return 0xFFFFFFFFu;
    const TerrainColour& c = colours[(size_t)z * width + x];
    return (uint32_t)ColourByte(c.a) << 24 | (uint32_t)ColourByte(c.r) << 16 | (uint32_t)ColourByte(c.g) << 8 |
           (uint32_t)ColourByte(c.b);
}

void Terrain::Create(int width_, int height_)
{
    // Negative sizes become 0, which gives no chunks and no normals.
    width = std::max(width_, 0);
    height = std::max(height_, 0);
    // A 128-wide grid gets 4 chunks a side.
    chunksPerSide = width / TERRAIN_CHUNK_CELLS;
    // The alpha map is made anew for each level.
    alphaTexture = nullptr;
    if (TheTerrainHooks) TheTerrainHooks->GroundCreated(*this);
    Load(chunksPerSide);
    created = true;
}

void Terrain::Load(int count)
{
    // Free clears created, and Create sets it again only after Load.
    Free();
    // Cached rim heights belong to the old heightmap; RimProfile builds them again.
    rimProfile_.clear();
    heightmap = std::make_unique<Heightmap>(width, height, TERRAIN_VERTICAL_SCALE);
    char path[512];
    // Without a named height image, the flat image in the user folder is used.
    if (IsNone(TheScene.heightmapName))
        snprintf(path, sizeof path, "%s/heightmaps/clear.bmp", UserFolder);
    else
        CopyText(path, sizeof path, TheScene.heightmapName);
    heightmap->LoadImage(path);
    // Normals and the colour layer must exist before BuildMeshes, whose vertices read GetNormal
    // and PackedColour.
    UpdateNormals(0, 0, 0);

    char colourMap[256];
    CopyText(colourMap, sizeof colourMap, IsNone(TheScene.colourMapName) ? DEFAULT_COLOUR_MAP : TheScene.colourMapName);
    LoadColourMap(colourMap, false);
    BuildMeshes(count);

    if (TheGame) TheGame->ShowLoadingScreen("Creating Alpha Map", 0.75f, true);
    // The alpha map is made after the chunks so it can be handed to every ground submesh below.
    RefreshAlpha(true);
    for (auto& chunk : chunks)
        if (chunk->groundMesh)
            for (SubMesh& sub : chunk->groundMesh->subMeshes) sub.alphaMap = alphaTexture;
}

void Terrain::Free()
{
    chunks.clear();
    if (heightmap) heightmap->Free();
    heightmap.reset();
    // Its slopes go with it: a freed terrain answers as one never made.
    normals.clear();
    created = false;
}

void Terrain::BuildMeshes(int count)
{
    chunks.clear();
    // A negative count builds no chunks.
    chunksPerSide = std::max(count, 0);
    const int c = chunksPerSide;
    chunks.reserve((size_t)c * c);
    // BuildGroundMesh reads the holes, so they are gathered before the build and cleared after it.
    CollectCoverEntities();
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j) {
            auto chunk = std::make_unique<TerrainChunk>();
            // Each chunk's bounds are integer shares of the vertex range. On a 128 grid with 4 a
            // side, columns run 0..31, 31..63, 63..95 and 95..127, with neighbours sharing an
            // edge.
            int x0 = (width - 1) * j / c, x1 = (width - 1) * (j + 1) / c;
            int z0 = (height - 1) * i / c, z1 = (height - 1) * (i + 1) / c;
            chunk->BuildGroundMesh(*this, x0, z0, x1, z1);
            chunk->BuildSplatMesh(*this);
            chunks.push_back(std::move(chunk));
        }
    ClearCoverEntities();
}

void Terrain::RebuildMeshes(int size, int x, int z)
{
    rimProfile_.clear();
    float r = (float)size * 0.5f;
    for (auto& chunk : chunks) {
        // Chunks that miss the brush square of half-side size/2 are skipped. Size 10 at x 40 spans
        // 35..45, so the 31..63 chunk is refreshed and the 0..31 chunk is not.
        if (size != 0 && !((float)chunk->x0 <= (float)x + r && (float)chunk->x1 >= (float)x - r &&
                           (float)chunk->z0 <= (float)z + r && (float)chunk->z1 >= (float)z - r))
            continue;
        // Only ground vertices and colours are redone; splat meshes and texture coordinates stay.
        chunk->RefreshVertices(*this);
        chunk->RefreshColours(*this);
    }
}

void Terrain::ReloadSplatsAndMeshes(const char* colourMapName, bool modulate)
{
    LoadColourMap(colourMapName, modulate);
    RebuildMeshes(0, 0, 0);
}

void Terrain::UpdateNormals(int size, int x, int z)
{
    if (width <= 0 || height <= 0) return;
    // Reallocated and zeroed only when the grid size changes.
    if (normals.size() != (size_t)width * height) normals.assign((size_t)width * height, Vec3());
    // The square starts half its side before (x, z): size 10 at 40 covers 35..44.
    int side = size, left = x - (int)((float)size * 0.5f), top = z - (int)((float)size * 0.5f);
    if (size == 0) {
        side = width;
        left = top = 0;
    }
    // The six neighbours around a vertex, turning one way round it.
    static const int around[6][2] = {{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
    for (int vz = top; vz < top + side; ++vz)
        for (int vx = left; vx < left + side; ++vx) {
            if (!IsCellInside(vx, vz)) continue;
            Vec3& normal = normals[(size_t)vz * width + vx];
            bool border = false;
            // A vertex with any of its six neighbours off the grid points straight up.
            for (const auto& n : around) border = border || !IsCellInside(vx + n[0], vz + n[1]);
            if (border) {
                normal = Vec3(0.0f, 1.0f, 0.0f);
                continue;
            }
            Vec3 centre = GetGridVertex(vx, vz), sum;
            for (int i = 1; i <= 6; ++i) {
                const int* a = around[i - 1];
                // around[i % 6] pairs the last neighbour with the first, closing the fan of six
                // triangles.
                const int* b = around[i % 6];
                Vec3 p = GetGridVertex(vx + a[0], vz + a[1]), q = GetGridVertex(vx + b[0], vz + b[1]);
                Plane plane;
                PlaneFromPoints(&plane, &centre, &p, &q);
                sum += Vec3(plane.a, plane.b, plane.c);
            }
            // The six plane normals are averaged, then normalised.
            sum *= 1.0f / 6.0f;
            Vec3Normalize(&normal, &sum);
        }
}

void Terrain::ReleaseMeshes()
{
    // Nothing is released before a level is created.
    if (!created) return;
    for (auto& chunk : chunks) {
        if (chunk->groundMesh) chunk->groundMesh->ReleaseBuffers();
        if (chunk->splatMesh) chunk->splatMesh->ReleaseBuffers();
    }
    if (waterSet) waterSet->ReleaseAll();
    // OnResetDevice restores only after a release has happened.
    meshesReleased = true;
}

void Terrain::OnResetDevice()
{
    if (!meshesReleased) return;
    for (auto& chunk : chunks) {
        if (chunk->groundMesh) chunk->groundMesh->RestoreBuffers();
        if (chunk->splatMesh) chunk->splatMesh->RestoreBuffers();
    }
    // The alpha map is made again and cleared before the water returns.
    RefreshAlpha(true);
    if (waterSet) waterSet->RestoreAll();
    meshesReleased = false;
}
