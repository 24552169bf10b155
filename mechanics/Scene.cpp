/*
 * Keeps the level's entities and runs their frame. The master list is cut into segments by marker
 * entities linked once in InitLists: each entity sits after its kind's marker, so a segment is a
 * walk from its marker to the next. Side lists hold terrain objects, translucent ones, splats,
 * primitives and the dead awaiting freeing. Removal during a walk goes through RemoveFrom, which
 * steps any of the three cursors (typed_, category_, update_) back one node, so the walk resumes
 * after the removed entity. For drawing, NoteTickPoses records each entity's pose before a tick
 * and CarryPoses/RestoreTickPoses (scoped by CarriedPoses) swap in an in-between pose and back.
 */
#include "mechanics/Scene.h"

#include "campaign/PlayerProfile.h"
#include "host/Log.h"
#include "host/System.h"
#include "host/WorldGuard.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Objectives.h"
#include "mechanics/ScreenHooks.h"
#include "platform/Timer.h"
#include "render/AnimLibrary.h"
#include "terrain/Skybox.h"
#include "render/Animation.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Effects.h"
#include "world/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

Scene TheScene;

namespace {

// One name per marker, in the order InitLists links them into the master list: segment i begins
// right after the marker named by entry i.
const char* const MarkerNames[Scene::MARKER_COUNT] = {
    "MarkerUnit",         "MarkerAirUnit",      "MarkerBuilding",        "MarkerEnemyUnit",
    "MarkerEnemyAirUnit", "MarkerEnemyBuiling", "MarkerNeutralBuilding", "MarkerResource",
    "MarkerItem",         "MarkerCollision",    "MarkerUnsorted",        "MarkerLast",
};

}  // namespace

Scene::Scene() = default;

// Frees only what the scene allocated for itself, each path's point array and the marker entities;
// listed entities are freed by ReleaseEntities, not here.
Scene::~Scene()
{
    for (PooledList<ScenePath>::Node* node = paths.head; node; node = node->next) delete[] node->value.points;
    for (Entity*& marker : markers_) {
        delete marker;
        marker = nullptr;
    }
}

// ---- Life

bool Scene::InitLists()
{
    // Calling it again once the lists exist changes nothing, so Init may run at every level.
    if (IsReady()) return true;
    bool made = master.Init(MASTER_NODES) && removed.Init(REMOVED_NODES) && primitives.Init(PRIMITIVE_NODES) &&
                terrainObjects.Init(CATEGORY_NODES) && translucent.Init(CATEGORY_NODES) &&
                splats.Init(CATEGORY_NODES) && lights.Init(LIGHT_NODES) && paths.Init(PATH_NODES);
    if (!made) {
        Log("ERROR Scene: no memory for the entity lists\n");
        master.Free();
        return false;
    }
    // Each marker goes after the previous one, so the master list starts as the markers alone, in
    // segment order.
    Node* previous = nullptr;
    for (int i = 0; i < MARKER_COUNT; ++i) {
        Entity* marker = new Entity();
        CopyText(marker->name, sizeof marker->name, MarkerNames[i]);
        marker->flags = ENTITY_LIST_MARKER;
        markers_[i] = marker;
        previous = master.InsertAfter(previous, marker);
        // An entity is later inserted right after its segment's marker, so each segment reads
        // newest first.
        segmentHeads[i] = previous;
    }
    sceneFlags = 0;
    heightmapScale = 1.0f;
    return true;
}

void Scene::Init()
{
    InitLists();
    // The libraries are made once and outlive levels; ReleaseLibraries is what frees them.
    if (!TheMeshLibrary) TheMeshLibrary = new MeshLibrary();
    if (!TheAnimLibrary) TheAnimLibrary = new AnimLibrary();
}

void Scene::ReleaseLibraries()
{
    // The sky is one of the library's meshes.
    Skybox::mesh = nullptr;
    // The sky's pointers reach into library data and are cleared before it is deleted, so the
    // skybox never holds freed memory.
    Skybox::texture = nullptr;
    delete TheMeshLibrary;
    TheMeshLibrary = nullptr;
    delete TheAnimLibrary;
    TheAnimLibrary = nullptr;
}

void Scene::ClearRemoved()
{
    sceneFlags = 0;
    groundDrawn = false;
    heightmapScale = 1.0f;
    // What died during the level is freed with it; an entity that went back into a list
    // meanwhile is that list's again.
    std::vector<Entity*> dead;
    // An entity can be pushed onto the removed list more than once; collecting each pointer once
    // keeps it from being deleted twice.
    for (Node* node = removed.head; node; node = node->next)
        if (node->value && std::find(dead.begin(), dead.end(), node->value) == dead.end()) dead.push_back(node->value);
    // The list is emptied before anything is freed, so none of its nodes ever points at a deleted
    // entity.
    removed.Clear();
    for (Entity* entity : dead) {
        // Agents are never deleted here, and an entity still in master or a draw list belongs to
        // that list.
        if ((entity->flags & ENTITY_AGENT) || IsHeld(entity)) continue;
        // Effects and the grid cell let go of it first so neither keeps a pointer to freed memory.
        ForgetEffectsOf(entity);
        entity->LeaveGridCell();
        delete entity;
    }
}

void Scene::ReleaseEntities()
{
    std::vector<Entity*> all;
    // An entity can sit in several lists at once; gathering each pointer once means each is torn
    // down once.
    for (EntityList* list : {&master, &terrainObjects, &splats, &translucent, &removed, &primitives})
        for (Node* node = list->head; node; node = node->next)
            if (node->value && !IsMarker(node->value) && std::find(all.begin(), all.end(), node->value) == all.end())
                all.push_back(node->value);
    // Every walk is ended before nodes go away, so no cursor is left on a freed node.
    EndIteration();
    category_ = Cursor();
    categoryIndex_ = -1;
    for (EntityList* list : {&terrainObjects, &splats, &translucent, &removed, &primitives}) list->Clear();
    // The master list keeps its markers, and each entity taken out is reported to TheEntitySums so
    // the sums stay in step.
    if (IsReady()) {
        // Only the markers stay.
        for (Entity* entity : all)
            if (master.Remove(entity)) TheEntitySums.Unlisted(entity);
    }
    AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
    for (Entity* entity : all) {
        if (TheGame) TheGame->ForgetEntity(entity);
        ForgetEffectsOf(entity);
        entity->LeaveGridCell();
        // A pool agent returned here is reused by the registry, not freed.
        if (entity->flags & ENTITY_AGENT) {
            // The Scene never frees an agent: the pool's go back to it, others are their
            // owner's.
            Agent* agent = static_cast<Agent*>(entity);
            if (registry && registry->IsPoolAgent(agent)) registry->ReturnAgent(agent);
            continue;
        }
        delete entity;
    }
    // Path points are arrays owned by the scene and go with the paths.
    for (PooledList<ScenePath>::Node* node = paths.head; node; node = node->next) delete[] node->value.points;
    paths.Clear();
    lights.Clear();
    pendingLinkCount = 0;
    // The overlays drew with primitives that are gone now; the next game looks them up again.
    if (TheScreenHooks) TheScreenHooks->SceneReleased();
}

// ---- Lists

bool Scene::IsMarker(const Entity* entity)
{
    // The flags must equal ENTITY_LIST_MARKER exactly: an entity with that bit and any other is
    // not a marker.
    return entity && entity->flags == ENTITY_LIST_MARKER;
}

// The order of the tests decides: an agent is sorted by alignment and air class before any other
// flag counts. A player agent whose class has AGENT_CLASS_AIR_UNIT goes to SEGMENT_AIR_UNIT; any
// agent not of ALIGN_PLAYER, neutral ones included, goes to an enemy segment.
int Scene::GetListIndex(const Entity* entity) const
{
    uint32_t flags = entity->flags;
    if (flags & ENTITY_AGENT) {
        bool air = (static_cast<const Agent*>(entity)->classWord & AGENT_CLASS_AIR_UNIT) != 0;
        if (entity->alignment == ALIGN_PLAYER) return air ? SEGMENT_AIR_UNIT : SEGMENT_UNIT;
        return air ? SEGMENT_ENEMY_AIR_UNIT : SEGMENT_ENEMY_UNIT;
    }
    if (flags & ENTITY_BUILDING) {
        if (entity->alignment == ALIGN_PLAYER) return SEGMENT_BUILDING;
        if (entity->alignment == ALIGN_NEUTRAL) return SEGMENT_NEUTRAL_BUILDING;
        return SEGMENT_ENEMY_BUILDING;
    }
    if (flags & ENTITY_RESOURCE) return SEGMENT_RESOURCE;
    if (flags & ENTITY_ITEM) return SEGMENT_ITEM;
    if (flags & ENTITY_COLLISION) return SEGMENT_COLLISION;
    return SEGMENT_UNSORTED;
}

Scene::Node* Scene::AddEntity(Entity* entity)
{
    if (!entity) return nullptr;
    // Adding an entity changes the world, and WORLD_CHANGE names it so.
    WORLD_CHANGE("an entity added to the level");
    // Only one living rig may be listed; a second one is refused and gets no node.
    if (entity->flags & ENTITY_PLAYER) {
        Log("adding player\n");
        // A dead rig may still be listed until the level ends: it does not hold the place.
        for (Node* node = master.head; node; node = node->next)
            if (!IsMarker(node->value) && (node->value->flags & ENTITY_PLAYER) && !(node->value->flags & ENTITY_DEAD)) {
                Log("already added\n");
                return nullptr;
            }
    }
    return LinkEntity(entity);
}

Scene::Node* Scene::LinkEntity(Entity* entity)
{
    if (!entity || !IsReady()) return nullptr;
    // The node goes right after the segment's marker, so the entity is first in its segment.
    Node* node = master.InsertAfter(segmentHeads[GetListIndex(entity)], entity);
    // When the pool is full the entity stays unlisted and nullptr is returned.
    if (!node) Log("ERROR Scene: the entity list is full (%d), %s is not added\n", MASTER_NODES, entity->name);
    else TheEntitySums.Listed(entity);
    return node;
}

void Scene::UnlinkEntity(Entity* entity)
{
    // Only the master list is touched; the side lists keep it.
    if (RemoveFrom(master, entity)) TheEntitySums.Unlisted(entity);
}

// The lists link forward only, so the node before it is tracked to unlink it. Any cursor standing
// on the node is moved back to that previous node (or before the head when there is none), so its
// next step lands on the node after the removed one. Only the first node holding the entity goes.
bool Scene::RemoveFrom(EntityList& list, Entity* entity)
{
    if (!entity) return false;
    Node* previous = nullptr;
    for (Node* node = list.head; node; previous = node, node = node->next) {
        if (node->value != entity) continue;
        for (Cursor* cursor : {&typed_, &category_, &update_}) {
            if (cursor->list != &list || cursor->node != node) continue;
            cursor->node = previous;
            cursor->beforeHead = previous == nullptr;
        }
        list.Unlink(previous, node);
        return true;
    }
    return false;
}

Scene::Node* Scene::FirstInList(int segment) const
{
    // An out-of-range segment, or one whose marker is not yet linked, has no entities.
    if (segment < 0 || segment >= SEGMENT_COUNT || !segmentHeads[segment]) return nullptr;
    // The node after the marker: null when the next node is another marker, an empty segment.
    return NextInList(segmentHeads[segment]);
}

Scene::Node* Scene::NextInList(const Node* node) const
{
    Node* next = node ? node->next : nullptr;
    // A walk of one segment stops at the next marker.
    return next && !IsMarker(next->value) ? next : nullptr;
}

Scene::Node* Scene::Following(const Cursor& cursor)
{
    // beforeHead stands for a cursor in front of the list's first node, which is where a node
    // removed from the head leaves it.
    if (cursor.beforeHead) return cursor.list ? cursor.list->head : nullptr;
    return cursor.node ? cursor.node->next : nullptr;
}

// Bit s of the mask selects segment s. From segment 0 with mask 0b101, an empty segment 0 gives
// segment 2's first entity; nothing found sets *segmentOut to -1.
Scene::Node* Scene::StartSegment(int segment, uint32_t mask, int* segmentOut) const
{
    for (int s = segment; s < SEGMENT_COUNT; ++s) {
        if (!(mask & (1u << s))) continue;
        Node* first = FirstInList(s);
        if (first) {
            *segmentOut = s;
            return first;
        }
    }
    *segmentOut = -1;
    return nullptr;
}

Entity* Scene::NextInWalk(Cursor& cursor, int* segment, uint32_t mask) const
{
    // A segment of -1 marks a walk already ended.
    if (*segment < 0) return nullptr;
    Node* next = Following(cursor);
    // Reaching a marker or the list's end means the segment is done and the walk moves on to the
    // next selected segment.
    if (!next || IsMarker(next->value)) next = StartSegment(*segment + 1, mask, segment);
    cursor.node = next;
    cursor.beforeHead = false;
    return next ? next->value : nullptr;
}

// One typed walk runs at a time: starting one discards any other in progress.
Entity* Scene::FirstEntity(uint32_t segmentMask)
{
    typed_ = Cursor();
    typed_.list = &master;
    typedMask_ = segmentMask;
    Node* first = IsReady() ? StartSegment(0, segmentMask, &typedSegment_) : nullptr;
    if (!first) {
        EndIteration();
        return nullptr;
    }
    typed_.node = first;
    return first->value;
}

void Scene::ListEntities(std::vector<Entity*>* into) const
{
    into->clear();
    // The segments' markers stand in the master list in their order, each followed by its
    // entities: the list from the first marker on, markers left out, is the walk over them all.
    if (!IsReady()) return;
    // A copy taken at once, so what it holds is not disturbed when an entity leaves a list while
    // it is being used.
    for (const Node* node = segmentHeads[0]; node; node = node->next)
        if (node->value && !IsMarker(node->value)) into->push_back(node->value);
}

Entity* Scene::NextEntity()
{
    Entity* next = NextInWalk(typed_, &typedSegment_, typedMask_);
    // The walk's state is cleared once it runs out.
    if (!next) EndIteration();
    return next;
}

void Scene::EndIteration()
{
    typed_ = Cursor();
    typedSegment_ = -1;
    typedMask_ = 0;
}

Scene::EntityList* Scene::CategoryList(int category, int index) const
{
    // The method is const but hands out lists to be walked and changed, hence the cast.
    Scene* self = const_cast<Scene*>(this);
    switch (category) {
    case CATEGORY_ALL: {
        // CATEGORY_ALL walks these four lists in this order; an index past them returns null,
        // which ends the walk.
        EntityList* order[] = {&self->master, &self->terrainObjects, &self->splats, &self->translucent};
        return index >= 0 && index < 4 ? order[index] : nullptr;
    }
    case CATEGORY_MASTER: return index == 0 ? &self->master : nullptr;
    case CATEGORY_TERRAIN: return index == 0 ? &self->terrainObjects : nullptr;
    case CATEGORY_TRANSLUCENT: return index == 0 ? &self->translucent : nullptr;
    case CATEGORY_SPLATS: return index == 0 ? &self->splats : nullptr;
    default: return nullptr;
    }
}

Entity* Scene::FirstInCategory(int category, int flagMask)
{
    categorySelector_ = category;
    categoryMask_ = flagMask;
    categoryIndex_ = 0;
    category_ = Cursor();
    category_.list = CategoryList(category, 0);
    // Starting before the head lets the first step take the head itself.
    category_.beforeHead = true;
    return CategoryStep();
}

Entity* Scene::NextInCategory()
{
    // An index of -1 means the walk has ended.
    return categoryIndex_ < 0 ? nullptr : CategoryStep();
}

Entity* Scene::CategoryStep()
{
    while (category_.list) {
        Node* next = Following(category_);
        if (!next) {
            // When a list is done the walk goes on to the next list of the category, from before
            // its head.
            category_.list = CategoryList(categorySelector_, ++categoryIndex_);
            category_.node = nullptr;
            category_.beforeHead = true;
            continue;
        }
        category_.node = next;
        category_.beforeHead = false;
        Entity* entity = next->value;
        if (!entity || IsMarker(entity)) continue;
        // A mask below 1 takes every entity; otherwise sharing any one bit is enough, so
        // ENTITY_BUILDING|ENTITY_ITEM matches either kind.
        if (categoryMask_ >= 1 && !(entity->flags & (uint32_t)categoryMask_)) continue;
        return entity;
    }
    // At the end the state is cleared and the index set to -1 so NextInCategory returns nothing.
    category_ = Cursor();
    categoryIndex_ = -1;
    return nullptr;
}

bool Scene::IsHeld(const Entity* entity) const
{
    // The removed and primitive lists do not count as holding an entity.
    for (const EntityList* list : {&master, &terrainObjects, &splats, &translucent})
        for (const Node* node = list->head; node; node = node->next)
            if (node->value == entity) return true;
    return false;
}

void Scene::RemoveEntity(Entity* entity, int mode)
{
    if (!entity || IsMarker(entity)) return;
    WORLD_CHANGE("an entity taken out of the level");
    // The player's hand lets go of it, selected or not: a pool agent comes back as another.
    if (TheGame) TheGame->ForgetEntity(entity);
    // Its selection flags are cleared so that no selection outlives it.
    entity->flags &= ~ENTITY_SELECTION;
    entity->EndOwnedEffects();
    // Every mode takes it out of the master list; the mode chooses which side lists too, and
    // whether its kind's teardown runs.
    UnlinkEntity(entity);

    if (mode == REMOVE_EVERYWHERE || mode == REMOVE_TERRAIN) {
        entity->LeaveGridCell();
        RemoveFrom(terrainObjects, entity);
    }
    if (mode == REMOVE_EVERYWHERE || mode == REMOVE_TRANSLUCENT) RemoveFrom(translucent, entity);
    if (mode == REMOVE_EVERYWHERE || mode == REMOVE_SPLAT) RemoveFrom(splats, entity);
    // The teardown below runs only for REMOVE_EVERYWHERE and REMOVE_MASTER.
    if (mode != REMOVE_EVERYWHERE && mode != REMOVE_MASTER) return;

    uint32_t flags = entity->flags;
    if ((flags & ENTITY_AGENT) && !(flags & ENTITY_PLAYER)) {
        Agent* agent = static_cast<Agent*>(entity);
        if (Entity* home = agent->activeBuilding.Get()) {
            if (home->flags & ENTITY_BUILDING) {
                Building* building = static_cast<Building*>(home);
                // The building's link is cleared only when it still names this agent.
                if (building->linkedEntity.entity == agent) building->linkedEntity.Clear();
            }
        }
        // The brain lets go of its job with the AI brains.
        agent->LeaveGridCell();
        AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
        if (registry && registry->IsPoolAgent(agent)) registry->ReturnAgent(agent);
    } else if (flags & (ENTITY_RESOURCE | ENTITY_ITEM)) {
        entity->LeaveGridCell();
    } else if (flags & ENTITY_BUILDING) {
        entity->LeaveGridCell();
        // A building is marked deleted, not freed; RetireDead puts it on the removed list, and
        // ClearRemoved frees it once it is no longer held.
        entity->MarkDeleted();
    }
}

// ---- The frame

void Scene::UpdateList(EntityList& list)
{
    // update_ is the cursor RemoveFrom knows, so an entity that removes itself (or another) during
    // Update does not break the walk.
    update_ = Cursor();
    update_.list = &list;
    update_.beforeHead = true;
    while (Node* node = Following(update_)) {
        update_.node = node;
        update_.beforeHead = false;
        Entity* entity = node->value;
        if (entity && !IsMarker(entity)) entity->Update();
    }
    update_ = Cursor();
}

void Scene::Update()
{
    if (!IsReady()) return;
    float dt = WorldStep();
    // A window holding the game, or the first frame, advances no animation.
    if ((TheScreenHooks && TheScreenHooks->WindowHoldsGame()) || firstFrame) dt = 0.0f;

    update_ = Cursor();
    update_.list = &master;
    update_.beforeHead = true;
    while (Node* node = Following(update_)) {
        update_.node = node;
        update_.beforeHead = false;
        Entity* entity = node->value;
        if (!entity || IsMarker(entity)) continue;
        // On the first frame no entity is updated; dead ones are still retired below.
        if (!firstFrame && !(entity->flags & ENTITY_DEAD)) {
            entity->Update();
            // The update may have taken it out of the level (and an agent back to the pool).
            if (update_.node == node && AnimationPlay && entity->mesh) entity->mesh->AdvanceAnimation(dt);
            // What the fog lets the player find.
            if (update_.node == node) entity->UpdateVisibility();
        }
        // A dead entity flagged ENTITY_STAYS_DEAD stays listed; others are retired once, as the
        // walk passes them.
        if (update_.node == node && (entity->flags & ENTITY_DEAD) && !(entity->flags & ENTITY_STAYS_DEAD))
            RetireDead(entity);
    }
    update_ = Cursor();

    RecountUnitControl();
    // Terrain objects are updated on the first frame only; splats every frame.
    if (firstFrame) UpdateList(terrainObjects);
    UpdateList(splats);
    // The scenery drawn too: what the fog lets the player find of it is worked out here, not
    // where it is drawn.
    if (!firstFrame)
        for (EntityList* list : {&terrainObjects, &translucent, &splats})
            for (Node* node = list->head; node; node = node->next)
                if (node->value && !IsMarker(node->value) && !(node->value->flags & ENTITY_NODRAW))
                    node->value->UpdateVisibility();
    firstFrame = false;
}

void Scene::NoteTickPoses()
{
    for (Node* node = master.head; node; node = node->next) {
        Entity* entity = node->value;
        if (!entity || IsMarker(entity)) continue;
        // The pose before the tick runs, the starting point CarryPoses draws from.
        entity->worldBeforeTick = entity->world;
        entity->rotationBeforeTick = entity->rotation;
        // The tick this record belongs to: CarryPoses uses a record only when it matches the
        // current count, so an entity listed after the note is drawn where it is.
        entity->poseTick = WorldTicks.count;
    }
}

namespace {

// More than this in one tick is no walk but a jump (a warp, a respawn): drawn where it landed.
constexpr float POSE_JUMP = 4.0f;

// The pose `share` of the way from `before` to `at`: the place in a straight line, and the turn
// kept a turn (each of its rows at the length it has).
Matrix Between(const Matrix& before, const Matrix& at, float share)
{
    // Each of rows 0 to 2 is brought back to the length its row has in `at`. With `at` (1,0,0),
    // `before` (0,1,0) and share 0.5, the row is (0.5,0.5,0), length² 0.5, scaled by √2 to
    // (0.707,0.707,0). Row 3, the place, is left unscaled.
    Matrix out = at;
    for (int row = 0; row < 4; ++row) {
        float length = 0.0f, drawnLength = 0.0f;
        for (int c = 0; c < 3; ++c) {
            out.m[row][c] = before.m[row][c] + (at.m[row][c] - before.m[row][c]) * share;
            length += at.m[row][c] * at.m[row][c];
            drawnLength += out.m[row][c] * out.m[row][c];
        }
        // A row close to zero, as when `before` and `at` point opposite ways at share 0.5, is left
        // as it is instead of being divided by almost nothing.
        if (row < 3 && drawnLength > 1e-12f) {
            const float keep = std::sqrt(length / drawnLength);
            for (int c = 0; c < 3; ++c) out.m[row][c] *= keep;
        }
    }
    return out;
}

}  // namespace

void Scene::CarryPoses(const std::vector<const Entity*>* only)
{
    // A second carry before the restore is ignored, so the saved true poses are never overwritten
    // with drawn ones.
    if (posesCarried_ || !IsReady()) return;
    posesCarried_ = true;
    carried_.clear();
    const float share = WorldTicks.carry;
    for (Node* node = master.head; node; node = node->next) {
        Entity* entity = node->value;
        if (!entity || IsMarker(entity) || entity->poseTick != WorldTicks.count || entity->IsAttached()) continue;
        // `only` must be sorted by pointer, as binary_search needs.
        if (only && !std::binary_search(only->begin(), only->end(), entity)) continue;
        const Matrix& before = entity->worldBeforeTick;
        const float dx = entity->world._41 - before._41, dy = entity->world._42 - before._42,
                    dz = entity->world._43 - before._43;
        const float moved = dx * dx + dy * dy + dz * dz;
        // The rotation counts as turned on any byte's change.
        const bool turned = std::memcmp(&entity->rotation, &entity->rotationBeforeTick, sizeof(Matrix)) != 0;
        // A still entity is skipped; so is one moved more than POSE_JUMP in the tick: 5 units
        // gives 25 against 16 and is drawn where it landed.
        if ((moved == 0.0f && !turned) || moved > POSE_JUMP * POSE_JUMP) continue;
        CarriedPose pose{entity, entity->world, entity->rotation, {}, {}};
        pose.drawn = Between(before, entity->world, share);
        pose.drawnRotation = Between(entity->rotationBeforeTick, entity->rotation, share);
        // The true pose is kept in `carried_` and the drawn one written over it until
        // RestoreTickPoses.
        entity->world = pose.drawn;
        entity->rotation = pose.drawnRotation;
        carried_.push_back(pose);
    }
}

void Scene::RestoreTickPoses()
{
    if (!posesCarried_) return;
    posesCarried_ = false;
    for (const CarriedPose& pose : carried_) {
        Entity* entity = pose.entity;
        // What moved it while drawn (a placement shown under the cursor) keeps its move.
        if (std::memcmp(&entity->world, &pose.drawn, sizeof(Matrix)) == 0) entity->world = pose.world;
        if (std::memcmp(&entity->rotation, &pose.drawnRotation, sizeof(Matrix)) == 0) entity->rotation = pose.rotation;
    }
    carried_.clear();
}

CarriedPoses::CarriedPoses(Scene& scene)
{
    // Nested, the outer scope owns them.
    if (scene.PosesCarried()) return;
    // `scene` stays null for a nested scope, so its destructor restores nothing.
    this->scene = &scene;
    scene.CarryPoses();
}

CarriedPoses::CarriedPoses(Scene& scene, const std::vector<const Entity*>& only)
{
    if (scene.PosesCarried()) return;
    this->scene = &scene;
    scene.CarryPoses(&only);
}

CarriedPoses::~CarriedPoses()
{
    if (scene) scene->RestoreTickPoses();
}

void Scene::PoseUnits()
{
    // The entities' first update, which stands a unit just put down on the ground and skins
    // its mesh, comes frames after the level's first picture: until then a unit read from the
    // level stands at the height it was written with, under the ground.
    for (Node* node = master.head; node; node = node->next) {
        Entity* entity = node->value;
        if (!entity || IsMarker(entity) || !(entity->flags & ENTITY_AGENT) || !entity->mesh) continue;
        // Only an agent flagged ENTITY_PLACED is stood on the ground height.
        if (entity->flags & ENTITY_PLACED) {
            Vec3 position = entity->GetPosition();
            position.y = TheTerrain.GetHeight(position);
            entity->SetPosition(position);
        }
        // Updating by 0 seconds skins the mesh without moving its animation on; skinned
        // attachments follow.
        entity->mesh->Update(0.0f);
        const Agent* agent = static_cast<const Agent*>(entity);
        for (int i = 0; i < agent->AttachmentCount(); ++i) {
            Entity* attached = agent->Attachment(i).entity;
            if (attached && attached->mesh && attached->mesh->IsSkinned()) attached->mesh->Update(0.0f);
        }
    }
}

void Scene::RetireDead(Entity* entity)
{
    uint32_t flags = entity->flags;
    if (flags & ENTITY_PLAYER) {
        // The lost rig ends the mission, and the wreck stays. A mission already won stays won:
        // it ends as the guild's "Exit Mission" ends it. Otherwise the "Mission Failed!" window
        // takes the screen and the world stands still until the player restarts, loads or leaves.
        if (TheObjectives && TheObjectives->Count() > 0 && TheObjectives->AllComplete()) {
            rigLostAfterWin = true;
            return;
        }
        if (TheScreenHooks) TheScreenHooks->ShowMissionFailed();
        return;
    }
    if (flags & ENTITY_AGENT) {
        // An agent leaves the master list, and RemoveEntity hands a pool agent back to the
        // registry.
        RemoveEntity(entity, REMOVE_MASTER);
    } else if (flags & (ENTITY_RESOURCE | ENTITY_BUILDING | ENTITY_ITEM)) {
        RemoveEntity(entity, REMOVE_MASTER);
        // Resources, buildings and items wait on the removed list for ClearRemoved; when it is
        // full the entity is logged and left off it.
        if (!removed.PushBack(entity))
            Log("ERROR Scene: the removed-entity list is full (%d), %s is dropped\n", REMOVED_NODES, entity->name);
    }
}

void Scene::RecountUnitControl()
{
    PlayerProfile* profile = GetPlayerProfile();
    UnitControlCount count;
    count.capacity = profile ? profile->baseUnitControl : 0;
    // Only the player's segments are walked; walk.list is not needed, as the walk never steps back
    // before a head.
    int segment = -1;
    Cursor walk;
    walk.node = StartSegment(0, SEGMENTS_PLAYER, &segment);
    for (Entity* entity = walk.node ? walk.node->value : nullptr; entity;
         entity = NextInWalk(walk, &segment, SEGMENTS_PLAYER)) {
        // The rig, dead entities and any entity not of ALIGN_PLAYER do not count.
        if ((entity->flags & ENTITY_DEAD) || entity->alignment != ALIGN_PLAYER || (entity->flags & ENTITY_PLAYER))
            continue;
        if (entity->flags & ENTITY_AGENT) {
            ++count.used;
            continue;
        }
        if (!(entity->flags & ENTITY_BUILDING)) continue;
        const Building* building = static_cast<const Building*>(entity);
        const BuildItem* definition = building->definition;
        if ((building->stateFlags & BUILDING_PREVIEW) || !definition) continue;
        // A building still under construction adds only to the pending draw.
        if (building->buildState == BUILD_STATE_CONSTRUCTING) {
            count.pending += PowerDrawn(definition);
            continue;
        }
        if (definition->resourcePower > 0)
            count.supply += (float)definition->resourcePower;
        else
            count.demand -= (float)definition->costPower;
        // A control building adds 10 at level above 0, 5 otherwise: base 10 with one of each gives
        // 25 before the cap.
        if (definition->flags & BUILD_UNIT_CONTROL) count.capacity += definition->level > 0 ? 10 : 5;
        // Units queued at a factory, and one being worked on at an upgrader or recycler, use
        // control as a unit does.
        if ((definition->flags & BUILD_UNIT_FACTORY) && building->buildQueue && building->buildQueue->count > 0)
            count.used += building->buildQueue->count;
        if ((definition->flags & (BUILD_UNIT_UPGRADER | BUILD_UNIT_RECYCLER)) && building->linkedEntity.Get()) ++count.used;
    }
    count.capacity = std::min(count.capacity, UNIT_CONTROL_CAP);
    // Supply is never reported below 20.
    count.supply = std::max(count.supply, 20.0f);
    unitControl = count;
    if (!profile) return;
    // The player's record follows the count: the units in use, and the control the buildings
    // provide (never below what a mission starts with).
    profile->unitsInUse = count.used;
    // The profile's control is rewritten only when the count differs from its value capped at
    // maxUnitControl, and never set below baseUnitControl.
    if (count.capacity != std::min((int)profile->unitControl, profile->maxUnitControl))
        profile->unitControl = std::max(count.capacity, profile->baseUnitControl);
}

void Scene::DropToTerrain()
{
    // Without terrain there is no height to drop to.
    if (!TheTerrain.created) return;
    auto drop = [](Entity* entity, bool terrainOnly) {
        // Only entities flagged ENTITY_SNAP_TO_GROUND are moved.
        if (!(entity->flags & ENTITY_SNAP_TO_GROUND)) return;
        Vec3 position = entity->GetPosition();
        position.y = TheTerrain.GetHeight(position, nullptr, terrainOnly);
        entity->SetPosition(position);
    };
    // Of the master list only the collision and unsorted segments are dropped; units and buildings
    // are not moved here.
    for (int segment : {SEGMENT_COLLISION, SEGMENT_UNSORTED})
        for (Node* node = FirstInList(segment); node; node = NextInList(node)) drop(node->value, false);
    for (Node* node = terrainObjects.head; node; node = node->next)
        if (node->value) drop(node->value, (node->value->flags & 0x40) != 0);
}

void Scene::ConformEntitiesToTerrain()
{
    for (Node* node = splats.head; node; node = node->next) {
        Entity* splat = node->value;
        // Only splat-flagged entities whose mesh has at least one sub-mesh are conformed.
        if (!splat || !(splat->flags & ENTITY_SPLAT) || !splat->mesh || splat->mesh->SubMeshCount() == 0) continue;
        Vec3 position = splat->GetPosition();
        // Sub-mesh 0 is fitted to the ground around the splat's position, and the position is then
        // set back on the splat.
        splat->mesh->ConformToTerrain(0, position, false, (splat->flags & 0x40) ? 1 : 0);
        splat->SetPosition(position);
    }
}
