// The terrain's look, worked out on the CPU when a level is built or edited: the colour layer
// (vertex colours from the colour map, tinted by height for the environment), the class map
// (which ground texture a cell shows; the drawing bakes it, with the sunlight, into the alpha
// map), and the decoration splats scattered over flat ground.
#include "terrain/Terrain.h"

#include "host/ImageCodec.h"
#include "host/System.h"
#include "mechanics/Scene.h"
#include "platform/RandomUtil.h"
#include "render/IndexedMesh.h"
#include "terrain/Environment.h"
#include "terrain/Heightmap.h"
#include "terrain/TerrainHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Heights of the mid-height ground class (the terrain editor changes them).
float AutoTextureThresholds[2] = {1.6f, 5.0f};

namespace {

constexpr const char* DEFAULT_SPLAT_TEXTURE = "Data/textures/Splats/green_splats.dds";
constexpr const char* DEFAULT_SPLAT_NORMAL_MAP = "Data/textures/Splats/green_splats_sn.dds";
constexpr const char* SPLAT_EFFECT = "Data/shaders/splat.fx";

// The steepness (normal y) below which ground is a slope whatever its height.
constexpr float SLOPE_NORMAL_Y = 0.9f;
// Splats lie this far above the ground so that they never fight with it for depth.
constexpr float SPLAT_LIFT = 0.05f;
// Halton points tried per chunk, over a 31 x 31 area.
constexpr int SPLAT_TRIES = 128;
constexpr int SPLAT_AREA = 31;

}  // namespace

void Terrain::LoadColourMap(const char* name, bool modulate)
{
    char mapName[256];
    CopyText(mapName, sizeof mapName, name ? name : "");
    CopyText(TheScene.colourMapName, sizeof TheScene.colourMapName, mapName);
    if (width <= 0 || height <= 0) return;
    if (colours.size() != (size_t)width * height) colours.assign((size_t)width * height, TerrainColour());

    const Environment* environment = Environment::GetCurrent();
    EnvironmentTint tint = GetEnvironmentTint(environment ? environment->name : nullptr);
    Image image;
    bool haveImage = TheTerrainHooks && TheTerrainHooks->ReadColourMap(mapName, width, height, &image);
    const uint8_t* texels = haveImage ? image.Level(0, 0) : nullptr;
    size_t pitch = haveImage ? image.LevelPitch(0) : 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            TerrainColour& cell = colours[(size_t)y * width + x];
            // The outermost two rings fade the map's edge to nothing.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) {
                cell = TerrainColour{0.0f, 0.0f, 0.0f, 0.0f};
                continue;
            }
            if (!texels) {
                cell = TerrainColour();
                continue;
            }
            const uint8_t* texel = texels + (size_t)y * pitch + (size_t)x * 4;
            TerrainColour c{texel[2] / 255.0f, texel[1] / 255.0f, texel[0] / 255.0f, texel[3] / 255.0f};
            if (modulate) {
                cell.r *= c.r, cell.g *= c.g, cell.b *= c.b, cell.a *= c.a;
            } else {
                cell = c;
            }

            float h = heightmap ? heightmap->GetHeightAt(x, y) : 0.0f;
            if (h > 2.0f) {
                // High ground pales toward the environment's tint.
                float t = std::max((h - 2.0f) * 0.1f, 0.2f);
                cell.r = tint.r * t + c.r * 0.8f;
                cell.g = tint.g * t + c.g * 0.8f;
                cell.b = tint.b * t + c.b * 0.8f;
            } else if (h < AutoTextureThresholds[0]) {
                float f = 1.0f - 0.25f * std::max(1.0f - h, 0.0f);
                switch (tint.rule) {
                case LowGroundRule::DARKEN_RED_GREEN:
                    cell.r = f * c.r, cell.g = f * c.g, cell.b = c.b;
                    break;
                case LowGroundRule::DARKEN_RED_BLUE:
                    cell.r = f * c.r, cell.g = c.g, cell.b = f * c.b;
                    break;
                case LowGroundRule::GLOWING:
                    if (h < 1.11f) cell.r = 1.0f, cell.g = 0.7f, cell.b = 0.2f;
                    break;
                case LowGroundRule::NONE:
                    break;
                }
            }
        }
}

void Terrain::RefreshAlpha(bool clear)
{
    if (!heightmap || width <= 0 || height <= 0) return;
    const size_t cells = (size_t)width * height;
    if (classMap.size() != cells) classMap.assign(cells, 0);
    const Heightmap& hm = *heightmap;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            int z = height - 1 - j;
            float h = hm.GetHeightAt(i, z);
            float ny = normals.empty() ? 1.0f : GetNormal(i, z).y;
            int groundClass = (h >= AutoTextureThresholds[0] && h < AutoTextureThresholds[1]) ? 1 : 0;
            if (ny < SLOPE_NORMAL_Y) groundClass = 2;
            classMap[(size_t)j * width + i] = groundClass;
        }
    if (TheTerrainHooks) TheTerrainHooks->GroundClassesMade(*this, clear);
}

void TerrainChunk::BuildSplatMesh(const Terrain& terrain)
{
    const int across = x1 - x0, down = z1 - z0;
    splatMesh.reset();
    if (across <= 0 || down <= 0) return;
    splatCells.assign((size_t)across * down, 0);

    for (int i = 0; i < SPLAT_TRIES; ++i) {
        IntPoint p = HaltonPoint(i, SPLAT_AREA, SPLAT_AREA);
        if (p.x >= across || p.y >= down) continue;
        int x = x0 + p.x, z = z0 + p.y;
        int& cell = splatCells[(size_t)p.y * across + p.x];
        if (cell != 0 || !terrain.mapCells || terrain.mapCells[(size_t)z * terrain.width + x] != 0) continue;
        if (terrain.GetNormal(x, z).y < 0.5f) continue;
        cell = CosmeticRandom().Int(1, SPLAT_TILES);
    }

    auto mesh = std::make_unique<IndexedMesh>();
    snprintf(mesh->name, sizeof mesh->name, "splats_%d_%d", x0, z0);
    mesh->materials.resize(1);
    MeshMaterial& material = mesh->materials[0];
    const Environment* environment = Environment::GetCurrent();
    CopyText(material.textureName, sizeof material.textureName,
             environment ? environment->splat_texture : DEFAULT_SPLAT_TEXTURE);
    CopyText(material.normalMapName, sizeof material.normalMapName,
             environment ? environment->splat_normalmap : DEFAULT_SPLAT_NORMAL_MAP);
    CopyText(material.effectName, sizeof material.effectName, SPLAT_EFFECT);
    CopyText(material.techniqueName, sizeof material.techniqueName, "main");
    MeshGeometry& geometry = material.EditGeometry();

    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x) {
            int value = splatCells[(size_t)(z - z0) * across + (x - x0)];
            if (value <= 0) continue;
            // The atlas is 4 x 4 tiles; tile 1 sits at the low u and high v corner.
            float ua = (float)((value - 1) % 4) * 0.25f, va = (float)(3 - (value - 1) / 4) * 0.25f;
            float ub = ua + 0.25f, vb = va + 0.25f;
            const float corners[4][2] = {{ub, va}, {ua, va}, {ua, vb}, {ub, vb}};
            int turn = CosmeticRandom().Int(0, 3);
            const int cells[4][2] = {{x, z}, {x + 1, z}, {x + 1, z + 1}, {x, z + 1}};
            int base = (int)geometry.vertices.size();
            for (int k = 0; k < 4; ++k) {
                MeshVertex vertex;
                vertex.position = terrain.MeshPosition(cells[k][0], cells[k][1]) + Vec3(0.0f, SPLAT_LIFT, 0.0f);
                Vec3 normal = terrain.GetNormal(cells[k][0], cells[k][1]);
                vertex.normal = Vec3(-normal.x, normal.y, normal.z);
                vertex.colour = terrain.PackedColour(cells[k][0], cells[k][1]);
                vertex.u = corners[(turn + k) % 4][0];
                vertex.v = corners[(turn + k) % 4][1];
                geometry.vertices.push_back(vertex);
            }
            // Wound to face up, like the ground under it.
            geometry.triangles.push_back(MeshTriangle{{base, base + 3, base + 1}});
            geometry.triangles.push_back(MeshTriangle{{base + 1, base + 3, base + 2}});
        }
    if (geometry.vertices.empty()) return;
    mesh->BuildBuffers(nullptr, false);
    splatMesh = std::move(mesh);
}
