/*
 * Shows the player's technology: the buildings and units they own or that cost nothing, as a grid
 * of icons under two headings, with a description box over the icon under the cursor. Build lays
 * out the frame once and keeps the sprites. Each Draw clears the counts and the hovered pointers,
 * then places every shown entry through DrawIcon. DrawIcon moves one shared icon sprite and
 * reports whether the mouse is over it. DrawHoverBox reads the hovered pointer that the same Draw
 * has just set, so it only makes sense after Draw.
 */
#include "interface/PlayerTechGui.h"

#include "gui/GuiDraw.h"
#include "mechanics/GameMechanics.h"
#include "platform/InputState.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Sprite.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"

#include <cstdio>

PlayerTechGui* ThePlayerTechGui = nullptr;

namespace {
constexpr uint32_t WHITE = 0xFFFFFFFF, LIGHT_GREY = 0xFFCCCCCC;
}  // namespace

// Buildings the AI can build are never listed. The rest show once marked (the shop sets
// BUILD_MARKED when one is bought) or when they cost nothing.
bool TechBuildingShown(const BuildItem& item)
{
    if (item.flags & BUILD_AI_CAN_BUILD) return false;
    return (item.flags & BUILD_MARKED) || item.buyCost <= 0;
}

// Only types with a prototype of player alignment count. Of those, owned types and free types are
// listed.
bool TechUnitShown(const AgentType& type)
{
    if (!type.prototype || type.prototype->alignment != ALIGN_PLAYER) return false;
    return (type.flags & AGENT_TYPE_OWNED) || type.buyCost <= 0;
}

PlayerTechGui::PlayerTechGui() : InfoScreen(PLAYER_TECH_ID, true) {}

PlayerTechGui* PlayerTechGui::Create()
{
    PlayerTechGui* screen = new PlayerTechGui();
    screen->Build();
    return screen;
}

void PlayerTechGui::Build()
{
    // A second Build would add a second frame and more sprites, so only the first call does
    // anything.
    if (built) return;
    const int H = ScreenHeight();
    // All sizes are fractions of the screen height. At H = 768, m = 20 and g = 10. The frame is
    // then 100 + 52 per column wide and 530 high, and the grid starts 40 px from the left and 76
    // px below the top.
    const int m = 5 * H / 192, g = 5 * H / 384;
    BuildFrame("My Technology", 5 * m + PER_ROW * (13 * H / 192), 265 * H / 384);
    gridX = 2 * m;
    gridY = 5 * H / 96 + 2 * g + H / 48;
    const int side = H / 16;
    // A single icon sprite is reused for every cell; DrawIcon swaps its texture and atlas cell
    // before each draw.
    icon = KeepSprite(CreateGuiSprite(0, 0, side, side, "data/gui/transparent.dds", WHITE, 0.0f, 0.0f, 1.0f, 1.0f));
    box = KeepSprite(CreateGuiSprite(0, 0, side, side, "data/gui/panelblue.dds", LIGHT_GREY, 0.0f, 0.0f, 1.0f, 1.0f));
    backdrop =
        KeepSprite(CreateGuiSprite(0, 0, side, side, "data/gui/solid_darkgrey.dds", WHITE, 0.0f, 0.0f, 1.0f, 1.0f));
    Finish();
}

// Cell n sits in column n % PER_ROW and row n / PER_ROW, with a step of 13H/192 against a side of
// H/16. At 768 that is 52 against 48, which leaves a 4 px gap. So n = PER_ROW + 2 lands in the
// second row, third column. The hit test includes the edges and runs even when there is no icon
// sprite.
bool PlayerTechGui::DrawIcon(int n, int gridTop, TextureRecord* texture, int cell, int mouseX, int mouseY)
{
    const int H = ScreenHeight();
    const int step = 13 * H / 192, side = H / 16;
    const int x = left + gridX + (n % PER_ROW) * step, y = gridTop + (n / PER_ROW) * step;
    if (icon) {
        icon->texture = texture;
        icon->SetAtlasCell(cell);
        icon->SetPosition(x, y);
        GuiDrawSprite(icon);
    }
    return mouseX >= x && mouseX <= x + side && mouseY >= y && mouseY <= y + side;
}

void PlayerTechGui::Draw()
{
    Window::Draw();
    // The counts and hovered pointers are rebuilt every frame, so a hover from the last frame
    // never outlives the cursor leaving it.
    buildingsShown = unitsShown = 0;
    hoveredBuilding = nullptr;
    hoveredUnit = nullptr;
    if (!TheGame) return;
    const int H = ScreenHeight();
    const int step = 13 * H / 192;
    const MouseDevice* mouse = Input.mouse;
    // Without a mouse, -1 stands in for the cursor.
    const int mouseX = mouse ? mouse->cursorX : -1, mouseY = mouse ? mouse->cursorY : -1;
    Font* heading = ScreenFont(0);
    if (heading) heading->SetColor(1.0f, 1.0f, 1.0f, 1.0f);

    int y = top + gridY;
    GuiDrawText(heading, left + gridX, y, "Buildings");
    y += H / 32;
    if (TheGame->buildItems)
        for (auto* node = TheGame->buildItems->items.head; node; node = node->next) {
            const BuildItem* item = node->value;
            if (!item || !TechBuildingShown(*item)) continue;
            // Only shown entries advance the index, so hidden ones leave no holes in the grid.
            if (DrawIcon(buildingsShown, y, IconTexture(item->iconName), item->iconCell, mouseX, mouseY)) hoveredBuilding = item;
            ++buildingsShown;
        }
    // Moves past the rows the buildings used, rounded up, plus H/96. For example, PER_ROW + 1
    // buildings take two rows. With no buildings the Units heading comes H/96 below the Buildings
    // row.
    y += ((buildingsShown + PER_ROW - 1) / PER_ROW) * step + H / 96;
    GuiDrawText(heading, left + gridX, y, "Units");
    y += H / 32;
    if (TheGame->agentTypes)
        for (auto* node = TheGame->agentTypes->types.head; node; node = node->next) {
            const AgentType* type = node->value;
            if (!type || !TechUnitShown(*type)) continue;
            if (DrawIcon(unitsShown, y, IconTexture(type->iconPath), type->iconCell, mouseX, mouseY)) hoveredUnit = type;
            ++unitsShown;
        }
    // Drawn last so the box lies over the icons.
    if (hoveredBuilding || hoveredUnit) DrawHoverBox(mouseX, mouseY);
}

// Draw calls this only when one of the two hovered pointers is set, and the building wins if both
// are.
void PlayerTechGui::DrawHoverBox(int mouseX, int mouseY)
{
    const int H = ScreenHeight();
    const char* name = hoveredBuilding ? hoveredBuilding->name : hoveredUnit->name;
    const char* description = hoveredBuilding ? hoveredBuilding->longDescription : hoveredUnit->longDescription;
    description = GuiDisplayText(description ? description : "");
    char combat[128] = "";
    // Turrets get a damage line. Their range comes from the building's type radius, or 0 if the
    // prototype is not a Building.
    if (hoveredBuilding && (hoveredBuilding->flags & BUILD_TURRET) && hoveredBuilding->prototype) {
        Entity* prototype = hoveredBuilding->prototype;
        Building* turret = dynamic_cast<Building*>(prototype);
        snprintf(combat, sizeof combat, "Damage: %0.1f (%0.1f dps)  Range: %.1f\n",
                 prototype->GetDamage(prototype->weapon), prototype->GetDamagePerSecond(prototype->weapon),
                 turret ? turret->GetTypeRadius() : 0.0f);
    } else if (hoveredUnit && hoveredUnit->prototype) {
        Agent* agent = hoveredUnit->prototype;
        // Melee units get damage without a range; other units add their attack range.
        if (agent->classWord & AGENT_CLASS_MELEE)
            snprintf(combat, sizeof combat, "Damage: %0.1f (%0.1f dps)\n", agent->GetDamage(agent->weapon),
                     agent->GetDamagePerSecond(agent->weapon));
        else
            snprintf(combat, sizeof combat, "Damage: %0.1f (%0.1f dps)  Range: %.1f\n", agent->GetDamage(agent->weapon),
                     agent->GetDamagePerSecond(agent->weapon), agent->GetAttackRange());
    }
    Font* titleFont = ScreenFont(1);
    Font* textFont = ScreenFont(4);
    const int wrap = 55 * H / 192;
    const int lines = WrappedLineCount(textFont, description, wrap, 10);
    const int side = H / 16;
    const int boxLeft = mouseX - H / 96, boxTop = mouseY + side - H / 96;
    const int combatLines = combat[0] ? 1 : 0;
    // The box starts H/96 left of and above the title. It is 5H/16 wide and 5H/96 high plus 7H/384
    // for each text line. At 768 that is 240 wide and 40 + 14 per line.
    if (box) {
        box->SetRect(boxLeft, boxTop, boxLeft + 5 * H / 16,
                     boxTop + 5 * H / 96 + (lines + combatLines) * (7 * H / 384));
        GuiDrawSprite(box);
    }
    if (titleFont) titleFont->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    GuiDrawText(titleFont, mouseX, mouseY + side, GuiDisplayText(name));
    if (!textFont) return;
    // The text font is shared, so its colour is saved here and restored at the end for whoever
    // draws with it next.
    const float r = textFont->r, g = textFont->g, b = textFont->b, a = textFont->a;
    const int textTop = mouseY + side + 5 * H / 192;
    textFont->SetColor(0.8f, 0.8f, 0.8f, 1.0f);
    GuiDrawWrappedText(textFont, description, wrap, mouseX, textTop, 0, 10);
    if (combatLines) {
        textFont->SetColor(0.3f, 1.0f, 0.6f, 1.0f);
        // The combat line goes right after the wrapped description, one font line height for each
        // of its lines.
        GuiDrawText(textFont, mouseX, textTop + lines * (int)textFont->LineHeight(), combat);
    }
    textFont->SetColor(r, g, b, a);
}
