// The build script: the buildings, add-ons and upgrades of the build catalogue.
//
// BuildItem begins a building (its prototype is made in the Scene from its mesh), BuildUpgrade
// an upgrade without one; every other keyword changes the item begun last and is passed over
// while there is none. A building whose mesh cannot be read is left out with a warning, and
// the keywords after it change nothing until the next block. Keywords compare without regard
// to case except the few marked exact below.
#include "world/BuildItem.h"

#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "render/IndexedMesh.h"
#include "world/AgentTypeRegistry.h"
#include "world/Building.h"
#include "world/CatalogueScript.h"
#include "world/WeaponDef.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Pairs a script word with the flag bit it stands for.
struct NamedBit {
    const char* word;
    uint32_t bit;
};

// The words SetFlag accepts, compared without regard to case; a word found in no entry sets
// nothing.
const NamedBit FLAG_WORDS[] = {
    {"resource", BUILD_RESOURCE},
    {"turret", BUILD_TURRET},
    {"spawnpoint", BUILD_SPAWNPOINT},
    {"explodeOnDead", BUILD_EXPLODE_ON_DEAD},
    {"researchcomputer", BUILD_RESEARCH_COMPUTER},
    {"resourceDrop", BUILD_RESOURCE_DROP},
    {"healthnode", BUILD_HEALTH_NODE},
    {"buildnode", BUILD_BUILD_NODE},
    {"deepmine", BUILD_DEEP_MINE},
    {"radar", BUILD_RADAR},
    {"unitFactory", BUILD_UNIT_FACTORY},
    {"addOn", BUILD_ADD_ON},
    {"unitcontrol", BUILD_UNIT_CONTROL},
    {"unitUpgrader", BUILD_UNIT_UPGRADER},
    {"unitRecycler", BUILD_UNIT_RECYCLER},
    {"noautoattack", BUILD_NO_AUTO_ATTACK},
    {"creatureNest", BUILD_CREATURE_NEST},
    {"repairable", BUILD_REPAIRABLE},
    {"playerCanBuild", BUILD_PLAYER_CAN_BUILD},
    {"aiCanBuild", BUILD_AI_CAN_BUILD},
    {"requiresbuildnode", BUILD_REQUIRES_BUILD_NODE},
    {"warpPlatform", BUILD_WARP_PLATFORM},
};

// The words mesh_flag accepts, compared whole and without regard to case. The first match wins and
// goes to the last added mesh, or to the item itself while none is added.
const NamedBit MESH_FLAGS[] = {
    {"rotatex", BUILD_ROTATE_X},           {"rotate_minusx", BUILD_ROTATE_MINUS_X}, {"rotate", BUILD_ROTATE},
    {"updown", BUILD_UPDOWN},              {"osc_y", BUILD_OSC_Y},                  {"scaleWithHealth", BUILD_SCALE_WITH_HEALTH},
};

// The state shared by the keyword readers: the open script, the catalogue being filled, and the
// item that following keywords change. That item is null before the first block and after a
// rejected one.
struct BuildReader {
    CatalogueScript& script;
    BuildItemList& list;
    BuildItem* item = nullptr;

    // Null for upgrades, so readers that touch the prototype test it first.
    Entity* Prototype() const { return item->prototype; }
    // A mesh for one of the item's mesh lists (path fixed); null, logged, when it cannot be read.
    IndexedMesh* Mesh(const char* key, const std::string& path)
    {
        IndexedMesh* mesh = LoadLibraryMesh(path.c_str(), true);
        if (!mesh) script.Warn("%s: the mesh %s cannot be read", key, path.c_str());
        return mesh;
    }
    bool Room(const char* key, int count, const std::string& path)
    {
        // There is room while fewer than 3 meshes are loaded; a fourth is warned about and
        // skipped, with its word already consumed.
        if (count < BUILD_ITEM_MESHES) return true;
        script.Warn("%s: %s already has %d meshes; %s is left out", key, item->name, BUILD_ITEM_MESHES, path.c_str());
        return false;
    }
};

// ---- Blocks

bool HasRoom(BuildReader& r, const std::string& name)
{
    // Tested before Add so the warning can name the item left out; Add would refuse at the same
    // count.
    if (r.list.items.count < MAX_BUILD_ITEMS) return true;
    r.script.Warn("more than %d build items: '%s' is left out", MAX_BUILD_ITEMS, name.c_str());
    return false;
}

void ReadBuildItem(BuildReader& r)
{
    // Both words are read before any check, so a rejected block still consumes its arguments and
    // the next token is a keyword.
    std::string name = r.script.Word(), meshPath = r.script.Word();
    // Cleared first so the keywords after a rejected block change nothing.
    r.item = nullptr;
    if (!HasRoom(r, name)) return;
    char fixed[MAX_PATH_TEXT];
    CopyText(fixed, sizeof fixed, meshPath.c_str());
    FixPath(fixed);
    // The prototype is the building every copy is made from: without its mesh there is no
    // building to make.
    Entity* prototype = nullptr;
    // The mesh is loaded first only to test that it reads; AddPrimitive also needs a ready Scene.
    if (LoadLibraryMesh(fixed, true) && TheScene.IsReady())
        prototype = TheScene.AddPrimitive(fixed, name.c_str(), 0, nullptr, ENTITY_BUILDING, 1, false);
    if (!prototype) {
        r.script.Warn("BuildItem %s: no building can be made from %s; it is left out", name.c_str(), fixed);
        return;
    }
    // The item takes its name from the prototype, which holds a shortened copy when the word is
    // too long; the warning reports that case.
    if (name.size() >= sizeof prototype->name) r.script.Warn("BuildItem: the name '%s' is cut", name.c_str());
    r.item = r.list.Add(prototype, prototype->name);
    // The prototype records its catalogue item as its definition, which is what Building reads for
    // costs, flags and meshes.
    if (r.item) static_cast<Building*>(prototype)->definition = r.item;
}

void ReadBuildUpgrade(BuildReader& r)
{
    std::string name = r.script.Word();
    r.item = nullptr;
    if (!HasRoom(r, name)) return;
    r.item = r.list.Add(nullptr, name.c_str());
    if (!r.item) return;
    // Flagged as an upgrade record; with no prototype, the keywords that act on one pass over it.
    if (name.size() >= sizeof r.item->name) r.script.Warn("BuildUpgrade: the name '%s' is cut", name.c_str());
    r.item->flags |= BUILD_UPGRADE_RECORD;
}

// ---- Attributes

void ReadInt(BuildReader& r, const char* key, int BuildItem::*field)
{
    int value = 0;
    // A failed read leaves the field as it was.
    if (r.script.Int(key, &value)) r.item->*field = value;
}

void ReadResourcePower(BuildReader& r)
{
    ReadInt(r, "resource_power", &BuildItem::resourcePower);
    // Positive power output also sets the resource flag, which is what makes Building count the
    // item as a generator.
    if (r.item->resourcePower > 0) r.item->flags |= BUILD_RESOURCE;
}

void ReadResource(BuildReader& r, const char* key, int BuildItem::*field)
{
    ReadInt(r, key, field);
    // Ore, fuel and credits set the resource flag whatever the value, even zero or a failed read.
    r.item->flags |= BUILD_RESOURCE;
}

void ReadResourceOre(BuildReader& r) { ReadResource(r, "resource_ore", &BuildItem::resourceOre); }
void ReadResourceFuel(BuildReader& r) { ReadResource(r, "resource_fuel", &BuildItem::resourceFuel); }
void ReadResourceCredits(BuildReader& r) { ReadResource(r, "resource_credits", &BuildItem::resourceCredits); }
void ReadCostPower(BuildReader& r) { ReadInt(r, "cost_power", &BuildItem::costPower); }
void ReadCostOre(BuildReader& r) { ReadInt(r, "cost_ore", &BuildItem::costOre); }
void ReadCostFuel(BuildReader& r) { ReadInt(r, "cost_fuel", &BuildItem::costFuel); }
void ReadBuyCost(BuildReader& r) { ReadInt(r, "buy_cost", &BuildItem::buyCost); }
void ReadBuyLevel(BuildReader& r) { ReadInt(r, "buy_level", &BuildItem::buyLevel); }
void ReadCategory(BuildReader& r) { ReadInt(r, "category", &BuildItem::category); }
void ReadLevel(BuildReader& r) { ReadInt(r, "SetLevel", &BuildItem::level); }

void ReadCosts(BuildReader& r)
{
    // Up to three numbers, in the order buy cost, ore, fuel; reading stops at the first that
    // fails. For example, "Costs 100 20" sets buyCost 100 and costOre 20 and leaves costFuel as it
    // was.
    int* fields[] = {&r.item->buyCost, &r.item->costOre, &r.item->costFuel};
    for (int* field : fields)
        if (!r.script.Int("Costs", field)) break;
}

void ReadBuildTime(BuildReader& r)
{
    r.script.Float("build_time", &r.item->buildTime);
}

void ReadBuildSize(BuildReader& r)
{
    // Depth is read only when width was: "build_size 2 3" gives 2 cells wide and 3 deep.
    if (r.script.Int("build_size", &r.item->buildWidth)) r.script.Int("build_size", &r.item->buildDepth);
}

void ReadIcon(BuildReader& r)
{
    // icon and iconsheet write the same name field, so whichever comes last wins.
    r.script.CopyField("icon", r.item->iconName, sizeof r.item->iconName, r.script.Word().c_str());
}

void ReadIconSheet(BuildReader& r)
{
    r.script.CopyField("iconsheet", r.item->iconName, sizeof r.item->iconName, r.script.Word().c_str());
    // The cell comes after the sheet's name; only iconsheet sets it, so a plain icon leaves
    // iconCell at -1.
    r.item->iconCell = r.script.IconCell("iconsheet");
}

void ReadSelectedSound(BuildReader& r)
{
    r.script.CopyField("selected_sound", r.item->selectedSound, sizeof r.item->selectedSound, r.script.Word().c_str());
}

void ReadDamageState(BuildReader& r)
{
    char fixed[MAX_PATH_TEXT];
    // The word is read and fixed even for an upgrade, so it is consumed before the prototype test.
    CopyText(fixed, sizeof fixed, r.script.Word().c_str());
    FixPath(fixed);
    Entity* prototype = r.Prototype();
    if (!prototype) return;
    // A prototype already holding ENTITY_MESH_STATES meshes takes no more.
    if (prototype->meshCount >= ENTITY_MESH_STATES)
        r.script.Warn("damage_state: %s already has %d meshes; %s is left out", r.item->name, ENTITY_MESH_STATES, fixed);
    else if (!TheScene.AddMeshToTemplate(prototype, fixed, 0))
        r.script.Warn("damage_state: the mesh %s cannot be read", fixed);
}

void AddConstructionMesh(BuildReader& r, const char* key)
{
    std::string path = r.script.Word();
    if (!r.Room(key, r.item->constructionMeshCount, path)) return;
    // The count advances only when the mesh loads, so a failed path leaves no empty slot.
    if (IndexedMesh* mesh = r.Mesh(key, path)) r.item->constructionMeshes[r.item->constructionMeshCount++] = mesh;
}

void ReadConstructionState(BuildReader& r)
{
    AddConstructionMesh(r, "construction_state");
}

void ReadRepairedMesh(BuildReader& r)
{
    AddConstructionMesh(r, "repaired_mesh");
    // The repairable flag is set even when the mesh is skipped or fails to load.
    r.item->flags |= BUILD_REPAIRABLE;
}

void ReadAddMesh(BuildReader& r)
{
    std::string path = r.script.Word();
    if (!r.Room("add_mesh", r.item->addedMeshCount, path)) return;
    IndexedMesh* mesh = r.Mesh("add_mesh", path);
    if (!mesh) return;
    int slot = r.item->addedMeshCount++;
    r.item->addedMeshes[slot] = mesh;
    // The new slot's flags and offset are reset; later mesh_flag and offset keywords act on this
    // slot.
    r.item->addedMeshFlags[slot] = 0;
    r.item->addedMeshOffsets[slot] = Vec3();
}

void ReadCollisionMesh(BuildReader& r)
{
    std::string path = r.script.Word();
    // Applied only when both a prototype and a readable mesh exist; otherwise the prototype keeps
    // its collision mesh.
    IndexedMesh* mesh = LoadLibraryMesh(path.c_str(), true);
    if (r.Prototype() && mesh) r.Prototype()->collisionMesh = mesh;
}

void ReadSpawnType(BuildReader& r)
{
    r.script.CopyField("SetSpawnType", r.item->spawnType, sizeof r.item->spawnType, r.script.Word().c_str());
    // Naming a spawn type turns the item into a spawn point, which Building::RunBehaviours runs.
    r.item->flags |= BUILD_SPAWNPOINT;
}

void ReadSpawnCounts(BuildReader& r)
{
    // The total comes first in the script and is kept second.
    int total = r.item->spawnCounts[1], together = r.item->spawnCounts[0];
    // With no total, nothing changes; a total alone leaves the number at once as it was. For
    // example, "SetSpawnCounts 20 4" stores total 20 and 4 at once.
    if (!r.script.Int("SetSpawnCounts", &total)) return;
    r.item->spawnCounts[1] = total;
    if (r.script.Int("SetSpawnCounts", &together)) r.item->spawnCounts[0] = together;
}

void ReadSpawnInterval(BuildReader& r)
{
    r.script.Float("SpawnTimeBetween", &r.item->spawnInterval);
}

void ReadSpawnRadius(BuildReader& r)
{
    r.script.Float("SetSpawnRadius", &r.item->spawnRadius);
}

void ReadShootOffset(BuildReader& r)
{
    Entity* prototype = r.Prototype();
    float offset[3] = {0.0f, 0.0f, 0.0f};
    // Starts from the prototype's current offset, which is written back with whatever Floats
    // reads. For an upgrade the numbers are read and then dropped.
    if (prototype) {
        offset[0] = prototype->attachOffset.x;
        offset[1] = prototype->attachOffset.y;
        offset[2] = prototype->attachOffset.z;
    }
    r.script.Floats("shoot_offset", offset, 3);
    if (prototype) prototype->attachOffset = Vec3(offset[0], offset[1], offset[2]);
}

void ReadDamage(BuildReader& r)
{
    float value = 0.0f;
    if (r.script.Float("SetDamage", &value) && r.Prototype()) r.Prototype()->damage = value;
}

void ReadBuildableUnit(BuildReader& r)
{
    std::string name = r.script.Word();
    if (!r.item->units) {
        // The list is made on first use; if its pool cannot be sized, the list is freed and the
        // unit is dropped without a warning.
        r.item->units = new (std::nothrow) PooledList<BuildableUnit>();
        if (r.item->units && !r.item->units->Init(MAX_BUILDABLE_UNITS)) {
            delete r.item->units;
            r.item->units = nullptr;
        }
        if (!r.item->units) return;
    }
    BuildableUnit unit{};
    r.script.CopyField("BuildableUnit", unit.name, sizeof unit.name, name.c_str());
    // Beyond 32 entries PushBack fails, and the unit is warned about and left out.
    if (!r.item->units->PushBack(unit)) {
        r.script.Warn("BuildableUnit: %s already makes %d units; %s is left out", r.item->name, MAX_BUILDABLE_UNITS,
                      name.c_str());
        return;
    }
    AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
    // Only a unit type already registered at this point learns this item as its producer.
    if (AgentType* type = registry ? registry->FindType(unit.name) : nullptr) type->producer = r.item;
}

void ReadFlag(BuildReader& r)
{
    std::string word = r.script.Word();
    // Every entry is checked; a word matching none is ignored.
    for (const NamedBit& flag : FLAG_WORDS)
        if (StrICmp(word.c_str(), flag.word) == 0) r.item->flags |= flag.bit;
}

void ReadWeapon(BuildReader& r)
{
    int type = WeaponTypeFromWord(r.script.Word().c_str());
    // A negative result is an unknown word, and the weapon stays as it was.
    if (type >= 0) r.item->weapon = type;
}

void ReadAddOnType(BuildReader& r)
{
    // Only "resourceDrop" sets a bit; any other word is consumed and ignored.
    if (StrICmp(r.script.Word().c_str(), "resourceDrop") == 0) r.item->addOnFlags |= ADD_ON_RESOURCE_DROP;
}

void ReadMeshFlag(BuildReader& r)
{
    std::string word = r.script.Word();
    for (const NamedBit& flag : MESH_FLAGS) {
        if (StrICmp(word.c_str(), flag.word) != 0) continue;
        if (r.item->addedMeshCount > 0)
            r.item->addedMeshFlags[r.item->addedMeshCount - 1] |= flag.bit;
        else
            r.item->flags |= flag.bit;
        return;
    }
}

void ReadOffset(BuildReader& r)
{
    float offset[3] = {0.0f, 0.0f, 0.0f};
    r.script.Floats("offset", offset, 3);
    // With no added mesh yet, the offset is read and dropped.
    if (r.item->addedMeshCount > 0) r.item->addedMeshOffsets[r.item->addedMeshCount - 1] = Vec3(offset[0], offset[1], offset[2]);
}

void ReadAlignment(BuildReader& r)
{
    std::string word = r.script.Word();
    if (r.Prototype()) r.Prototype()->alignment = AlignmentFromWord(word);
}

void ReadComposition(BuildReader& r)
{
    std::string word = r.script.Word();
    if (r.Prototype()) r.Prototype()->composition = CompositionFromWord(word, r.Prototype()->composition);
}

void ReadHealth(BuildReader& r)
{
    float value = 0.0f;
    if (r.script.Float("SetHealth", &value) && r.Prototype()) r.Prototype()->SetHealth(value);
}

void ReadMaxHealth(BuildReader& r)
{
    float value = 0.0f;
    if (r.script.Float("SetMaxHealth", &value) && r.Prototype()) r.Prototype()->SetMaxHealth(value);
}

void ReadParticles(BuildReader& r)
{
    r.script.CopyField("particlesys", r.item->particleSystem, sizeof r.item->particleSystem, r.script.Word().c_str());
    float offset[3] = {0.0f, 0.0f, 0.0f};
    r.script.Floats("particlesys", offset, 3);
    // particlesys takes a name and three offset numbers; BUILD_PARTICLES lets OnCompleted start
    // the effect.
    r.item->particleOffset = Vec3(offset[0], offset[1], offset[2]);
    r.item->flags |= BUILD_PARTICLES;
}

void ReadSplats(BuildReader& r)
{
    // Reads two words, one for each splat texture, in order.
    for (char* texture : r.item->splatTextures) r.script.CopyField("splats", texture, sizeof r.item->splatTextures[0], r.script.Word().c_str());
}

void ReadLongDescription(BuildReader& r)
{
    r.item->longDescription = DescriptionText(r.script.Word().c_str());
}

void ReadShortDescription(BuildReader& r)
{
    r.item->shortDescription = DescriptionText(r.script.Word().c_str());
}

// exact: the token must match with case included; otherwise case is ignored.
struct Keyword {
    const char* word;
    bool exact;
    void (*read)(BuildReader& r);
};

// A token found in no entry is skipped, so any arguments it has are then read as tokens
// themselves.
const Keyword KEYWORDS[] = {
    {"resource_power", false, ReadResourcePower},
    {"resource_ore", false, ReadResourceOre},
    {"resource_fuel", false, ReadResourceFuel},
    {"resource_credits", false, ReadResourceCredits},
    {"cost_power", false, ReadCostPower},
    {"cost_ore", false, ReadCostOre},
    {"cost_fuel", false, ReadCostFuel},
    {"buy_cost", false, ReadBuyCost},
    {"buy_level", false, ReadBuyLevel},
    {"Costs", false, ReadCosts},
    {"build_time", false, ReadBuildTime},
    {"build_size", false, ReadBuildSize},
    {"icon", false, ReadIcon},
    {"iconsheet", false, ReadIconSheet},
    {"selected_sound", false, ReadSelectedSound},
    {"damage_state", false, ReadDamageState},
    {"construction_state", false, ReadConstructionState},
    {"add_mesh", false, ReadAddMesh},
    {"CollisionMesh", false, ReadCollisionMesh},
    {"SetSpawnType", true, ReadSpawnType},
    {"SetSpawnCounts", true, ReadSpawnCounts},
    {"SpawnTimeBetween", true, ReadSpawnInterval},
    {"SetSpawnRadius", true, ReadSpawnRadius},
    {"shoot_offset", true, ReadShootOffset},
    {"SetDamage", true, ReadDamage},
    {"BuildableUnit", false, ReadBuildableUnit},
    {"category", false, ReadCategory},
    {"SetLevel", false, ReadLevel},
    {"SetFlag", false, ReadFlag},
    {"weapon", false, ReadWeapon},
    {"AddOnType", false, ReadAddOnType},
    {"mesh_flag", false, ReadMeshFlag},
    {"repaired_mesh", false, ReadRepairedMesh},
    {"offset", false, ReadOffset},
    {"SetAlignment", true, ReadAlignment},
    {"SetComposition", true, ReadComposition},
    {"SetHealth", true, ReadHealth},
    {"SetMaxHealth", true, ReadMaxHealth},
    {"particlesys", false, ReadParticles},
    {"splats", false, ReadSplats},
    {"LONGDESC", false, ReadLongDescription},
    {"SHORTDESC", false, ReadShortDescription},
};

}  // namespace

bool BuildItemList::Load(const char* path)
{
    CatalogueScript script;
    // A null path reads BUILD_ITEMS_SCRIPT.
    if (!script.Open(path ? path : BUILD_ITEMS_SCRIPT)) return false;
    BuildReader reader{script, *this};
    // Each reader consumes its own arguments, so the next token is the following keyword.
    while (const char* token = script.Next()) {
        if (StrICmp(token, "BuildItem") == 0) {
            ReadBuildItem(reader);
            continue;
        }
        if (StrICmp(token, "BuildUpgrade") == 0) {
            ReadBuildUpgrade(reader);
            continue;
        }
        if (!reader.item) continue;
        for (const Keyword& keyword : KEYWORDS) {
            // Case-sensitive for the exact entries, such as "SetHealth"; "sethealth" would match
            // no entry and be skipped.
            bool match = keyword.exact ? strcmp(token, keyword.word) == 0 : StrICmp(token, keyword.word) == 0;
            if (!match) continue;
            keyword.read(reader);
            break;
        }
    }
    // True even when items were left out; warnings report those.
    return true;
}
