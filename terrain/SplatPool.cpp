/*
 * Keeps 32 prepared splat entities, each on exactly one of two pooled lists, free or active. Init
 * clones the Scene's "splat" primitive mesh into every entry and puts them all on free. Add moves
 * one entry to active, or relays the active entry with the least time left, shapes its mesh to the
 * ground at the cell centre and gives it stage-0 textures. Update counts each active entry down,
 * rewrites its fading alpha, steps blood through its five texture stages and returns expired
 * entries to free. Texture names are only written into the materials, and texturesDue tells the
 * drawing to fetch them.
 */
#include "terrain/SplatPool.h"

#include "host/System.h"
#include "mechanics/Scene.h"
#include "render/IndexedMesh.h"
#include "world/Entity.h"
#include "world/Grid.h"

#include <cmath>
#include <cstdio>
#include <new>

SplatPool* TheSplats = nullptr;

namespace {

// Indexed by stage 0..4; StageTexture clamps the stage before it reads either table.
const char* const RED_STAGES[SplatPool::STAGES] = {
    "data/textures/Splats/blood_0.dds", "data/textures/Splats/blood_1.dds", "data/textures/Splats/blood_2.dds",
    "data/textures/Splats/blood_3.dds", "data/textures/Splats/blood_4.dds"};
const char* const GREEN_STAGES[SplatPool::STAGES] = {
    "data/textures/Splats/blood_green_0.dds", "data/textures/Splats/blood_green_1.dds",
    "data/textures/Splats/blood_green_2.dds", "data/textures/Splats/blood_green_3.dds",
    "data/textures/Splats/blood_green_4.dds"};
// Cracked ground uses one texture for every stage and has its own normal map, while both blood
// kinds use NO_NORMALS.
const char* const CRACKED_GROUND = "data/textures/Splats/crackedGround.dds";
const char* const CRACKED_GROUND_NORMALS = "data/textures/Splats/crackedGround_sn.dds";
const char* const NO_NORMALS = "data/textures/normalMapNone.dds";

// The stage's textures by name; the drawing fetches them when it draws the splat (DrawSplats).
void SetMaterialTextures(IndexedMesh* mesh, const char* diffuse, const char* normal)
{
    // Every material of the mesh gets the same pair; snprintf with "%s" cuts a name longer than
    // the field rather than writing past it.
    if (!mesh) return;
    for (MeshMaterial& material : mesh->materials) {
        snprintf(material.textureName, sizeof material.textureName, "%s", diffuse);
        snprintf(material.normalMapName, sizeof material.normalMapName, "%s", normal);
    }
}

}  // namespace

// Only x and z move and y is kept: a cell whose corner is at x 10, z 20 with cellSize 2.5 gives x
// 11.25, z 21.25.
Vec3 SnapToCellCentre(const Vec3& position)
{
    Grid* grid = CurrentGrid();
    int column = 0, row = 0;
    // Without a current grid, or when WorldToCell refuses the point, the position comes back
    // unchanged.
    if (!grid || !grid->WorldToCell(position, &column, &row)) return position;
    Vec3 corner = grid->CellToWorld(column, row);
    return Vec3(corner.x + grid->cellSize * 0.5f, position.y, corner.z + grid->cellSize * 0.5f);
}

const char* SplatPool::StageTexture(int kind, int stage)
{
    // Stage 7 reads stage 4 and -1 reads stage 0; any kind other than green blood or cracked
    // ground gets the red textures.
    if (stage < 0) stage = 0;
    if (stage >= STAGES) stage = STAGES - 1;
    if (kind == SPLAT_GREEN_BLOOD) return GREEN_STAGES[stage];
    if (kind == SPLAT_CRACKED_GROUND) return CRACKED_GROUND;
    return RED_STAGES[stage];
}

const char* SplatPool::NormalTexture(int kind)
{
    return kind == SPLAT_CRACKED_GROUND ? CRACKED_GROUND_NORMALS : NO_NORMALS;
}

// entries_ stays null when Init never succeeded, so the loop is skipped and only a null array is
// deleted.
SplatPool::~SplatPool()
{
    if (entries_)
        for (int i = 0; i < CAPACITY; ++i) delete entries_[i].entity;
    delete[] entries_;
}

void SplatPool::Init()
{
    // A successful Init is never repeated, but a missing template leaves initialised false so the
    // next call tries again.
    if (initialised) return;
    Entity* primitive = TheScene.FindPrimitive("splat");
    if (!primitive || !primitive->mesh) return;
    lifetime = LIFETIME;
    // From here every entry is on exactly one list: Add, Update and ClearActive only move entries
    // between them.
    active.Init(CAPACITY);
    free.Init(CAPACITY);
    entries_ = new Entry[CAPACITY]();
    for (int i = 0; i < CAPACITY; ++i) {
        Entry& entry = entries_[i];
        entry.entity = new Entity();
        IndexedMesh* mesh = new IndexedMesh();
        // Each entry needs its own copy because Add reshapes it to the ground and Update rewrites
        // its vertex colours.
        mesh->Clone(*primitive->mesh);
        entry.entity->AdoptMesh(mesh);
        snprintf(entry.entity->name, sizeof entry.entity->name, "blood");
        entry.entity->scale = primitive->scale;
        entry.entity->world = primitive->world;
        entry.entity->flags |= ENTITY_SPLAT;
        SetMaterialTextures(mesh, RED_STAGES[0], NO_NORMALS);
        entry.texturesDue = true;
        // Update's step is never -1, so a fadeStep of -1 forces the first alpha write.
        entry.fadeStep = -1;
        free.PushBack(&entry);
    }
    initialised = true;
}

void SplatPool::SetTextures(Entry* entry, int stage)
{
    SetMaterialTextures(entry->entity->mesh, StageTexture(entry->kind, stage), NormalTexture(entry->kind));
    entry->texturesDue = true;
}

void SplatPool::Add(const Vec3& position, int kind)
{
    if (!initialised) return;
    // A kind outside 0..2 is laid as red blood.
    if (kind < 0 || kind >= SPLAT_KIND_COUNT) kind = SPLAT_RED_BLOOD;
    Vec3 at = SnapToCellCentre(position);
    Entry* entry = nullptr;
    // With a null previous node, Unlink removes the head.
    if (free.head) {
        entry = free.head->value;
        free.Unlink(nullptr, free.head);
        active.PushBack(entry);
    } else {
        // All in use: the one nearest its end is laid again, keeping its place in the list.
        for (auto* node = active.head; node; node = node->next)
            if (!entry || node->value->timeLeft < entry->timeLeft) entry = node->value;
    }
    // Null only when both lists are empty.
    if (!entry) return;
    // All per-life state is reset, so a relaid active entry starts again at full alpha and stage
    // 0.
    entry->timeLeft = lifetime;
    entry->fadeStep = -1;
    entry->textureStep = 0;
    entry->kind = kind;
    IndexedMesh* mesh = entry->entity->mesh;
    // Each submesh is shaped to the ground around the snapped point, not the raw position.
    for (int i = 0; mesh && i < mesh->SubMeshCount(); ++i) mesh->ConformToTerrain(i, at, false, 0);
    SetTextures(entry, 0);
    // The entity's height is fixed at 0.04; the y of at is not used here.
    entry->entity->SetPosition(Vec3(at.x, 0.04f, at.z));
    entry->entity->flags |= ENTITY_SPLAT;
}

void SplatPool::Update(float dt)
{
    // Unlink needs the node before the one removed, and previous does not advance past a removed
    // node, so it still precedes next.
    auto* previous = static_cast<PooledList<Entry*>::Node*>(nullptr);
    for (auto* node = active.head; node;) {
        Entry* entry = node->value;
        entry->timeLeft -= dt;
        if (entry->timeLeft <= 0.0f) {
            auto* next = node->next;
            active.Unlink(previous, node);
            free.PushBack(entry);
            node = next;
            continue;
        }
        // f is the share of life left: 1 when laid, falling towards 0.
        float f = entry->timeLeft / lifetime;
        // With lifetime 8 and 6 seconds left, f is 0.75 and step is 24. Alpha is written only when
        // the step changes, once per 1/32 of the lifetime.
        int step = (int)(32.0f * f);
        if (step != entry->fadeStep) {
            uint32_t alpha = f >= 1.0f ? 255u : f <= 0.0f ? 0u : (uint32_t)(f * 255.0f + 0.5f);
            IndexedMesh* mesh = entry->entity->mesh;
            // Alpha sits in the top byte over white RGB: f 0.75 gives 191, so 0xBFFFFFFF.
            for (int i = 0; mesh && i < mesh->SubMeshCount(); ++i) mesh->SetVertexColours(i, alpha << 24 | 0xffffff);
            entry->fadeStep = step;
        }
        if (entry->kind != SPLAT_CRACKED_GROUND) {
            // The stain spreads through its stages in the first moments of its life.
            float used = 1.0f - f;
            // Stages count from the time already used. With lifetime 8, stage 1 comes after 0.08 s
            // and stage 4 after 0.32 s. Before 0.08 s the current stage is kept.
            int stage = used > 0.04f ? 4 : used > 0.03f ? 3 : used > 0.02f ? 2 : used > 0.01f ? 1 : entry->textureStep;
            if (stage != entry->textureStep) {
                entry->textureStep = stage;
                SetTextures(entry, stage);
            }
        }
        // previous advances only past nodes that stay on the list.
        previous = node;
        node = node->next;
    }
}

// Entries keep their entity and fields, and Add resets them when they are laid again.
void SplatPool::ClearActive()
{
    while (active.head) {
        free.PushBack(active.head->value);
        active.Unlink(nullptr, active.head);
    }
}
