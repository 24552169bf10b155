// The Scene's entity factory: agents from their unit types, buildings from the build catalogue,
// ore, fuel vents and splats from the primitives, the primitives themselves, mesh entities,
// lights, paths and the pending links of a scene file.
#include "mechanics/Scene.h"

#include "host/Log.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Effects.h"
#include "world/Grid.h"
#include "world/Item.h"
#include "world/WeaponDef.h"

#include <cstring>
#include <new>

namespace {

// Used by AddSplat for the material's normal map when the caller gives a null or empty normal
// texture.
constexpr const char* NO_NORMAL_MAP = "data/textures/normalMapNone.dds";
// The bone a unit holds its weapon on (bones are found without regard to case).
constexpr const char* WEAPON_BONE = "rightweapon";

// A mesh of the entity's own, made from a shared one (its own pose, its own textures).
IndexedMesh* CloneMesh(const IndexedMesh* source)
{
    // A null source gives a null mesh. The callers store it as is and set meshCount to 0 where
    // they check for it.
    if (!source) return nullptr;
    // With nothrow, a failed allocation gives null rather than throwing, so an out-of-memory clone
    // looks the same as a missing source.
    IndexedMesh* copy = new (std::nothrow) IndexedMesh();
    if (copy) copy->Clone(*source);
    return copy;
}

IndexedMesh* LibraryMesh(const char* name, int lightingMode, bool loadNow, bool dynamic)
{
    // Gives null when there is no mesh library or no name, so callers only have to check the
    // result.
    return TheMeshLibrary && name ? TheMeshLibrary->GetMesh(name, lightingMode, loadNow, dynamic) : nullptr;
}

bool IsLibraryMeshLoaded(const IndexedMesh* mesh)
{
    // Asks the library by the mesh's own name. CreateAgent uses this to refuse types whose
    // prototype mesh has not been loaded.
    return mesh && TheMeshLibrary && TheMeshLibrary->IsLoaded(mesh->name);
}

// An effect that follows its owner at an offset.
void SpawnOwned(const char* name, Entity* owner, const Vec3& offset)
{
    // A null or empty effect name spawns nothing. This lets catalogue entries leave the particle
    // system blank.
    if (name && name[0]) StartEffect(name, owner, offset);
}

// Copies mesh pointers only: both entities then draw and collide with the same meshes, so nothing
// here may change them for one entity alone. Both arguments must be non-null.
void ShareMeshes(Entity* to, const Entity* from)
{
    to->mesh = from->mesh;
    for (int i = 0; i < ENTITY_MESH_STATES; ++i) to->meshStates[i] = from->meshStates[i];
    to->meshCount = from->meshCount;
    to->collisionMesh = from->collisionMesh;
}

// A plain entity showing a shared mesh, hung on the agent's bone under the name; the agent
// owns the entity.
void AttachMesh(Agent* agent, IndexedMesh* mesh, const char* name, const char* bone)
{
    // The entity shares the library mesh rather than a clone, so all agents carrying this
    // attachment show the same mesh object.
    Entity* attached = new (std::nothrow) Entity();
    if (!attached) return;
    attached->mesh = mesh;
    attached->meshStates[0] = mesh;
    attached->meshCount = 1;
    attached->scale = 1.0f;
    CopyText(attached->name, sizeof attached->name, name);
    agent->AddAttachment(attached, name, bone, true);
    // If the agent does not hand back this entity under the name, it did not keep it. It is freed
    // here, since nothing else holds it.
    if (agent->GetAttachedEntity(name) != attached) delete attached;
    // Runs after every attempt, kept or not, so the agent's attachment bindings are refreshed
    // against its current mesh.
    agent->RebindAttachments();
}

}  // namespace

// Null-tolerant, so AddResource can texture mesh stages that the primitive never filled.
void SetMeshTexture(IndexedMesh* mesh, const char* texture)
{
    if (mesh) mesh->SetDiffuseTexture(texture);
}

Agent* Scene::CreateAgent(const char* typeName, bool add)
{
    // Agents exist only through the game's type registry: with no game, no registry or no name
    // there is nothing to build.
    AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
    if (!registry || !typeName) return nullptr;
    Agent* prototype = registry->FindPrototype(typeName);
    AgentType* type = registry->FindTypeFor(prototype);
    // The type must resolve both a prototype and its AgentType, and the prototype's mesh must be
    // loaded in the library. Otherwise no pooled agent is taken, so a failure here costs nothing.
    if (!prototype || !type || !IsLibraryMeshLoaded(prototype->mesh)) return nullptr;
    // Agents come from the registry's pool, and every later failure hands the agent back with
    // ReturnAgent rather than deleting it.
    Agent* agent = registry->TakeFreeAgent();
    if (!agent) return nullptr;

    CopyText(agent->name, sizeof agent->name, typeName);
    // The flags are replaced by the prototype's, plus agent and AI. Class and command words, by
    // contrast, are ORed in.
    agent->flags = prototype->flags | ENTITY_AGENT | ENTITY_AI;
    agent->classWord |= prototype->classWord;
    agent->commandWord |= prototype->commandWord;
    // Each agent poses its mesh itself: it gets a copy of its own.
    IndexedMesh* mesh = CloneMesh(prototype->mesh);
    // The agent takes the clone as its own mesh. The collision mesh stays the prototype's shared
    // one.
    agent->AdoptMesh(mesh);
    agent->meshStates[0] = mesh;
    agent->meshCount = mesh ? 1 : 0;
    agent->collisionMesh = prototype->collisionMesh;
    agent->SetHealth(prototype->health);
    agent->SetMaxHealth(prototype->maxHealth);
    agent->shield = prototype->shield;
    agent->maxShield = prototype->maxShield;
    agent->scale = prototype->scale;
    agent->world = prototype->world;
    agent->alignment = prototype->alignment;
    agent->composition = prototype->composition;
    agent->speed = prototype->speed;
    agent->damage = prototype->damage;
    agent->noticeRange = prototype->noticeRange;
    agent->attackRange = prototype->attackRange;
    agent->meleeAttackTime = prototype->meleeAttackTime;
    agent->brainKind = prototype->brainKind;
    // The weapon definition is copied into a new WeaponDef, so changes to one agent's weapon do
    // not reach the prototype.
    if (prototype->weapon) {
        agent->weapon = new (std::nothrow) WeaponDef();
        if (agent->weapon) agent->weapon->CopyFrom(*prototype->weapon);
    }
    // A player-aligned prototype that is not the player itself marks its agents as levelling
    // units.
    if (prototype->alignment == ALIGN_PLAYER && !(prototype->flags & ENTITY_PLAYER))
        agent->classWord |= AGENT_CLASS_LEVELLING;
    agent->agentType = type;

    // Each attachment record's bone name is used both as the attachment's name and as the bone it
    // hangs on. A record whose mesh is missing or fails the IsAnimated check is skipped.
    for (int i = 0; i < type->attachmentCount; ++i) {
        const AgentTypeAttachment* record = type->attachments[i];
        IndexedMesh* attachedMesh = LibraryMesh(record->mesh, 0, true, false);
        if (!attachedMesh || !attachedMesh->IsAnimated()) continue;
        AttachMesh(agent, attachedMesh, record->bone, record->bone);
    }
    // The weapon the unit carries is shown in its hand, whatever gun its own mesh was made with.
    const Item* weaponItem = agent->weapon ? agent->weapon->owner : nullptr;
    // The weapon item's mesh is shown only when the agent's mesh has the weapon bone: a negative
    // FindJoint result means the joint is missing.
    if (weaponItem && weaponItem->mesh && agent->mesh && agent->mesh->FindJoint(WEAPON_BONE) >= 0)
        AttachMesh(agent, weaponItem->mesh, WEAPON_BONE, WEAPON_BONE);

    // With add false the agent is returned outside the scene, and placing it is left to the
    // caller.
    if (add && !AddEntity(agent)) {
        registry->ReturnAgent(agent);
        return nullptr;
    }
    return agent;
}

Building* Scene::CreateBuilding(const char* name)
{
    BuildItemList* catalogue = TheGame ? TheGame->buildItems : nullptr;
    // An unknown name, a missing catalogue or an entry without a prototype all give null before
    // anything is allocated.
    BuildItem* item = catalogue ? catalogue->FindByName(name) : nullptr;
    const Entity* prototype = item ? item->prototype : nullptr;
    if (!prototype) return nullptr;
    Building* building = new (std::nothrow) Building();
    if (!building) return nullptr;
    CopyText(building->name, sizeof building->name, prototype->name);
    building->alignment = prototype->alignment;
    building->composition = prototype->composition;
    ShareMeshes(building, prototype);
    building->scale = prototype->scale;
    // Its make, not its place: the prototype is also what the player's hand shows under the
    // cursor, and where the hand holds it is nothing of the level's.
    building->world = prototype->world;
    // The building starts at the origin, and the caller places it. A placed building is later
    // moved onto its footprint's middle by ResolveLinks.
    building->SetPosition(Vec3());
    building->attachOffset = prototype->attachOffset;
    building->health = prototype->health;
    building->maxHealth = prototype->maxHealth;
    building->damage = prototype->damage;
    // TakeHeldUnit reads the building's upgrader or recycler flags through this definition.
    building->definition = item;
    if (!AddEntity(building)) {
        delete building;
        return nullptr;
    }
    // Particles are started only once the building is in the scene, and they follow it as their
    // owner.
    if (item->flags & BUILD_PARTICLES) SpawnOwned(item->particleSystem, building, item->particleOffset);
    // The build queue is made last, after the building is in the scene.
    building->EnsureBuildQueue();
    return building;
}

Entity* Scene::AddResource(const char* primitiveName, const Vec3& position, int oreType)
{
    const Entity* primitive = FindPrimitive(primitiveName);
    if (!primitive) return nullptr;
    Entity* ore = new (std::nothrow) Entity();
    if (!ore) return nullptr;
    CopyText(ore->name, sizeof ore->name, primitive->name);
    // The primitive's name is kept apart from the display name. This lets the save writer find the
    // primitive even after SetName renames the patch.
    CopyText(ore->typeName, sizeof ore->typeName, primitive->name);
    ore->health = primitive->health;
    ore->maxHealth = primitive->maxHealth;
    ore->scale = primitive->scale;
    // The base mesh stays shared with the primitive. The save writer's last fallback matches a
    // patch to its primitive by this shared pointer.
    ore->mesh = primitive->mesh;
    ore->meshCount = primitive->meshCount;
    ore->collisionMesh = primitive->collisionMesh;
    // The stages show the ore's grade in their own textures: each is a copy of its own.
    for (int i = 0; i < ENTITY_MESH_STATES; ++i) ore->AdoptMeshState(i, CloneMesh(primitive->meshStates[i]));
    // Grade 1 is green and 2 is blue; any other value, e.g. 0 or 5, is red.
    const char* grade = oreType == 1   ? "data/textures/ore_green.dds"
                        : oreType == 2 ? "data/textures/ore_blue.dds"
                                       : "data/textures/ore_red.dds";
    // Only stages 1 and 2 take the grade texture. Stage 0 keeps the primitive's own look.
    SetMeshTexture(ore->meshStates[1], grade);
    SetMeshTexture(ore->meshStates[2], grade);
    ore->flags |= ENTITY_RESOURCE | ENTITY_ALIGN_TO_TERRAIN | ENTITY_PLACED | ENTITY_SNAP_TO_GROUND;
    MatrixIdentity(&ore->world);
    ore->SetPosition(position);
    // The grade is kept in kills, and the save writes it as the last number of the AddResource
    // line, which passes it back here.
    ore->kills = oreType;
    // An ore patch that cannot be linked into the scene is deleted here, since nothing else holds
    // it.
    if (!LinkEntity(ore)) {
        delete ore;
        return nullptr;
    }
    return ore;
}

Entity* Scene::AddFuelVent(const char* primitiveName, const Vec3& position)
{
    const Entity* primitive = FindPrimitive(primitiveName);
    if (!primitive) return nullptr;
    // Fullness is checked before allocating, so no vent is made that could not be listed.
    if (terrainObjects.IsFull()) {
        Log("ERROR Scene: the terrain-object list is full (%d), the fuel vent is not added\n", CATEGORY_NODES);
        return nullptr;
    }
    Entity* vent = new (std::nothrow) Entity();
    if (!vent) return nullptr;
    CopyText(vent->name, sizeof vent->name, primitive->name);
    vent->health = primitive->health;
    vent->maxHealth = primitive->maxHealth;
    vent->scale = primitive->scale;
    ShareMeshes(vent, primitive);
    vent->flags |= ENTITY_STATIC | ENTITY_NODRAW | ENTITY_FUEL | ENTITY_PLACED | ENTITY_GRID_BLOCKER |
                   ENTITY_SNAP_TO_GROUND;
    MatrixIdentity(&vent->world);
    // The vent is raised 0.1 above the given height.
    vent->SetPosition(Vec3(position.x, position.y + 0.1f, position.z));
    terrainObjects.PushBack(vent);
    SpawnOwned("fuelvent", vent, Vec3(0.0f, 1.0f, 0.0f));
    // With no grid, a cell of 2.5 is assumed.
    float cell = TheGame && TheGame->grid ? TheGame->grid->cellSize : 2.5f;
    // The vent keeps its ground splat in its parent link (it hangs on no bone).
    vent->attachParent = AddSplat("splat3x3", "data/textures/splats/splat_vent.dds",
                                  "data/textures/splats/splat_vent_sn.dds",
                                  Vec3(position.x - cell, position.y + 0.05f, position.z + cell), 0);
    return vent;
}

Entity* Scene::AddSplat(const char* primitiveName, const char* texture, const char* normalTexture, const Vec3& position,
                        uint32_t extraFlags)
{
    // A full splat list fails quietly, before the primitive is looked up.
    if (splats.IsFull()) return nullptr;
    Entity* primitive = FindPrimitive(primitiveName);
    if (!primitive) {
        Log("ERROR couldn't find splat primitive %s\n", primitiveName ? primitiveName : "");
        return nullptr;
    }
    // The primitive's mesh names the textures; the copy binds them as it is built.
    if (primitive->mesh) {
        // A null or empty normal texture gives the no-normal-map texture.
        const char* normal = normalTexture && normalTexture[0] ? normalTexture : NO_NORMAL_MAP;
        // The names are written into the shared primitive's materials, and the clone below picks
        // them up. The primitive keeps the last names, and a null texture leaves the previous
        // diffuse name in place.
        for (MeshMaterial& material : primitive->mesh->materials) {
            if (texture) CopyText(material.textureName, sizeof material.textureName, texture);
            CopyText(material.normalMapName, sizeof material.normalMapName, normal);
        }
    }
    Entity* splat = new (std::nothrow) Entity();
    if (!splat) return nullptr;
    IndexedMesh* mesh = CloneMesh(primitive->mesh);
    splat->AdoptMesh(mesh);
    splat->meshStates[0] = mesh;
    splat->meshCount = mesh ? 1 : 0;
    CopyText(splat->name, sizeof splat->name, primitive->name);
    splat->scale = primitive->scale;
    splat->world = primitive->world;
    splat->SetPosition(position);
    // The caller's flags are added to the splat flag, never replacing it.
    splat->flags |= extraFlags | ENTITY_SPLAT;
    splats.PushBack(splat);
    return splat;
}

Entity* Scene::AddPrimitive(const char* mesh, const char* name, int lightingMode, const char*, uint32_t kind, int meshArg,
                            bool dynamic)
{
    // Nothing is made until the scene is ready, and after that only while the primitive list has
    // room.
    if (!IsReady()) return nullptr;
    if (primitives.IsFull()) {
        Log("ERROR Scene: the primitive list is full (%d), %s is not added\n", PRIMITIVE_NODES, name ? name : "");
        return nullptr;
    }
    Entity* primitive = nullptr;
    // Agent primitives are taken from the registry's pool, so an empty pool or missing registry
    // gives null.
    if (kind == ENTITY_AGENT) {
        AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
        primitive = registry ? registry->TakeFreeAgent() : nullptr;
        if (!primitive) return nullptr;
    } else if (kind == ENTITY_BUILDING) {
        primitive = new (std::nothrow) Building();
    } else {
        primitive = new (std::nothrow) Entity();
        if (primitive && kind == ENTITY_RESOURCE) primitive->flags |= ENTITY_RESOURCE;
    }
    if (!primitive) return nullptr;
    // A non-zero meshArg asks the library to load the mesh now.
    primitive->mesh = LibraryMesh(mesh, lightingMode, meshArg != 0, dynamic);
    primitive->meshStates[0] = primitive->mesh;
    primitive->meshCount = 1;
    // An unnamed primitive is called "none".
    CopyText(primitive->name, sizeof primitive->name, name ? name : "none");
    MatrixIdentity(&primitive->world);
    primitive->scale = 1.0f;
    primitives.PushBack(primitive);
    return primitive;
}

bool Scene::AddMeshToTemplate(Entity* primitive, const char* mesh, int lightingMode)
{
    // States are appended after those already held, up to ENTITY_MESH_STATES. AddResource later
    // clones each state and textures stages 1 and 2.
    if (!primitive || primitive->meshCount >= ENTITY_MESH_STATES) return false;
    IndexedMesh* state = LibraryMesh(mesh, lightingMode, true, false);
    if (!state) return false;
    primitive->meshStates[primitive->meshCount++] = state;
    return true;
}

Entity* Scene::CreateMeshEntity(const char* mesh, const Vec3* position, int lightingMode)
{
    // The entity is put in no list here: each caller decides where it goes, or deletes it.
    Entity* entity = new (std::nothrow) Entity();
    if (!entity) return nullptr;
    entity->mesh = LibraryMesh(mesh, lightingMode, true, false);
    entity->meshStates[0] = entity->mesh;
    entity->meshCount = entity->mesh ? 1 : 0;
    entity->scale = 1.0f;
    // A null position leaves the entity where a new Entity stands.
    if (position) entity->SetPosition(*position);
    return entity;
}

Entity* Scene::CreateDecalEntity(const char* mesh, const Vec3& position, int lightingMode)
{
    Entity* decal = CreateMeshEntity(mesh, &position, lightingMode);
    if (!decal) return nullptr;
    // A mesh file that is missing leaves a library entry that was never built: no decal.
    if (!mesh || !TheMeshLibrary || !TheMeshLibrary->IsLoaded(mesh) || !decal->mesh || !decal->mesh->IsAnimated() ||
        !LinkEntity(decal)) {
        delete decal;
        return nullptr;
    }
    return decal;
}

Entity* Scene::AddTerrainObject(const char* mesh, const Vec3& position, int lightingMode)
{
    // Checked before CreateMeshEntity, so no entity is made that could not be listed.
    if (terrainObjects.IsFull()) {
        Log("ERROR Scene: the terrain-object list is full (%d), %s is not added\n", CATEGORY_NODES, mesh ? mesh : "");
        return nullptr;
    }
    Entity* entity = CreateMeshEntity(mesh, &position, lightingMode);
    if (entity) terrainObjects.PushBack(entity);
    return entity;
}

Entity* Scene::AddTranslucentObject(const char* mesh, const Vec3& position, int lightingMode)
{
    // Fullness is checked first here too, so a failure never leaves an unlisted entity.
    if (translucent.IsFull()) {
        Log("ERROR Scene: the translucent-object list is full (%d), %s is not added\n", CATEGORY_NODES,
            mesh ? mesh : "");
        return nullptr;
    }
    Entity* entity = CreateMeshEntity(mesh, &position, lightingMode);
    if (entity) translucent.PushBack(entity);
    return entity;
}

SceneLight* Scene::AddLight()
{
    SceneLight light{};
    // Defaults: white diffuse and specular, a 0.3 grey ambient with alpha 1, range 1000, and every
    // attenuation term at 1.
    light.type = 1;
    for (int i = 0; i < 4; ++i) light.diffuse[i] = light.specular[i] = 1.0f;
    light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.3f;
    light.ambient[3] = 1.0f;
    light.position = Vec3();
    light.direction = Vec3(1.0f, 0.5f, 0.5f);
    light.range = 1000.0f;
    light.attenuation[0] = light.attenuation[1] = light.attenuation[2] = 1.0f;
    // PushBack fails when the light list is full, and then no light is added.
    if (!lights.PushBack(light)) {
        Log("ERROR Scene: the light list is full (%d)\n", LIGHT_NODES);
        return nullptr;
    }
    // Points at the copy held in the list's last node, so the caller's edits change the stored
    // light.
    return &lights.tail->value;
}

ScenePath* Scene::AddPath(const char* name, int count)
{
    // A negative count is treated as 0, which gives a path with no points array.
    if (count < 0) count = 0;
    if (paths.IsFull()) {
        Log("ERROR Scene: the path list is full (%d), %s is not added\n", PATH_NODES, name ? name : "");
        return nullptr;
    }
    ScenePath path;
    memset(&path, 0, sizeof path);
    CopyText(path.name, sizeof path.name, name ? name : "none");
    path.count = count;
    // The points are value-initialised to zero vectors. If their allocation fails, null is
    // returned and no path is pushed.
    path.points = count > 0 ? new (std::nothrow) Vec3[count]() : nullptr;
    if (count > 0 && !path.points) return nullptr;
    paths.PushBack(path);
    // As with lights, this is the stored copy in the list's last node.
    return &paths.tail->value;
}

bool Scene::AddPendingLink(Agent* agent, int kind, int column, int row)
{
    // When the fixed array is full, the link is dropped and false is returned. ResolveLinks
    // consumes every pending link and resets the count to zero.
    if (pendingLinkCount >= MAX_PENDING_LINKS) return false;
    pendingLinks[pendingLinkCount++] = PendingLink{kind, column, row, agent};
    return true;
}
