/*
 * Gives a world item its behaviour: its defaults, what a player's touch does, its tick, its use
 * from the inventory and its scene text. A touch branches on kind, then on action. Each case moves
 * the item into the inventory through TheItemHooks, pays the player profile, drops loot into free
 * cells, or wears down health over several touches. Items spent in the level are used up for the
 * Scene to retire, while those taken into the inventory leave the Scene alive. Update settles a
 * placed item once, spins rolled loot and runs timed actions about every tenth of a second.
 */
#include "world/Item.h"

#include "campaign/PlayerProfile.h"
#include "host/Random.h"
#include "host/System.h"
#include "mechanics/Bag.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "platform/SceneText.h"
#include "platform/SoundManager.h"
#include "platform/StringTable.h"
#include "render/Animation.h"
#include "render/IndexedMesh.h"
#include "platform/Timer.h"
#include "terrain/Terrain.h"
#include "world/Agent.h"
#include "world/AgentCombat.h"
#include "world/Effects.h"
#include "world/Grid.h"
#include "world/GridQueries.h"
#include "world/ItemCatalog.h"
#include "world/MissionHooks.h"
#include "world/WeaponDef.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Every item starts as a pickup, a stack of one, priced 100 at buy level 1, with all bonus slots
// and reserved words at zero and "none" in the requirement and pattern texts.
Item::Item()
{
    flags |= ENTITY_ITEM;
    CopyText(iconPath, sizeof iconPath, "data/gui/black.dds");
    CopyText(meshPath, sizeof meshPath, "none");
    CopyText(soundName, sizeof soundName, "blip");
    longDescription = GameText("<none>");
    shortDescription = GameText("<none>");
    itemFlags = 0;
    upgradeFlags = 0;
    specialFlags = 0;
    reserved = 0;
    kind = ITEM_KIND_PICKUP;
    action = 0;
    actionValue = 0;
    salvageIdleTime = 0.0f;
    // The icon picture is looked up when the catalogue names one.
    iconCell = -1;
    stackCount = 1;
    for (float& value : bonus) value = 0.0f;
    price = 100;
    buyLevel = 1;
    CopyText(buyRequirement, sizeof buyRequirement, "none");
    achievement = -1;
    rarity = 1.0f;
    CopyText(buildRequirement, sizeof buildRequirement, "none");
    buildEnergy = 100;
    CopyText(patternName, sizeof patternName, "none");
    for (uint32_t& word : reservedWords) word = 0;
    actionReset = 0.0f;
}

Item::~Item()
{
    // Releases the block last handed to AdoptBlock.
    free(ownedBlock_);
}

void Item::AdoptBlock(void* block)
{
    // Adopting the block already held does nothing; freeing it first would leave the item pointing
    // at released memory.
    if (block == ownedBlock_) return;
    free(ownedBlock_);
    ownedBlock_ = block;
}

const char* Item::GetActionName() const
{
    static const char* const names[] = {"Pickup", "Action",  "Trigger", "Breakable", "Unit",
                                        "Building", "Upgrade", "Weapon", "Engine",    "Storage"};
    // The kind picks its name by position; a kind outside the table, negative included, gets the
    // empty string.
    return kind >= 0 && kind < (int)(sizeof names / sizeof names[0]) ? names[kind] : "";
}

float Item::GetDamageBonus(const WeaponDef* weapon) const
{
    if (!weapon) return 0.0f;
    // The damage upgrade that pairs with each weapon type; acid, plasma and pulse have none.
    static const uint32_t upgrades[] = {ITEM_UPGRADE_LASER_DAMAGE,  ITEM_UPGRADE_MISSILE_DAMAGE,
                                        ITEM_UPGRADE_ELECTRIC_DAMAGE, ITEM_UPGRADE_MORTAR_DAMAGE,
                                        ITEM_UPGRADE_MACHINEGUN_DAMAGE, ITEM_UPGRADE_FLAME_DAMAGE};
    // A weapon type outside the six entries, negative included, gets no bonus; type 3, for
    // instance, returns the damage bonus only if the mortar damage bit is set in upgradeFlags.
    if (weapon->type < 0 || weapon->type >= (int)(sizeof upgrades / sizeof upgrades[0])) return 0.0f;
    return (upgradeFlags & upgrades[weapon->type]) ? bonus[ITEM_BONUS_DAMAGE] : 0.0f;
}

// ---- Touched by the player

namespace {

void Say(const char* text)
{
    TellPlayer(text, 4.0f);
}

void Sound(const char* name)
{
    // Without a sound manager the sound is skipped.
    if (SoundMgr) SoundMgr->PlaySound(name);
}

void SpawnAt(const char* name, const Vec3& at)
{
    PlaceEffect(name, at);
}

// The rings of a heal or a recharge: one burst round the unit that rides along with it and ends
// with its rings, rather than a ring left pulsing where the unit stood.
void RingsOn(const char* name, Entity* unit)
{
    StartEffect(name, unit, unit->GetCenter() - unit->GetPosition(), EFFECT_ONCE);
}

bool InventoryFull()
{
    // With no hooks installed the inventory counts as full, so every pickup that checks it is
    // refused.
    return !TheItemHooks || TheItemHooks->IsInventoryFull();
}

// The inventory takes the item itself (no copy is made, so none is left over).
bool TakeIntoInventory(Item* item, bool merge)
{
    // Fails outright when no hooks are installed.
    return TheItemHooks && TheItemHooks->AddToInventory(item, merge);
}

int PlayerLevel()
{
    // With no combat hooks the level is 0, which gives the smallest crate choice and no ore or
    // fuel bonus.
    return TheCombatHooks ? TheCombatHooks->PlayerLevel() : 0;
}

// The item is used up: the Scene retires it (and frees it with the level's dead).
void UseUp(Item* item)
{
    // Zero health together with the dead flag marks it used up; it also leaves its grid cell at
    // once.
    item->health = 0.0f;
    item->flags |= ENTITY_DEAD;
    item->LeaveGridCell();
}

// The item goes into the inventory, which keeps this very record: it leaves the level alive.
// Poured into a stack of its kind, nothing is left of it: the Scene retires it.
bool MoveIntoInventory(Item* item, bool merge)
{
    if (!TakeIntoInventory(item, merge)) return false;
    // AddToInventory sets stackCount to 0 when the count went into an existing stack: the record
    // is then held by nothing and is retired. Otherwise it is taken out of every scene list and
    // lives on in the bag.
    if (item->stackCount == 0)
        UseUp(item);
    else
        TheScene.RemoveEntity(item, REMOVE_EVERYWHERE);
    return true;
}

}  // namespace

// Returns true in every case but the action kind, which passes on RunTouchAction's answer; false
// there means a touch still in progress.
bool Item::OnTouch(Entity* toucher, float dt)
{
    if (!toucher) return true;
    if (!(toucher->flags & ENTITY_PLAYER)) {
        Say("Only the player can perform this action!");
        return true;
    }
    Vec3 here = GetPosition(), there = toucher->GetPosition();
    Vec3 apart = here - there;
    // Near means IsWithinOneCell or a straight distance under 3.6. Pickups require it and actions
    // are told of it, but units, buildings, upgrades and weapons are taken from any distance.
    bool near = IsWithinOneCell(here, there) || Vec3Length(&apart) < 3.6f;
    switch (kind) {
    case ITEM_KIND_PICKUP: {
        if (!near) return true;
        if (InventoryFull()) {
            Say("Inventory Full!");
            return true;
        }
        Vec3 at = here;
        Sound("pickup");
        SpawnAt("pickup", at);
        // The rolled item itself goes in: no copy is made of it, so nothing is left over.
        Item* loot = RollItemDrop();
        // A rolled item the inventory refuses is deleted here, since nothing else holds it; the
        // pickup itself is used up either way.
        if (loot && !TakeIntoInventory(loot, false)) delete loot;
        UseUp(this);
        return true;
    }
    case ITEM_KIND_ACTION: return RunTouchAction(toucher, dt, near);
    // A breakable only plays a sound on touch; its health is not changed here.
    case ITEM_KIND_BREAKABLE: Sound("item_break_wood"); return true;
    case ITEM_KIND_UNIT:
    case ITEM_KIND_BUILDING:
    case ITEM_KIND_UPGRADE:
    case ITEM_KIND_WEAPON: {
        if (InventoryFull()) {
            Say("Inventory Full!");
            return true;
        }
        // The position is copied before the move because the move can remove or retire the item.
        Vec3 at = here;
        if (!MoveIntoInventory(this, false)) {
            Say("Inventory Full!");
            return true;
        }
        Sound("pickup");
        SpawnAt("pickup", at);
        return true;
    }
    default: return true;
    }
}

namespace {

// Crate contents by name. The first six can be given at any player level, and all ten from level
// 4.
const char* const CrateConsumables[] = {"ore_crate",
                                        "fuel_container",
                                        "credits_crate",
                                        "bot_experience",
                                        "health_cannister",
                                        "shield_cannister",
                                        "large_health_cannister",
                                        "large_shield_cannister",
                                        "cloak_cannister",
                                        "enrichment_cannister"};

// Rolled loot lies on the ground at twice its size, standing on its lowest point.
void Enlarge(Item* item, bool lift)
{
    // The position is read before the world matrix is rebuilt from the new scale and set again
    // after it. With lift, a mesh whose lowest point is below its origin is raised: boundsMin.y of
    // -0.5 at the new scale 2 raises it by 1.
    Vec3 position = item->GetPosition();
    item->scale *= 2.0f;
    MatrixScaling(&item->world, item->scale, item->scale, item->scale);
    if (lift && item->mesh && item->mesh->boundsMin.y < 0.0f) position.y -= item->mesh->boundsMin.y * item->scale;
    item->SetPosition(position);
}

void PlaceLoot(Item* loot, const Vec3& at)
{
    // Clearing ENTITY_PLACED makes Settle skip the loot, so it keeps this height. A loot the Scene
    // refuses is deleted, since nothing else owns it.
    loot->SetPosition(at);
    loot->flags &= ~ENTITY_PLACED;
    if (!TheScene.AddEntity(loot)) {
        delete loot;
        return;
    }
    SpawnAt("loot", at);
}

}  // namespace

// Returns false only while an objective's or a salvage's health countdown is still running; every
// other case is settled in one touch.
bool Item::RunTouchAction(Entity* toucher, float dt, bool near)
{
    switch (action) {
    case ITEM_ACTION_GIVE_ITEM: {
        if (!near) return true;
        // A crate without a mesh is salvaged instead of opened.
        if (!mesh) return Salvage(dt);
        Vec3 cell;
        // A blocked crate stays shut and keeps its action, so a later touch can try again.
        if (!FindFreeCellNear(&cell, this, GetPosition(), 0.0f, nullptr)) {
            Say("Crate is blocked and cannot drop an item!");
            return true;
        }
        if (mesh->IsSkinned()) {
            int slot = mesh->animationSlot[ANIM_USE];
            if (slot >= 0) mesh->SetAnimation(slot, false, true);
            Sound("open");
        }
        Item* content = nullptr;
        // Half the time the crate gives a consumable from the crate list, otherwise a rolled drop.
        // Rolled gear that is neither a consumable nor a blueprint is shown enlarged.
        if (Rand() % 2 == 0) {
            int choices = PlayerLevel() >= 4 ? 10 : 6;
            content = CreateItemByName(CrateConsumables[Rand() % choices]);
        } else {
            content = RollItemDrop();
            if (content) {
                content->itemFlags |= ITEM_FLAG_ROLLED;
                bool consumable = content->kind == ITEM_KIND_ACTION;
                bool blueprint = content->kind == ITEM_KIND_UNIT || content->kind == ITEM_KIND_BUILDING;
                if (!consumable && !blueprint) Enlarge(content, true);
            }
        }
        // A content that resolves to nothing is not placed: the crate still opens.
        if (content) {
            Vec3 at = cell;
            // The content's own height, raised by Enlarge for lifted gear, is added to the ground
            // height at the cell.
            at.y = content->GetPosition().y + TheTerrain.GetHeight(cell);
            PlaceLoot(content, at);
            Sound("itemdrop");
        }
        // Marked used so Settle chooses the use animation, and the action is cleared so the crate
        // opens only once.
        itemFlags |= ITEM_FLAG_USED;
        action = ITEM_ACTION_NONE;
        actionValue = 0;
        return true;
    }
    case ITEM_ACTION_SALVAGE: return Salvage(dt);
    case ITEM_ACTION_HEAL:
    case ITEM_ACTION_RECHARGE:
    case ITEM_ACTION_GIVE_EXPERIENCE:
    case ITEM_ACTION_CLOAK:
    case ITEM_ACTION_ENRICH_ORE:
    case ITEM_ACTION_INSTANT_BUILD: {
        Vec3 at = GetPosition();
        // These go into the inventory whole, merging into a stack of their kind where the bag
        // allows.
        if (InventoryFull() || !MoveIntoInventory(this, true)) {
            Say("Inventory Full!");
            return true;
        }
        Sound("pickup");
        SpawnAt("pickup", at);
        return true;
    }
    case ITEM_ACTION_GIVE_ORE:
    case ITEM_ACTION_GIVE_FUEL: {
        bool ore = action == ITEM_ACTION_GIVE_ORE;
        // The amount grows by a quarter per player level: 40 ore at level 2 gives 40 × 1.5 = 60.
        // The floating text shows the amount cut to a whole number.
        float amount = (float)actionValue * (1.0f + 0.25f * (float)PlayerLevel());
        if (PlayerProfile* profile = GetPlayerProfile()) {
            if (ore)
                profile->AddOre(amount);
            else
                profile->AddFuel(amount);
        }
        Sound(ore ? "pickup" : "fuel");
        char text[32];
        snprintf(text, sizeof text, ore ? "Ore +%d" : "Fuel +%d", (int)amount);
        if (TheCombatHooks) TheCombatHooks->FloatText(text, toucher->GetPosition());
        action = ITEM_ACTION_NONE;
        actionValue = 0;
        UseUp(this);
        return true;
    }
    case ITEM_ACTION_GIVE_CREDITS: {
        // Credits are not scaled by player level, and nothing is added without a profile.
        if (PlayerProfile* profile = GetPlayerProfile()) profile->credits += actionValue;
        Sound("credits");
        char text[32];
        snprintf(text, sizeof text, "Credits +%d", actionValue);
        if (TheCombatHooks) TheCombatHooks->FloatText(text, toucher->GetPosition());
        action = ITEM_ACTION_NONE;
        actionValue = 0;
        UseUp(this);
        return true;
    }
    case ITEM_ACTION_GIVE_DETECTOR:
    case ITEM_ACTION_GIVE_MINE:
    case ITEM_ACTION_GIVE_FREEZE: {
        const char* name = action == ITEM_ACTION_GIVE_DETECTOR ? "detector"
                           : action == ITEM_ACTION_GIVE_MINE   ? "mine"
                                                               : "freeze_trap";
        // Copies are made and added one at a time, so a bag that fills midway keeps what fit. With
        // actionValue 3 and room for 2, given is 2: the player is told the inventory is full and
        // the trap is still used up.
        int given = 0;
        for (int i = 0; i < actionValue; ++i) {
            Item* copy = InventoryFull() ? nullptr : CreateItemByName(name);
            if (!copy) break;
            if (!TakeIntoInventory(copy, true)) {
                delete copy;
                break;
            }
            // A copy poured into a stack holds nothing of its own once its count is moved, so it
            // is deleted here.
            if (copy->stackCount == 0) delete copy;  // poured into a stack
            ++given;
        }
        // Nothing given: the trap stays where it is for a later touch.
        if (given == 0) {
            Say("Inventory Full!");
            return true;
        }
        if (given < actionValue) Say("Inventory Full!");
        Sound("pickup");
        SpawnAt("pickup", GetPosition());
        action = ITEM_ACTION_NONE;
        actionValue = 0;
        UseUp(this);
        return true;
    }
    case ITEM_ACTION_OBJECTIVE: {
        // Values 2 and 3 are held objectives: touching drains health at 10 a second and counts
        // only when it runs out, so health 20 takes two seconds of touching. Value 1 plays a sound
        // and counts at once.
        if (actionValue == 2 || actionValue == 3) {
            health -= dt * 10.0f;
            if (health > 0.0f) return false;
        } else if (actionValue == 1) {
            Sound("pickup");
        }
        // Reached once: the action is spent, so a later touch counts nothing more.
        int value = actionValue;
        // The notice goes out before the action is cleared; the local copy still decides below
        // whether the item vanishes.
        NotifyObjectReached(this);
        action = ITEM_ACTION_NONE;
        actionValue = 0;
        // Values 1 and 2 vanish once reached; any other value leaves the item standing with its
        // action spent.
        if (value == 1 || value == 2) UseUp(this);
        return true;
    }
    case ITEM_ACTION_JOURNAL: {
        PlayerProfile* profile = GetPlayerProfile();
        // The tag follows the profile's count: with 2 entries read, the tag is <journal_3>. The
        // count is raised and the item used up only if that text is non-empty. The action is
        // cleared either way, so a missing entry leaves an inert item.
        int next = (profile ? profile->backstoryCount : 0) + 1;
        char tag[32];
        snprintf(tag, sizeof tag, "<journal_%d>", next);
        const char* text = GameText(tag);
        if (profile && text && text[0]) {
            profile->backstoryCount = next;
            Say("New journal entry added to mission log!");
            Sound("journal");
            UseUp(this);
        }
        action = ITEM_ACTION_NONE;
        actionValue = 0;
        return true;
    }
    default: return true;
    }
}

bool Item::Salvage(float dt)
{
    // Salvage skill is clamped to 0..6. Health drains at 10 a second, a third faster per skill
    // level: skill 3 drains 10 × 1.99 = 19.9 a second.
    int skill = TheCombatHooks ? TheCombatHooks->PlayerSkill(PLAYER_SKILL_SALVAGE) : 0;
    skill = std::max(0, std::min(skill, 6));
    health -= dt * 10.0f * (1.0f + 0.33f * (float)skill);
    // Resetting the idle time keeps Update from mending the wreck while it is being worked.
    salvageIdleTime = 0.0f;
    // Returns false until health reaches 1 or below; only then is loot dropped.
    if (health > 1.0f) return false;
    // One drop without the skill, two with any, each into a free cell that CollectFreeCellsSpiral
    // found; count can be fewer than asked.
    int drops = skill > 0 ? 2 : 1;
    Vec3 cells[2];
    int count = 0;
    CollectFreeCellsSpiral(GetPosition(), 8, drops, cells, &count);
    int dropped = 0;
    for (int i = 0; i < count; ++i) {
        Item* loot = RollItemDrop();
        if (!loot) continue;
        loot->itemFlags |= ITEM_FLAG_ROLLED;
        if (loot->kind == ITEM_KIND_WEAPON || loot->kind == ITEM_KIND_UPGRADE) Enlarge(loot, false);
        Vec3 at = cells[i];
        at.y = TheTerrain.GetHeight(cells[i]) + 1.0f;
        PlaceLoot(loot, at);
        ++dropped;
    }
    // If every roll came up empty the action stays, and Update can mend the wreck after a second
    // left alone for another try.
    if (dropped > 0) {
        Sound("itemdrop");
        action = ITEM_ACTION_NONE;
        actionValue = 0;
    }
    return true;
}

// ---- The item in the world

namespace {

constexpr float SPIN_SPEED = 100.0f;  // degrees a second
constexpr float ACTION_TICK = 0.1f;
constexpr float TRIGGER_RANGE = 3.75f;
constexpr float BLAST_RANGE = 5.5f;

// The item's step in the tick. A window the player holds open (the developer's console, a
// shop) does not hold the world: the tick runs on for every entity alike.
float Step()
{
    // A paused game gives a zero step and a negative step is clamped to zero, so the item's clocks
    // never run backwards.
    if (GamePaused) return 0.0f;
    const float step = WorldStep();
    return step > 0.0f ? step : 0.0f;
}

// How far a blast reaches an entity: its own half width counts.
float BlastReach(Entity* entity)
{
    // Half the mesh's x extent at its scale widens the reach: a mesh 2 wide at scale 1.5 is hit
    // within 5.5 + 1.5 = 7. Without a mesh the reach is 5.5.
    float half = entity->mesh ? (entity->mesh->boundsMax.x - entity->mesh->boundsMin.x) * 0.5f * entity->scale : 0.0f;
    return BLAST_RANGE + half;
}

bool IsLiveAgent(const Entity* entity)
{
    return entity && (entity->flags & ENTITY_AGENT) && !(entity->flags & ENTITY_DEAD);
}

}  // namespace

void Item::Settle()
{
    // Runs once per placement, since ENTITY_PLACED is cleared below; loot and laid traps clear it
    // beforehand and so skip this step.
    if (!(flags & ENTITY_PLACED)) return;
    // Stood on its ground here: it is snapped.
    flags &= ~(ENTITY_PLACED | ENTITY_SNAP_TO_GROUND);
    // A grid blocker takes up its cells; any other item leaves the cell it is in.
    if (itemFlags & ITEM_FLAG_GRID_BLOCKER)
        OccupyGridCells();
    else
        LeaveGridCell();
    Vec3 position = GetPosition();
    position.y = TheTerrain.GetHeight(position);
    SetPosition(position);
    if (mesh && mesh->IsSkinned()) {
        // A used crate rests on its use animation so it stays open; other items idle.
        int slot = mesh->animationSlot[(itemFlags & ITEM_FLAG_USED) ? ANIM_USE : ANIM_IDLE];
        if (slot >= 0) mesh->SetAnimation(slot, true, true);
        mesh->Update(0.0f);
    }
}

void Item::Update()
{
    int frame = WorldStepCount();
    if (updateFrame == frame) return;  // an item in several lists is updated once
    updateFrame = frame;
    float dt = Step();
    ageTimers[0] += dt;
    ageTimers[1] += dt;

    Settle();
    // A dead item still settles and ages, but it neither spins nor runs its action.
    if (!IsAlive()) return;

    if (itemFlags & ITEM_FLAG_ROLLED) {
        // Rolled loot spins 100 degrees a second, and yaw wraps past 360. The world matrix is
        // rebuilt from scale and rotation, so the position is read first and set again after.
        yaw += SPIN_SPEED * dt;
        if (yaw > 360.0f) yaw -= 360.0f;
        MatrixRotationY(&rotation, yaw * (PI / 180.0f));
        Vec3 position = GetPosition();
        Matrix scaling;
        MatrixScaling(&scaling, scale, scale, scale);
        MatrixMultiply(&world, &scaling, &rotation);
        SetPosition(position);
    }

    // Actions run only after the first clock passes 0.1 seconds.
    if (ageTimers[0] <= ACTION_TICK) return;
    float elapsed = ageTimers[0] - actionReset;
    // The clock restarts at Rand() / 32768 × 0.05, and actionReset keeps that start so the next
    // elapsed counts only time since the restart. Restarting at 0.03 and firing at 0.13 gives an
    // elapsed of 0.10.
    ageTimers[0] = actionReset = (float)Rand() / 32768.0f * 0.05f;
    switch (action) {
    case ITEM_ACTION_SALVAGE:
        if (health < GetMaxHealth()) {
            // Left alone for a second, a half-salvaged wreck is whole again.
            if (salvageIdleTime <= 1.0f)
                salvageIdleTime += elapsed;
            else
                health = GetMaxHealth();
        }
        break;
    case ITEM_ACTION_MINE:
    case ITEM_ACTION_FREEZE: SpringTrap(); break;
    case ITEM_ACTION_DETECTOR:
        // A detector burns actionValue health a second: 100 health at 20 lasts five seconds.
        health -= (float)actionValue * elapsed;
        if (health <= 0.0f) UseUp(this);
        break;
    default: break;
    }
}

// Fires when any live enemy agent is within 3.75 ground distance, and returns whether it fired. A
// mine then deals its own health as raw damage to agents and buildings of both sides within each
// victim's reach. A freeze trap instead sets freezeTime to actionValue on enemy agents. Either way
// the trap is used up.
bool Item::SpringTrap()
{
    Vec3 here = GetPosition();
    bool triggered = false;
    for (Scene::Node* node = TheScene.FirstInList(SEGMENT_ENEMY_UNIT); node && !triggered;
         node = TheScene.NextInList(node))
        triggered = IsLiveAgent(node->value) && GetGroundDistance(node->value->GetPosition(), here) < TRIGGER_RANGE;
    if (!triggered) return false;
    bool freeze = action == ITEM_ACTION_FREEZE;
    SpawnAt(freeze ? "explo_freeze" : "exploring", here);
    Sound("explo");
    const int freezeSegments[] = {SEGMENT_ENEMY_UNIT};
    const int blastSegments[] = {SEGMENT_UNIT, SEGMENT_BUILDING, SEGMENT_ENEMY_UNIT, SEGMENT_ENEMY_BUILDING};
    const int* segments = freeze ? freezeSegments : blastSegments;
    int count = freeze ? 1 : 4;
    // A mine's blast strength is its own health.
    float blast = health;
    for (int i = 0; i < count; ++i)
        for (Scene::Node* node = TheScene.FirstInList(segments[i]); node; node = TheScene.NextInList(node)) {
            Entity* victim = node->value;
            if (!victim || victim == this || !(victim->flags & (ENTITY_AGENT | ENTITY_BUILDING))) continue;
            // Victims already dead are skipped, so no kill is counted twice.
            if (!victim->IsAlive() || victim->health <= 0.0f) continue;
            if (GetGroundDistance(victim->GetPosition(), here) >= BlastReach(victim)) continue;
            if (freeze) {
                if (victim->flags & ENTITY_AGENT) static_cast<Agent*>(victim)->freezeTime = (float)actionValue;
                continue;
            }
            victim->TakeDamage(blast, nullptr, nullptr, DAMAGE_TYPE_RAW, true);
            if (victim->health <= 0.0f) {
                // The hit only marks it dead; its death (statistics, debris, loot) runs once.
                if (!victim->HasDied()) victim->Die(nullptr);
                // Counted for each victim this blast brings to zero health.
                if (TheCombatHooks) TheCombatHooks->CountStatistic("mineKills");
            }
        }
    UseUp(this);
    return true;
}

bool Item::ApplyUseEffect(Entity* target)
{
    // Works only during play and only on a player-aligned target.
    if (!target || !TheGame || TheGame->state != GAME_STATE_PLAYING || target->alignment != ALIGN_PLAYER) return false;
    Agent* agent = (target->flags & ENTITY_AGENT) ? static_cast<Agent*>(target) : nullptr;
    int value = actionValue;
    char text[32];
    bool used = false;
    switch (action) {
    case ITEM_ACTION_HEAL:
        if (agent && agent->health < agent->GetMaxHealth()) {
            // Healing stops at max health: 80 of 100 healed by 50 ends at 100. A unit already at
            // full health leaves the item unspent.
            agent->health = std::min(agent->health + (float)value, agent->GetMaxHealth());
            Sound("heal");
            RingsOn("scan_green", agent);
            snprintf(text, sizeof text, "Heal +%d", value);
            if (TheCombatHooks) TheCombatHooks->FloatText(text, agent->GetPosition());
            used = true;
        }
        break;
    case ITEM_ACTION_RECHARGE:
        if (agent && (agent->flags & ENTITY_SHIELD) && agent->shield < agent->maxShield) {
            agent->shield = std::min(agent->shield + (float)value, agent->maxShield);
            Sound("recharge");
            RingsOn("scan_blue", agent);
            snprintf(text, sizeof text, "Shields +%d", value);
            if (TheCombatHooks) TheCombatHooks->FloatText(text, agent->GetPosition());
            Sound("recharge");
            used = true;
        }
        break;
    case ITEM_ACTION_GIVE_EXPERIENCE:
        if (agent && !(agent->flags & ENTITY_PLAYER) && agent->botLevel < 10) {
            // A bot gets the experience gap to its next level, at least 100; the player, and bots
            // already at level 10, get none.
            int gain = Agent::ExperienceForLevel(agent->botLevel + 1) - Agent::ExperienceForLevel(agent->botLevel);
            agent->AddExperience(std::max(gain, 100));
            used = true;
        }
        break;
    case ITEM_ACTION_CLOAK:
        if (agent && !(agent->classWord & AGENT_CLOAKED)) {
            agent->classWord |= AGENT_CLOAKED;
            agent->cloakTime = (float)value;
            Sound("cloak_in");
            used = true;
        }
        break;
    case ITEM_ACTION_MINE:
    case ITEM_ACTION_FREEZE:
    case ITEM_ACTION_DETECTOR: {
        // Only the player entity lays traps, at its own feet; any other target gets the bad sound
        // and keeps the item.
        if (!(target->flags & ENTITY_PLAYER)) {
            Sound("bad");
            break;
        }
        Item* laid = CreateItemByName(nullptr, this);
        if (!laid) break;
        laid->SetPosition(target->GetPosition() + Vec3(0.0f, 0.1f, 0.0f));
        laid->flags &= ~ENTITY_PLACED;
        // The laid item carries this item's health and max health: for a mine that is the blast
        // strength, for a detector its burn budget.
        laid->health = health;
        laid->maxHealth = maxHealth;
        // A detector laid by the player belongs to the player and spins as rolled loot does.
        if (action == ITEM_ACTION_DETECTOR) {
            laid->alignment = ALIGN_PLAYER;
            laid->itemFlags |= ITEM_FLAG_ROLLED;
        }
        if (!TheScene.AddEntity(laid)) {
            delete laid;
            break;
        }
        Sound("laymine");
        used = true;
        break;
    }
    default: break;
    }
    if (!used) return false;
    // Only an effect that took hold spends the item: a stackable stack of 3 becomes 2, and a
    // single item drops to 0.
    if (itemFlags & ITEM_FLAG_STACKABLE)
        --stackCount;
    else
        stackCount = 0;
    return true;
}

namespace {

// An upgrade amount with as few decimals as read back give the same number (one at least):
// a saved item is worth what it was.
void WriteAmount(SceneText& out, const char* key, float amount)
{
    char text[64];
    // Tries 1 to 9 decimals and keeps the first text that reads back as the same float: 0.25 is
    // written as 0.25 and 1 as 1.0. If none matches, the 9-decimal text is written.
    for (int decimals = 1; decimals <= 9; ++decimals) {
        snprintf(text, sizeof text, "%.*f", decimals, amount);
        if ((float)strtod(text, nullptr) == amount) break;
    }
    out.Text(key).Text("\t\t\t").Text(text).Char('\n');
}

}  // namespace

void Item::WriteToScene(FILE* file, bool profileMode)
{
    // A null file writes nothing.
    if (!file) return;
    SceneText out(file);
    WriteToScene(out, profileMode);
}

void Item::WriteToScene(SceneText& out, bool profileMode)
{
    // The scene mode writes the item's whole state; the profile mode writes only the upgrade,
    // bonus, stack, pattern and alignment lines below.
    if (!profileMode) {
        // Made again from its catalogue item at the next load, then named as it was.
        const char* type = typeName[0] ? typeName : name;
        out.Text("AddItem\t\t\t\t").Text(type).Char('\n');
        // SetName is written only when the name differs from the type given to AddItem.
        if (name[0] && strcmp(type, name) != 0) out.Text("SetName\t\t\t\t").Text(name).Char('\n');
        out.Text("SaveId\t\t\t\t").Int(TheScene.SaveNumberOf(this)).Char('\n');
        // Its clocks and turn, whole: a trap looks about on its own beat, a wreck mends.
        const float clocks[] = {ageTimers[0], ageTimers[1], sinceReset, actionReset, salvageIdleTime, yaw};
        out.Exacts("ItemState\t\t\t", clocks, sizeof clocks / sizeof clocks[0], " ").Int((int)itemFlags).Char('\n');
        // Written whole: read back, the item lies where it lay, to the bit.
        const float hull[] = {health, maxHealth};
        out.Exacts("SetBothHealth\t\t\t", hull, 2, "\n");
        // The rotation is written only when the item is turned.
        if (yaw != 0.0f) out.Exacts("SetRotate\t\t\t", &yaw, 1, "\n");
        int column = 0, row = 0;
        Grid* grid = CurrentGrid();
        // Without a grid the cell is written as 0 0.
        if (grid) grid->WorldToCell(GetPosition(), &column, &row);
        out.Text("SetMapCoord\t\t\t").Int(column).Char(' ').Int(row).Char('\n');
        const Vec3 at = GetPosition();
        const float place[] = {at.x, at.y, at.z};
        out.Exacts("SetPosition\t\t\t", place, 3, "\n");
        if (flags & ENTITY_OBJECT_OF_INTEREST) out.Text("SetFlag\t\t\t\tENTITY_OBJECT_OF_INTEREST\n");
        // Only pickups and actions keep an action and a used flag.
        if (kind == ITEM_KIND_PICKUP || kind == ITEM_KIND_ACTION) {
            out.Text("SetItemAction\t\t\t").Int(action).Char(' ').Int(actionValue).Char('\n');
            if (itemFlags & ITEM_FLAG_USED) out.Text("SetItemFlag\t\t\tITEM_FLAG_USED\n");
        }
    }
    if (upgradeFlags) out.Text("item_upgradeFlags\t\t").Int((int)upgradeFlags).Char('\n');
    if (specialFlags) out.Text("item_specialFlags\t\t").Int((int)specialFlags).Char('\n');
    static const char* const bonusKeys[ITEM_BONUS_COUNT] = {
        "item_upgradeDamage", "item_upgradeSpeed",      "item_upgradeHull",
        "item_upgradeHealth", "item_upgradeRateOfFire", "item_upgradeShieldRecharge"};
    for (int i = 0; i < ITEM_BONUS_COUNT; ++i)
        if (bonus[i] != 0.0f) WriteAmount(out, bonusKeys[i], bonus[i]);
    // Only a stackable item holding more than one writes its count.
    if ((itemFlags & ITEM_FLAG_STACKABLE) && stackCount > 1) out.Text("item_stackCount\t\t\t").Int(stackCount).Char('\n');
    // An empty pattern would leave the keyword to take the next line's first word.
    if ((kind == ITEM_KIND_UNIT || kind == ITEM_KIND_BUILDING) && patternName[0])
        out.Text("item_pattern\t\t").Text(patternName).Char('\n');
    if (alignment == ALIGN_PLAYER) out.Text("SetAlignment\t\tPLAYER\n");
}

// The world keeps no bag: without the interface's, every pickup that needs one stays where it is.
namespace {
ItemHooks WorldItemAnswers;
}  // namespace

ItemHooks* TheItemHooks = &WorldItemAnswers;

bool ItemHooks::IsInventoryFull()
{
    // The default hooks answer from PlayerBag.
    return PlayerBag->IsFull();
}

bool ItemHooks::AddToInventory(Item* item, bool merge)
{
    // With merge, AddItem may pour the count into an existing stack instead of giving the item a
    // slot. Holds then misses it, and the stackCount of 0 tells callers the record is spent.
    if (!PlayerBag->AddItem(item, merge, false, -1)) return false;
    // Not in a slot of its own: its count went into a stack of its kind.
    if (!PlayerBag->Holds(item)) item->stackCount = 0;
    return true;
}
