// The mission HUD every frame: the resource bar's counters and rates, the build buttons the
// player can afford, the command panel of the selected unit, and the drawing of the HUD over
// the world (panels for the selection, the rig banner, the group panel with its statistics,
// the windows, the drag box, the cursor, the hints and the tooltip).
#include "interface/MinimapWidget.h"
#include "interface/MissionHud.h"
#include "interface/ObjectivesPanel.h"
#include "tools/TerrainEditor.h"

#include "campaign/PlayerProfile.h"
#include "campaign/RigCatalog.h"
#include "gui/Button.h"
#include "gui/GuiDraw.h"
#include "gui/GuiMeter.h"
#include "gui/Label.h"
#include "gui/WindowManager.h"
#include "interface/EntityInfoGui.h"
#include "interface/HudLayout.h"
#include "interface/InfoTooltip.h"
#include "interface/Inventory.h"
#include "interface/MessageLists.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Objectives.h"
#include "platform/InputState.h"
#include "platform/Timer.h"
#include "render/Font.h"
#include "render/HintBox.h"
#include "render/RenderStateCache.h"
#include "render/Sprite.h"
#include "terrain/Minimap.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/AiBrain.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Item.h"
#include "world/WeaponDef.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Tints for build buttons the player can or cannot afford; UpdateHud applies one of them to every
// build button each frame, hidden or not.
constexpr uint32_t TINT_AFFORDABLE = 0xFFFFFFFF;
constexpr uint32_t TINT_TOO_DEAR = 0xFFFF1A1A;
constexpr uint32_t DRAG_BOX_COLOUR = 0xFF3399FF;
constexpr const char* RIG_ICONS = "data/gui/icons/rig_icons.dds";

// Both faces are coloured so the tint holds whether the button is drawn pressed or not; a missing
// sprite is skipped.
void Tint(Button* button, uint32_t colour)
{
    if (button->pressedSprite) button->pressedSprite->SetColor(colour);
    if (button->unpressedSprite) button->unpressedSprite->SetColor(colour);
}

// True only while a window manager exists and has a modal window; UpdateHud then passes a zero
// time step so the rate timers stand still.
bool ModalOpen() { return WindowMgr && WindowMgr->modal; }

// The rig's banner above the minimap with its health and shield meters, made on first use.
void MakeRigBanner(MissionHud& hud)
{
    const int h = ScreenHeight();
    MinimapLayout layout = ComputeMinimapLayout(h);
    // The banner is as wide as the minimap frame and sits a gap above it. The health meter lies
    // right under the banner, and the shield meter, half as tall, covers the lower half of the
    // health meter's band.
    int m = layout.frameSize, bh = HudFraction(34, 768);
    int y0 = layout.frameY - HudFraction(20, 768) - bh;
    Button* banner = new Button(SelectRigButton, nullptr, 0, y0, m, bh, 0, HudFont(1), "data/gui/missionbanner.dds",
                                "data/gui/missionbanner.dds", nullptr, 0, 0, 1);
    banner->SetText("Select Rig");
    banner->id = HUD_WINDOW_ID;
    banner->hoverEnterCallback = ShowTooltip;
    banner->hoverLeaveCallback = HideTooltip;
    banner->hoverUserData = 9;
    banner->hasHoverUserData = true;
    if (WindowMgr) WindowMgr->AddWindow(banner);
    // rigBanner is set before the meters are made, and DrawRigBanner tests only rigBanner to
    // decide whether all three exist.
    hud.rigBanner = banner;
    int hh = HudFraction(12, 768);
    hud.rigHealthMeter = new GuiMeter("", 0xFF00FF00, 0xFF000000, 0, y0 + bh, m, hh, false, nullptr, false);
    hud.rigHealthMeter->SetValue(100.0f);
    hud.rigShieldMeter = new GuiMeter("", HUD_SHIELD_COLOUR, 0xFF000000, 0, y0 + bh + hh / 2, m, hh / 2, false, nullptr, false);
    hud.rigShieldMeter->SetIcon("data/gui/divbar.dds");
}

void DrawRigBanner(MissionHud& hud, float dt)
{
    if (!hud.rigBanner) MakeRigBanner(hud);
    Agent* rig = GetPlayerRig();
    if (!rig) return;
    float maxHealth = rig->GetMaxHealth();
    // Health as a percentage of its maximum, or 0 when the maximum is not positive, so no division
    // by zero happens.
    float healthPercent = maxHealth > 0.0f ? rig->GetHealth() / maxHealth * 100.0f : 0.0f;
    uint32_t healthColour = HealthColour(healthPercent / 100.0f);
    hud.rigHealthMeter->SetValue(healthPercent, &healthColour);
    bool shields = (rig->flags & ENTITY_SHIELD) != 0;
    // The shield meter keeps its last value while shields are off or maxShield is zero.
    if (shields && rig->maxShield > 0.0f) hud.rigShieldMeter->SetValue(rig->shield / rig->maxShield * 100.0f);
    float shieldPart = maxHealth > 0.0f ? rig->shield / maxHealth * 100.0f : 0.0f;
    // Shield counts half, measured against max health: health 40 of 100 with shield 15 gives 40 +
    // 7.5 = 47.5, under 50, so the banner blinks.
    if (healthPercent + 0.5f * shieldPart < 50.0f) {
        // The timer flips the blink state and reloads to 0.5 s, so the banner alternates every
        // half second. Outside danger, blink is forced off but the timer keeps whatever remains.
        if (hud.blinkTimer <= 0.0f) {
            hud.blink = !hud.blink;
            hud.blinkTimer = 0.5f;
        }
        hud.blinkTimer -= dt;
    } else {
        hud.blink = false;
    }
    // The row picks one of the two cells of the banner's label texture.
    int row = hud.blink ? 1 : 0;
    hud.rigBanner->SetIcon("data/gui/planetlabels.dds", "data/gui/planetlabels.dds", AtlasCell(1, 2, 0, row),
                           AtlasCell(1, 2, 0, row));
    hud.rigBanner->flags |= WINDOW_NOT_MANAGED_DRAW;
    hud.rigBanner->Draw();
    hud.rigHealthMeter->Draw();
    // The shield meter is drawn only while the shield flag is set; its value is still updated
    // above only when maxShield is positive.
    if (shields) hud.rigShieldMeter->Draw();
}

void MakeGroupPanel(MissionHud& hud)
{
    // Two fresh window ids serve as group tags, index 0 for the large buttons and index 1 for the
    // small ones, so each set can be shown or hidden as a whole.
    for (int& id : hud.groupIds) id = WindowMgr ? WindowMgr->NewWindowId() : 0;
    Window* panel = new Window(0, 0, 1, 1, 0, nullptr, WINDOW_FRAMELESS);
    panel->id = HUD_WINDOW_ID;
    if (WindowMgr) WindowMgr->AddWindow(panel);
    // gap is a 192nd of the screen height (4 px at 768); small buttons are three quarters the side
    // of large ones.
    int large = HudFraction(40, 768), gap = ScreenHeight() / 192, small = (int)(0.75f * (float)large);
    auto make = [&](int i, int side, int perRow, int group) {
        // Buttons fill rows left to right. With 6 per row, button 7 goes to column 1 of row 1, at
        // (side + gap, side + gap).
        int x = (i % perRow) * (side + gap), y = (i / perRow) * (side + gap);
        Button* button = new Button(SelectGroupMember, nullptr, x, y, side, side, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
        button->group = group;
        panel->AddChild(button);
        return button;
    };
    for (int i = 0; i < GROUP_LARGE_BUTTONS; ++i) hud.groupLarge[i] = make(i, large, 6, hud.groupIds[0]);
    for (int i = 0; i < GROUP_SMALL_BUTTONS; ++i) hud.groupSmall[i] = make(i, small, 8, hud.groupIds[1]);
    // The panel starts at 1×1 and is sized to its children only after all are added. It is then
    // placed near the bottom centre and hidden with both groups until a group is selected.
    panel->FitToChildren(-1, -1, 0, 0);
    const int w = ScreenWidth(), h = ScreenHeight();
    panel->Move(w / 2 - HudFraction(270, 768) + h / 24, h - HudFraction(153, 1024));
    panel->SetVisible(false);
    panel->HideChildrenByGroup(hud.groupIds[0]);
    panel->HideChildrenByGroup(hud.groupIds[1]);
    hud.groupPanel = panel;
}

void DrawGroupPanel(MissionHud& hud, GameMechanics* game)
{
    // The single-entity display is cleared first, because the group panel takes its place.
    if (TheEntityInfoGui) TheEntityInfoGui->HideAll();
    if (!hud.groupPanel) MakeGroupPanel(hud);
    int selected = game->hand.selected.count;
    // Up to GROUP_LARGE_BUTTONS entities get large buttons; more switch the whole panel to the
    // small set, and the loop below stops after GROUP_SMALL_BUTTONS entries.
    bool useLarge = selected <= GROUP_LARGE_BUTTONS;
    hud.groupPanel->SetVisible(true);
    if (useLarge) {
        hud.groupPanel->ShowChildrenByGroup(hud.groupIds[0]);
        hud.groupPanel->HideChildrenByGroup(hud.groupIds[1]);
    } else {
        hud.groupPanel->HideChildrenByGroup(hud.groupIds[0]);
        hud.groupPanel->ShowChildrenByGroup(hud.groupIds[1]);
    }
    // Every button is hidden first, so only those filled from this frame's selection show.
    for (Button* button : hud.groupLarge) button->SetVisible(false);
    for (Button* button : hud.groupSmall) button->SetVisible(false);

    Entity* processed[GROUP_SMALL_BUTTONS];
    int n = 0;
    // processed records each entity visited, even one with no icon, so the statistics cover the
    // same entities the buttons stand for.
    for (auto* node = game->hand.selected.head; node && n < GROUP_SMALL_BUTTONS; node = node->next) {
        Entity* entity = node->value;
        Button* button = useLarge ? (n < GROUP_LARGE_BUTTONS ? hud.groupLarge[n] : nullptr) : hud.groupSmall[n];
        processed[n++] = entity;
        const char* texture = nullptr;
        int cell = -1;
        if (!button || !GetEntityIcon(entity, &texture, &cell)) continue;
        // GetEntityIcon reports -1 for no cell; here that becomes face 0.
        int face = cell > 0 ? cell : 0;
        button->SetIcon(texture, texture, face, face);
        float maxHealth = entity->GetMaxHealth();
        Tint(button, HealthColour(maxHealth > 0.0f ? entity->GetHealth() / maxHealth : 0.0f));
        // The entity pointer rides in userData for the SelectGroupMember handler.
        button->userData = (intptr_t)entity;
        button->SetVisible(true);
    }
    GroupStats stats = ComputeGroupStats(processed, n);
    // Stance buttons appear when at least one selected agent is not the player's rig.
    if (stats.anyUnitNotRig && TheEntityInfoGui) TheEntityInfoGui->ShowStanceButtons();
    char text[160];
    Font* font = HudFont(4);
    // Nothing is drawn when FormatGroupStats declines, that is, for an empty list or one holding
    // anything but agents and buildings. The shared font's colour is put back to white afterwards.
    if (FormatGroupStats(stats, text, sizeof text) && font) {
        const int w = ScreenWidth(), h = ScreenHeight();
        font->SetColor(0.8f, 0.8f, 0.8f, 1.0f);
        GuiDrawText(font, w / 2 - HudFraction(270, 768) + HudFraction(34, 768), h - HudFraction(25, 768), text);
        font->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// Four two-pixel lines from the drag's origin to the cursor.
void DrawDragBox(MissionHud& hud, int sx, int sy, int x, int y)
{
    Sprite* line = hud.whiteSprite;
    if (!line) return;
    line->SetColor(DRAG_BOX_COLOUR);
    // Left, right, top and bottom sides, each two pixels thick; the right and bottom sides sit
    // just inside the cursor's position.
    const ScreenRect sides[] = {{sx, sy, sx + 2, y}, {x - 2, sy, x, y}, {sx, sy, x, sy + 2}, {sx, y - 2, x, y}};
    for (const ScreenRect& side : sides) {
        ScreenRect r = side;
        // Dragging up or left gives rectangles with left > right or top > bottom, and swapping
        // normalises them: with sx = 100 and x = 40, the top side becomes left 40, right 100.
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        line->SetRect(r);
        GuiDrawSprite(line);
    }
}

void DrawDebugText(Entity* first)
{
    if (!first || !(first->flags & ENTITY_AGENT)) return;
    Agent* agent = static_cast<Agent*>(first);
    char text[256];
    // snprintf returns the length it wanted to write. Appends stop once length reaches the buffer
    // size, so a truncated text never gets an offset past its end.
    int length = snprintf(text, sizeof text, "Brain: %s\n", AIBrain::GetModeName(agent->CurrentAiMode()));
    auto append = [&](const char* line) {
        if (length >= 0 && length < (int)sizeof text) length += snprintf(text + length, sizeof text - length, "%s", line);
    };
    // The movement states are tested in this order and only the first one set is reported; the
    // attack-move line can be added alongside any of them.
    if (agent->classWord & AGENT_MOVING)
        append("AGENT_MOVE\n");
    else if (agent->classWord & AGENT_WAITING)
        append("AGENT_MOVE_WAIT_ON_BLOCK\n");
    else if (agent->classWord & AGENT_STEPPING)
        append("AGENT_MOVE_REQUEST\n");
    if (agent->classWord & AGENT_ORDERED_MOVE) append("AGENT_ATTACK_MOVE\n");
    Vec3 p = agent->IsAttached() ? agent->GetAttachedPosition() : agent->GetPosition();
    char position[64];
    snprintf(position, sizeof position, "%.1f, %.1f, %.1f\n", p.x, p.y, p.z);
    append(position);
    if (Font* font = HudFont(4)) GuiDrawText(font, HudFraction(10, 768), HudFraction(200, 768), text);
}

}  // namespace

uint32_t HealthColour(float fraction)
{
    // Each channel is clamped to 0..255 and rounded. A fraction of 0.25 gives 191 in bits 16–23
    // and 64 in bits 8–15, so 0xFFBF4000; full health gives 0xFF00FF00, the rig meter's fill
    // colour.
    auto byte = [](float v) -> uint32_t { return v >= 1.0f ? 0xFF : v <= 0.0f ? 0 : (uint32_t)(v * 255.0f + 0.5f); };
    return 0xFF000000 | byte(1.0f - fraction) << 16 | byte(fraction) << 8;
}

bool GetEntityIcon(Entity* entity, const char** texture, int* cell)
{
    *texture = nullptr;
    *cell = -1;
    if (!entity) return false;
    int found = -1;
    if (entity->flags & ENTITY_BUILDING) {
        BuildItem* item = static_cast<Building*>(entity)->definition;
        if (!item || !item->iconName[0]) return false;
        *texture = item->iconName;
        found = item->iconCell;
    } else if (entity->flags & ENTITY_AGENT) {
        Agent* agent = static_cast<Agent*>(entity);
        AgentType* type = agent->agentType;
        // An agent without its own type is looked up in the game's registry.
        if (!type && TheGame && TheGame->agentTypes) type = TheGame->agentTypes->FindTypeFor(agent);
        PlayerProfile* profile = GetPlayerProfile();
        // The player's rig with a profile chassis takes the chassis icon, even when its type has
        // no icon.
        if ((entity->flags & ENTITY_PLAYER) && profile && profile->chassis) {
            // The rig wears its chassis's picture.
            *texture = RIG_ICONS;
            found = (int)profile->chassis->iconWord;
        } else {
            if (!type || !type->iconPath[0]) return false;
            *texture = type->iconPath;
            found = type->iconCell;
        }
    } else if (entity->flags & ENTITY_ITEM) {
        Item* item = static_cast<Item*>(entity);
        if (!item->iconPath[0]) return false;
        *texture = item->iconPath;
        found = item->iconCell;
    } else {
        return false;
    }
    *cell = found > 0 ? found : -1;
    return true;
}

GroupStats ComputeGroupStats(Entity* const* entities, int count)
{
    GroupStats stats;
    Agent* rig = GetPlayerRig();
    for (int i = 0; i < count; ++i) {
        Entity* entity = entities[i];
        if (!entity) continue;
        // Null entries are skipped and not counted, so the averages are over real entities only.
        ++stats.count;
        stats.kills += entity->kills;
        // The rig sums over its item weapons; every other entity counts only its single weapon.
        if (entity == rig) {
            // Counted by the weapons it carries: those on its arms and those of its items.
            const WeaponDef* weapons[Agent::MAX_ITEM_WEAPONS];
            const int count = rig->GetItemWeapons(weapons, Agent::MAX_ITEM_WEAPONS);
            for (int i = 0; i < count; ++i) {
                stats.damage += rig->GetDamage(weapons[i]);
                stats.dps += rig->GetDamagePerSecond(weapons[i]);
            }
        } else {
            stats.damage += entity->GetDamage(entity->weapon);
            stats.dps += entity->GetDamagePerSecond(entity->weapon);
        }
        // allUnitsOrBuildings is only ever cleared, by an entity that is neither agent nor
        // building.
        if (!(entity->flags & (ENTITY_AGENT | ENTITY_BUILDING))) stats.allUnitsOrBuildings = false;
        if ((entity->flags & ENTITY_AGENT) && entity != rig) stats.anyUnitNotRig = true;
    }
    return stats;
}

bool FormatGroupStats(const GroupStats& stats, char* out, int size)
{
    if (size > 0) out[0] = '\0';
    // Empty or mixed groups are refused before any division. Kills 7 over 2 entities gives "Kills
    // 7 (Avg: 3.5)".
    if (stats.count < 1 || !stats.allUnitsOrBuildings) return false;
    float n = (float)stats.count;
    snprintf(out, (size_t)size, "Group Stats: Kills %d (Avg: %.1f)   Average Damage: %.1f (dps: %.1f)", stats.kills,
             stats.kills / n, stats.damage / n, stats.dps / n);
    return true;
}

void UpdateResourceRates(float dt, float oreTotal, float fuelTotal)
{
    MissionHud& hud = TheMissionHud;
    // The timer counts down only while positive and is reloaded once it reaches zero or below, so
    // a zero dt (modal window open) freezes it.
    if (hud.oreTimer > 0.0f) hud.oreTimer -= dt;
    if (hud.oreTimer <= 0.0f) {
        hud.oreTimer = 20.0f;
        // Gain over the 20 s window, scaled to per minute: 50 ore gained gives 50 / 20 × 60 = 150.
        hud.oreRate = (oreTotal - hud.lastOreTotal) / 20.0f * 60.0f;
        hud.lastOreTotal = oreTotal;
    }
    if (hud.fuelTimer > 0.0f) hud.fuelTimer -= dt;
    if (hud.fuelTimer <= 0.0f) {
        // Fuel samples every 4 s, and gain × 0.25 × 60 is gain × 15 per minute, so 8 fuel gives
        // 120.
        hud.fuelTimer = 4.0f;
        hud.fuelRate = (fuelTotal - hud.lastFuelTotal) * 0.25f * 60.0f;
        hud.lastFuelTotal = fuelTotal;
    }
}

void UpdateHud()
{
    MissionHud& hud = TheMissionHud;
    PlayerProfile* profile = GetPlayerProfile();
    if (!hud.built || !profile) return;
    char text[32];
    if (hud.unitsLabel) {
        // The shown limit is the smaller of the two caps. unitControl 12 and maxUnitControl 10
        // with 11 in use give "11/10", tinted as over.
        int limit = std::min((int)profile->unitControl, profile->maxUnitControl);
        snprintf(text, sizeof text, "%d/%d", (int)profile->unitsInUse, limit);
        hud.unitsLabel->SetText(text);
        bool over = profile->unitsInUse > limit;
        hud.unitsLabel->r = 1.0f;
        hud.unitsLabel->g = over ? 0.3f : 1.0f;
        hud.unitsLabel->b = over ? 0.2f : 1.0f;
        hud.unitsLabel->a = 1.0f;
    }
    if (hud.oreLabel) {
        // Right-aligned in at least four characters.
        snprintf(text, sizeof text, "%4d", (int)profile->ore);
        hud.oreLabel->SetText(text);
    }
    if (hud.fuelLabel) {
        snprintf(text, sizeof text, "%4d", (int)profile->fuel);
        hud.fuelLabel->SetText(text);
    }
    UpdateResourceRates(ModalOpen() ? 0.0f : FrameTimer.delta, profile->oreGained, profile->fuelGained);

    // BUILD_TABS stands for no selected tab; the first selected tab found wins.
    int selectedTab = BUILD_TABS;
    for (int k = 0; k < BUILD_TABS; ++k)
        if (hud.buildTabs[k] && hud.buildTabs[k]->selected) {
            selectedTab = k;
            break;
        }
    int shown = 0;
    for (auto* node = hud.buildButtons.head; node; node = node->next) {
        Button* button = node->value.button;
        BuildItem* item = node->value.item;
        // A priced item without BUILD_MARKED is hidden whatever its tab. The rest are made visible
        // only when their group is the selected tab, and only those count towards shown.
        if (item->buyCost != 0 && !(item->flags & BUILD_MARKED)) {
            button->SetVisible(false);
        } else if (button->group == selectedTab) {
            button->SetVisible(true);
            ++shown;
        }
        Tint(button, PlayerCanAfford(item) ? TINT_AFFORDABLE : TINT_TOO_DEAR);
    }
    // The empty-tab label shows when no button was made visible above.
    if (hud.noTabItemsLabel) hud.noTabItemsLabel->SetVisible(shown == 0);
    // Only a single selected building refreshes its own build buttons.
    if (TheGame && TheGame->hand.selected.count == 1) {
        Entity* first = TheGame->GetFirstSelected();
        if (first && (first->flags & ENTITY_BUILDING)) static_cast<Building*>(first)->UpdateBuildButtons();
    }
}

void CommandPanel::RefreshQuickSlots()
{
    // The overlays mirror the first QUICK_SLOTS bag slots; kind 1 marks a slot that holds an item.
    for (int i = 0; i < QUICK_SLOTS; ++i) {
        Button* overlay = quickSlotOverlays[i];
        if (!overlay) continue;
        const BagSlot* slot = PlayerInventory ? &PlayerInventory->slots[i] : nullptr;
        Item* item = slot && slot->kind == 1 ? static_cast<Item*>(slot->item) : nullptr;
        if (!item) {
            overlay->SetVisible(false);
            overlay->SetText(nullptr);
            continue;
        }
        int cell = item->iconCell > 0 ? item->iconCell : 0;
        overlay->SetIcon(item->iconPath, item->iconPath, cell, cell);
        char count[16];
        snprintf(count, sizeof count, "%d", (int)item->stackCount);
        // Only stackable items show a count; other overlays get their text cleared.
        overlay->SetText((item->itemFlags & ITEM_FLAG_STACKABLE) ? count : nullptr);
        overlay->SetVisible(true);
    }
}

void CommandPanel::Layout(int newMask)
{
    // Quick slots refresh on every call, but the buttons are laid out again only when the mask
    // changes.
    RefreshQuickSlots();
    if (newMask == mask) return;
    const int h = ScreenHeight();
    int cx = 2 * (h / 192) + 4 * HudFraction(3, 64), cy = h / 192;
    int visible = 0;
    for (int k = 0; k < COMMAND_BUTTONS; ++k) {
        Button* button = commandButtons[k];
        if (!button) continue;
        // Bit k enables button k. Mask 0b101 places buttons 0 and 2 side by side at cx and cx +
        // step, while button 1 is disabled and made frameless.
        if (newMask & (1 << k)) {
            button->flags &= ~WINDOW_FRAMELESS;
            button->Move(cx, cy);
            button->SetEnabled(true);
            cx += step;
            // The last button adds an extra buttonWidth to cx, which widens the background below
            // by that much.
            if (k == COMMAND_BUTTONS - 1) cx += buttonWidth;
            ++visible;
        } else {
            button->flags |= WINDOW_FRAMELESS;
            button->SetEnabled(false);
        }
    }
    if (panel) {
        panel->FitToChildren(-1, -1, 0, 0);
        // The background's width becomes the final cx, covering every placed button.
        if (background) background->SetSize(cx, background->height);
        // A mask that enables no button hides the panel.
        panel->SetVisible(visible > 0);
    }
    // Stored last; the early return above compares against it.
    mask = newMask;
}

void CommandPanel::Show(bool show, int newMask)
{
    if (!panel) return;
    if (show) {
        panel->ShowChildrenByGroup(group);
        Layout(newMask);
        panel->SetVisible(true);
    } else {
        panel->HideChildrenByGroup(group);
        panel->SetVisible(false);
    }
}

void DrawMissionHud(float dt, int x, int y)
{
    MissionHud& hud = TheMissionHud;
    GameMechanics* game = TheGame;
    if (!game || !hud.built) return;
    TheMinimapWidget.CreateTextures();
    DrawEntityOverlays();
    DrawPlacementRefusal();
    DrawRigBanner(hud, dt);
    if (TheObjectives) DrawObjectiveLines(*TheObjectives, nullptr);
    EntityInfoGui* display = TheEntityInfoGui;

    Entity* first = game->GetFirstSelected();
    int selected = game->hand.selected.count;
    CommandPanel* commands = hud.commandPanel;
    // The selection decides the command panel. With none, both the panel and the display are
    // hidden. A player's agent shows the panel with its command mask, a lone non-player agent
    // hides it, and a building hides it.
    if (!first) {
        if (commands) commands->Show(false, 0);
        // The display's own top-level windows (status icons, production queue) go with it: they
        // spoke of a selection that is gone.
        if (display) {
            display->SetVisible(false);
            display->HideAll();
        }
    } else if (first->flags & ENTITY_AGENT) {
        bool players = first->alignment == ALIGN_PLAYER;
        if (commands) {
            // In a selection of several led by a non-player agent, the panel is shown with mask 0,
            // which enables none of its buttons.
            if (selected == 1 && !players)
                commands->Show(false, 0);
            else
                commands->Show(true, players ? (int)static_cast<Agent*>(first)->commandWord : 0);
        }
        if (display) display->SetVisible(true);
    } else {
        // A building's page (the upgrader's among them) is the main display's own.
        if (commands) commands->Show(false, 0);
        if (display) display->SetVisible(true);
    }
    if (TheInfoTooltip) {
        // The info tooltip is drawn only while the cursor is over a window, and is hidden
        // otherwise.
        if (WindowMgr && WindowMgr->IsPointOverWindow(x, y, false))
            TheInfoTooltip->Draw();
        else
            TheInfoTooltip->Hide();
    }
    if (hud.minimapBar) hud.minimapBar->SetVisible(MinimapShown);
    if (MinimapShown) TheMinimapWidget.Draw();

    // Depth testing is switched off for the 2D HUD drawn from here on.
    RenderStates.SetRenderState(RS_ZENABLE, 0);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);

    // Several selected entities bring the spacer and the display's overlay; one or none hides the
    // group panel.
    if (selected > 1) {
        // The spacer fills the gap the command panel leaves beside the group panel.
        if (hud.leftSpacer) hud.leftSpacer->Draw();
        if (display) display->DrawOverlay();
    } else if (hud.groupPanel) {
        hud.groupPanel->SetVisible(false);
    }
    // One entity feeds the display; several feed the group panel.
    if (selected == 1 && display)
        display->Update(first);
    else if (selected > 1)
        DrawGroupPanel(hud, game);

    // The power bar is drawn with the resource bar, among the windows.
    if (WindowMgr) WindowMgr->Draw();
    if (TerrainEditorIsActive()) TheTerrainEditor->DrawGui();

    // The drag box is drawn after the windows so it lies above them, and is skipped while the
    // terrain editor is active.
    if (game->boxDragging && !TerrainEditorActive) DrawDragBox(hud, game->pressX, game->pressY, x, y);
}

void DrawMissionHudOverCursor(int x, int y)
{
    MissionHud& hud = TheMissionHud;
    GameMechanics* game = TheGame;
    if (!game || !hud.built) return;
    char hint[96];
    // The hint box sits to the right of the cursor by a 48th of the screen height.
    if (hud.hintBox && ResourceHint(x, y, hint, sizeof hint))
        hud.hintBox->Draw(x + ScreenHeight() / 48, HudFraction(50, 768), hint);
    // Floating texts are skipped while a window has focus or is modal.
    if (!(WindowMgr && (WindowMgr->focused || WindowMgr->modal))) game->floatingTexts->Draw();
    game->popups->Draw();
    game->messageBar->Draw();
    if (hud.tooltipVisible && hud.tooltip) hud.tooltip->Draw(x, y + HudFraction(40, 768), nullptr);
    // The debug text describes only the first selected entity, and only when it is an agent.
    if (hud.debugText) DrawDebugText(game->GetFirstSelected());
}
