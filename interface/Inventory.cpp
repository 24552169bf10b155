/*
 * Keeps the player's bag as a window of slot buttons, with an item widget laid over each occupied
 * slot, and grades, prices and describes items for the tooltip. Outside a level a click moves
 * items at once between the slots and a carried item (dragItem, drawn by dragWidget). Inside a
 * level a click only marks a slot as held (heldSlot_, heldCount_, heldName_), and a second click
 * gives a move order that the game carries out at a later tick. SlotChanged must run after a
 * slot's contents change so that its widget, count and tint follow. CheckHeld runs each frame and
 * before each in-level press, and drops a held mark whose item has left its slot.
 */
#include "interface/Inventory.h"

#include "campaign/PlayerProfile.h"
#include "gui/Button.h"
#include "gui/GuiDraw.h"
#include "gui/WindowManager.h"
#include "host/InputKeys.h"
#include "host/System.h"
#include "host/WorldGuard.h"
#include "interface/ItemScrollList.h"
#include "interface/MessageLists.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/OrderQueue.h"
#include "mechanics/Selection.h"
#include "platform/GameSeam.h"
#include "platform/InputState.h"
#include "render/Font.h"
#include "render/Sprite.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Item.h"
#include "world/ItemCatalog.h"
#include "world/WeaponDef.h"

#include <climits>
#include <cstdio>
#include <cstring>

Inventory* PlayerInventory = nullptr;

namespace {

const char* const SLOT_TEXTURE = "Data/gui/Icons/inventory_slot.dds";
const char* const SLOT_RED_TEXTURE = "Data/gui/Icons/inventory_slot_red.dds";
const char* const SLOT_BLUE_TEXTURE = "Data/gui/Icons/inventory_slot_blue.dds";
const char* const MARKER_BLUE_TEXTURE = "Data/gui/Icons/inventory_attach_blue.dds";
const char* const MARKER_RED_TEXTURE = "Data/gui/Icons/inventory_attach_red.dds";
// Indexed by GetItemState, which returns only 0, 1 or 2.
const char* const RARITY_WORDS[] = {"Poor", "Normal", "Enhanced", "Rare"};
// Side of the carried and held widgets, before UnitH scaling.
constexpr int CARRIED_SIZE = 48;

// The marker under a carried item, shared with the character screen's attachment markers.
Sprite* DragMarker = nullptr;

int PlayerLevel()
{
    const PlayerProfile* profile = GetPlayerProfile();
    // Without a profile the player counts as level 0.
    return profile ? profile->level : 0;
}

AgentType* PatternUnit(const Item* item)
{
    if (!TheGame || !TheGame->agentTypes || !item) return nullptr;
    // Unit and building items name their pattern in patternName; the lookup gives null when the
    // game, its registry or the item is missing.
    return TheGame->agentTypes->FindType(item->patternName);
}

BuildItem* PatternBuilding(const Item* item)
{
    if (!TheGame || !TheGame->buildItems || !item) return nullptr;
    return TheGame->buildItems->FindByName(item->patternName);
}

int CountBits(uint32_t word)
{
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0b1011 gives 3.
    for (; word; word &= word - 1) ++n;
    return n;
}

void SetColour(float* out, float r, float g, float b)
{
    out[0] = r, out[1] = g, out[2] = b, out[3] = 1.0f;
}

void CountLabel(Button* widget, const Item* item)
{
    if (!widget) return;
    char count[16];
    if (IsStackable(item))
        snprintf(count, sizeof count, "%d", (int)item->stackCount);
    else
        CopyText(count, sizeof count, " ");
    widget->SetText(count);
    // Same text offset as the slot buttons made in Build.
    widget->textOffsetX = widget->textOffsetY = 8;
}

// The damage an item's weapon deals, and its bonus for that weapon.
float WeaponDamage(Item* item, float* bonus)
{
    *bonus = item->weapon ? item->GetDamageBonus(item->weapon) : 0.0f;
    return item->GetDamage(item->weapon);
}

// Appends one line to the stats text, each line after the first on a new indented line.
void AppendLine(ItemTooltipText* out, const char* line)
{
    // The first line gets a three-space indent, and each later one a line break and the same
    // indent. statLines counts the lines for the tooltip's height.
    if (out->stats.empty())
        out->stats = "   ";
    else
        out->stats += "\n   ";
    out->stats += line;
    ++out->statLines;
}

Font* TooltipFont(int slot)
{
    // A missing game or font slot falls back to GuiDefaultFont.
    if (TheGame && TheGame->fonts[slot]) return TheGame->fonts[slot];
    return GuiDefaultFont;
}

}  // namespace

// ---- Grades, worth and usability

int GetItemState(const Item* item)
{
    // Null and ordinary items are grade 1, any special flag makes grade 2, and an upgraded weapon
    // is 2 or 0 by the sign of its damage bonus, staying 1 when it is zero.
    if (!item) return 1;
    if (item->specialFlags) return 2;
    if (item->kind == ITEM_KIND_WEAPON && item->upgradeFlags) {
        float bonus = item->bonus[ITEM_BONUS_DAMAGE];
        if (bonus > 0.0f) return 2;
        if (bonus < 0.0f) return 0;
    }
    return 1;
}

int GetItemValue(const Item* item, bool forSale)
{
    if (!item) return 0;
    // Unit and building items are priced by their pattern's buyCost when the pattern is found, and
    // by their own price otherwise.
    int base = item->price;
    if (item->kind == ITEM_KIND_UNIT) {
        if (const AgentType* type = PatternUnit(item)) base = type->buyCost;
    } else if (item->kind == ITEM_KIND_BUILDING) {
        if (const BuildItem* building = PatternBuilding(item)) base = building->buyCost;
    }
    int grade = GetItemState(item);
    long long value;
    // With base 400: an upgrade is 200, grade 2 is 100 × 1 + 200 = 300, grade 1 is 200, and grade
    // 0 is 100.
    if (item->kind == ITEM_KIND_UPGRADE)
        value = base / 2;
    else if (grade >= 1)
        value = (long long)(base / 4) * (grade - 1) + base / 2;
    else
        value = base / 4;
    // Specials add half again, and any special flag also means grade 2: base 400 gives 300, then
    // 450.
    if (item->specialFlags) value += value / 2;
    // A stack of two or more is worth its count times as much when sold: 5 × 450 = 2250.
    if (forSale && IsStackable(item) && item->stackCount >= 2) value *= item->stackCount;
    // The sum is kept in 64 bits and clamped into int's range.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

int GetItemUsability(const Item* item)
{
    if (!item) return 0;
    // 2 when the player's level is too low, 1 for a grade-2 item, 0 otherwise; slot textures and
    // drag markers follow these values.
    if (PlayerLevel() < item->buyLevel) return 2;
    return GetItemState(item) == 2 ? 1 : 0;
}

// ---- The tooltip's texts

void BuildItemTooltip(const Item* constItem, int playerLevel, ItemTooltipText* out)
{
    *out = ItemTooltipText();
    if (!constItem) return;
    Item* item = const_cast<Item*>(constItem);  // the damage queries are not const
    char line[256];
    out->title = item->shortDescription ? item->shortDescription : item->name;

    int level = item->buyLevel;
    const AgentType* unit = item->kind == ITEM_KIND_UNIT ? PatternUnit(item) : nullptr;
    const BuildItem* building = item->kind == ITEM_KIND_BUILDING ? PatternBuilding(item) : nullptr;
    // A found pattern's level overrides the item's own buyLevel.
    if (unit) level = unit->buyLevel;
    if (building) level = building->buyLevel;
    out->level = level;
    const char* kindName = item->GetActionName()[0] ? item->GetActionName() : "Pickup";
    snprintf(line, sizeof line, "%s (level %d) - [%s]", kindName, level, RARITY_WORDS[GetItemState(item)]);
    out->kindLine = line;
    // The kind line is tinted differently when the item's level is above the player's.
    if (level > playerLevel)
        SetColour(out->kindColour, 1.0f, 0.3f, 0.2f);
    else
        SetColour(out->kindColour, 0.6f, 0.6f, 0.6f);

    float damageBonus = 0.0f;
    if (item->kind == ITEM_KIND_WEAPON) {
        float total = WeaponDamage(item, &damageBonus);
        const WeaponDef* weapon = item->weapon;
        // Rated as the shop and the character screen rate it, so one weapon shows one figure.
        float cycle = WeaponCycle(weapon);
        // Total damage over the weapon's cycle: 30 over a 1.5 s cycle gives 20 dps; a cycle of 0
        // or less shows the total itself.
        float dps = cycle > 0.0f ? total / cycle : total;
        const char* suffix = weapon && (weapon->flags & WEAPONFLAG_DUAL_CLUSTER) ? " x 2" : "";
        // With a positive bonus, the base is shown apart from it: total 30 with bonus 6 reads
        // "Damage: 24.0 + 6.0".
        if (damageBonus > 0.0f)
            snprintf(line, sizeof line, "Damage: %.1f + %.1f (%.1f dps)%s", total - damageBonus, damageBonus, dps, suffix);
        else
            snprintf(line, sizeof line, "Damage: %.1f  (%.1f dps)%s", total, dps, suffix);
        AppendLine(out, line);
    } else if (item->kind == ITEM_KIND_UPGRADE) {
        struct Bonus {
            int index;
            const char* label;
        } bonuses[] = {{ITEM_BONUS_DAMAGE, "Damage"},
                       {ITEM_BONUS_SPEED, "Speed"},
                       {ITEM_BONUS_HEALTH, "Health"},
                       {ITEM_BONUS_HULL, "Hull"},
                       {ITEM_BONUS_RATE_OF_FIRE, "Rate of fire"}};
        for (const Bonus& bonus : bonuses) {
            // Only positive bonuses are listed, in this fixed order.
            if (item->bonus[bonus.index] <= 0.0f) continue;
            snprintf(line, sizeof line, "%s:  +%.1f%% ", bonus.label, item->bonus[bonus.index]);
            AppendLine(out, line);
        }
    } else if (item->kind == ITEM_KIND_ACTION) {
        // The line is cleared so that actions not listed add nothing.
        line[0] = 0;
        switch (item->action) {
        case ITEM_ACTION_HEAL: snprintf(line, sizeof line, "Heals:  +%d ", item->actionValue); break;
        case ITEM_ACTION_RECHARGE: snprintf(line, sizeof line, "Recharge shields:  +%d ", item->actionValue); break;
        case ITEM_ACTION_GIVE_EXPERIENCE: CopyText(line, sizeof line, "Bot experience: [based on bot level] "); break;
        case ITEM_ACTION_CLOAK: snprintf(line, sizeof line, "Cloak unit for %d seconds", item->actionValue); break;
        case ITEM_ACTION_ENRICH_ORE: CopyText(line, sizeof line, "Enrich an ore patch to a higher yield"); break;
        case ITEM_ACTION_INSTANT_BUILD:
            CopyText(line, sizeof line, "Instantly complete construction of a building");
            break;
        default: break;
        }
        if (line[0]) AppendLine(out, line);
    }

    const uint32_t special = item->specialFlags;
    const int upgradeBits = CountBits(item->upgradeFlags), specialBits = CountBits(special);
    if (specialBits > 0) {
        // Of each pair the stronger one is named; the two resistances share one line.
        struct Pair {
            uint32_t strong;
            const char* strongText;
            uint32_t weak;
            const char* weakText;
        };
        // Fire and acid resistance share one line; with neither, the entry's text is null and
        // nothing is added.
        const bool fire = special & ITEM_SPECIAL_RESIST_FIRE_1, acid = special & ITEM_SPECIAL_RESIST_ACID_1;
        const char* resistance = fire && acid ? "50% fire and acid resistance"
                                 : fire       ? "50% fire resistance"
                                 : acid       ? "50% acid resistance"
                                              : nullptr;
        const Pair pairs[] = {
            {ITEM_SPECIAL_SHIELD_DRAIN_2, "20% Chance to drain enemy shields", ITEM_SPECIAL_SHIELD_DRAIN_1,
             "10% Chance to drain enemy shields"},
            {ITEM_SPECIAL_CHANCE_TO_EVADE_2, "20% Chance to evade damage", ITEM_SPECIAL_CHANCE_TO_EVADE_1,
             "10% Chance to evade damage"},
            {ITEM_SPECIAL_SIPHON_DAMAGE_2, "Siphon 30% damage dealt to repair hull", ITEM_SPECIAL_SIPHON_DAMAGE_1,
             "Siphon 20% damage dealt to repair hull"},
            {0, resistance, 0, nullptr},
            {ITEM_SPECIAL_REFLECT_DAMAGE_2, "Reflect 20% of damage back to attacker", ITEM_SPECIAL_REFLECT_DAMAGE_1,
             "Reflect 10% of damage back to attacker"},
            {ITEM_SPECIAL_FREEZE_2, "20% chance to freeze target for 10 seconds", ITEM_SPECIAL_FREEZE_1,
             "10% chance to freeze target for 5 seconds"},
        };
        for (const Pair& pair : pairs) {
            // strong 0 marks the resistance entry, whose text is used as it stands. Otherwise the
            // strong flag wins, and the weak text shows only without it.
            const char* text = pair.strong == 0 ? pair.strongText
                               : (special & pair.strong) ? pair.strongText
                               : (special & pair.weak)   ? pair.weakText
                                                         : nullptr;
            if (text) AppendLine(out, text);
        }
    }
    // The stats text is capped at 127 characters, possibly mid-line.
    if (out->stats.size() > 127) out->stats.resize(127);

    float* title = out->titleColour;
    if (item->kind == ITEM_KIND_WEAPON) {
        // Upgraded means more than one upgrade bit, or exactly one with a damage bonus within
        // ±0.01.
        bool upgraded = upgradeBits > 1 || (upgradeBits == 1 && damageBonus > -0.01f && damageBonus < 0.01f);
        if (specialBits > 0 || upgraded) {
            if (specialBits > 0)
                SetColour(title, 0.4275f, 0.7843f, 0.8157f);
            else
                SetColour(title, 0.2863f, 0.4275f, 0.9569f);
            // More than two upgrade and special bits together override either colour above.
            if (upgradeBits + specialBits > 2) SetColour(title, 1.0f, 0.7373f, 0.1098f);
        } else if (damageBonus < 0.0f) {
            SetColour(title, 0.45f, 0.45f, 0.45f);
        } else if (damageBonus > 0.0001f) {
            SetColour(title, 0.9f, 0.9f, 0.5f);
        }
    } else if (upgradeBits + specialBits > 2) {
        SetColour(title, 1.0f, 0.7373f, 0.1098f);
    } else if (upgradeBits + specialBits == 2) {
        SetColour(title, 0.2863f, 0.4275f, 0.9569f);
    }

    if (item->kind == ITEM_KIND_UNIT || item->kind == ITEM_KIND_BUILDING) {
        // Without a found pattern, the raw patternName is shown.
        const char* target = unit ? unit->name : building ? building->name : item->patternName;
        snprintf(line, sizeof line, "   Pattern:  %s", target);
        out->patternLine = line;
    }
    // Stacks of more than one show the total and the unit price: 5 at 60 each read "300 credits
    // (60 per unit)".
    if (IsStackable(item) && item->stackCount > 1)
        snprintf(line, sizeof line, "   Value:  %d credits (%d per unit)", GetItemValue(item, true),
                 GetItemValue(item, false));
    else
        snprintf(line, sizeof line, "   Value:  %d credits", GetItemValue(item, false));
    out->valueLine = line;
}

// ---- The grid

Inventory::Inventory()
{
    // The cell size is set before Build, which sizes the panel and the slots from it.
    cellWidth = cellHeight = UnitH(32);
    Build();
    if (panel) panel->SetVisible(false);
    // The window is the world's bag from now on, with what the world's own held.
    if (PlayerBag && PlayerBag != this) TakeOver(*PlayerBag);
    PlayerBag = this;
}

Inventory::~Inventory()
{
    delete dragWidget;
    dragWidget = nullptr;
    delete heldWidget_;
    heldWidget_ = nullptr;
    // The panel goes with its children: nothing is unlinked from it one by one.
    for (InventoryCell& cell : cells) {
        delete cell.itemWidget;
        delete cell.slotButton;
        cell = InventoryCell();
    }
    delete hotbarStrip_;
    // The panel is unlinked from the manager's list, and the manager's modal and focused pointers
    // are cleared when they name it, before it is deleted.
    if (WindowMgr && panel) {
        WindowMgr->windows.Remove(panel);
        if (WindowMgr->modal == panel) WindowMgr->modal = nullptr;
        if (WindowMgr->focused == panel) WindowMgr->focused = nullptr;
    }
    delete panel;
    delete tooltipFrame;
    delete tooltipFill;
    delete tooltipIcon;
    // PlayerInventory is cleared only when it points at this object.
    if (PlayerInventory == this) PlayerInventory = nullptr;
    // Its items go with it (the bag's own end); the world plays on with its own, empty.
    if (PlayerBag == this) PlayerBag = WorldBag();
}

void Inventory::Build()
{
    // The panel is the grid plus a margin on every side, plus topOffset above the grid.
    int width = columns * cellWidth + 2 * margin;
    int height = rows * cellHeight + 2 * margin + topOffset;
    panel = new Window(0, UnitH(160), width, height, "wframe_blue.dds");
    if (WindowMgr) WindowMgr->AddWindow(panel);
    tooltipFrame = CreateGuiSprite(0, 0, cellWidth, UnitH(128), "data/textures/white.dds", 0xFF6090A0, 0, 0, 1, 1);
    tooltipFill = CreateGuiSprite(0, 0, cellWidth, UnitH(128), "data/textures/white.dds", 0xFF203040, 0, 0, 1, 1);
    tooltipIcon = CreateGuiSprite(8, 8, 120, 120, "data/textures/white.dds", 0xFFFFFFFF, 0, 0, 1, 1);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int x, y;
        SlotPosition(i, &x, &y);
        // Each slot button carries this inventory as userData, which OnInventorySlotPressed reads
        // back; right clicks are let through for using items.
        Button* button = new Button(OnInventorySlotPressed, nullptr, x, y, cellWidth, cellHeight, 0, nullptr, SLOT_TEXTURE,
                                    SLOT_TEXTURE, nullptr, 0, 0, 0);
        button->SetText(" ");
        button->textOffsetX = button->textOffsetY = 8;
        button->hasUserData = true;
        button->userData = (intptr_t)this;
        button->SetImage("data/gui/highlight.dds", 0);
        button->rightButtonAllowed = true;
        panel->AddChild(button);
        cells[i].slotButton = button;
    }
    // The hotbar strip covers the first HOTBAR_SLOTS cells of the top row.
    hotbarStrip_ = new Button(nullptr, nullptr, margin, margin + topOffset, HOTBAR_SLOTS * cellWidth, cellHeight, 0,
                              nullptr, "data/gui/hotbar_indicator.dds", "data/gui/hotbar_indicator.dds", nullptr, 0, 0, 0);
    panel->AddChild(hotbarStrip_);
}

// With 8 columns, slot 10 sits in column 2 of row 1.
void Inventory::SlotPosition(int slot, int* x, int* y) const
{
    *x = margin + (slot % columns) * cellWidth;
    *y = margin + topOffset + (slot / columns) * cellHeight;
}

int Inventory::HitTest(int x, int y, bool panelRelative) const
{
    // With margin 4, topOffset 20, 32-pixel cells and the panel at (100, 200), screen point (150,
    // 260) gives dx 46 and dy 36, so column 1 of row 1.
    int dx = x - margin, dy = y - margin - topOffset;
    if (!panelRelative && panel) {
        int px, py;
        panel->GetScreenPosition(&px, &py);
        dx -= px;
        dy -= py;
    }
    // Negative offsets are refused before dividing, because integer division truncates towards
    // zero and -5 / 32 would otherwise land in column 0.
    if (dx < 0 || dy < 0 || cellWidth <= 0 || cellHeight <= 0) return -1;
    int column = dx / cellWidth, row = dy / cellHeight;
    if (column >= columns || row >= rows) return -1;
    return row * columns + column;
}

Button* Inventory::MakeItemWidget(Item* item, int slot)
{
    int x, y;
    SlotPosition(slot, &x, &y);
    // The widget stands at the slot's panel coordinates; callers decide whether it joins the
    // panel.
    Button* widget = new Button(nullptr, nullptr, x, y, cellWidth, cellHeight, 0, nullptr, item->iconPath, item->iconPath,
                                nullptr, item->iconCell, item->iconCell, 0);
    CountLabel(widget, item);
    widget->hasUserData = true;
    widget->userData = (intptr_t)this;
    return widget;
}

void Inventory::Tint(int slot)
{
    const BagSlot& s = slots[slot];
    Button* button = cells[slot].slotButton;
    if (!button) return;
    // Empty slots use the plain texture.
    int usability = s.kind == 1 ? GetItemUsability(s.item) : 0;
    const char* texture = usability == 2 ? SLOT_RED_TEXTURE : usability == 1 ? SLOT_BLUE_TEXTURE : SLOT_TEXTURE;
    button->SetIcon(texture, texture, 0, 0);
}

void Inventory::SlotChanged(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT) return;
    const BagSlot& s = slots[slot];
    InventoryCell& cell = cells[slot];
    Item* item = s.kind == 1 ? static_cast<Item*>(s.item) : nullptr;
    // The widget is replaced only when a different item object fills the slot; the same item only
    // gets its count refreshed.
    if (cell.itemWidget && cell.shown != item) {
        if (panel) panel->RemoveChild(cell.itemWidget);
        delete cell.itemWidget;
        cell.itemWidget = nullptr;
        cell.shown = nullptr;
    }
    if (item && !cell.itemWidget) {
        cell.itemWidget = MakeItemWidget(item, slot);
        cell.shown = item;
        if (panel) panel->AddChild(cell.itemWidget);
    } else if (item) {
        CountLabel(cell.itemWidget, item);
    }
    // The tint and the held-slot display are brought up to date after every change.
    Tint(slot);
    ShowSlots();
}

void Inventory::HandChanged()
{
    // The carried widget is rebuilt from nothing on each change of the hand.
    delete dragWidget;
    dragWidget = nullptr;
    if (!dragItem) return;
    // The carried widget is no child of the panel: it stands in screen coordinates.
    dragWidget = MakeItemWidget(dragItem, 0);
    dragWidget->SetSize(UnitH(CARRIED_SIZE), UnitH(CARRIED_SIZE));
}

void Inventory::UpdateSlotHighlights()
{
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (slots[i].kind == 1) Tint(i);
}

void Inventory::Clear()
{
    Release();
    Bag::Clear();
}

Item* Inventory::DropDraggedItem()
{
    // Only a lone item can be dropped; a stack, or an empty hand, plays the refusal sound and
    // gives null.
    if (!dragWidget || !dragItem || dragItem->stackCount != 1) {
        GuiPlaySound("bad");
        return nullptr;
    }
    Item* item = TakeCarried();
    GuiPlaySound("dropitem");
    return item;
}

Item* Inventory::TakeNamed(const char* name)
{
    if (!name) return nullptr;
    // The carried item is tried first, matched by name without regard to case.
    if (dragItem && StrICmp(dragItem->name, name) == 0) return TakeCarried();
    return TakeOne(-1, name);
}

Item* Inventory::TakeToDrop(const char* name)
{
    if (!name) return nullptr;
    if (dragItem && StrICmp(dragItem->name, name) == 0) return DropDraggedItem();
    Item* item = TakeNamed(name);
    if (item) GuiPlaySound("dropitem");
    return item;
}

void Inventory::PressSlot(int slot, bool rightButton, bool ctrl, bool shift)
{
    if (slot < 0 || slot >= SLOT_COUNT) return;
    // A right click without Ctrl uses the slot's item instead of moving it.
    if (rightButton && !ctrl) {
        UseSlot(slot);
        return;
    }
    // In a level a press cannot place something carried; it only refuses.
    if (TheGame && TheGame->state == GAME_STATE_PLAYING) {
        // What the hand brought into the level leaves it by an order: put down when the screen
        // closes, or fitted to the rig.
        if (dragItem)
            GuiPlaySound("bad");
        else
            PressSlotInLevel(slot, shift);
        return;
    }
    BagSlot& s = slots[slot];
    if (!dragItem) {
        if (s.kind != 1) return;
        WORLD_CHANGE("an item moved between the bag and the hand");
        Item* taken = s.item;
        // Shift on a stack of two or more lifts one item and leaves the rest.
        if (shift && IsStackable(s.item) && s.item->stackCount >= 2) {
            taken = TakeOne(slot, s.item->name);
            if (!taken) return;
        } else {
            EmptySlot(slot, false);
        }
        Carry(taken);
        GuiPlaySound("blip");
        return;
    }
    WORLD_CHANGE("an item moved between the hand and the bag");
    // An empty slot takes the carried item; a same-named stackable merges into the slot; anything
    // else swaps with the hand.
    if (s.kind != 1) {
        Place(slot, TakeCarried());
    } else if (IsStackable(dragItem) && IsStackable(s.item) && strcmp(dragItem->name, s.item->name) == 0) {
        // After the counts merge, the carried object is deleted.
        s.item->stackCount = AddStackCounts(s.item->stackCount, dragItem->stackCount);
        delete TakeCarried();
        SlotChanged(slot);
    } else {
        Item* former = s.item;
        EmptySlot(slot, false);
        Place(slot, TakeCarried());
        Carry(former);
    }
    // The sound comes from what lies in the slot after the move.
    GuiPlaySound(s.item ? (s.item->soundName[0] ? s.item->soundName : "blip") : "item_gem");
}

// ---- The hand in a level

Item* Inventory::HeldItem() const
{
    if (heldSlot_ < 0 || heldSlot_ >= SLOT_COUNT) return nullptr;
    const BagSlot& s = slots[heldSlot_];
    // The hold stays valid only while its slot still holds an item of the same name.
    return s.kind == 1 && s.item && StrICmp(s.item->name, heldName_.c_str()) == 0 ? static_cast<Item*>(s.item) : nullptr;
}

void Inventory::ShowSlots()
{
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const BagSlot& s = slots[i];
        Button* widget = cells[i].itemWidget;
        if (!widget || !s.item) continue;
        const bool held = i == heldSlot_ && s.item == HeldItem();
        // Holding a whole stack (count 0) hides the slot's widget; holding part shows what stays:
        // 2 held of 5 shows "3".
        widget->SetVisible(!(held && heldCount_ == 0));
        if (held && heldCount_ > 0) {
            char count[16];
            snprintf(count, sizeof count, "%d", s.item->stackCount - heldCount_);
            widget->SetText(count);
        } else {
            CountLabel(widget, s.item);
        }
    }
}

void Inventory::HoldShowing(int slot, int count, const Item* picture)
{
    // Release runs first, so the earlier held widget is deleted before the new one is made.
    Release();
    if (slot < 0 || slot >= SLOT_COUNT || !picture) return;
    heldSlot_ = slot;
    heldCount_ = count > 0 ? count : 0;
    heldName_ = picture->name;
    heldWidget_ = MakeItemWidget(const_cast<Item*>(picture), slot);
    heldWidget_->SetSize(UnitH(CARRIED_SIZE), UnitH(CARRIED_SIZE));
    if (heldCount_ > 0) {
        char shown[16];
        snprintf(shown, sizeof shown, "%d", heldCount_);
        heldWidget_->SetText(shown);
    }
    ShowSlots();
}

void Inventory::Hold(int slot, int count)
{
    if (slot >= 0 && slot < SLOT_COUNT && slots[slot].kind == 1 && slots[slot].item)
        HoldShowing(slot, count, slots[slot].item);
    else
        Release();
}

void Inventory::Release()
{
    delete heldWidget_;
    heldWidget_ = nullptr;
    heldSlot_ = -1;
    heldCount_ = 0;
    heldName_.clear();
    ShowSlots();
}

void Inventory::CheckHeld()
{
    // While a move or fit order waits, the slot still shows the state before it, so the hold is
    // left as it is.
    if (heldSlot_ < 0) return;
    // An order of the hand not carried out yet: the slot still shows the world before it.
    for (const PlayerOrder& waiting : TheOrders.WaitingOrders())
        if (waiting.kind == ORDER_MOVE_ITEM || waiting.kind == ORDER_FIT_PART) return;
    Item* item = HeldItem();
    if (!item) {
        Release();
        return;
    }
    // A partial hold that now covers the whole stack becomes a whole-stack hold: holding 1 of a
    // stack that has shrunk to 1 switches to count 0.
    if (heldCount_ > 0 && heldCount_ >= item->stackCount) HoldShowing(heldSlot_, 0, item);
    ShowSlots();
}

void Inventory::PressSlotInLevel(int slot, bool shift)
{
    CheckHeld();
    const BagSlot& s = slots[slot];
    Item* held = HeldItem();
    if (!held) {
        if (s.kind != 1 || !s.item) return;
        // Shift holds one item of a stack of two or more; a plain click holds the whole slot.
        Hold(slot, shift && IsStackable(s.item) && s.item->stackCount >= 2 ? 1 : 0);
        GuiPlaySound("blip");
        return;
    }
    const int from = heldSlot_, count = heldCount_;
    // Pressing the held slot again cancels the hold.
    if (slot == from) {
        Release();
        GuiPlaySound("blip");
        return;
    }
    const bool merges = s.kind == 1 && s.item && IsStackable(held) && IsStackable(s.item) && StrICmp(held->name, s.item->name) == 0;
    Item* former = s.kind == 1 && !merges ? static_cast<Item*>(s.item) : nullptr;
    // One off a stack has no slot to take the other item back into.
    if (former && count > 0) {
        GuiPlaySound("bad");
        return;
    }
    PlayerOrder order;
    order.kind = ORDER_MOVE_ITEM;
    order.text = held->name;
    // From and to are packed as from | to << 8: from 3 to 12 gives 3075. Count 0 moves the whole
    // stack.
    order.args[0] = from | slot << 8;
    order.args[1] = count;
    TheOrders.Give(order);
    GuiPlaySound(held->soundName[0] ? held->soundName : "blip");
    // After a swap the hand holds what lay there, in the slot the held item leaves.
    if (former)
        HoldShowing(from, 0, former);
    else
        Release();
}

void Inventory::UseSlot(int slot)
{
    const BagSlot& s = slots[slot];
    if (s.kind != 1 || !s.item) return;
    Item* item = s.item;
    switch (item->kind) {
    case ITEM_KIND_ACTION: {
        // Used at the next tick on the first selected entity; the slot then shows the new count
        // or empties. Enrichment and instant building fail quietly: they have orders of their own.
        Entity* target = TheGame ? TheGame->GetFirstSelected() : nullptr;
        // Without a selected target, enrichment and instant building stay silent; other actions
        // play the refusal sound.
        if (!target) {
            if (item->action != ITEM_ACTION_ENRICH_ORE && item->action != ITEM_ACTION_INSTANT_BUILD) GuiPlaySound("bad");
            return;
        }
        const bool quiet = item->action == ITEM_ACTION_ENRICH_ORE || item->action == ITEM_ACTION_INSTANT_BUILD;
        GiveItemUse(item->name, target, quiet ? ORDER_USE_QUIET : 0);
        return;
    }
    case ITEM_KIND_UNIT:
    case ITEM_KIND_BUILDING: {
        // Learnt at the next tick, from the slot it lies in then.
        PlayerOrder order;
        order.kind = ORDER_LEARN_PATTERN;
        order.text = item->name;
        // The slot travels in the order, and the item is looked up there at the next tick.
        order.args[0] = slot;
        TheOrders.Give(order);
        return;
    }
    default: return;
    }
}

int OnInventorySlotPressed(void* user, Button* button)
{
    if (!user || !button) return 1;
    // user points at the button's userData, which holds this inventory's address.
    Inventory* inventory = reinterpret_cast<Inventory*>(*static_cast<intptr_t*>(user));
    if (!inventory) return 1;
    int x, y;
    button->GetScreenPosition(&x, &y);
    // The slot is found from the button's screen position, whose top-left corner lies in its own
    // cell.
    int slot = inventory->HitTest(x, y, false);
    if (slot < 0) return 1;
    const KeyboardDevice* keys = Input.keyboard;
    bool ctrl = keys && (keys->IsKeyDown(DIK_LCONTROL) || keys->IsKeyDown(DIK_RCONTROL));
    bool shift = keys && (keys->IsKeyDown(DIK_LSHIFT) || keys->IsKeyDown(DIK_RSHIFT));
    bool right = Input.mouse && Input.mouse->ButtonEventIs(1, 1);
    inventory->PressSlot(slot, right, ctrl, shift);
    // Every path returns 1, whether or not the press was handled.
    return 1;
}

// ---- Per frame

void Inventory::UpdateHover(int x, int y)
{
    if (!panel || !panel->IsVisible()) return;
    CheckHeld();
    // A held or carried widget follows the cursor, centred on it, and no tooltip shows meanwhile.
    if (heldWidget_) {
        heldWidget_->Move(x - cellWidth / 2, y - cellHeight / 2);
        return;
    }
    if (dragWidget) {
        // The carried widget is no child of the panel: it stands in screen coordinates.
        dragWidget->Move(x - cellWidth / 2, y - cellHeight / 2);
        return;
    }
    // Tooltips appear only over the panel and only while no modal window is open.
    if (!panel->HitTest(x, y) || (WindowMgr && WindowMgr->modal)) return;
    int slot = HitTest(x, y, false);
    if (slot < 0 || slots[slot].kind != 1) return;
    int sx, sy;
    cells[slot].slotButton->GetScreenPosition(&sx, &sy);
    int anchorY = sy;
    // The tooltip is anchored at the slot's right edge, level with its top.
    DrawItemTooltip(slots[slot].item, sx + cellWidth, &anchorY);
}

void Inventory::DrawDraggedItem()
{
    Button* shown = heldWidget_ ? heldWidget_ : dragWidget;
    if (!panel || !panel->IsVisible() || !shown) return;
    // A marker is drawn only for an item that is too high in level (red) or of grade 2 (blue).
    int usability = GetItemUsability(InHand());
    if (usability != 0) {
        if (!DragMarker)
            DragMarker = CreateGuiSprite(0, 0, UnitH(CARRIED_SIZE), UnitH(CARRIED_SIZE), MARKER_BLUE_TEXTURE, 0xFFFFFFFF, 0,
                                         0, 1, 1);
        if (DragMarker) {
            DragMarker->texture = GuiTexture(usability == 2 ? MARKER_RED_TEXTURE : MARKER_BLUE_TEXTURE);
            int x, y;
            shown->GetScreenPosition(&x, &y);
            DragMarker->SetPosition(x, y);
            GuiDrawSprite(DragMarker);
        }
    }
    // The widget is drawn after the marker, so it lies on top of it.
    shown->Draw();
}

void Inventory::DrawItemTooltip(Item* item, int x, int* y)
{
    if (!item || !y) return;
    ItemTooltipText text;
    BuildItemTooltip(item, PlayerLevel(), &text);
    Font* heading = TooltipFont(1);
    Font* body = TooltipFont(0);
    auto extent = [](Font* font, const std::string& s) {
        TextSize size;
        if (font) font->GetTextExtent(s.c_str(), &size);
        return size;
    };
    const int inner = 10, icon = 80, spacing = 4;
    TextSize titleSize = extent(heading, text.title), kindSize = extent(body, text.kindLine);
    int width = titleSize.cx;
    width = width > kindSize.cx ? width : kindSize.cx;
    // The width is the widest of title, kind line and stats, and at least 240.
    width = width > 240 ? width : 240;
    // Height counts the title, two kind-line heights, 16 per stat line and the value line.
    int height = titleSize.cy + 2 * kindSize.cy;
    if (text.statLines > 0) {
        TextSize statsSize = extent(heading, text.stats);
        width = width > statsSize.cx ? width : statsSize.cx;
        height += 16 * text.statLines;
    }
    height += extent(heading, "Value").cy;
    int descriptionLines = 0;
    const char* description = item->longDescription ? item->longDescription : "";
    // Called with a line-count pointer so the description's line count is known before the frame
    // is sized.
    if (body) body->DrawWrappedText(description, width, 0, 0, 0, 0, &descriptionLines);
    int top = *y;
    // The bottom adds the 80-pixel icon and 14 per description line plus five more: 3 lines add 14
    // × 8 = 112.
    int right = x + width + 2 * inner, bottom = top + height + icon + (inner + spacing) * (descriptionLines + 5);
    tooltipFrame->SetRect(x - 2, top - 2, right + 2, bottom + 2);
    tooltipFill->SetRect(x, top, right, bottom);
    GuiDrawSprite(tooltipFrame);
    GuiDrawSprite(tooltipFill);

    const float* t = text.titleColour;
    if (heading) heading->SetColor(t[0], t[1], t[2], t[3]);
    GuiDrawText(heading, x + width / 2 - titleSize.cx / 2, top + 5, text.title.c_str());
    int cursor = top + titleSize.cy + 4;
    const float* k = text.kindColour;
    if (body) body->SetColor(k[0], k[1], k[2], k[3]);
    GuiDrawText(body, x + width / 2 - kindSize.cx / 2, cursor + 2, text.kindLine.c_str());
    cursor += kindSize.cy + 8;
    if (body) body->SetColor(0.8f, 0.8f, 0.8f, 1.0f);
    if (body) cursor += body->DrawWrappedText(description, width, x + inner, cursor, 0, 0, nullptr);

    int centre = x + (width + 2 * inner) / 2;
    float ua = 0, va = 0, ub = 1, vb = 1;
    auto drawIcon = [&](TextureRecord* texture, int cell, int left, int iconTop, int iconRight, int iconBottom) {
        tooltipIcon->texture = texture;
        // UVs are reset for each icon, so an icon without a cell shows the whole texture.
        ua = va = 0, ub = vb = 1;
        if (cell > 0) GetAtlasCellUV(cell, &ua, &va, &ub, &vb);
        tooltipIcon->SetTexCoords(ua, va, ub, vb);
        tooltipIcon->SetRect(left, iconTop, iconRight, iconBottom);
        GuiDrawSprite(tooltipIcon);
    };
    const AgentType* unit = item->kind == ITEM_KIND_UNIT ? PatternUnit(item) : nullptr;
    const BuildItem* building = item->kind == ITEM_KIND_BUILDING ? PatternBuilding(item) : nullptr;
    TextureRecord* itemIcon = IconTexture(item->iconPath);
    // Pattern items show their own icon left of centre and the pattern's icon to the right; other
    // items show one icon centred.
    if (unit || building) {
        drawIcon(itemIcon, item->iconCell, centre - 80, cursor, centre, cursor + 80);
        if (unit) drawIcon(IconTexture(unit->iconPath), unit->iconCell, centre + 4, cursor + 4, centre + 72, cursor + 72);
        if (building) drawIcon(IconTexture(building->iconName), building->iconCell, centre + 4, cursor + 4, centre + 72, cursor + 72);
    } else {
        drawIcon(itemIcon, item->iconCell, centre - 40, cursor, centre + 40, cursor + 80);
    }
    cursor += 80;
    if (text.statLines > 0) {
        if (heading) heading->SetColor(0.8f, 0.8f, 0.8f, 1.0f);
        GuiDrawWrappedText(heading, text.stats.c_str(), 1 << 20, x + inner, cursor, 0, 0);
        cursor += 16 * text.statLines;
    }
    if (!text.patternLine.empty()) {
        if (heading) heading->SetColor(0.3f, 0.6f, 1.0f, 1.0f);
        GuiDrawText(heading, x + inner, cursor, text.patternLine.c_str());
        cursor += 16;
    }
    if (heading) heading->SetColor(0.7412f, 0.7765f, 0.5686f, 1.0f);
    GuiDrawText(heading, x + inner, cursor, text.valueLine.c_str());
    cursor += 16;
    // Both fonts are put back to white for their other users, and *y receives the bottom of the
    // drawn text so a caller can place what follows.
    if (heading) heading->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (body) body->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    *y = cursor;
}
