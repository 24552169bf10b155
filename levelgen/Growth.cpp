// Growth definitions and instances: the script reader, the instance list, merged meshes and
// drawing. The placing itself is GrowthPlacement.cpp.
#include "levelgen/Growth.h"

#include "host/Log.h"
#include "host/Random.h"
#include "host/System.h"
#include "levelgen/LevelTools.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "terrain/Terrain.h"
#include "world/CatalogueScript.h"
#include "world/Grid.h"
#include "world/GridQueries.h"

#include <algorithm>
#include <cstring>
#include <new>

// The catalogue that SetDefinitionByName and the Growth functions look names up in. While it is
// null they find nothing and change nothing. A GrowthDB's destructor clears it only when it points
// at that catalogue.
GrowthDB* TheGrowthDB = nullptr;
bool GrowthMarkerShown = false;

namespace {

// Maps a script keyword to a mesh category. Matching is case-insensitive and exact, so AddWall
// never takes AddWallCorner's lines.
struct CategoryWord {
    const char* word;
    int category;
};
const CategoryWord MESH_KEYWORDS[] = {
    {"AddTree", GROWTH_TREE},         {"AddPlant", GROWTH_PLANT},       {"AddRock", GROWTH_ROCK},
    {"AddMainBuilding", GROWTH_MAIN_BUILDING}, {"AddBuilding", GROWTH_BUILDING}, {"AddButtress", GROWTH_BUTTRESS},
    {"AddWall", GROWTH_WALL},         {"AddWallCorner", GROWTH_WALL_CORNER}, {"AddDoodad", GROWTH_DOODAD},
};

struct AlgorithmWord {
    const char* word;
    int algorithm;
};
// These are the words accepted after Algorithm. A word not listed leaves the definition's
// algorithm as it was.
const AlgorithmWord ALGORITHMS[] = {
    {"CITY", GROWTH_CITY}, {"WALLTEST", GROWTH_WALLTEST}, {"RUINS", GROWTH_RUINS}, {"GRASS", GROWTH_GRASS}};

}  // namespace

// The growth tool starts from these values: a 20 by 20 cell area and every weight 1. Scales run
// from 0.8 to 1.2 for tree, plant and rock, there are 0.1 objects per cell, and growth stays
// inside the area's ellipse.
void GrowthParams::SetDefaults()
{
    seed = 0;
    offset = Vec3();
    for (float& w : weights) w = 1.0f;
    width = height = 20;
    for (int i = 0; i < 3; ++i) {
        minimumScale[i] = 0.8f;
        maximumScale[i] = 1.2f;
    }
    density = 0.1f;
    blockCount = 0;
    circle = 1;
}

// ---- Instances

GrowthInstance::~GrowthInstance()
{
    Release();
}

void GrowthInstance::Release()
{
    // Without a grid no cell is loosened, but the objects and merged meshes are still dropped
    // below.
    const Grid* grid = CurrentGrid();
    // A cell is freed only while this instance is its occupant, so cells held by anything else
    // stay as they are. Its next link is cleared along with it.
    auto loosen = [&](int c, int r) {
        GridCell* cell = grid->GetCell(c, r);
        if (cell && cell->occupant == this) {
            cell->occupant = nullptr;
            cell->next = nullptr;
        }
    };
    for (const GrowthObject& object : objects) {
        if (!grid) break;
        // The cell it stands in, and every cell its turned mesh covers.
        int column, row;
        if (grid->WorldToCell(object.position, &column, &row)) loosen(column, row);
        IntRect rect;
        // When the turned footprint can't be worked out, only the cell the object stands in is
        // freed.
        if (!GetRotatedFootprintCells(&rect, object.mesh, object.position, object.rotation.y, object.scale.y)) continue;
        for (int r = rect.minY; r <= rect.maxY; ++r)
            for (int c = rect.minX; c <= rect.maxX; ++c) loosen(c, r);
    }
    objects.clear();
    // The merged meshes belong to this instance. Each is taken out of the mesh library before it
    // is deleted.
    for (Merged& m : merged) {
        if (TheMeshLibrary) TheMeshLibrary->RemoveMesh(m.mesh);
        delete m.mesh;
    }
    merged.clear();
}

// Claims only the cell under each object's position, not its whole footprint, and never a cell
// already occupied. Plants are skipped because they never block.
void GrowthInstance::TakeCells()
{
    const Grid* grid = CurrentGrid();
    if (!grid) return;
    for (const GrowthObject& object : objects) {
        if (object.category == GROWTH_PLANT) continue;
        GridCell* cell = grid->GetCellAt(object.position);
        if (cell && !cell->occupant) cell->occupant = this;
    }
}

void GrowthInstance::SetDefinitionByName(const char* name)
{
    GrowthDef* found = TheGrowthDB ? TheGrowthDB->FindDefinition(name) : nullptr;
    if (found) definition = found;
}

// Walks the category's list up to index, so walked ends as the smaller of index + 1 and the list's
// length. For example, a list of 3 gives list[1] and walked 2 for index 1, and null and walked 3
// for index 5. Without a definition, or with a category out of range, the result is null and
// walked is 0.
IndexedMesh* GrowthInstance::GetObjectAt(int category, int index, int* walked) const
{
    int n = 0;
    IndexedMesh* mesh = nullptr;
    if (definition && category >= 0 && category < GROWTH_CATEGORIES) {
        const std::vector<IndexedMesh*>& list = definition->lists[category];
        for (; n < (int)list.size() && n <= index; ++n) mesh = list[n];
        if (index >= (int)list.size()) mesh = nullptr;
    }
    if (walked) *walked = n;
    return mesh;
}

// ---- The catalogue

GrowthDB::GrowthDB(bool readScript)
{
    toolParameters.SetDefaults();
    if (readScript) Load();
    // Lets the level tools build their window for this catalogue. The destructor's matching call
    // runs before any instance is freed.
    if (TheLevelToolHooks) TheLevelToolHooks->GrowthCatalogueMade(*this);
}

GrowthDB::~GrowthDB()
{
    if (TheLevelToolHooks) TheLevelToolHooks->GrowthCatalogueGone(*this);
    // Instances are freed before the definitions they point at.
    ClearInstances();
    for (GrowthDef* d : definitions) delete d;
    if (TheGrowthDB == this) TheGrowthDB = nullptr;
}

bool GrowthDB::Load(const char* path)
{
    CatalogueScript in;
    const char* file = path ? path : SCRIPT;
    if (!in.Open(file)) {
        Log("ERROR growth: %s cannot be opened, nothing will grow\n", file);
        return false;
    }
    // Keywords before the first DefineGrowth have no definition to fill and are skipped.
    GrowthDef* current = nullptr;
    while (const char* token = in.Next()) {
        std::string key = token;
        if (key == "DefineGrowth") {
            std::string name = in.Word();
            // A failed allocation ends the reading, but Load still returns true with the
            // definitions read so far.
            current = new (std::nothrow) GrowthDef();
            if (!current) break;
            CopyText(current->name, sizeof current->name, name.c_str());
            // Duplicate names are all kept; FindDefinition returns the first one in file order.
            definitions.push_back(current);
            continue;
        }
        if (!current) continue;
        const char* k = key.c_str();
        bool done = false;
        for (const CategoryWord& c : MESH_KEYWORDS) {
            if (StrICmp(k, c.word) != 0) continue;
            done = true;
            std::string mesh = in.Word();
            std::vector<IndexedMesh*>& list = current->lists[c.category];
            // A category holds at most MAX_MESHES. The mesh past that limit gets a warning and is
            // never loaded.
            if ((int)list.size() >= GrowthDef::MAX_MESHES) {
                in.Warn("growth %s: %s holds %d meshes already, %s is left out", current->name, c.word,
                        GrowthDef::MAX_MESHES, mesh.c_str());
                break;
            }
            // A mesh the library can't load is left out here without a warning.
            IndexedMesh* loaded = LoadLibraryMesh(mesh.c_str(), true);
            if (loaded) list.push_back(loaded);
            break;
        }
        if (done) continue;
        if (StrICmp(k, "colormode") == 0) {
            // colormode is handed to Skin when RebuildMergedMeshes builds the instance's meshes.
            in.Int(k, &current->colormode);
        } else if (StrICmp(k, "population") == 0) {
            // Objects per cell: more than one has no room.
            in.Float(k, &current->population, 0.0f, 1.0f);
        } else if (StrICmp(k, "treepercent") == 0) {
            in.Float(k, &current->treepercent);
        } else if (StrICmp(k, "plantpercent") == 0) {
            in.Float(k, &current->plantpercent);
        } else if (StrICmp(k, "rockpercent") == 0) {
            in.Float(k, &current->rockpercent);
        } else if (StrICmp(k, "Algorithm") == 0) {
            std::string word = in.Word();
            for (const AlgorithmWord& a : ALGORITHMS)
                if (StrICmp(word.c_str(), a.word) == 0) current->algorithm = a.algorithm;
        }
    }
    return true;
}

GrowthDef* GrowthDB::FindDefinition(const char* name) const
{
    // Names compare case-insensitively; a null name finds nothing.
    if (!name) return nullptr;
    for (GrowthDef* d : definitions)
        if (StrICmp(d->name, name) == 0) return d;
    return nullptr;
}

GrowthInstance* GrowthDB::CreateInstance(const char* name, const Vec3& centre, bool restored)
{
    // Cleared first, so every failed call leaves no instance selected.
    selected = nullptr;
    GrowthDef* definition = FindDefinition(name);
    if (!definition) return nullptr;
    if ((int)instances.size() >= MAX_INSTANCES) {
        Log("WARNING growth: %d instances stand already, %s is not grown\n", MAX_INSTANCES, name);
        return nullptr;
    }
    GrowthInstance* instance = new (std::nothrow) GrowthInstance();
    if (!instance) return nullptr;
    CopyText(instance->name, sizeof instance->name, "GrowthInstance");
    instance->definition = definition;
    instance->centre = centre;
    instance->SetPosition(centre);
    // The struct is assigned, so later edits to the tool's parameters don't reach this instance.
    instance->parameters = toolParameters;
    instance->restored = restored;
    instance->flags |= ENTITY_STATIC;
    instances.push_back(instance);
    selected = instance;
    return instance;
}

void GrowthDB::ClearInstances()
{
    // Each instance's destructor releases its cells and merged meshes before it is freed.
    for (GrowthInstance* instance : instances) delete instance;
    instances.clear();
    selected = nullptr;
}

void GrowthDB::RegrowAll()
{
    for (GrowthInstance* instance : instances) {
        // Restored instances are lifted too, though the objects they keep are not moved.
        instance->centre.y = TheTerrain.GetHeight(instance->centre);
        // A restored instance that has no objects grows like a new one.
        if (instance->restored && !instance->objects.empty()) {
            instance->TakeCells();
            continue;
        }
        instance->Grow();
    }
    // A second pass, after every instance has grown or retaken its cells. It also builds the
    // meshes of restored instances, which skipped Grow.
    for (GrowthInstance* instance : instances) Growth::RebuildMergedMeshes(instance);
}

// ---- Shared operations

namespace Growth {

void ApplyEnvironmentDefinition(const char* name)
{
    GrowthDef* definition = TheGrowthDB ? TheGrowthDB->FindDefinition(name) : nullptr;
    if (!definition) return;
    for (GrowthInstance* instance : TheGrowthDB->instances) {
        // Instances without any definition take the named one as well.
        if (instance->definition && instance->definition->algorithm != GROWTH_NONE) continue;
        instance->definition = definition;
        PickRandomVariant(instance);
        RebuildMergedMeshes(instance);
    }
}

void PickRandomVariant(GrowthInstance* instance)
{
    if (!instance || !instance->definition) return;
    for (GrowthObject& object : instance->objects) {
        if (object.category < 0 || object.category >= GROWTH_CATEGORIES) continue;
        const std::vector<IndexedMesh*>& list = instance->definition->lists[object.category];
        // An empty list leaves the object without a mesh, and RebuildMergedMeshes then skips it.
        if (list.empty()) {
            object.variant = 0;
            object.mesh = nullptr;
            continue;
        }
        // For example, a list of 3 meshes gives variant 0, 1 or 2: the remainder of Rand() divided
        // by 3.
        object.variant = Rand() % (int)list.size();
        object.mesh = list[object.variant];
    }
}

void RebuildMergedMeshes(GrowthInstance* instance)
{
    if (!instance) return;
    // The bounds start inverted so that the first merged mesh sets both. With no merged mesh they
    // stay at 1000 and -1000.
    instance->boundsMin = Vec3(1000.0f, 1000.0f, 1000.0f);
    instance->boundsMax = Vec3(-1000.0f, -1000.0f, -1000.0f);
    for (GrowthInstance::Merged& m : instance->merged) {
        if (TheMeshLibrary) TheMeshLibrary->RemoveMesh(m.mesh);
        delete m.mesh;
    }
    instance->merged.clear();
    for (const GrowthObject& object : instance->objects) {
        if (!object.mesh) continue;
        Matrix turn, size, move, m1, matrix;
        // Converts degrees to radians by multiplying by pi/180; only the y turn is used.
        MatrixRotationY(&turn, object.rotation.y * 0.0174532924f);
        MatrixScaling(&size, object.scale.x, object.scale.y, object.scale.z);
        // The position's x is negated in the translation, while y and z are used as they are.
        MatrixTranslation(&move, -object.position.x, object.position.y, object.position.z);
        // Turn, scale and move are multiplied in that order into one matrix per object.
        MatrixMultiply(&m1, &turn, &size);
        MatrixMultiply(&matrix, &m1, &move);
        GrowthInstance::Merged* entry = nullptr;
        // There is one merged mesh per distinct source mesh, and objects sharing a source add
        // their matrix to the same one.
        for (GrowthInstance::Merged& m : instance->merged)
            if (m.source == object.mesh) entry = &m;
        if (!entry) {
            // A new source beyond MAX_MERGED is logged and its object is not drawn. Objects whose
            // source is already merged still go in.
            if ((int)instance->merged.size() >= GrowthInstance::MAX_MERGED) {
                Log("WARNING growth: an instance draws %d meshes already, %s is left out\n", GrowthInstance::MAX_MERGED,
                    object.mesh->name);
                continue;
            }
            IndexedMesh* mesh = new (std::nothrow) IndexedMesh();
            if (!mesh) continue;
            // The first object of a source passes the source mesh; later objects of that source
            // call AddInstance with null.
            if (mesh->AddInstance(matrix, false, object.mesh) < 0) {
                delete mesh;
                continue;
            }
            instance->merged.push_back({object.mesh, mesh});
            continue;
        }
        entry->mesh->AddInstance(matrix, false, nullptr);
    }
    // Without a definition, colour mode 1 is used, the same as a definition's default.
    const int colormode = instance->definition ? instance->definition->colormode : 1;
    for (GrowthInstance::Merged& m : instance->merged) {
        // Each merged mesh is skinned before its bounds widen the instance's bounds.
        m.mesh->Skin(0, true, colormode, false);
        Vec3Minimize(&instance->boundsMin, &instance->boundsMin, &m.mesh->boundsMin);
        Vec3Maximize(&instance->boundsMax, &instance->boundsMax, &m.mesh->boundsMax);
    }
}

}  // namespace Growth
