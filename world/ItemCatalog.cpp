// The item catalogue and its script.
//
// A block keyword (UNIT, BUILDING, UPGRADE, WEAPON, ITEM) begins a definition; every other
// keyword changes the definition begun last and is passed over before the first one. Keywords
// compare without regard to case, except WEAPON and the flag words, which must be written
// exactly as they are.
#include "world/ItemCatalog.h"

#include "host/Log.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "render/IndexedMesh.h"
#include "world/CatalogueScript.h"
#include "world/Item.h"
#include "world/WeaponDef.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// The meshes an UPGRADE block takes, since that block reads no mesh word of its own: a name
// holding "scav_" takes the second, every other name the first.
constexpr const char* UPGRADE_MODULE_MESH = "data/mesh/weapons/upgrade_module.txt";
constexpr const char* SCAV_MODULE_MESH = "data/mesh/weapons/scav_module.txt";
// Begin gives each new definition this icon; a later ICON or ICONSHEET line replaces it.
constexpr const char* UNKNOWN_ICON = "data/gui/Icons/unknown.dds";

// A script word and the bit it sets, for the item flags, the specials and the weapon flags.
struct NamedBit {
    const char* word;
    uint32_t bit;
};

// Matched exactly by ReadFlagWord. ITEM_FLAG_ROLLED has no word here, so a script cannot set it.
const NamedBit ITEM_FLAGS[] = {
    {"ITEM_FLAG_AI_ONLY", ITEM_FLAG_AI_ONLY},           {"ITEM_FLAG_STACKABLE", ITEM_FLAG_STACKABLE},
    {"ITEM_FLAG_USED", ITEM_FLAG_USED},                 {"ITEM_FLAG_RANDOM", ITEM_FLAG_RANDOM},
    {"ITEM_FLAG_NOT_FOR_SALE", ITEM_FLAG_NOT_FOR_SALE}, {"ITEM_FLAG_GRID_BLOCKER", ITEM_FLAG_GRID_BLOCKER},
    {"ITEM_FLAG_ROCK", ITEM_FLAG_ROCK},
};

// The upgrades and the bonus each one fills (-1: the number is read and dropped).
struct Upgrade {
    const char* word;
    uint32_t bit;
    // An index into Item::bonus. All six damage upgrades share ITEM_BONUS_DAMAGE, so an item
    // naming two of them keeps only the number read last.
    int bonus;
};
// Each of these words is followed in the script by a number, which ReadFlagWord reads.
const Upgrade UPGRADES[] = {
    {"ITEM_UPGRADE_SPEED", ITEM_UPGRADE_SPEED, ITEM_BONUS_SPEED},
    {"ITEM_UPGRADE_HULL", ITEM_UPGRADE_HULL, ITEM_BONUS_HULL},
    {"ITEM_UPGRADE_HEALTH", ITEM_UPGRADE_HEALTH, ITEM_BONUS_HEALTH},
    {"ITEM_UPGRADE_RATE_OF_FIRE", ITEM_UPGRADE_RATE_OF_FIRE, ITEM_BONUS_RATE_OF_FIRE},
    {"ITEM_UPGRADE_LASER_DAMAGE", ITEM_UPGRADE_LASER_DAMAGE, ITEM_BONUS_DAMAGE},
    {"ITEM_UPGRADE_MISSILE_DAMAGE", ITEM_UPGRADE_MISSILE_DAMAGE, ITEM_BONUS_DAMAGE},
    {"ITEM_UPGRADE_MORTAR_DAMAGE", ITEM_UPGRADE_MORTAR_DAMAGE, ITEM_BONUS_DAMAGE},
    {"ITEM_UPGRADE_ELECTRIC_DAMAGE", ITEM_UPGRADE_ELECTRIC_DAMAGE, ITEM_BONUS_DAMAGE},
    {"ITEM_UPGRADE_MACHINEGUN_DAMAGE", ITEM_UPGRADE_MACHINEGUN_DAMAGE, ITEM_BONUS_DAMAGE},
    {"ITEM_UPGRADE_FLAME_DAMAGE", ITEM_UPGRADE_FLAME_DAMAGE, ITEM_BONUS_DAMAGE},
    {"ITEM_UPGRADE_SHIELDS", ITEM_UPGRADE_SHIELDS, ITEM_BONUS_SHIELDS},
    {"ITEM_UPGRADE_DOT_FIRE", ITEM_UPGRADE_DOT_FIRE, -1},
    {"ITEM_UPGRADE_DOT_ACID", ITEM_UPGRADE_DOT_ACID, -1},
    {"ITEM_UPGRADE_RADAR", ITEM_UPGRADE_RADAR, -1},
    {"ITEM_UPGRADE_HEALING", ITEM_UPGRADE_HEALING, -1},
};

// Words with no number after them; each one ORs its bit into Item::specialFlags.
const NamedBit SPECIALS[] = {
    {"ITEM_SPECIAL_SHIELD_DRAIN_1", ITEM_SPECIAL_SHIELD_DRAIN_1},
    {"ITEM_SPECIAL_SHIELD_DRAIN_2", ITEM_SPECIAL_SHIELD_DRAIN_2},
    {"ITEM_SPECIAL_SIPHON_DAMAGE_1", ITEM_SPECIAL_SIPHON_DAMAGE_1},
    {"ITEM_SPECIAL_SIPHON_DAMAGE_2", ITEM_SPECIAL_SIPHON_DAMAGE_2},
    {"ITEM_SPECIAL_FREEZE_1", ITEM_SPECIAL_FREEZE_1},
    {"ITEM_SPECIAL_FREEZE_2", ITEM_SPECIAL_FREEZE_2},
    {"ITEM_SPECIAL_CHANCE_TO_EVADE_1", ITEM_SPECIAL_CHANCE_TO_EVADE_1},
    {"ITEM_SPECIAL_CHANCE_TO_EVADE_2", ITEM_SPECIAL_CHANCE_TO_EVADE_2},
    {"ITEM_SPECIAL_REFLECT_DAMAGE_1", ITEM_SPECIAL_REFLECT_DAMAGE_1},
    {"ITEM_SPECIAL_REFLECT_DAMAGE_2", ITEM_SPECIAL_REFLECT_DAMAGE_2},
    {"ITEM_SPECIAL_RESIST_FIRE_1", ITEM_SPECIAL_RESIST_FIRE_1},
    {"ITEM_SPECIAL_RESIST_ACID_1", ITEM_SPECIAL_RESIST_ACID_1},
};

// The words of ItemAction, by action code (index 0 is no word).
const char* const ACTIONS[] = {"",         "giveItem",     "salvage",   "heal",     "recharge",   "giveore",
                               "givefuel", "givecredits",  "giveexperience", "cloak", "givedetector",
                               "givemine", "givefreeze",   "objective", "attack",   "mine",       "freeze",
                               "explode",  "journal",      "detector",  "enrichOre", "instantBuild"};

// Unlike the other word tables, these are compared without regard to case, in ReadWeaponFlag.
const NamedBit WEAPON_FLAGS[] = {
    {"homing", WEAPONFLAG_HOMING},           {"targetonly", WEAPONFLAG_TARGET_ONLY},
    {"dual_mirror", WEAPONFLAG_DUAL_MIRROR}, {"dual_cluster", WEAPONFLAG_DUAL_CLUSTER},
    {"tri_cluster", WEAPONFLAG_TRI_CLUSTER},
};

// The state of one read: the script, the list being filled, and the definition begun last. That
// definition is null before the first block and after a block that was left out, and
// ReadItemsScript skips attributes while it is null.
struct ItemReader {
    CatalogueScript& script;
    ItemList& list;
    Item* item = nullptr;

    // Copies and fixes the path, then loads the mesh and makes it both the current mesh and state
    // 0.
    void SetMesh(const char* path)
    {
        script.CopyField("mesh", item->meshPath, sizeof item->meshPath, path);
        FixPath(item->meshPath);
        IndexedMesh* mesh = LoadLibraryMesh(item->meshPath, true);
        item->mesh = mesh;
        item->meshStates[0] = mesh;
        // A mesh that fails to load leaves meshCount at 0, while meshPath still holds the path.
        item->meshCount = mesh ? 1 : 0;
    }
    // The weapon of the item, made when it has none yet.
    WeaponDef* EnsureWeapon()
    {
        // Allocation can fail, so callers must be ready for a null result.
        if (!item->weapon) {
            item->weapon = new (std::nothrow) WeaponDef();
            // owner links the weapon back to its item; CreateItemByName points each copy's weapon
            // at that copy.
            if (item->weapon) item->weapon->owner = item;
        }
        return item->weapon;
    }
};

// ---- Block keywords

void Begin(ItemReader& r, int kind)
{
    int line = r.script.Line();
    std::string name = r.script.Word();
    // Cleared first, so that when this block is left out, the attributes after it are skipped
    // instead of landing on the previous definition.
    r.item = nullptr;
    // The cap is the capacity that ItemList's constructor gives the pooled list, so PushBack never
    // goes beyond the pool.
    if (r.list.items.count >= MAX_ITEM_DEFINITIONS) {
        r.script.Warn("more than %d items (line %d): '%s' is left out", MAX_ITEM_DEFINITIONS, line, name.c_str());
        return;
    }
    Item* item = new (std::nothrow) Item();
    // A failed allocation drops the block without a warning.
    if (!item) return;
    r.script.CopyField("name", item->name, sizeof item->name, name.c_str());
    // ANIM_USE, ItemAction or ItemType may still change this kind later.
    item->kind = kind;
    // Until its definition names one, an item shows the unknown icon.
    CopyText(item->iconPath, sizeof item->iconPath, UNKNOWN_ICON);
    // The list owns the definition from here on and deletes it in ~ItemList.
    r.list.items.PushBack(item);
    r.item = item;
}

// UNIT and BUILDING blocks read only a name, and their definitions get no mesh.
void ReadUnit(ItemReader& r)
{
    Begin(r, ITEM_KIND_UNIT);
}

void ReadBuilding(ItemReader& r)
{
    Begin(r, ITEM_KIND_BUILDING);
}

void ReadUpgrade(ItemReader& r)
{
    Begin(r, ITEM_KIND_UPGRADE);
    if (r.item) r.SetMesh(strstr(r.item->name, "scav_") ? SCAV_MODULE_MESH : UPGRADE_MODULE_MESH);
}

void ReadWeapon(ItemReader& r)
{
    // The block reads a name and then a mesh word, for example "WEAPON name mesh.txt".
    Begin(r, ITEM_KIND_WEAPON);
    // The mesh word is taken before the null check, so a block that was left out still uses it up.
    std::string mesh = r.script.Word();
    if (!r.item) return;
    r.SetMesh(mesh.c_str());
    // A WEAPON definition gets its weapon record now, even if no WEAPONDATA line follows.
    r.EnsureWeapon();
}

void ReadItem(ItemReader& r)
{
    // An ITEM block starts out as an action item (kind 1).
    Begin(r, ITEM_KIND_ACTION);
    std::string mesh = r.script.Word();
    if (r.item) r.SetMesh(mesh.c_str());
}

// ---- Attributes (the reader passes them over while there is no item)

void ReadIcon(ItemReader& r)
{
    // For example, "ICON crate.dds" gives the path "data/gui/icons/crate.dds".
    std::string file = "data/gui/icons/" + r.script.Word();
    r.script.CopyField("ICON", r.item->iconPath, sizeof r.item->iconPath, file.c_str());
}

// The sheet file is read first and its cell after it, because the script's tokens come in that
// order.
void ReadIconSheet(ItemReader& r)
{
    std::string file = "data/gui/" + r.script.Word();
    r.item->iconCell = r.script.IconCell("ICONSHEET");
    r.script.CopyField("ICONSHEET", r.item->iconPath, sizeof r.item->iconPath, file.c_str());
}

void ReadAnimation(ItemReader& r, int kind)
{
    std::string file = r.script.Word();
    AddMeshAnimation(r.item->mesh, file.c_str(), kind, 1, true);
}

void ReadAnimIdle(ItemReader& r)
{
    ReadAnimation(r, ANIM_IDLE);
}

// A use animation also turns the definition into an action item, whatever its block was.
void ReadAnimUse(ItemReader& r)
{
    ReadAnimation(r, ANIM_USE);
    r.item->kind = ITEM_KIND_ACTION;
}

void ReadLongDescription(ItemReader& r)
{
    // The pointer is kept as it is, and CreateItemByName shares it with every copy.
    r.item->longDescription = DescriptionText(r.script.Word().c_str());
}

void ReadShortDescription(ItemReader& r)
{
    r.item->shortDescription = DescriptionText(r.script.Word().c_str());
}

void ReadBuyCost(ItemReader& r)
{
    r.script.Int("BUYCOST", &r.item->price);
}

void ReadBuyRequires(ItemReader& r)
{
    r.script.CopyField("BUYREQUIRES", r.item->buyRequirement, sizeof r.item->buyRequirement, r.script.Word().c_str());
}

void ReadBuyLevel(ItemReader& r)
{
    r.script.Int("BUYLEVEL", &r.item->buyLevel);
}

void ReadAchievement(ItemReader& r)
{
    r.script.Int("ACHIEVEMENT", &r.item->achievement);
}

void ReadBuildEnergy(ItemReader& r)
{
    r.script.Int("BUILDENERGY", &r.item->buildEnergy);
}

void ReadBuildRequires(ItemReader& r)
{
    r.script.CopyField("BUILDREQUIRES", r.item->buildRequirement, sizeof r.item->buildRequirement,
                       r.script.Word().c_str());
}

// PickRandomWeighted draws against this value.
void ReadRarity(ItemReader& r)
{
    r.script.Float("RARITY", &r.item->rarity);
}

// Reads a name, a type letter and up to four numbers, in the order damage, range, interval and
// shot time, and stops at the first number that is missing. With "12 30" only, damage is 12, range
// is 30, and interval and shot time keep their defaults.
void ReadWeaponData(ItemReader& r)
{
    std::string name = r.script.Word();
    std::string letter = r.script.Word();
    WeaponDef* weapon = r.EnsureWeapon();
    WeaponDef ignored;
    // When the weapon cannot be allocated, the line is read into a throwaway record so that its
    // tokens are still used up.
    if (!weapon) weapon = &ignored;
    r.script.CopyField("WEAPONDATA", weapon->name, sizeof weapon->name, name.c_str());
    // An empty letter passes 0.
    weapon->type = WeaponTypeFromLetter(letter.empty() ? 0 : letter[0]);
    float* values[] = {&weapon->damage, &weapon->range, &weapon->interval, &weapon->shotTime};
    for (float* value : values)
        if (!r.script.Float("WEAPONDATA", value)) break;
    // The rate every screen shows counts the interval and the time before the next shot can
    // start: a beam's shot time, nothing for a projectile. (Left at the record's default of
    // 4 s, it rated a laser firing ten hits a second's worth at two and a half.)
    weapon->windUp = weapon->shotTime;
}

// The colour is read in every case but stored only when a weapon exists. On an item that is not a
// WEAPON, a WEAPONCOLOR line before WEAPONDATA is therefore dropped.
void ReadWeaponColour(ItemReader& r)
{
    uint32_t colour = r.script.Colour("WEAPONCOLOR");
    if (r.item->weapon) r.item->weapon->colour = colour;
}

void ReadWeaponSound(ItemReader& r)
{
    std::string sound = r.script.Word();
    if (r.item->weapon) r.script.CopyField("WEAPONSOUND", r.item->weapon->soundName, sizeof r.item->weapon->soundName, sound.c_str());
}

// Unknown words are ignored, and flags are only ever added, never cleared.
void ReadWeaponFlag(ItemReader& r)
{
    std::string word = r.script.Word();
    if (!r.item->weapon) return;
    for (const NamedBit& flag : WEAPON_FLAGS)
        if (StrICmp(word.c_str(), flag.word) == 0) r.item->weapon->flags |= flag.bit;
}

void ReadShootOffset(ItemReader& r)
{
    // Starts from the weapon's current offset, so any number that Floats leaves unwritten keeps
    // its old value. Without a weapon, the numbers are read and dropped.
    float offset[3] = {0.0f, 0.0f, 0.0f};
    if (r.item->weapon) {
        offset[0] = r.item->weapon->shootOffset.x;
        offset[1] = r.item->weapon->shootOffset.y;
        offset[2] = r.item->weapon->shootOffset.z;
    }
    r.script.Floats("SHOOTOFFSET", offset, 3);
    if (r.item->weapon) r.item->weapon->shootOffset = Vec3(offset[0], offset[1], offset[2]);
}

void ReadSetHealth(ItemReader& r)
{
    // Starts at 100, which stands if Int writes nothing.
    int health = 100;
    r.script.Int("SetHealth", &health);
    r.item->SetHealth((float)health);
}

// Reads an action word and a number, for example "ItemAction heal 50", which gives action 3 and
// actionValue 50. An unknown word leaves the action as it was but still sets the kind and the
// value.
void ReadItemAction(ItemReader& r)
{
    std::string word = r.script.Word();
    int value = 0;
    r.script.Int("ItemAction", &value);
    r.item->kind = ITEM_KIND_ACTION;
    // The search starts at code 1, so the empty word at index 0 can never match.
    for (int code = 1; code < (int)(sizeof ACTIONS / sizeof ACTIONS[0]); ++code)
        if (StrICmp(word.c_str(), ACTIONS[code]) == 0) r.item->action = code;
    r.item->actionValue = value;
    if (r.item->action == ITEM_ACTION_OBJECTIVE && value == 3) r.item->flags |= ENTITY_STAYS_DEAD;
}

void ReadSetScale(ItemReader& r)
{
    float s = 1.0f;
    // Without a number, the scale is left unchanged.
    if (!r.script.Float("SetScale", &s)) return;
    ScaleEntity(r.item, s);
}

// Only these two words are recognised; any other word leaves the kind as it is.
void ReadItemType(ItemReader& r)
{
    std::string word = r.script.Word();
    if (StrICmp(word.c_str(), "UnitPattern") == 0) r.item->kind = ITEM_KIND_UNIT;
    if (StrICmp(word.c_str(), "BuildingPattern") == 0) r.item->kind = ITEM_KIND_BUILDING;
}

void ReadCollisionMesh(ItemReader& r)
{
    std::string file = r.script.Word();
    // A mesh that fails to load keeps the collision mesh set before.
    if (IndexedMesh* mesh = LoadLibraryMesh(file.c_str(), true)) r.item->collisionMesh = mesh;
}

struct Keyword {
    const char* word;
    bool exact;
    void (*read)(ItemReader& r);
};

// Blocks are checked before attributes on every token, so a block keyword always starts a new
// definition.
const Keyword BLOCKS[] = {
    {"UNIT", false, ReadUnit},       {"BUILDING", false, ReadBuilding}, {"UPGRADE", false, ReadUpgrade},
    {"WEAPON", true, ReadWeapon},    {"ITEM", false, ReadItem},
};

// Words are compared whole, so ICON never catches ICONSHEET.
const Keyword ATTRIBUTES[] = {
    {"ICON", false, ReadIcon},
    {"ICONSHEET", false, ReadIconSheet},
    {"ANIM_IDLE", false, ReadAnimIdle},
    {"ANIM_USE", false, ReadAnimUse},
    {"LONGDESC", false, ReadLongDescription},
    {"SHORTDESC", false, ReadShortDescription},
    {"BUYCOST", false, ReadBuyCost},
    {"BUYREQUIRES", false, ReadBuyRequires},
    {"BUYLEVEL", false, ReadBuyLevel},
    {"ACHIEVEMENT", false, ReadAchievement},
    {"BUILDENERGY", false, ReadBuildEnergy},
    {"BUILDREQUIRES", false, ReadBuildRequires},
    {"RARITY", false, ReadRarity},
    {"WEAPONDATA", false, ReadWeaponData},
    {"WEAPONCOLOR", false, ReadWeaponColour},
    {"WEAPONSOUND", false, ReadWeaponSound},
    {"WEAPONFLAG", false, ReadWeaponFlag},
    {"SHOOTOFFSET", false, ReadShootOffset},
    {"SetHealth", false, ReadSetHealth},
    {"ItemAction", false, ReadItemAction},
    {"SetScale", false, ReadSetScale},
    {"ItemType", false, ReadItemType},
    {"CollisionMesh", false, ReadCollisionMesh},
};

bool Matches(const Keyword& keyword, const char* token)
{
    // exact selects a case-sensitive comparison.
    return keyword.exact ? strcmp(token, keyword.word) == 0 : StrICmp(token, keyword.word) == 0;
}

// The flag words of the current item; false when the token is none of them.
bool ReadFlagWord(ItemReader& r, const char* token)
{
    for (const NamedBit& flag : ITEM_FLAGS)
        if (strcmp(token, flag.word) == 0) {
            r.item->itemFlags |= flag.bit;
            return true;
        }
    for (const NamedBit& special : SPECIALS)
        if (strcmp(token, special.word) == 0) {
            r.item->specialFlags |= special.bit;
            return true;
        }
    // The upgrade's value starts at 0, so it stays 0 if Float writes nothing.
    for (const Upgrade& upgrade : UPGRADES)
        if (strcmp(token, upgrade.word) == 0) {
            float value = 0.0f;
            r.script.Float(upgrade.word, &value);
            r.item->upgradeFlags |= upgrade.bit;
            if (upgrade.bonus >= 0) r.item->bonus[upgrade.bonus] = value;
            return true;
        }
    return false;
}

}  // namespace

ItemList::ItemList()
{
    items.Init(MAX_ITEM_DEFINITIONS);
}

// Only the definitions are deleted; the copies made by CreateItemByName are not in this list.
ItemList::~ItemList()
{
    for (PooledList<Item*>::Node* node = items.head; node; node = node->next) delete node->value;
}

// A null path reads ITEMS_SCRIPT. The result is false only when the file does not open. A word
// that matches nothing is ignored without a warning.
bool ItemList::ReadItemsScript(const char* path)
{
    CatalogueScript script;
    if (!script.Open(path ? path : ITEMS_SCRIPT)) return false;
    ItemReader reader{script, *this};
    while (const char* token = script.Next()) {
        bool known = false;
        for (const Keyword& block : BLOCKS)
            if (Matches(block, token)) {
                block.read(reader);
                known = true;
                break;
            }
        // Tokens before the first block, and those after a block that was left out, reach no
        // attribute.
        if (known || !reader.item) continue;
        for (const Keyword& attribute : ATTRIBUTES)
            if (Matches(attribute, token)) {
                attribute.read(reader);
                known = true;
                break;
            }
        // The result is dropped: an unknown word is simply passed over.
        if (!known) ReadFlagWord(reader, token);
    }
    return true;
}

// Null or empty names give null. Matching ignores case and the first match wins, so a later
// definition with a duplicate name is never found.
Item* ItemList::FindByName(const char* name) const
{
    if (!name || !name[0]) return nullptr;
    for (PooledList<Item*>::Node* node = items.head; node; node = node->next)
        if (StrICmp(node->value->name, name) == 0) return node->value;
    return nullptr;
}

// When a definition is given, name is not used. Otherwise the name is looked up in the game's
// catalogue, and the result is null when there is no game, no catalogue or no match.
Item* CreateItemByName(const char* name, const Item* definition)
{
    if (!definition) {
        const ItemList* catalogue = TheGame ? TheGame->items : nullptr;
        definition = catalogue ? catalogue->FindByName(name) : nullptr;
    }
    if (!definition) return nullptr;
    Item* item = new (std::nothrow) Item();
    if (!item) return nullptr;
    CopyText(item->name, sizeof item->name, definition->name);
    // The type name is the definition's name as well.
    CopyText(item->typeName, sizeof item->typeName, definition->name);
    item->longDescription = definition->longDescription;
    item->shortDescription = definition->shortDescription;
    item->itemFlags = definition->itemFlags;
    item->upgradeFlags = definition->upgradeFlags;
    item->specialFlags = definition->specialFlags;
    item->kind = definition->kind;
    item->action = definition->action;
    item->actionValue = definition->actionValue;
    CopyText(item->patternName, sizeof item->patternName, definition->patternName);
    CopyText(item->iconPath, sizeof item->iconPath, definition->iconPath);
    item->iconCell = definition->iconCell;
    item->price = definition->price;
    item->buyLevel = definition->buyLevel;
    item->achievement = definition->achievement;
    item->stackCount = definition->stackCount;
    for (int i = 0; i < ITEM_BONUS_COUNT; ++i) item->bonus[i] = definition->bonus[i];
    CopyText(item->meshPath, sizeof item->meshPath, definition->meshPath);
    item->collisionMesh = definition->collisionMesh;
    item->scale = definition->scale;
    item->world = definition->world;
    // Every copy is marked as an item and as placed, on top of the definition's own flags.
    item->flags = definition->flags | ENTITY_ITEM | ENTITY_PLACED;
    // The weapon is copied in depth and its owner is pointed at the copy, which StrikingWeapon
    // checks when it looks for the item behind a shot.
    if (definition->weapon) {
        item->weapon = new (std::nothrow) WeaponDef();
        if (item->weapon) {
            item->weapon->CopyFrom(*definition->weapon);
            item->weapon->owner = item;
        }
    }
    // Only a skinned mesh is cloned, so that each copy poses its own; other meshes stay shared
    // with the definition.
    if (definition->mesh && definition->mesh->IsSkinned()) {
        // A skinned item (a crate that opens) poses its mesh itself.
        IndexedMesh* own = new (std::nothrow) IndexedMesh();
        if (own) own->Clone(*definition->mesh);
        item->AdoptMesh(own);
        item->meshStates[0] = own;
    } else {
        item->mesh = definition->mesh;
        item->meshStates[0] = definition->mesh;
    }
    // The count follows whichever mesh the copy ended up with, so a failed clone gives 0.
    item->meshCount = item->mesh ? 1 : 0;
    item->SetHealth(definition->health);
    item->SetMaxHealth(definition->maxHealth);
    return item;
}

// Makes a copy by name and places it. When the scene refuses it, the copy is deleted and the
// result is null.
Item* SpawnItemAt(const char* name, const Vec3& position)
{
    Item* item = CreateItemByName(name);
    if (!item) return nullptr;
    item->SetPosition(position);
    if (!TheScene.AddEntity(item)) {
        delete item;
        return nullptr;
    }
    return item;
}
