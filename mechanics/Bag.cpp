/*
 * Keeps the player's bag: 36 slots, the first four of them quick slots, plus one item in the hand.
 * Every change announces itself through WORLD_CHANGE before it writes, then calls SlotChanged or
 * HandChanged. Both hooks do nothing here, and a bag that shows itself overrides them. The bag
 * owns what it holds: EmptySlot and RefreshSlot destroy items that leave the game, while TakeOne
 * and TakeCarried give theirs to the caller. PlayerBag starts as the single bag that WorldBag
 * makes and keeps.
 */
#include "mechanics/Bag.h"

#include "campaign/PlayerProfile.h"
#include "host/Log.h"
#include "host/System.h"
#include "host/WorldGuard.h"
#include "mechanics/GameMechanics.h"
#include "platform/SoundManager.h"
#include "world/AgentCombat.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Item.h"
#include "world/ItemCatalog.h"

#include <climits>
#include <utility>

namespace {

void Sound(const char* name)
{
    // Silent when there is no sound manager or no name.
    if (SoundMgr && name) SoundMgr->PlaySound(name);
}

int PlayerLevel()
{
    const PlayerProfile* profile = GetPlayerProfile();
    // Without a profile the level is 0, so LearnPattern refuses any pattern whose buy level is
    // above 0.
    return profile ? profile->level : 0;
}

bool Named(const Item* item, const char* name)
{
    // A null item or name never matches; names compare without regard to case.
    return item && name && StrICmp(item->name, name) == 0;
}

}  // namespace

Bag* WorldBag()
{
    // Made once and kept: the items left in it at exit are still reachable, and no world is
    // torn down under them by the static destructors.
    static Bag* const own = new Bag;
    return own;
}

// WorldBag's bag is function-local, so it exists as soon as this initializer asks for it, whatever
// the order of static initialisation.
Bag* PlayerBag = WorldBag();

int AddStackCounts(int a, int b)
{
    // The sum is taken in long long and clamped: INT_MAX plus 1 stays INT_MAX, and INT_MIN plus -1
    // stays INT_MIN.
    long long sum = (long long)a + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : (int)sum;
}

bool IsStackable(const Item* item)
{
    return item && (item->itemFlags & ITEM_FLAG_STACKABLE) != 0;
}

Bag::~Bag()
{
    // Each slot is reset after its item is deleted; the hand's item follows.
    for (BagSlot& slot : slots) {
        delete slot.item;
        slot = BagSlot();
    }
    delete dragItem;
    dragItem = nullptr;
}

void Bag::SlotChanged(int) {}

void Bag::HandChanged() {}

int Bag::FindFreeSlot(bool skipHotbar) const
{
    // Skipping the hotbar starts the search at index 4, the fifth slot.
    for (int i = skipHotbar ? HOTBAR_SLOTS : 0; i < SLOT_COUNT; ++i)
        if (slots[i].kind == 0) return i;
    return -1;
}

bool Bag::IsFull() const
{
    return FindFreeSlot(false) < 0;
}

Item* Bag::FindItemByName(const char* name) const
{
    if (!name) return nullptr;
    for (const BagSlot& slot : slots)
        if (slot.kind == 1 && Named(slot.item, name)) return slot.item;
    return nullptr;
}

Item* Bag::FindItemByAction(int action) const
{
    for (const BagSlot& slot : slots)
        if (slot.kind == 1 && slot.item && slot.item->action == action) return slot.item;
    return nullptr;
}

Item* Bag::QuickSlotItem(int slot) const
{
    if (slot < 1 || slot > HOTBAR_SLOTS) return nullptr;
    // Quick slots count from 1: slot 1 is slots[0].
    const BagSlot& held = slots[slot - 1];
    return held.kind == 1 ? static_cast<Item*>(held.item) : nullptr;
}

bool Bag::Holds(const Item* item) const
{
    if (!item) return false;
    // Matches the pointer itself in any slot, whatever its kind; PutAway and MoveItem use it to
    // tell a placed item from one merged away.
    for (const BagSlot& slot : slots)
        if (slot.item == item) return true;
    return false;
}

void Bag::Place(int slot, Item* item)
{
    slots[slot].kind = 1;
    slots[slot].item = item;
    SlotChanged(slot);
}

void Bag::EmptySlot(int slot, bool destroyItem)
{
    // The change is announced before the slot is written or the item deleted.
    WORLD_CHANGE("an item moved out of the bag");
    BagSlot& s = slots[slot];
    if (destroyItem) delete s.item;
    s = BagSlot();
    SlotChanged(slot);
}

bool Bag::AddItem(Item* item, bool mergeStack, bool clone, int slot)
{
    if (!item) return false;
    WORLD_CHANGE("an item moved into the bag");
    // A stackable item pours its count into the first slot of the same name, even when that slot's
    // item lacks the stackable flag, and the caller keeps the item it passed in.
    if (mergeStack && IsStackable(item))
        for (BagSlot& s : slots)
            if (s.kind == 1 && Named(s.item, item->name)) {
                s.item->stackCount = AddStackCounts(s.item->stackCount, item->stackCount);
                RefreshSlot(s.item);
                return true;
            }
    int chosen;
    if (slot < 0 || slot >= SLOT_COUNT) {
        // Action items may take a quick slot first; every other kind starts after the hotbar and
        // falls back to it.
        bool usable = item->kind == ITEM_KIND_ACTION;
        chosen = FindFreeSlot(!usable);
        if (chosen < 0 && !usable) chosen = FindFreeSlot(false);  // the hotbar as last resort
    } else {
        // An occupied slot that was asked for sends the item to the first free slot, quick slots
        // included.
        chosen = slots[slot].kind == 0 ? slot : FindFreeSlot(false);
    }
    if (chosen < 0) return false;
    Item* placed = item;
    if (clone) {
        placed = CreateItemByName(item->name);
        // The second try builds from the given item, for names the catalogue cannot make alone.
        if (!placed) placed = CreateItemByName(item->name, item);  // an item the catalogue lacks
        if (!placed) return false;
    }
    Place(chosen, placed);
    return true;
}

bool Bag::PutAway(Item* item, bool mergeStack, int slot)
{
    if (!AddItem(item, mergeStack, false, slot)) return false;
    if (!Holds(item)) delete item;  // poured into a stack of its kind
    return true;
}

void Bag::RefreshSlot(Item* item)
{
    if (!item) return;
    // Only the first slot holding the item is handled; a stack at 0 or below empties that slot and
    // destroys the item.
    for (int i = 0; i < SLOT_COUNT; ++i) {
        BagSlot& s = slots[i];
        if (s.kind != 1 || s.item != item) continue;
        if (item->stackCount < 1)
            EmptySlot(i, true);
        else
            SlotChanged(i);
        return;
    }
}

void Bag::Clear()
{
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (slots[i].kind == 1 || slots[i].item) EmptySlot(i, true);
    if (dragItem) {
        WORLD_CHANGE("an item moved out of the hand");
        delete dragItem;
        dragItem = nullptr;
        HandChanged();
    }
}

Item* Bag::TakeOne(int slot, const char* name)
{
    if (!name) return nullptr;
    // The named slot is used only when it holds an item of that name; otherwise the first slot
    // that does is used.
    auto holds = [&](int i) { return i >= 0 && i < SLOT_COUNT && slots[i].kind == 1 && Named(slots[i].item, name); };
    if (!holds(slot)) {
        slot = -1;
        for (int i = 0; i < SLOT_COUNT && slot < 0; ++i)
            if (holds(i)) slot = i;
    }
    if (slot < 0) return nullptr;
    BagSlot& s = slots[slot];
    // A stack of one, or a count at 0 or below, leaves whole, and the slot is emptied without
    // destroying the item.
    if (s.item->stackCount <= 1) {
        Item* item = s.item;
        EmptySlot(slot, false);
        return item;
    }
    // A larger stack gives a copy of one and keeps the rest: a stack of 5 becomes 4 in the slot,
    // and 1 is returned.
    Item* item = CreateItemByName(s.item->name, s.item);
    if (!item) return nullptr;
    item->stackCount = 1;
    s.item->stackCount -= 1;
    SlotChanged(slot);
    return item;
}

void Bag::Carry(Item* item)
{
    // A busy hand refuses the item, which stays the caller's.
    if (!item || dragItem) return;
    WORLD_CHANGE("an item moved into the hand");
    dragItem = item;
    HandChanged();
}

Item* Bag::TakeCarried()
{
    Item* item = dragItem;
    if (!item) return nullptr;
    WORLD_CHANGE("an item moved out of the hand");
    dragItem = nullptr;
    HandChanged();
    return item;
}

void Bag::TakeOver(Bag& other)
{
    if (&other == this) return;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // Only slots that the other bag fills are taken over, and this bag's item in such a slot
        // is destroyed; slots the other bag leaves empty keep this bag's items.
        if (!other.slots[i].item) continue;
        if (slots[i].item) delete slots[i].item;
        slots[i] = other.slots[i];
        other.slots[i] = BagSlot();
        other.SlotChanged(i);
        SlotChanged(i);
    }
    // The hand is replaced only when the other bag's hand holds something.
    if (other.dragItem) {
        delete dragItem;
        dragItem = other.dragItem;
        other.dragItem = nullptr;
        other.HandChanged();
        HandChanged();
    }
}

bool Bag::MoveItem(int from, int to, int count, const char* name)
{
    if (from == FROM_THE_HAND) {
        // What the hand brought into the level, put into the bag where its kind goes.
        if (!Named(dragItem, name)) return false;
        Item* carried = dragItem;
        if (!AddItem(carried, true, false, -1)) return false;
        // Holds is read before the hand is cleared; a false result means the item merged into a
        // stack and is deleted.
        const bool placed = Holds(carried);
        TakeCarried();
        if (!placed) delete carried;  // poured into a stack of its kind
        return true;
    }
    if (from < 0 || from >= SLOT_COUNT || to < 0 || to >= SLOT_COUNT || from == to || !name) return false;
    BagSlot& a = slots[from];
    BagSlot& b = slots[to];
    if (a.kind != 1 || !Named(a.item, name)) return false;
    Item* item = a.item;
    // A count of 0 or below, or one at least the size of the stack, moves everything.
    const bool all = count <= 0 || count >= item->stackCount;
    const int moved = all ? item->stackCount : count;
    // Merging needs both items stackable and of the same name. Moving all 5 of a 5-stack leaves 0,
    // which RefreshSlot turns into an empty source slot with its item destroyed.
    if (b.kind == 1 && b.item && IsStackable(item) && IsStackable(b.item) && Named(b.item, item->name)) {
        b.item->stackCount = AddStackCounts(b.item->stackCount, moved);
        item->stackCount -= moved;
        SlotChanged(to);
        RefreshSlot(item);
        return true;
    }
    if (!all) {
        // Part of a stack only goes to an empty slot; onto any other item the move is refused.
        if (b.kind == 1) return false;
        // The stack is split here, in the tick: the new item's number is the same in every play.
        Item* part = CreateItemByName(item->name, item);
        if (!part) return false;
        // Moving 2 of 5 leaves 3 in the source and a new item of 2 in the target.
        part->stackCount = moved;
        item->stackCount -= moved;
        SlotChanged(from);
        Place(to, part);
        return true;
    }
    // Swapped field by field: each write is counted.
    const int kindOfA = a.kind;
    Item* const itemOfA = a.item;
    a = b;
    b.kind = kindOfA;
    b.item = itemOfA;
    SlotChanged(from);
    SlotChanged(to);
    return true;
}

bool Bag::LearnPattern(int slot, const char* name)
{
    // The slot the order names, or else the first that holds a pattern of that name.
    if (slot < 0 || slot >= SLOT_COUNT || slots[slot].kind != 1 || !Named(slots[slot].item, name)) {
        slot = -1;
        for (int i = 0; i < SLOT_COUNT && slot < 0; ++i)
            if (slots[i].kind == 1 && Named(slots[i].item, name)) slot = i;
    }
    if (slot < 0) return false;
    Item* item = slots[slot].item;
    AgentType* unit = nullptr;
    BuildItem* building = nullptr;
    // The item's kind picks which catalogue is searched for its pattern name; without the game or
    // that catalogue, nothing is found and the order fails.
    if (TheGame && item->kind == ITEM_KIND_UNIT && TheGame->agentTypes)
        unit = TheGame->agentTypes->FindType(item->patternName);
    if (TheGame && item->kind == ITEM_KIND_BUILDING && TheGame->buildItems)
        building = TheGame->buildItems->FindByName(item->patternName);
    if (!unit && !building) return false;
    // When a unit is found, its buy level is the one required.
    int required = unit ? unit->buyLevel : building->buyLevel;
    if (PlayerLevel() < required) {
        TellPlayer("Insufficient level!", 2.0f);
        Sound("bad");
        return false;
    }
    // A unit counts as known when its type has AGENT_TYPE_OWNED, and a building when its build
    // item carries BUILD_MARKED.
    bool learned = unit ? (unit->flags & AGENT_TYPE_OWNED) != 0 : (building->flags & BUILD_MARKED) != 0;
    if (learned) {
        TellPlayer("You already have this pattern in your database!", 2.0f);
        Sound("bad");
        return false;
    }
    if (unit)
        unit->SetOwned(true);
    else
        building->flags |= BUILD_MARKED;
    Sound("levelup");
    // The learnt pattern is destroyed together with its slot.
    EmptySlot(slot, true);
    return true;
}

void Bag::DropItem(const char* name, int slot)
{
    Item* item = nullptr;
    // The hand is tried first, so when both the hand and a slot hold an item of that name, the
    // hand's item is the one put down.
    if (Named(dragItem, name)) {
        // A stack in the hand is put down whole or not at all.
        if (dragItem->stackCount != 1) {
            Sound("bad");
            return;
        }
        item = TakeCarried();
        Sound("dropitem");
    } else {
        // Otherwise one item is taken out of the slot, or split off its stack.
        item = TakeOne(slot, name);
    }
    if (!item) return;
    if (PlaceItemBesideRig(item)) return;
    // A level that refuses it leaves it back in the bag, or in the hand, rather than losing it.
    if (PutAway(item, true, slot)) return;
    if (!dragItem) {
        Carry(item);
        return;
    }
    // The item is lost only when the bag cannot take it back and the hand is busy, after this log
    // line.
    Log("ERROR: the item %s has no place left in the bag and is lost\n", item->name);
    delete item;
}
