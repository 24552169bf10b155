// The unit script: every unit type of the game with its prototype agent.
//
// DefineAgent begins a type; every other keyword changes the type begun last and is passed
// over before the first one. Keywords keep their case unless they are written below as
// "any case", and so do the words they take (a misspelt alignment makes a neutral unit, as a
// misspelt word of the original scripts did).
#include "world/AgentTypeRegistry.h"

#include "host/System.h"
#include "mechanics/Scene.h"
#include "render/IndexedMesh.h"
#include "world/Agent.h"
#include "world/CatalogueScript.h"
#include "world/Item.h"
#include "world/ItemCatalog.h"
#include "world/WeaponDef.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Pairs a script word with the bit it sets.
struct NamedBit {
    const char* word;
    uint32_t bit;
};

// Entity flags of SetFlag, matched with their case.
const NamedBit ENTITY_FLAGS[] = {
    {"ENTITY_PLAYER", ENTITY_PLAYER},       {"ENTITY_AI", ENTITY_AI},
    {"ENTITY_STATIC", ENTITY_STATIC},       {"ENTITY_COLLISION", ENTITY_COLLISION},
    {"ENTITY_SELECTION", ENTITY_SELECTION}, {"ENTITY_MARKER", ENTITY_MARKER},
    {"ENTITY_NODRAW", ENTITY_NODRAW},       {"ENTITY_ALIGN_TO_Terrain", ENTITY_ALIGN_TO_TERRAIN},
};

// Class words of SetFlag, compared without regard to case (the heavy class keeps its case).
const NamedBit CLASS_WORDS[] = {
    {"BOSS_DROPS_ITEM", AGENT_CLASS_BOSS_DROPS_ITEM},
    {"SPECIAL_ACTION_SCAN", AGENT_CLASS_SCAN},
    {"AIR_UNIT", AGENT_CLASS_AIR_UNIT},
    {"MINE_LAYER", AGENT_CLASS_MINE_LAYER},
    {"RADAR", AGENT_CLASS_RADAR},
    {"AOE_ATTACK", AGENT_CLASS_AOE_ATTACK},
    {"AGENT_CLASS_GUARD", AGENT_CLASS_GUARD},
    {"AGENT_CLASS_RAIDER", AGENT_CLASS_RAIDER},
    {"MOBILE_SPAWN_POINT", AGENT_CLASS_MOBILE_SPAWN_POINT},
    {"MELEE_SMASH", AGENT_CLASS_MELEE_SMASH},
    {"AGENT_CLASS_END_BOSS", AGENT_CLASS_END_BOSS},
    {"ALTERNATING_SHOT", AGENT_CLASS_ALTERNATING_SHOT},
};

// Commands of AddCommand, matched with their case and added to the agent's commandWord.
const NamedBit COMMANDS[] = {
    {"COMMAND_MOVE", COMMAND_MOVE},       {"COMMAND_ATTACK", COMMAND_ATTACK},
    {"COMMAND_STOP", COMMAND_STOP},       {"COMMAND_REPAIR", COMMAND_REPAIR},
    {"COMMAND_MINE", COMMAND_MINE},       {"COMMAND_INSTABUILD", COMMAND_INSTABUILD},
    {"COMMAND_ENRICH_ORE", COMMAND_ENRICH_ORE}, {"COMMAND_HEAL", COMMAND_HEAL},
    {"COMMAND_WARP", COMMAND_WARP},       {"COMMAND_SCAN", COMMAND_SCAN},
};

// Names of brain kinds, indexed by kind; ReadBrain compares only the entries from BRAIN_ENEMY to
// BRAIN_CREATURE.
const char* const BRAINS[] = {"", "", "ENEMY", "NEUTRAL", "MINER", "ATTACKBOT", "CREATURE"};

// Carries the agent and type begun by the last DefineAgent to every later keyword. Both are null
// after a DefineAgent that failed, so the keywords up to the next DefineAgent are passed over.
// items may be null, and then every AddWeapon warns.
struct UnitReader {
    CatalogueScript& script;
    AgentTypeRegistry& registry;
    const ItemList* items;
    Agent* agent = nullptr;
    AgentType* type = nullptr;
    // The agent's own fields are only written on an agent (every agent of the pool is one).
    bool IsAgent() const { return (agent->flags & ENTITY_AGENT) != 0; }
};

void ReadDefineAgent(UnitReader& r)
{
    int line = r.script.Line();
    // Both words are read before any check, so a type that is left out does not leave its mesh
    // path to be read as a keyword.
    std::string name = r.script.Word(), meshPath = r.script.Word();
    // Cleared first, so that a failed definition cannot let the following keywords change the type
    // defined before it.
    r.agent = nullptr;
    r.type = nullptr;
    if (r.registry.types.IsFull() || r.registry.prototypes.IsFull()) {
        r.script.Warn("more than %d unit types (line %d): '%s' is left out", MAX_AGENT_TYPES, line, name.c_str());
        return;
    }
    Agent* agent = r.registry.TakeFreeAgent();
    if (!agent) {
        r.script.Warn("no agent is left for the unit type '%s'", name.c_str());
        return;
    }
    // The mesh is read with the other meshes at the first level.
    IndexedMesh* mesh = LoadLibraryMesh(meshPath.c_str(), false);
    agent->mesh = mesh;
    agent->meshStates[0] = mesh;
    // A mesh that cannot be read leaves the agent with no mesh state.
    agent->meshCount = mesh ? 1 : 0;
    // The name is cut to fit agent->name, and the type is registered under the cut name.
    r.script.CopyField("DefineAgent", agent->name, sizeof agent->name, name.c_str());
    MatrixIdentity(&agent->world);
    agent->flags |= ENTITY_AI;
    // The prototype is listed before the type is made. If DefineType returns null, CollisionMesh
    // still applies to the agent, but the other keywords are passed over.
    r.registry.prototypes.PushBack(agent);
    r.agent = agent;
    r.type = r.registry.DefineType(agent, agent->name);
}

void ReadCollisionMesh(UnitReader& r)
{
    std::string file = r.script.Word();
    // The collision mesh is kept only when it loads; the word is read either way.
    if (IndexedMesh* mesh = LoadLibraryMesh(file.c_str(), true)) r.agent->collisionMesh = mesh;
}

// Adds the animation to the agent's main mesh; the once variants pass SLOT_RETURN_TO_IDLE.
void ReadAnimation(UnitReader& r, int kind, uint32_t slotFlags)
{
    std::string file = r.script.Word();
    AddMeshAnimation(r.agent->mesh, file.c_str(), kind, slotFlags, false);
}

void ReadAnimIdle(UnitReader& r) { ReadAnimation(r, ANIM_IDLE, 0); }
void ReadAnimWalk(UnitReader& r) { ReadAnimation(r, ANIM_WALK, 0); }
void ReadAnimAttack(UnitReader& r) { ReadAnimation(r, ANIM_ATTACK, 0); }
void ReadAnimUse(UnitReader& r) { ReadAnimation(r, ANIM_USE, 0); }
void ReadAnimMineLoop(UnitReader& r) { ReadAnimation(r, ANIM_MINE, 0); }
void ReadAnimAttackOnce(UnitReader& r) { ReadAnimation(r, ANIM_ATTACK, SLOT_RETURN_TO_IDLE); }
void ReadAnimMine(UnitReader& r) { ReadAnimation(r, ANIM_MINE, SLOT_RETURN_TO_IDLE); }

void ReadLongDescription(UnitReader& r)
{
    r.type->longDescription = DescriptionText(r.script.Word().c_str());
}

void ReadShortDescription(UnitReader& r)
{
    r.type->shortDescription = DescriptionText(r.script.Word().c_str());
}

void ReadBrain(UnitReader& r)
{
    std::string word = r.script.Word();
    // An unknown word gives BRAIN_NONE. A miner brain also marks the miner class, and a later
    // SetBrain does not take that mark away.
    int kind = BRAIN_NONE;
    for (int i = BRAIN_ENEMY; i <= BRAIN_CREATURE; ++i)
        if (word == BRAINS[i]) kind = i;
    r.agent->brainKind = kind;
    if (kind == BRAIN_MINER) r.agent->classWord |= AGENT_CLASS_MINER;
}

void ReadIconSheet(UnitReader& r)
{
    // Reads the sheet's path and then its cell. icon writes the same path, and whichever of the
    // two comes last wins.
    std::string file = r.script.Word();
    r.type->iconCell = r.script.IconCell("iconsheet");
    r.script.CopyField("iconsheet", r.type->iconPath, sizeof r.type->iconPath, file.c_str());
}

void ReadAlignment(UnitReader& r)
{
    r.agent->alignment = AlignmentFromWord(r.script.Word());
}

void ReadComposition(UnitReader& r)
{
    r.agent->composition = CompositionFromWord(r.script.Word(), r.agent->composition);
}

void ReadShields(UnitReader& r)
{
    float value = 0.0f;
    // Without a number nothing changes. With one, shield and max shield both take it and the
    // entity is marked as shielded.
    if (!r.script.Float("SetShields", &value)) return;
    r.agent->shield = r.agent->maxShield = value;
    r.agent->flags |= ENTITY_SHIELD;
}

void ReadFlag(UnitReader& r)
{
    // One word may match an entity flag and class words alike. Unknown words are passed over, and
    // bits are only ever added.
    std::string word = r.script.Word();
    for (const NamedBit& flag : ENTITY_FLAGS)
        if (word == flag.word) r.agent->flags |= flag.bit;
    if (word == "AGENT_CLASS_HEAVY") r.agent->classWord |= AGENT_CLASS_HEAVY;
    for (const NamedBit& flag : CLASS_WORDS)
        if (StrICmp(word.c_str(), flag.word) == 0) r.agent->classWord |= flag.bit;
}

void ReadHealth(UnitReader& r)
{
    float value = 0.0f;
    if (r.script.Float("SetHealth", &value)) r.agent->SetHealth(value);
}

void ReadMaxHealth(UnitReader& r)
{
    float value = 0.0f;
    if (r.script.Float("SetMaxHealth", &value)) r.agent->SetMaxHealth(value);
}

void ReadAgentFloat(UnitReader& r, const char* key, float Agent::*field)
{
    // The number is read even when the prototype is not an agent, so the script stays in step, but
    // then it is not kept.
    float value = 0.0f;
    if (r.script.Float(key, &value) && r.IsAgent()) r.agent->*field = value;
}

void ReadSpeed(UnitReader& r) { ReadAgentFloat(r, "SetSpeed", &Agent::speed); }
void ReadNoticeRange(UnitReader& r) { ReadAgentFloat(r, "SetNoticeRange", &Agent::noticeRange); }
void ReadAttackRange(UnitReader& r) { ReadAgentFloat(r, "SetAttackRange", &Agent::attackRange); }
void ReadMeleeAttackTime(UnitReader& r) { ReadAgentFloat(r, "SetMeleeAttackTime", &Agent::meleeAttackTime); }
void ReadDamage(UnitReader& r) { ReadAgentFloat(r, "SetDamage", &Agent::damage); }

void ReadRange(UnitReader& r)
{
    // One number sets the notice range and a second sets the attack range; without the first,
    // neither is read.
    float notice = 0.0f, attack = 0.0f;
    if (!r.script.Float("SetRange", &notice)) return;
    bool both = r.script.Float("SetRange", &attack);
    if (!r.IsAgent()) return;
    r.agent->noticeRange = notice;
    if (both) r.agent->attackRange = attack;
}

void ReadScale(UnitReader& r)
{
    float s = 1.0f;
    if (!r.script.Float("SetScale", &s)) return;
    ScaleEntity(r.agent, s);
}

void ReadWeapon(UnitReader& r)
{
    std::string name = r.script.Word();
    // Copies the named item's weapon into a new WeaponDef and deletes the agent's previous weapon,
    // so a second AddWeapon replaces the first. A failed allocation keeps the old weapon.
    const Item* item = r.items ? r.items->FindByName(name.c_str()) : nullptr;
    if (!item || !item->weapon) {
        r.script.Warn("AddWeapon: no weapon item '%s'", name.c_str());
        return;
    }
    WeaponDef* weapon = new (std::nothrow) WeaponDef();
    if (!weapon) return;
    weapon->CopyFrom(*item->weapon);
    delete r.agent->weapon;
    r.agent->weapon = weapon;
}

void ReadWeaponColour(UnitReader& r)
{
    // The colour is read either way but kept only when a weapon exists, so SetWeaponColor has an
    // effect only after AddWeapon.
    uint32_t colour = r.script.Colour("SetWeaponColor");
    if (r.agent->weapon) r.agent->weapon->colour = colour;
}

void ReadMelee(UnitReader& r)
{
    int value = 0;
    // Only a positive value sets the melee class; 0 or less leaves it as it was.
    if (r.script.Int("SetMelee", &value) && r.IsAgent() && value > 0) r.agent->classWord |= AGENT_CLASS_MELEE;
}

void ReadColourMode(UnitReader& r)
{
    int mode = 0;
    if (!r.script.Int("ColorMode", &mode)) return;
    // The mode goes to the type and, when the agent has a mesh, to the mesh's colour preset.
    r.type->colourMode = mode;
    if (r.agent->mesh) r.agent->mesh->colourPreset = mode;
}

void ReadPortraitCamera(UnitReader& r)
{
    // Starts from the current values, so missing numbers keep them, and the second is read only
    // after the first. A first value outside -5..5 becomes 1; for example, 7 gives 1.0 while -5 is
    // kept.
    float a = r.type->portraitCamera[0], b = r.type->portraitCamera[1];
    if (r.script.Float("PortraitCamera", &a)) r.script.Float("PortraitCamera", &b);
    r.type->portraitCamera[0] = a < -5.0f || a > 5.0f ? 1.0f : a;
    r.type->portraitCamera[1] = b;
}

void ReadShootOffset(UnitReader& r)
{
    // Numbers the script does not give stay 0, replacing any earlier offset.
    float offset[3] = {0.0f, 0.0f, 0.0f};
    r.script.Floats("shootOffset", offset, 3);
    for (int i = 0; i < 3; ++i) r.type->shootOffset[i] = offset[i];
}

void ReadTypeInt(UnitReader& r, const char* key, int AgentType::*field)
{
    // The field is unchanged when no number is read.
    int value = 0;
    if (r.script.Int(key, &value)) r.type->*field = value;
}

void ReadBuyCost(UnitReader& r) { ReadTypeInt(r, "buy_cost", &AgentType::buyCost); }
void ReadBuyLevel(UnitReader& r) { ReadTypeInt(r, "buy_level", &AgentType::buyLevel); }
void ReadPowerResource(UnitReader& r) { ReadTypeInt(r, "resource_power", &AgentType::powerResource); }
void ReadCreditsResource(UnitReader& r) { ReadTypeInt(r, "resource_credits", &AgentType::creditsResource); }
void ReadOreCost(UnitReader& r) { ReadTypeInt(r, "cost_ore", &AgentType::oreCost); }
void ReadFuelCost(UnitReader& r) { ReadTypeInt(r, "cost_fuel", &AgentType::fuelCost); }

void ReadCosts(UnitReader& r)
{
    // Reads up to three numbers into buy, ore and fuel cost, in that order, and stops at the first
    // that is not read. Costs 100 50, for example, leaves the fuel cost as it was.
    int* fields[] = {&r.type->buyCost, &r.type->oreCost, &r.type->fuelCost};
    for (int* field : fields)
        if (!r.script.Int("Costs", field)) break;
}

void ReadBuildTime(UnitReader& r)
{
    r.script.Float("build_time", &r.type->buildTime);
}

void ReadIcon(UnitReader& r)
{
    std::string file = r.script.Word();
    r.script.CopyField("icon", r.type->iconPath, sizeof r.type->iconPath, file.c_str());
}

void ReadSelectedSound(UnitReader& r)
{
    r.script.CopyField("selected_sound", r.type->selectedSound, sizeof r.type->selectedSound, r.script.Word().c_str());
}

void ReadDamageState(UnitReader& r)
{
    std::string file = r.script.Word();
    // Meshes are added until there are ENTITY_MESH_STATES of them; the path is read even for one
    // that is left out.
    if (r.agent->meshCount >= ENTITY_MESH_STATES) {
        r.script.Warn("damage_state: %s already has %d meshes; %s is left out", r.agent->name, ENTITY_MESH_STATES,
                      file.c_str());
        return;
    }
    char fixed[MAX_PATH_TEXT];
    CopyText(fixed, sizeof fixed, file.c_str());
    FixPath(fixed);
    if (!TheScene.AddMeshToTemplate(r.agent, fixed, 0)) r.script.Warn("damage_state: the mesh %s cannot be read", fixed);
}

void ReadMeshFlag(UnitReader& r)
{
    // The word is read and dropped so that it is not taken as a keyword.
    r.script.Word();
}

void ReadAttachment(UnitReader& r)
{
    // Both words are read before the limit check, so a left-out attachment does not leave words to
    // be taken as keywords. Names too long for the record are cut, with a warning.
    std::string mesh = r.script.Word(), bone = r.script.Word();
    char fixed[MAX_PATH_TEXT];
    CopyText(fixed, sizeof fixed, mesh.c_str());
    FixPath(fixed);
    if (r.type->attachmentCount >= AGENT_TYPE_ATTACHMENTS) {
        r.script.Warn("AddAttachment: %s already has %d attachments; %s is left out", r.type->name,
                      AGENT_TYPE_ATTACHMENTS, fixed);
        return;
    }
    AgentTypeAttachment* record = r.type->AddAttachment(fixed, bone.c_str());
    if (record && (mesh.size() >= sizeof record->mesh || bone.size() >= sizeof record->bone))
        r.script.Warn("AddAttachment: '%s' on '%s' is cut to fit", mesh.c_str(), bone.c_str());
}

void ReadAttachmentIdle(UnitReader& r)
{
    std::string file = r.script.Word();
    // The second word is read and dropped. The animation goes to the attachment added last, and
    // with none added nothing is kept.
    r.script.Word();
    if (r.type->attachmentCount < 1) return;
    char fixed[MAX_PATH_TEXT];
    CopyText(fixed, sizeof fixed, file.c_str());
    FixPath(fixed);
    AgentTypeAttachment* record = r.type->attachments[r.type->attachmentCount - 1];
    r.script.CopyField("AttachmentIdle", record->idleAnimation, sizeof record->idleAnimation, fixed);
}

void ReadParticles(UnitReader& r)
{
    std::string name = r.script.Word();
    // Reads the name, then three offset numbers; the type is marked as having particles even if
    // the numbers are missing.
    r.script.CopyField("particlesys", r.type->particleSystem, sizeof r.type->particleSystem, name.c_str());
    r.script.Floats("particlesys", r.type->particleOffset, 3);
    r.type->flags |= AGENT_TYPE_PARTICLES;
}

void ReadCommand(UnitReader& r)
{
    std::string word = r.script.Word();
    for (const NamedBit& command : COMMANDS)
        if (word == command.word) r.agent->commandWord |= command.bit;
}

// anyCase chooses StrICmp over strcmp for matching.
struct Keyword {
    const char* word;
    bool anyCase;
    void (*read)(UnitReader& r);
};

// Every keyword needs a type to have been begun. A token is compared with each entry, and the
// first match reads its words. ANIM_MELEE_ATTACK is read as ANIM_ATTACK_ONCE is.
const Keyword KEYWORDS[] = {
    {"ANIM_IDLE", true, ReadAnimIdle},
    {"ANIM_WALK", true, ReadAnimWalk},
    {"ANIM_ATTACK", true, ReadAnimAttack},
    {"ANIM_USE", true, ReadAnimUse},
    {"ANIM_MINE_LOOP", true, ReadAnimMineLoop},
    {"ANIM_ATTACK_ONCE", true, ReadAnimAttackOnce},
    {"ANIM_MELEE_ATTACK", true, ReadAnimAttackOnce},
    {"ANIM_MINE", true, ReadAnimMine},
    {"LONGDESC", true, ReadLongDescription},
    {"SHORTDESC", true, ReadShortDescription},
    {"SetBrain", false, ReadBrain},
    {"iconsheet", true, ReadIconSheet},
    {"SetAlignment", false, ReadAlignment},
    {"SetComposition", false, ReadComposition},
    {"SetShields", false, ReadShields},
    {"SetFlag", false, ReadFlag},
    {"SetHealth", false, ReadHealth},
    {"SetMaxHealth", false, ReadMaxHealth},
    {"SetSpeed", false, ReadSpeed},
    {"SetScale", false, ReadScale},
    {"AddWeapon", false, ReadWeapon},
    {"SetWeaponColor", false, ReadWeaponColour},
    {"SetDamage", false, ReadDamage},
    {"SetRange", false, ReadRange},
    {"SetNoticeRange", false, ReadNoticeRange},
    {"SetAttackRange", false, ReadAttackRange},
    {"SetMelee", false, ReadMelee},
    {"SetMeleeAttackTime", false, ReadMeleeAttackTime},
    {"ColorMode", false, ReadColourMode},
    {"PortraitCamera", false, ReadPortraitCamera},
    {"shootOffset", true, ReadShootOffset},
    {"buy_cost", true, ReadBuyCost},
    {"buy_level", true, ReadBuyLevel},
    {"resource_power", true, ReadPowerResource},
    {"resource_credits", true, ReadCreditsResource},
    {"cost_ore", true, ReadOreCost},
    {"cost_fuel", true, ReadFuelCost},
    {"Costs", true, ReadCosts},
    {"build_time", true, ReadBuildTime},
    {"icon", true, ReadIcon},
    {"selected_sound", true, ReadSelectedSound},
    {"damage_state", true, ReadDamageState},
    {"mesh_flag", true, ReadMeshFlag},
    {"AddAttachment", false, ReadAttachment},
    {"AttachmentIdle", false, ReadAttachmentIdle},
    {"particlesys", true, ReadParticles},
    {"AddCommand", true, ReadCommand},
};

}  // namespace

bool AgentTypeRegistry::LoadUnitTypes(const char* path, const ItemList* items)
{
    CatalogueScript script;
    // A null path reads the default units script. Only a script that cannot be opened returns
    // false; warnings do not.
    if (!script.Open(path ? path : UNITS_SCRIPT)) return false;
    UnitReader reader{script, *this, items};
    while (const char* token = script.Next()) {
        // DefineAgent and CollisionMesh are matched with their case and handled before the type
        // check, and CollisionMesh needs only the agent.
        if (strcmp(token, "DefineAgent") == 0) {
            ReadDefineAgent(reader);
            continue;
        }
        if (strcmp(token, "CollisionMesh") == 0) {
            if (reader.agent) ReadCollisionMesh(reader);
            continue;
        }
        // A token that matches no keyword is passed over, and so are its words, each taken as a
        // token of its own.
        if (!reader.type) continue;
        for (const Keyword& keyword : KEYWORDS) {
            bool match = keyword.anyCase ? StrICmp(token, keyword.word) == 0 : strcmp(token, keyword.word) == 0;
            if (!match) continue;
            keyword.read(reader);
            break;
        }
    }
    return true;
}
