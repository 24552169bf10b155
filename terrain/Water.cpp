/*
 * Builds a level's water, or lava, surfaces from the heightmap and answers where they are seen.
 * Build floods the cells around each vertex lower than the water level, LabelRegion splits the
 * flooded cells into connected regions, and each region becomes one flat mesh with depth and
 * sunlight baked into its vertex colours. BuildZones then cuts those meshes into zones of surface
 * points that lie well above the ground. It reads the meshes and the terrain that Build stored, so
 * Build must run first. The visibility queries and RandomPointInVisibleZone ask the installed
 * hooks which boxes are in view, and ReleaseAll and RestoreAll follow the device's buffer loss and
 * return.
 */
#include "terrain/Water.h"

#include "host/System.h"
#include "platform/RandomUtil.h"
#include "render/IndexedMesh.h"
#include "terrain/Environment.h"
#include "terrain/Heightmap.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The water lies at one height unit: every lower cell is flooded.
constexpr float WATER_LEVEL = 1.0f;
// Zone points lie at least this far above the ground under them.
constexpr float ZONE_POINT_CLEARANCE = 0.5f;
// Surface texture coordinates repeat this often across the map.
constexpr float SURFACE_TEXTURE_REPEAT = 12.0f;

// One grid step in world units: the map's world size divided by 128.
float Unit() { return MAP_WORLD_SIZE * 0.0078125f; }

// With no hooks installed every box counts as in view.
bool InView(const Vec3& min, const Vec3& max)
{
    return !TheTerrainHooks || TheTerrainHooks->BoxInView(min, max);
}

// Truncates, then clamps to a byte: 0.5 gives 127, 1.2 gives 255 and negatives give 0.
uint32_t ByteOf(float v)
{
    return (uint32_t)std::clamp((int)(v * 255.0f), 0, 255);
}

}  // namespace

// Finds the first cell marked 1, scanning rows 0 to h-2 and columns 0 to w-2, and gives it the
// counter's current value. It then relabels every 4-connected cell marked 1 and returns false when
// there is no seed or the input does not fit the terrain.
bool LabelRegion(const Terrain& terrain, std::vector<int>& cells, int* counter)
{
    const int w = terrain.width, h = terrain.height;
    if (w < 3 || h < 3 || cells.size() != (size_t)w * h || !counter) return false;
    int seedX = -1, seedZ = -1;
    for (int z = 0; z <= h - 2 && seedX < 0; ++z)
        for (int x = 0; x <= w - 2; ++x)
            if (cells[(size_t)z * w + x] == 1) {
                seedX = x, seedZ = z;
                break;
            }
    if (seedX < 0) return false;

    // The counter moves past the label it hands out, so successive calls give successive labels.
    const int region = (*counter)++;
    cells[(size_t)seedZ * w + seedX] = region;
    // Breadth first; the queue grows with the flood's front instead of dropping cells.
    std::vector<IntPoint> queue;
    queue.push_back(IntPoint(seedX, seedZ));
    static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (size_t next = 0; next < queue.size(); ++next) {
        IntPoint at = queue[next];
        for (const auto& step : steps) {
            int x = at.x + step[0], z = at.y + step[1];
            // The flood never enters the outermost ring of cells.
            if (x <= 0 || x >= w - 1 || z <= 0 || z >= h - 1) continue;
            int& cell = cells[(size_t)z * w + x];
            // A cell is relabelled before it is queued, so no cell enters the queue twice.
            if (cell != 1) continue;
            cell = region;
            queue.push_back(IntPoint(x, z));
        }
    }
    return true;
}

WaterSet::WaterSet() = default;
WaterSet::~WaterSet() = default;

float WaterSet::GetWorldScale() const
{
    return scale * Unit();
}

void WaterSet::Clear()
{
    // Frees the meshes only; scale and terrain_ keep their values until Build sets them.
    for (auto& mesh : meshes) mesh.reset();
    count = 0;
    lava = false;
}

void WaterSet::Build(const Terrain& terrain)
{
    Clear();
    scale = 1.0f;
    // Kept for BuildZones' clearance test, so the terrain has to outlive this set.
    terrain_ = &terrain;
    const int w = terrain.width, h = terrain.height;
    // With fewer than five vertices per side, no vertex lies inside the two outer rings to start a
    // flood.
    if (!terrain.heightmap || w < 5 || h < 5) return;
    const Heightmap& hm = *terrain.heightmap;
    const float k = Unit();
    std::vector<int> vertexRegions((size_t)w * h, 0), cellRegions((size_t)w * h, 0);
    auto at = [w](int x, int z) { return (size_t)z * w + x; };

    // A low vertex floods the four cells around it. The outer two rings never start a flood.
    for (int z = 2; z <= h - 3; ++z)
        for (int x = 2; x <= w - 3; ++x)
            if (hm.GetHeightAt(x, z) * k < WATER_LEVEL * k) {
                // Each cell is named by its low-x, low-z corner: a low vertex at (2,2) floods
                // cells (1,1), (2,1), (1,2) and (2,2).
                cellRegions[at(x, z)] = cellRegions[at(x - 1, z)] = 1;
                cellRegions[at(x, z - 1)] = cellRegions[at(x - 1, z - 1)] = 1;
            }
    // Labels start at 2, so 0 (dry) and 1 (flooded but unlabelled) stay distinct. At most
    // MAX_SURFACES regions are labelled, and any cells left at 1 get no mesh.
    int regions = 2;
    for (int i = 0; i < MAX_SURFACES; ++i)
        if (!LabelRegion(terrain, cellRegions, &regions)) break;

    const Environment* environment = Environment::GetCurrent();
    lava = environment && strcmp(environment->name, "lava") == 0;
    // With no hooks installed, a temporary default object supplies the sun direction.
    const Vec3 light = TheTerrainHooks ? TheTerrainHooks->LightDirection() : TerrainHooks().LightDirection();
    const Vec3 towardLight(-light.x, -light.y, -light.z);
    std::vector<int> index((size_t)w * h, -1);

    for (int r = 2; r < regions && count < MAX_SURFACES; ++r) {
        std::fill(vertexRegions.begin(), vertexRegions.end(), 0);
        // Each region cell from 2 to h-3 marks the 3 x 3 block of vertices around it. This covers
        // every corner that the triangle pass below will look up.
        for (int z = 2; z <= h - 3; ++z)
            for (int x = 2; x <= w - 3; ++x)
                if (cellRegions[at(x, z)] == r)
                    for (int j = z - 1; j <= z + 1; ++j)
                        for (int i = x - 1; i <= x + 1; ++i) vertexRegions[at(i, j)] = r;
        size_t vertices = std::count(vertexRegions.begin(), vertexRegions.end(), r);
        size_t cells = std::count(cellRegions.begin(), cellRegions.end(), r);
        // A label with no cells ends the building, since higher labels were never handed out.
        if (vertices == 0 || cells == 0) break;

        auto mesh = std::make_unique<IndexedMesh>();
        snprintf(mesh->name, sizeof mesh->name, lava ? "lava_%d" : "water_%d", count);
        mesh->materials.resize(1);
        MeshMaterial& material = mesh->materials[0];
        if (lava) {
            CopyText(material.textureName, sizeof material.textureName, "Data/textures/lava_river.dds");
            CopyText(material.normalMapName, sizeof material.normalMapName, "Data/textures/waves.dds");
            CopyText(material.specularMapName, sizeof material.specularMapName, "Data/textures/red.dds");
            CopyText(material.effectName, sizeof material.effectName, "Data/shaders/lava.fx");
        } else {
            CopyText(material.textureName, sizeof material.textureName, "Data/textures/white.dds");
            CopyText(material.normalMapName, sizeof material.normalMapName, "Data/textures/waves.dds");
            CopyText(material.specularMapName, sizeof material.specularMapName, "Data/textures/white.dds");
            CopyText(material.blendTextureName, sizeof material.blendTextureName,
                     "Data/textures/final/ground/smallstones.dds");
            CopyText(material.effectName, sizeof material.effectName, "Data/shaders/reflect_refract.fx");
        }
        CopyText(material.techniqueName, sizeof material.techniqueName, "main");
        material.repeatU = material.repeatV = 1.0f;

        MeshGeometry& geometry = material.EditGeometry();
        geometry.vertices.reserve(vertices);
        // Maps grid vertex to mesh vertex for this region only, -1 meaning not in the mesh.
        std::fill(index.begin(), index.end(), -1);
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                if (vertexRegions[at(x, z)] != r) continue;
                // The grid is centred on the origin, with row 0 at the positive z edge, and every
                // vertex is flat at scale grid steps.
                Vec3 p((float)(x - w / 2) * k, scale * k, (float)(h / 2 - z) * k);
                MeshVertex vertex;
                // The stored x is mirrored, and BuildZones' surfacePoint mirrors it back to
                // recover p.
                vertex.position = Vec3(-p.x, p.y, p.z);
                vertex.u = -((float)x / (float)w) * SURFACE_TEXTURE_REPEAT;
                vertex.v = ((float)z / (float)h) * SURFACE_TEXTURE_REPEAT;
                vertex.normal = Vec3(0.0f, 1.0f, 0.0f);
                // Alpha and green carry the depth of the water, red the light on the ground.
                float ground = terrain.GetHeight(p, nullptr, false);
                // Depth is in grid steps, clamped to 1: ground half a step below the surface gives
                // 0.5.
                float depth = ground < p.y ? std::clamp((p.y - ground) / k, 0.0f, 1.0f) : 0.0f;
                Vec3 normal = terrain.GetInterpolatedNormal(p);
                float lit = std::clamp(Vec3Dot(&normal, &towardLight) + 0.5f, 0.0f, 1.0f);
                // Blue carries a tenth of the depth: a depth of 1 with lit 0.5 packs as alpha 255,
                // red 127, green 255 and blue 25.
                vertex.colour = ByteOf(depth) << 24 | ByteOf(lit) << 16 | ByteOf(depth) << 8 | ByteOf(depth * 0.1f);
                index[at(x, z)] = (int)geometry.vertices.size();
                geometry.vertices.push_back(vertex);
            }
        for (int z = 0; z <= h - 2; ++z)
            for (int x = 0; x <= w - 2; ++x) {
                if (cellRegions[at(x, z)] != r) continue;
                int v00 = index[at(x, z)], v10 = index[at(x + 1, z)];
                int v01 = index[at(x, z + 1)], v11 = index[at(x + 1, z + 1)];
                // A cell with any corner missing from this region's mesh is left open.
                if (v00 < 0 || v10 < 0 || v01 < 0 || v11 < 0) continue;
                // Wound to face up, like the ground.
                geometry.triangles.push_back(MeshTriangle{{v00, v01, v10}});
                geometry.triangles.push_back(MeshTriangle{{v01, v11, v10}});
            }
        mesh->BuildBuffers(nullptr, false);
        // Surfaces fill slots 0 to count-1 in the order their labels were made.
        meshes[count++] = std::move(mesh);
    }
}

void WaterSet::BuildZones()
{
    // Every zone is emptied, so points from an earlier build never linger.
    for (WaterZone& zone : zones) zone = WaterZone();
    zoneCount = 0;
    for (int s = 0; s < count && zoneCount < MAX_ZONES; ++s) {
        const IndexedMesh* mesh = meshes[s].get();
        if (!mesh || mesh->materials.empty()) continue;
        // The mesh's box is where it is drawn: query space already.
        const Vec3 min = mesh->boundsMin, max = mesh->boundsMax;
        const float dx = std::fabs(max.x - min.x), dz = std::fabs(max.z - min.z);
        const std::vector<MeshVertex>& vertices = mesh->materials[0].Vertices();
        const int n = (int)vertices.size();
        // Undoes Build's mirrored x to give the surface point in query space.
        auto surfacePoint = [](const MeshVertex& vertex) {
            return Vec3(-vertex.position.x, vertex.position.y, vertex.position.z);
        };
        // Without a terrain every point counts as clear.
        auto clear = [this](const Vec3& p) {
            return !terrain_ || p.y - terrain_->GetHeight(p, nullptr, false) > ZONE_POINT_CLEARANCE;
        };

        // A small mesh becomes one zone covering its whole box.
        if (n < ZONE_SPLIT_VERTICES) {
            WaterZone& zone = zones[zoneCount++];
            zone.boxMin = min;
            zone.boxMax = max;
            for (const MeshVertex& vertex : vertices) {
                Vec3 p = surfacePoint(vertex);
                if ((int)zone.points.size() < n && clear(p)) zone.points.push_back(p);
            }
            zone.pointCount = (int)zone.points.size();
            continue;
        }
        // A large mesh is cut into 8 equal slabs along its longer horizontal side.
        const bool alongX = dz < dx;
        const float length = alongX ? dx : dz;
        // A per-slab point limit from the box's truncated area: a 40 by 16 box allows 640 / 8 + 8
        // = 88 points.
        const size_t capacity = (size_t)((int)dx * (int)dz / 8 + 8);
        // Once MAX_ZONES is reached, the rest of the slabs and meshes get no zone.
        for (int j = 0; j < 8 && zoneCount < MAX_ZONES; ++j) {
            WaterZone& zone = zones[zoneCount++];
            zone.boxMin = Vec3(min.x, min.y, min.z);
            zone.boxMax = Vec3(max.x, min.y, max.z);
            float from = (alongX ? min.x : min.z) + (float)j * length / 8.0f;
            float to = (alongX ? min.x : min.z) + (float)(j + 1) * length / 8.0f;
            (alongX ? zone.boxMin.x : zone.boxMin.z) = from;
            (alongX ? zone.boxMax.x : zone.boxMax.z) = to;
            for (const MeshVertex& vertex : vertices) {
                if (zone.points.size() >= capacity) break;
                Vec3 p = surfacePoint(vertex);
                // The tests are strict, so a vertex lying exactly on a slab boundary joins neither
                // slab.
                bool inside = p.x > zone.boxMin.x && p.x < zone.boxMax.x && p.z > zone.boxMin.z && p.z < zone.boxMax.z;
                if (inside && clear(p)) zone.points.push_back(p);
            }
            zone.pointCount = (int)zone.points.size();
        }
    }
}

void WaterSet::ReleaseAll()
{
    // Paired with RestoreAll around a device reset.
    for (int i = 0; i < count; ++i)
        if (meshes[i]) meshes[i]->ReleaseBuffers();
}

void WaterSet::RestoreAll()
{
    for (int i = 0; i < count; ++i)
        if (meshes[i]) meshes[i]->RestoreBuffers();
}

bool WaterSet::AnyVisible() const
{
    for (int i = 0; i < count; ++i) {
        const IndexedMesh* mesh = meshes[i].get();
        if (mesh && InView(mesh->boundsMin, mesh->boundsMax)) return true;
    }
    return false;
}

bool WaterSet::GetVisibleBox(Vec3* min, Vec3* max) const
{
    // Returns the union of the visible meshes' bounds. When nothing is visible it returns false
    // and leaves min and max unwritten.
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const IndexedMesh* mesh = meshes[i].get();
        if (!mesh || !InView(mesh->boundsMin, mesh->boundsMax)) continue;
        if (!any) {
            *min = mesh->boundsMin;
            *max = mesh->boundsMax;
        } else {
            Vec3Minimize(min, min, &mesh->boundsMin);
            Vec3Maximize(max, max, &mesh->boundsMax);
        }
        any = true;
    }
    return any;
}

bool WaterSet::RandomPointInVisibleZone(Vec3* out) const
{
    const WaterZone* chosen = nullptr;
    int seen = 0;
    for (int i = 0; i < zoneCount; ++i) {
        const WaterZone& zone = zones[i];
        if (zone.pointCount <= 0) continue;
        if (!InView(zone.boxMin, zone.boxMax)) continue;
        // Reservoir choice: every visible zone ends up equally likely. What is in view is the
        // camera's business, so only the cosmetic generator is drawn from.
        ++seen;
        // The k-th visible zone replaces the choice with chance 1/k. With three zones, the second
        // survives with 1/2 x 2/3 = 1/3.
        if (CosmeticRandom().Int(0, seen - 1) == 0) chosen = &zone;
    }
    if (!chosen) return false;
    // Any of the zone's points is equally likely. A null out still reports that a point exists.
    if (out) *out = chosen->points[(size_t)CosmeticRandom().Int(0, chosen->pointCount - 1)];
    return true;
}
