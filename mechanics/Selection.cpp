// The selection and the control groups: clicks with Shift toggling, select-all, the drag box,
// the ten groups with their double tap, and letting go of entities that leave the level.
#include "mechanics/Selection.h"

#include "host/Log.h"
#include "host/System.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Scene.h"
#include "mechanics/ViewHooks.h"
#include "platform/ConfigFile.h"
#include "platform/SceneText.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "render/IndexedMesh.h"
#include "terrain/ScanPulses.h"
#include "world/Entity.h"

#include <algorithm>
#include <cstdio>

// Holds the name last passed to PlayFeedbackSound; it is set before the sound manager is checked,
// so it is kept even when there is no manager and nothing plays.
const char* LastFeedbackSound = nullptr;

void PlayFeedbackSound(const char* name)
{
    LastFeedbackSound = name;
    if (SoundMgr) SoundMgr->PlaySound(name);
}

// Each list gets a node pool of its own size. The adders below check PushBack's result and stop or
// skip when it fails, as for a group that is already full.
PlayerSelection::PlayerSelection()
{
    selected.Init(SELECTION_NODES);
    hovered.Init(HOVER_NODES);
    for (PooledList<Entity*>& group : groups) group.Init(CONTROL_GROUP_SIZE);
}

// Compares addresses along the list, one node at a time, and returns true as soon as any node
// holds exactly this entity. It is static, so it serves the selection and every control group
// alike.
bool PlayerSelection::Lists(const PooledList<Entity*>& list, const Entity* entity)
{
    for (const PooledList<Entity*>::Node* node = list.head; node; node = node->next)
        if (node->value == entity) return true;
    return false;
}

bool PlayerSelection::IsSelected(const Entity* entity) const { return Lists(selected, entity); }

namespace {

constexpr uint32_t SELECTABLE_KINDS = ENTITY_AGENT | ENTITY_BUILDING;

bool IsPlayerUnitOrBuilding(const Entity* entity)
{
    return entity->alignment == ALIGN_PLAYER && (entity->flags & SELECTABLE_KINDS);
}

// Clears the selection flag before calling OnDeselect, so the entity already reads as unselected
// inside its own callback.
void Deselect(Entity* entity)
{
    entity->flags &= ~ENTITY_SELECTION;
    entity->OnDeselect();
}

// Only here and in BoxSelect's single pick is the flag set. SelectAllOfType and SelectControlGroup
// push entities without it and call only OnSelect, and only for a lone pick.
void MarkSelected(Entity* entity)
{
    entity->flags |= ENTITY_SELECTION;
    entity->OnSelect();
}

// Whether the player sees the entity on the screen now: its screen box, in front of the
// camera, meets the screen, and the fog does not hide it. Worked out from the camera and the
// fog as they stand, never from what the last drawing culled: what a box or a select-all takes
// must not hang on which frames were drawn.
bool SeenOnScreen(Entity* entity, float minX, float minY, float maxX, float maxY)
{
    // A depth strictly between 0 and 1 counts as in front of the camera and inside its range. The
    // screen size falls back to 1024x768 when there is no config or it holds no positive size. A
    // box with maxX of -5 lies wholly off the left edge and is not seen.
    const float depth = TheViewHooks->ToScreen(entity->GetPosition()).z;
    const float width = Config && Config->width > 0 ? float(Config->width) : 1024.0f;
    const float height = Config && Config->height > 0 ? float(Config->height) : 768.0f;
    return depth > 0.0f && depth < 1.0f && minX < width && minY < height && maxX >= 0.0f && maxY >= 0.0f &&
           entity->FogLetsSee();
}

}  // namespace

Entity* GameMechanics::GetFirstSelected()
{
    // Checks both the count and the head, so an empty list gives null rather than a read through a
    // null head.
    return hand.selected.count >= 1 && hand.selected.head ? hand.selected.head->value : nullptr;
}

void GameMechanics::ClearSelection()
{
    for (auto* node = hand.selected.head; node; node = node->next)
        if (node->value) Deselect(node->value);
    hand.selected.Clear();
    hand.hovered.Clear();
}

// Shift on a player entity, while the selection is empty or led by a player entity, adds it, or
// removes it if it is already selected. Any other click clears first. Example: shift-clicking an
// enemy replaces the selection with that enemy alone.
void GameMechanics::SelectEntity(Entity* entity, bool adding)
{
    if (!entity) return;
    const bool player = entity->alignment == ALIGN_PLAYER;
    Entity* first = GetFirstSelected();
    if (adding && player && first && first->alignment == ALIGN_PLAYER && hand.IsSelected(entity)) {
        hand.selected.Remove(entity);
        Deselect(entity);
        return;
    }
    if (!(adding && player && (!first || first->alignment == ALIGN_PLAYER))) ClearSelection();
    // A plain click on an already selected entity gets here after the clear, so it ends up
    // selected alone.
    if (hand.IsSelected(entity) || hand.selected.count >= MAX_SELECTED) return;
    if (!hand.selected.PushBack(entity)) return;
    MarkSelected(entity);
    UpdateScanButton();
}

// A null name takes every type; otherwise names are matched without regard to case. The
// CarriedPoses object lives for the whole walk, as in BoxSelect.
void GameMechanics::SelectAllOfType(bool onScreenOnly, const char* name)
{
    ClearSelection();
    const CarriedPoses drawn(TheScene);
    for (Entity* entity = TheScene.FirstEntity(SEGMENTS_PLAYER); entity; entity = TheScene.NextEntity()) {
        if (hand.selected.count >= MAX_SELECTED) break;
        if (!IsPlayerUnitOrBuilding(entity)) continue;
        if (name && StrICmp(entity->name, name) != 0) continue;
        if (onScreenOnly) {
            float minX, minY, maxX, maxY;
            if (!GetScreenBox(entity, &minX, &minY, &maxX, &maxY) || !SeenOnScreen(entity, minX, minY, maxX, maxY))
                continue;
        }
        hand.selected.PushBack(entity);
    }
    // Reached after a break at MAX_SELECTED as well, so the scene's iteration is always ended.
    TheScene.EndIteration();
    if (hand.selected.count == 1) hand.selected.head->value->OnSelect();
    UpdateScanButton();
}

// Both ends start inverted, so the base point alone sets them. The box then covers the base and
// the eight scaled, unrotated corners of the mesh bounds offset from it.
bool GameMechanics::GetScreenBox(Entity* entity, float* minX, float* minY, float* maxX, float* maxY)
{
    *minX = *minY = 10000.0f;
    *maxX = *maxY = -10000.0f;
    const Vec3 base = entity->GetPosition();
    auto widen = [&](const Vec3& point) {
        const Vec3 screen = TheViewHooks->ToScreen(point);
        *minX = std::min(*minX, screen.x);
        *minY = std::min(*minY, screen.y);
        *maxX = std::max(*maxX, screen.x);
        *maxY = std::max(*maxY, screen.y);
    };
    widen(base);
    if (const IndexedMesh* mesh = entity->mesh) {
        // Bounds whose minimum x lies above their maximum hold no box, so only the base point
        // counts.
        if (mesh->boundsMin.x <= mesh->boundsMax.x) {
            for (int corner = 0; corner < 8; ++corner) {
                // Bit 0 picks x, bit 1 y and bit 2 z. Corner 5 (binary 101) is max x, min y, max
                // z.
                const Vec3 offset((corner & 1 ? mesh->boundsMax.x : mesh->boundsMin.x) * entity->scale,
                                  (corner & 2 ? mesh->boundsMax.y : mesh->boundsMin.y) * entity->scale,
                                  (corner & 4 ? mesh->boundsMax.z : mesh->boundsMin.z) * entity->scale);
                widen(Vec3(base.x + offset.x, base.y + offset.y, base.z + offset.z));
            }
        }
    }
    return *minX <= *maxX;
}

void GameMechanics::BoxSelect(int releaseX, int releaseY, bool adding)
{
    // The corner is the game's own press point, where the box was drawn from: the mouse's
    // follows the cursor again in the very update that brings the release.
    const float left = (float)std::min(pressX, releaseX), right = (float)std::max(pressX, releaseX);
    // Screen y grows downward, so top is the smaller y.
    const float top = (float)std::min(pressY, releaseY), bottom = (float)std::max(pressY, releaseY);
    // When adding, the old selection stays, and entities inside the box are moved rather than
    // listed twice.
    if (!adding) ClearSelection();
    // The box takes what the player sees in it: each unit where it is drawn.
    const CarriedPoses drawn(TheScene);

    bool tookAgents = false, tookBuildings = false;
    for (Entity* entity = TheScene.FirstEntity(SEGMENTS_PLAYER); entity; entity = TheScene.NextEntity()) {
        if (hand.selected.count >= MAX_SELECTED) break;
        if (!IsPlayerUnitOrBuilding(entity)) continue;
        float minX, minY, maxX, maxY;
        if (!GetScreenBox(entity, &minX, &minY, &maxX, &maxY) || !SeenOnScreen(entity, minX, minY, maxX, maxY))
            continue;
        // Any overlap counts, not containment. A box spanning 100..200 takes an entity whose
        // screen box spans 190..250.
        if (!(minX <= right && minY <= bottom && left <= maxX && top <= maxY)) continue;
        hand.selected.Remove(entity);
        // The rig leads whatever it was taken with.
        if (entity->flags & ENTITY_PLAYER)
            hand.selected.InsertAfter(nullptr, entity);
        else
            hand.selected.PushBack(entity);
        // IsPlayerUnitOrBuilding passed, so anything that is not an agent is a building.
        if (entity->flags & ENTITY_AGENT)
            tookAgents = true;
        else
            tookBuildings = true;
    }
    TheScene.EndIteration();

    if (tookAgents && tookBuildings) {
        // Units win over buildings.
        PooledList<Entity*>::Node* previous = nullptr;
        // The list is singly linked. previous advances only past kept nodes, so Unlink always gets
        // the node just before the removed one.
        for (auto* node = hand.selected.head; node;) {
            auto* next = node->next;
            if (node->value->flags & ENTITY_BUILDING) {
                Entity* building = node->value;
                hand.selected.Unlink(previous, node);
                // Buildings pushed by this box were never marked; only those selected earlier
                // carry the flag to clear.
                if (building->flags & ENTITY_SELECTION) Deselect(building);
            } else {
                previous = node;
            }
            node = next;
        }
    }
    // A lone pick is marked and notified; a group of several is not.
    if (hand.selected.count == 1) MarkSelected(hand.selected.head->value);
    UpdateScanButton();
}

// Copies the selection first, so the same code serves any list of units given to the overload
// below.
void GameMechanics::AssignControlGroup(int group)
{
    std::vector<Entity*> units;
    for (auto* node = hand.selected.head; node; node = node->next) units.push_back(node->value);
    AssignControlGroup(group, units);
}

void GameMechanics::AssignControlGroup(int group, const std::vector<Entity*>& units)
{
    if (group < 0 || group >= CONTROL_GROUP_COUNT) return;
    PooledList<Entity*>& members = hand.groups[group];
    // The group is replaced, not extended.
    members.Clear();
    for (Entity* unit : units) {
        if (PlayerSelection::Lists(members, unit)) continue;
        if (!members.PushBack(unit)) break;
        // An entity in several groups keeps the number of the group assigned last.
        unit->controlGroup = group;
    }
}

void GameMechanics::SelectControlGroup(int group)
{
    if (group < 0 || group >= CONTROL_GROUP_COUNT) return;
    ClearSelection();
    PooledList<Entity*>& members = hand.groups[group];
    PooledList<Entity*>::Node* previous = nullptr;
    // Dead members are unlinked while walking, so each selection also prunes the group.
    for (auto* node = members.head; node;) {
        auto* next = node->next;
        if (node->value->flags & ENTITY_DEAD) {
            members.Unlink(previous, node);
        } else {
            if (!hand.IsSelected(node->value)) hand.selected.PushBack(node->value);
            previous = node;
        }
        node = next;
    }
    if (hand.selected.count == 1) hand.selected.head->value->OnSelect();
    UpdateScanButton();

    const double now = FrameTimer.GetTime();
    const double since = now - hand.lastGroupTime;
    // The same group tapped again within GROUP_DOUBLE_TAP seconds centres on its first member.
    // Setting lastGroup to -1 makes a third tap start over. A gap that is not positive never
    // counts.
    if (group == hand.lastGroup && since > 0.0 && since < GROUP_DOUBLE_TAP) {
        hand.lastGroup = -1;
        CenterCameraOnEntity(nullptr);
    } else {
        hand.lastGroup = group;
    }
    hand.lastGroupTime = now;
}

void GameMechanics::SyncControlGroups(Entity* entity)
{
    if (!entity) return;
    // The entity keeps the highest-numbered live group holding it. In groups 2 and 5 it ends with
    // 5; in none, -1.
    entity->controlGroup = -1;
    for (int group = 0; group < CONTROL_GROUP_COUNT; ++group) {
        if (!PlayerSelection::Lists(hand.groups[group], entity)) continue;
        if ((entity->flags & ENTITY_DEAD) || entity->HasDied())
            hand.groups[group].Remove(entity);
        else
            entity->controlGroup = group;
    }
}

void GameMechanics::ClearControlGroups()
{
    for (PooledList<Entity*>& group : hand.groups) group.Clear();
    // Resetting lastGroup means a double tap cannot span a clearing.
    hand.lastGroup = -1;
}

void GameMechanics::ForgetEntity(Entity* entity)
{
    if (!entity) return;
    // Whatever its flags say: a pool agent comes back as someone else at this address.
    if (hand.selected.Remove(entity)) entity->flags &= ~ENTITY_SELECTION;
    while (hand.hovered.Remove(entity)) {
    }
    for (PooledList<Entity*>& group : hand.groups)
        while (group.Remove(entity)) {
        }
    entity->controlGroup = -1;
    ForgetOrderTarget(entity);
}

void GameMechanics::CenterCameraOnEntity(Entity* entity)
{
    if (state != GAME_STATE_PLAYING) return;
    if (!entity) entity = GetFirstSelected();
    if (!entity || (entity->flags & ENTITY_DEAD) || !entity->mesh) return;
    Vec3 look = entity->GetPosition();
    // Looks at the middle of the mesh's height. Bounds y from 0 to 4 at scale 2 raise the point by
    // 4.
    look.y += (entity->mesh->boundsMax.y - entity->mesh->boundsMin.y) * 0.5f * entity->scale;
    TheViewHooks->LookAt(look, 0.0f);
}

void GameMechanics::WriteControlGroups(Entity* entity, FILE* file)
{
    if (!file) return;
    SceneText out(file);
    WriteControlGroups(entity, out);
}

void GameMechanics::WriteControlGroups(Entity* entity, SceneText& out)
{
    // Writes a line only for a player entity in at least one group. Groups 1 and 3 give
    // "ControlGroup", four tabs, "2", two tabs, "1", a tab, "3" and a newline; the rig uses the
    // PlayerControlGroup tag.
    if (!entity || entity->alignment != ALIGN_PLAYER) return;
    int count = 0;
    for (const PooledList<Entity*>& group : hand.groups) count += PlayerSelection::Lists(group, entity);
    if (count == 0) return;
    out.Text(entity->flags & ENTITY_PLAYER ? "PlayerControlGroup\t\t" : "ControlGroup\t\t\t\t").Int(count).Char('\t');
    for (int group = 0; group < CONTROL_GROUP_COUNT; ++group)
        if (PlayerSelection::Lists(hand.groups[group], entity)) out.Char('\t').Int(group);
    out.Char('\n');
}

void GameMechanics::ReadControlGroups(Entity* entity, const int* numbers, int count)
{
    if (!entity || !numbers) return;
    // A saved line may name a group twice or a group already full: the entity is listed
    // once, and a full group stays as it is.
    for (int i = 0; i < count; ++i) {
        const int group = numbers[i];
        // Out-of-range numbers are skipped. controlGroup ends as the last group taken from the
        // line.
        if (group < 0 || group >= CONTROL_GROUP_COUNT) continue;
        PooledList<Entity*>& members = hand.groups[group];
        if (PlayerSelection::Lists(members, entity)) continue;
        if (!members.PushBack(entity)) continue;
        entity->controlGroup = group;
    }
}
