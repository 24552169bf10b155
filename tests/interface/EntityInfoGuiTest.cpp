// The main display: its layout at 1024 x 768, built once; the mine buttons' rules (build one at
// a time, right-click refunds, a full stock or too little ore refuses); the stance buttons; and
// the texts of the unit, resource, item and building pages as the player reads them.
#include "campaign/PlayerProfile.h"
#include "host/AudioDevice.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "gui/Button.h"
#include "gui/GuiMeter.h"
#include "gui/ModelViewer.h"
#include "gui/Label.h"
#include "interface/EntityInfoGui.h"
#include "interface/MissionHud.h"
#include "mechanics/OrderQueue.h"
#include "interface/InfoTooltip.h"
#include "interface/MessageLists.h"
#include "interface/PowerBar.h"
#include "mechanics/Scene.h"
#include "render/Sprite.h"
#include "tests/interface/InterfaceTestSupport.h"
#include "tests/platform/SoundTestSupport.h"
#include "tests/support/TestSupport.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Item.h"
#include "world/WeaponDef.h"

#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tracks what each test makes so TearDown can undo it: agents taken from the type registry's pool,
// entities allocated with new, and entities linked into the scene. One object can be in two lists
// (the factory is both owned and linked, the mine rig is both an agent and linked), and TearDown's
// order accounts for that.
class EntityInfoGuiTest : public MainDisplayTest {
protected:
    // Unlinking comes before agents are returned and owned entities deleted, so the scene never
    // holds a pointer to an object already freed. The base TearDown runs last, after this
    // fixture's objects are gone.
    void TearDown() override
    {
        RestoreProfile();
        for (Entity* entity : linked) TheScene.UnlinkEntity(entity);
        for (Agent* agent : agents) game->agentTypes->ReturnAgent(agent);
        for (Entity* entity : owned) delete entity;
        MainDisplayTest::TearDown();
    }
    // Tests write ore, fuel, unit counts, the player's name and level into the shared profile;
    // clearing it keeps one test's values out of the next.
    void RestoreProfile() { GetPlayerProfile()->Clear(); }

    // Each agent comes from the registry's pool and is recorded so TearDown hands it back. Health
    // is set to 80 of 100, which is why unit pages read "    80/100".
    Agent* NewAgent(int alignment)
    {
        Agent* agent = game->agentTypes->TakeFreeAgent();
        EXPECT_NE(agent, nullptr);
        agents.push_back(agent);
        agent->alignment = alignment;
        agent->SetMaxHealth(100.0f);
        agent->SetHealth(80.0f);
        return agent;
    }
    // Records the entity for deletion at teardown and returns the same pointer, so it can wrap a
    // new-expression in place.
    template <class T>
    T* Own(T* entity)
    {
        owned.push_back(entity);
        return entity;
    }
    // Returns the first drawn text that matches exactly, or null. Callers assert non-null before
    // reading its position or colour.
    const DrawnText* Find(const std::string& text) const
    {
        for (const DrawnText& drawn : painter.texts)
            if (drawn.text == text) return &drawn;
        return nullptr;
    }
    // A mouseButton of 1 sets event[1] so the callback sees a right-click; any other value leaves
    // it 0. The callback is called directly, with no hit test or visibility check, and event[1] is
    // reset afterwards so later clicks are left-clicks again.
    int Clicks(Button* button, int mouseButton = 0)
    {
        mouse.event[1] = mouseButton == 1 ? 1 : 0;
        int result = button->clickCallback(nullptr, button);
        mouse.event[1] = 0;
        return result;
    }

    // Into the level's lists, where an order finds it by its level number; out again at the end.
    template <class T>
    T* InLevel(T* entity)
    {
        // A click's order names units by level number, so an entity the tick must act on has to be
        // in the scene's lists first.
        TheScene.AddEntity(entity);
        linked.push_back(entity);
        return entity;
    }
    // The click, then the next tick carrying out what it ordered.
    int ClicksAndTick(Button* button, int mouseButton = 0)
    {
        // The state is PLAYING only for this call; ScopedGlobal puts the old value back. Clearing
        // orders first means only this click's orders run, and any order an earlier bare Clicks
        // queued is dropped.
        ScopedGlobal<int> playing{game->state, GAME_STATE_PLAYING};
        TheOrders.Clear();
        const int result = Clicks(button, mouseButton);
        // A bare Clicks only queues orders. Taking them for the tick and applying each one is what
        // changes resources, stocks and queues.
        for (const PlayerOrder& order : TheOrders.TakeForTick()) ApplyPlayerOrder(order);
        return result;
    }

    // Filled by NewAgent and returned to the pool at teardown.
    std::vector<Agent*> agents;
    // Filled by Own and deleted at teardown.
    std::vector<Entity*> owned;
    // Filled by InLevel and unlinked from the scene at teardown.
    std::vector<Entity*> linked;
};

}  // namespace

TEST_F(EntityInfoGuiTest, LaidOutAt1024x768AndBuiltOnce)
{
    // The display is placed from the screen's middle, 512 - 270 = 242, and rests on the bottom
    // edge, 768 - 126 = 642. The title and meter positions below add their offsets to these two
    // numbers.
    EXPECT_EQ(display->x, 512 - 270);
    EXPECT_EQ(display->width, 450);
    EXPECT_EQ(display->height, 126);
    EXPECT_EQ(display->y, 768 - 126);
    EXPECT_EQ(display->title.x, 242 + 128);
    EXPECT_EQ(display->title.y, 642 + 12);
    EXPECT_EQ(display->second.x, 242 + 280);
    EXPECT_EQ(display->third.y, 642 + 64);
    ASSERT_NE(display->frame, nullptr);
    EXPECT_EQ(display->frame->left, 242);
    EXPECT_EQ(display->frame->bottom, 768);
    ASSERT_NE(display->healthMeter, nullptr);
    EXPECT_EQ(display->healthMeter->x, 242 + 124);
    EXPECT_EQ(display->healthMeter->barWidth, 180);
    // Button offsets from the frame's corner, each product truncated on its own.
    ASSERT_NE(display->buildMineButton, nullptr);
    // The build button sits 64 to the left of the lay button: 450 - 90 - 64 = 296 from the frame's
    // left.
    EXPECT_EQ(display->buildMineButton->x, 450 - 90 - 64);
    EXPECT_EQ(display->layMineButton->x, 450 - 90);
    // Stance buttons start 76 from the frame's right and are 24 apart, so the third is at 450 - 76
    // + 48 = 422. The first one starts out pressed.
    EXPECT_EQ(display->stanceButtons[2]->x, 450 - 76 + 2 * 24);
    EXPECT_TRUE(display->stanceButtons[0]->pressed);
    ASSERT_NE(QueueButtons[1], nullptr);
    EXPECT_EQ(QueueButtons[1]->x - QueueButtons[0]->x, 28 + 4 + 4) << "an extra gap after the unit in production";
    EXPECT_EQ(QueueButtons[2]->x - QueueButtons[1]->x, 28 + 4);

    // The window count and first child are recorded so a second CreateMainDisplay can be shown to
    // add and replace nothing.
    int windows = manager.WindowCount();
    Window* firstChild = display->firstChild;
    display->CreateMainDisplay();
    EXPECT_EQ(manager.WindowCount(), windows) << "a second build does nothing";
    EXPECT_EQ(display->firstChild, firstChild);
}

TEST_F(EntityInfoGuiTest, MinesAreBuiltOneAtATimeAndPaidFor)
{
    // The rig is linked into the level so the order from a build click can find it by its level
    // number.
    Agent* rig = InLevel(NewAgent(ALIGN_PLAYER));
    // With the mine-layer class set, the unit page shows the build and lay buttons.
    rig->classWord |= AGENT_CLASS_MINE_LAYER;
    Select(rig);
    display->DrawUnitPage(rig);
    Button* build = display->buildMineButton;
    Button* lay = display->layMineButton;
    ASSERT_TRUE(build->IsVisible());
    PlayerProfile* player = GetPlayerProfile();
    // A refusal is heard: "bad" on a loopback device.
    auto sounds = std::make_unique<SoundManager>();
    // The loopback device plays nothing aloud, but the manager still reports which sounds are
    // playing, which is how a refusal is checked.
    ASSERT_TRUE(sounds->Init(AudioDevice::OpenLoopback(22050)));
    ASSERT_NE(InstallSoundPackage(MakeTempFolder("mine-sounds"), {{"bad.wav", "bad.wav", ToneWave(22050)}}), nullptr);
    ASSERT_TRUE(sounds->LoadSound("bad", "bad.wav", 2));
    // Refusal sounds go through SoundMgr, so for this test it points at the local manager; the old
    // value is restored on scope exit.
    ScopedGlobal<SoundPlayer*> soundManager(SoundMgr, sounds.get());
    ScopedGlobal<int> frames(FrameTimer.frameCount, 100);
    auto refused = [&]() { return sounds->IsPlaying(sounds->FindSound("bad"), -1); };
    auto quiet = [&]() {
        sounds->StopAll();
        FrameTimer.frameCount += 20;  // a sound may start again 10 frames on
    };

    // Worked cases: with the timer at 0, a build costs 50 ore and 50 fuel and sets the timer to
    // 20. A running timer (5) blocks a second build. A right-click while one is in the making
    // refunds 50 each (10 becomes 60) and zeroes the timer. A stock of 3 is full. 49 ore is
    // refused with a message.
    const struct {
        const char* what;
        float ore, fuel;
        int stock;
        float timer;
        int mouseButton;
        float oreAfter, fuelAfter, timerAfter;
        bool complains, bad;
    } cases[] = {
        {"builds one", 100, 100, 0, 0, 0, 50, 50, 20, false, false},
        {"one at a time", 100, 100, 0, 5, 0, 100, 100, 5, false, true},
        {"right-click refunds the one in the making", 10, 10, 1, 12, 1, 60, 60, 0, false, false},
        {"right-click with none in the making builds", 100, 100, 1, 0, 1, 50, 50, 20, false, false},
        {"a full stock takes nothing", 100, 100, 3, 0, 0, 100, 100, 0, false, true},
        {"49 ore is not enough", 49, 100, 0, 0, 0, 49, 100, 0, true, true},
    };
    // Every case sets ore, fuel, stock, timer, messages and sound again, so each case is
    // independent of the one before it.
    for (const auto& c : cases) {
        player->ore = c.ore;
        player->fuel = c.fuel;
        rig->mines = c.stock;
        rig->mineTimer = c.timer;
        game->messageBar->Clear();
        quiet();
        EXPECT_EQ(ClicksAndTick(build, c.mouseButton), 1) << c.what;
        EXPECT_EQ(refused(), c.bad) << c.what;
        EXPECT_FLOAT_EQ(player->ore, c.oreAfter) << c.what;
        EXPECT_FLOAT_EQ(player->fuel, c.fuelAfter) << c.what;
        EXPECT_FLOAT_EQ(rig->mineTimer, c.timerAfter) << c.what;
        // Only the shortage case posts a message. The full-stock and one-at-a-time refusals are
        // heard but never written.
        EXPECT_EQ(game->messageBar->count, c.complains ? 1 : 0) << c.what;
        if (c.complains) {
            EXPECT_STREQ(game->messageBar->Newest()->text, "Not enough resources");
        }
    }

    // Laying from an empty stock changes nothing.
    rig->mines = 0;
    // The label is set by hand so that, if it stays unchanged after the click, no mine was taken
    // and no count was redrawn.
    lay->SetText("Lay Mine\n     0/3");
    quiet();
    // A bare click is enough here: the refusal sound for an empty stock plays at the click itself.
    Clicks(lay);
    EXPECT_TRUE(refused());
    EXPECT_STREQ(lay->text, "Lay Mine\n     0/3");
    EXPECT_EQ(rig->mines, 0);

    // While one is made the build button is grey and the meter shows the progress.
    rig->mineTimer = 5.0f;
    // Clearing the painter makes TimesDrawn count only this page's draw.
    painter.Clear();
    display->DrawUnitPage(rig);
    ASSERT_NE(display->mineMeter, nullptr);
    // The build time is 20 (the timer after a fresh build), so 5 left means (20 - 5) / 20 = 75
    // percent done.
    EXPECT_FLOAT_EQ(display->mineMeter->value, 75.0f);
    EXPECT_GE(painter.TimesDrawn(display->mineMeter->background), 1);
    // While a mine is being made, the build button's unpressed picture is something other than the
    // plain button texture.
    EXPECT_NE(TextureFile(build->unpressedSprite->texture ? build->unpressedSprite->texture->name : ""), "button.dds");

    // A hidden button does nothing.
    build->SetVisible(false);
    player->ore = player->fuel = 100.0f;
    rig->mineTimer = 0.0f;
    // Clicks skips visibility, so the unchanged ore shows that the click callback itself checks
    // whether the button is hidden.
    Clicks(build);
    EXPECT_FLOAT_EQ(player->ore, 100.0f);
}

TEST_F(EntityInfoGuiTest, StanceButtonsFollowTheSelection)
{
    Agent* a = NewAgent(ALIGN_PLAYER);
    Agent* b = NewAgent(ALIGN_PLAYER);
    // Both selected units share stance 1, so only the second button shows as pressed.
    a->stance = 1;
    b->stance = 1;
    game->hand.selected.Clear();
    game->hand.selected.PushBack(a);
    game->hand.selected.PushBack(b);
    display->ShowStanceButtons();
    EXPECT_FALSE(display->stanceButtons[0]->pressed);
    EXPECT_TRUE(display->stanceButtons[1]->pressed);
    // With stances 1 and 2 mixed in the selection, the buttons show no stance at all.
    b->stance = 2;
    display->ShowStanceButtons();
    for (Button* button : display->stanceButtons) EXPECT_FALSE(button->pressed) << "mixed stances press none";

    // A click orders every selected unit that stance at the next tick, and presses only that
    // button.
    Button* hold = display->stanceButtons[2];
    // Clearing first means the one order taken below can only be this click's.
    TheOrders.Clear();
    Clicks(hold);
    // The click only queues the order; no unit's stance changes until a tick applies it.
    const std::vector<PlayerOrder> given = TheOrders.TakeForTick();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].kind, ORDER_STANCE);
    // The argument is the button's index: the third button orders stance 2.
    EXPECT_EQ(given[0].args[0], 2);
    // Units appear in the order they were pushed into the selection.
    EXPECT_EQ(given[0].units, (std::vector<uint32_t>{LevelNumberOf(a), LevelNumberOf(b)}));
    EXPECT_TRUE(hold->pressed);
    EXPECT_FALSE(display->stanceButtons[1]->pressed);
}

TEST_F(EntityInfoGuiTest, TheUnitPageReadsAsTheUnitStands)
{
    Agent* bot = NewAgent(ALIGN_PLAYER);
    strcpy(bot->name, "Scout");
    // With the levelling class set, the title carries the level in brackets, here "(10) Scout".
    bot->classWord |= AGENT_CLASS_LEVELLING;
    bot->botLevel = 10;
    bot->botExperience = 8200;  // the level-10 threshold
    bot->kills = 4;
    bot->attackRange = 12.5f;
    std::vector<std::string> page = Page(bot);
    EXPECT_TRUE(Has(page, "(10) Scout")) << "a unit of no type is titled with its own name";
    // A unit of a type is titled with the type's name as the player reads it, never with the
    // script's name for it; a type without one leaves the unit's own name.
    AgentType type;
    strcpy(type.name, "scout_bot");
    strcpy(bot->name, "scout_bot");
    bot->agentType = &type;
    const struct {
        const char* shortDescription;
        const char* title;
    } titles[] = {{"Scout", "(10) Scout"}, {"None", "(10) scout_bot"}, {"", "(10) scout_bot"}};
    // The unit's own name was set to the type's name, so the fallback for "None" and an empty
    // description reads the same as the type name would.
    for (const auto& t : titles) {
        type.shortDescription = t.shortDescription;
        EXPECT_TRUE(Has(Page(bot), t.title)) << t.shortDescription << ": " << ::testing::PrintToString(Page(bot));
    }
    // The type is a local that goes out of scope at the end of the test, so the unit stops
    // pointing at it before any later page or teardown.
    bot->agentType = nullptr;
    // The value is right-aligned in six characters: "    80" here and "   250" on the building
    // page.
    EXPECT_STREQ(display->healthMeter->text, "    80/100");
    // Experience that equals the level-10 threshold fills the meter to 100.
    EXPECT_STREQ(display->experienceMeter->text, "XP: 8200/8200");
    EXPECT_FLOAT_EQ(display->experienceMeter->value, 100.0f);
    bot->damage = 6.0f;
    page = Page(bot);
    char melee[96];
    // The expected line is built from the agent's own damage and rate getters, so the test does
    // not restate the formula. The next check pins that 6 damage prints as 6.0.
    snprintf(melee, sizeof melee, "Melee Damage:    %.1f    (%.1f dps)", bot->GetDamage(nullptr),
             bot->GetDamagePerSecond(nullptr));
    EXPECT_TRUE(Has(page, melee)) << ::testing::PrintToString(page);
    EXPECT_EQ(std::string(melee).rfind("Melee Damage:    6.0    (", 0), 0u);
    EXPECT_TRUE(Has(page, "12.5"));
    ASSERT_NE(Find("Kills:"), nullptr);
    // The Kills label's position is kept so the melee page can be checked against it.
    int killsAt = Find("Kills:")->x;
    EXPECT_TRUE(display->stanceButtons[0]->IsVisible());

    // Without a range the kills stay where they were.
    bot->classWord |= AGENT_CLASS_MELEE;
    page = Page(bot);
    EXPECT_FALSE(Has(page, "Range:"));
    ASSERT_NE(Find("Kills:"), nullptr);
    EXPECT_EQ(Find("Kills:")->x, killsAt);

    // Half-way through level 2: (experience - 200) of the 300 to level 3.
    bot->botLevel = 2;
    bot->botExperience = 350;
    Page(bot);
    // The text shows the raw experience against the next threshold, 500, not the 150 gained inside
    // the level.
    EXPECT_STREQ(display->experienceMeter->text, "XP:  350/500");
    EXPECT_FLOAT_EQ(display->experienceMeter->value, 50.0f);

    // Too many units: the bot works at half strength.
    PlayerProfile* player = GetPlayerProfile();
    // With 3 units in use against a control of 2, the page reports half strength.
    player->unitControl = 2;
    player->unitsInUse = 3;
    EXPECT_TRUE(Has(Page(bot), "Operating at 50%"));

    // An enemy says so, with what it is made of; no stance buttons for it.
    Agent* enemy = NewAgent(ALIGN_ENEMY);
    enemy->composition = COMPOSITION_BIOMECHANICAL;
    page = Page(enemy);
    EXPECT_TRUE(Has(page, "Enemy\nBioMechanical"));
    EXPECT_FALSE(display->stanceButtons[0]->IsVisible());
    EXPECT_EQ(Find("Enemy\nBioMechanical")->colour, 0xFFFF4D33u);

    // The rig without weapons.
    Agent* rig = NewAgent(ALIGN_PLAYER);
    // The player flag makes the title come from the profile's level and name, "(7) Ada", not from
    // the agent.
    rig->flags |= ENTITY_PLAYER;
    strcpy(player->name, "Ada");
    player->level = 7;
    page = Page(rig);
    EXPECT_TRUE(Has(page, "(7) Ada"));
    EXPECT_TRUE(Has(page, "No weapons attached"));
    // With a laser on its arm, the laser's line.
    Item* arm = Own(new Item());
    arm->weapon = new WeaponDef();  // the item's own
    arm->weapon->type = WEAPON_LASER;
    arm->weapon->damage = 12.0f;
    arm->weapon->interval = 0.8f;
    // Attaching the item to the right-weapon slot is what makes the page list the laser instead of
    // "No weapons attached".
    rig->AddAttachment(arm, "rightweapon", "RightWeapon");
    page = Page(rig);
    EXPECT_TRUE(Has(page, "Laser Damage:"));
    EXPECT_FALSE(Has(page, "No weapons attached"));
    // The item is detached before TearDown deletes it, so the agent goes back to the pool without
    // it.
    rig->RemoveAttachment("rightweapon");
}

TEST_F(EntityInfoGuiTest, AWeaponWithoutPauseAndAnEmptyHoldShowNothingRatherThanDividingByZero)
{
    Agent* bot = NewAgent(ALIGN_PLAYER);
    WeaponDef weapon;
    weapon.type = WEAPON_ACID;
    weapon.damage = 12.0f;
    weapon.interval = 0.0f;
    weapon.windUp = 0.0f;
    weapon.flags |= WEAPONFLAG_DUAL_CLUSTER;
    painter.Clear();
    // With a zero interval and zero wind-up, the rate prints as 0.0, and the dual-cluster flag
    // appends "x 2".
    EXPECT_TRUE(DrawWeaponLine(10, 20, bot, &weapon));
    std::vector<std::string> line = painter.Texts();
    EXPECT_TRUE(Has(line, "Acid Damage:"));
    EXPECT_TRUE(Has(line, "  12.0"));
    EXPECT_TRUE(Has(line, "(0.0 dps) x 2"));
    // Once the pause is non-zero, the same 12 damage gives a real rate, 6.0.
    weapon.interval = 1.5f;
    weapon.windUp = 0.5f;
    painter.Clear();
    DrawWeaponLine(10, 20, bot, &weapon);
    EXPECT_TRUE(Has(painter.Texts(), "(6.0 dps) x 2"));
    // A type number with no matching line draws nothing and returns false, so callers can tell
    // that no line was drawn.
    weapon.type = 9;
    painter.Clear();
    EXPECT_FALSE(DrawWeaponLine(10, 20, bot, &weapon));
    EXPECT_TRUE(painter.texts.empty());

    Agent* miner = NewAgent(ALIGN_PLAYER);
    miner->classWord |= AGENT_CLASS_MINER;
    // A capacity of 0 leaves the cargo meter at 0 instead of dividing the load by it.
    miner->oreCapacity = 0.0f;
    miner->oreLoad = 0.0f;
    // A yield of 3.7 is shown truncated, as "Yield: 3".
    miner->miningAmount = 3.7f;
    std::vector<std::string> page = Page(miner);
    EXPECT_FLOAT_EQ(display->cargoMeter->value, 0.0f);
    EXPECT_TRUE(Has(page, "Yield: 3"));
    miner->oreCapacity = 20.0f;
    // With the upgrade, the capacity of 20 is shown as 30, so 15 of it reads "    15/30" and fills
    // half the meter.
    miner->upgradeFlags |= 0x400;  // the mining-capacity upgrade
    miner->oreLoad = 15.0f;
    Page(miner);
    EXPECT_FLOAT_EQ(display->cargoMeter->value, 50.0f);
    EXPECT_STREQ(display->cargoMeter->text, "    15/30");
}

TEST_F(EntityInfoGuiTest, ResourceAndItemPages)
{
    Entity* ore = Own(new Entity());
    ore->flags |= ENTITY_RESOURCE;
    ore->SetMaxHealth(500.0f);
    ore->SetHealth(320.0f);
    std::vector<std::string> page = Page(ore);
    // Until the ore is scanned, its name is a placeholder and its remaining amount stays hidden.
    EXPECT_TRUE(Has(page, "<Unknown_Ore>"));
    EXPECT_TRUE(Has(page, "Use your rig to [Scan] the ore to reveal the yield"));
    for (const std::string& text : page) EXPECT_EQ(text.find("Remaining"), std::string::npos);

    ore->flags |= ENTITY_RESOURCE_REVEALED;
    // Once revealed, setting kills to 1 gives the medium-yield line, and the remaining amount is
    // the entity's health, 320.
    ore->kills = 1;
    page = Page(ore);
    EXPECT_TRUE(Has(page, "<Resource_Ore>"));
    EXPECT_TRUE(Has(page, "Medium Yield - 75% Refinable"));
    EXPECT_TRUE(Has(page, "Remaining: 320"));

    Entity* fuel = Own(new Entity());
    fuel->flags |= ENTITY_FUEL;
    strcpy(fuel->name, "res_fuel");
    fuel->SetMaxHealth(200.0f);
    fuel->SetHealth(200.0f);
    page = Page(fuel);
    EXPECT_TRUE(Has(page, "<Resource_Fuel>"));
    EXPECT_TRUE(Has(page, "Remaining: 200"));
    EXPECT_TRUE(Has(page, "<Resource_Fuel_desc>"));
    // The fuel's description appears only at full health: 200 of 200 shows it, 150 does not.
    fuel->SetHealth(150.0f);
    EXPECT_FALSE(Has(Page(fuel), "<Resource_Fuel_desc>"));

    const struct {
        int action, kind;
        const char* line;
    } items[] = {
        {ITEM_ACTION_OBJECTIVE, ITEM_KIND_PICKUP, "- Objective Item - "},
        {ITEM_ACTION_ATTACK, ITEM_KIND_ACTION, "Remaining: 30 / 40"},
        {ITEM_ACTION_MINE, ITEM_KIND_ACTION, "Explodes when enemies nearby."},
        {ITEM_ACTION_FREEZE, ITEM_KIND_ACTION, "Freezes nearby enemies."},
        {ITEM_ACTION_NONE, ITEM_KIND_UNIT, "Pattern: Heavy Bot"},
    };
    for (const auto& c : items) {
        Item* item = Own(new Item());
        strcpy(item->name, "crate");
        strcpy(item->patternName, "heavy_bot");
        item->action = c.action;
        item->kind = c.kind;
        item->SetMaxHealth(40.0f);
        item->SetHealth(30.0f);
        page = Page(item);
        EXPECT_TRUE(Has(page, "crate")) << c.line;
        EXPECT_TRUE(Has(page, c.line)) << c.line;
    }
    Item* kit = Own(new Item());
    strcpy(kit->name, "repair_kit");
    kit->shortDescription = "Repair kit";
    // A short description, when present, is the title in place of the raw name.
    EXPECT_TRUE(Has(Page(kit), "Repair kit")) << "titled by its short description";
    Entity* rock = Own(new Entity());
    strcpy(rock->name, "big_old_rock");
    // Without a description, underscores become spaces and each word is capitalised.
    EXPECT_TRUE(Has(Page(rock), "Big Old Rock"));
}

TEST_F(EntityInfoGuiTest, TheBuildingPageShowsHealthProgressAndPower)
{
    BuildItem* definition = game->buildItems->Add(nullptr, "Refinery");
    definition->flags = BUILD_RESOURCE_DROP;
    definition->buildTime = 40.0f;
    Building* building = Own(new Building());
    building->flags |= ENTITY_BUILDING;
    building->definition = definition;
    building->SetMaxHealth(500.0f);
    building->SetHealth(250.0f);
    building->buildState = BUILD_STATE_CONSTRUCTING;
    building->buildProgress = 10.0f;
    std::vector<std::string> page = Page(building);
    EXPECT_TRUE(Has(page, "Refinery"));
    EXPECT_STREQ(display->healthMeter->text, "   250/500");
    // The building is 10 into a 40-second build, so the construction meter reads 10 / 40 = 25
    // percent.
    EXPECT_FLOAT_EQ(display->constructionMeter->value, 25.0f);
    // The cancel button is shown only while the building is under construction; once it is ready,
    // the check below finds it hidden.
    EXPECT_TRUE(display->cancelConstructionButton->IsVisible());

    // The power ledger is reset for this test and restored afterwards, so the demand set below
    // starts from a known state.
    ScopedGlobal<PowerLedger> power(TheScene.power, PowerLedger());
    building->buildState = BUILD_STATE_READY;
    building->stateFlags |= BUILDING_POWER_LEVEL_2;
    page = Page(building);
    EXPECT_TRUE(Has(page, "Power bonus +10% mining yield"));
    EXPECT_FALSE(display->cancelConstructionButton->IsVisible());
    // A demand of 30 on the fresh ledger turns the power bonus line into the low-power warning.
    TheScene.power.demand = 30.0f;
    EXPECT_TRUE(Has(Page(building), "Low power - Reduced efficiency"));
    building->buildState = BUILD_STATE_DISABLED;
    // A disabled building shows "Disabled" in place of the power line.
    page = Page(building);
    EXPECT_TRUE(Has(page, "Disabled"));
    EXPECT_FALSE(Has(page, "Low power - Reduced efficiency"));

    definition->flags = BUILD_UNIT_CONTROL;
    building->buildState = BUILD_STATE_READY;
    TheScene.power.demand = 0.0f;
    // A unit-control building adds 5 units at level 0 and 10 at level 1.
    EXPECT_TRUE(Has(Page(building), "Units: +5"));
    definition->level = 1;
    EXPECT_TRUE(Has(Page(building), "Units: +10"));
}

TEST_F(EntityInfoGuiTest, EveryPictureTheHudAsksForIsShipped)
{
    std::set<std::string> asked;
    // Null sprites, or sprites with no texture, are skipped, so only pictures actually asked for
    // are collected.
    auto add = [&](const Sprite* sprite) {
        if (sprite && sprite->texture) asked.insert(sprite->texture->name);
    };
    auto addWindow = [&](const Window* window) {
        // Only a window's direct children are walked, not their own children.
        for (const Window* child = window ? window->firstChild : nullptr; child; child = child->nextSibling) {
            for (int i = 0; i < child->pieceCount; ++i) add(child->pieces[i]);
            if (child->flags & WINDOW_TYPE_BUTTON) {
                const Button* button = static_cast<const Button*>(child);
                add(button->pressedSprite);
                add(button->unpressedSprite);
                add(button->hoverImage);
            }
        }
    };
    // The grey strips come with a unit that lays mines, the portrait's backdrop with any page.
    Agent* layer = NewAgent(ALIGN_PLAYER);
    layer->classWord |= AGENT_CLASS_MINE_LAYER;
    // A running mine timer puts the grey strips and the mine meter into use, so their pictures are
    // asked for too.
    layer->mineTimer = 3.0f;
    Page(layer);
    add(display->buildMineButton->unpressedSprite);
    add(display->frame);
    add(display->armourSprite);
    add(display->portrait->background);
    addWindow(display);
    addWindow(ProductionQueueWindow);
    addWindow(StatusIconWindow);
    for (GuiMeter* meter : {display->healthMeter, display->shieldMeter, display->cargoMeter, display->experienceMeter,
                            display->mineMeter}) {
        add(meter->background);
        add(meter->fill);
        add(meter->overlay);
    }
    add(TheInfoTooltip->background);
    PowerBar power;
    add(power.meter->fill);
    add(power.chevron);
    add(game->popups->backdrop);
    add(game->popups->badge);
    add(game->popups->icon);
    add(game->messageBar->icon);

    const std::map<std::string, std::string> shipped = ShippedTextureFiles();
    // Both directions are checked: every picture the HUD asks for must be shipped, and every
    // listed file must actually be asked for.
    for (const std::string& path : asked)
        EXPECT_NE(shipped.find(TextureFile(path)), shipped.end()) << path << " is asked for but not made";
    for (const char* name : {"maindisplay.dds", "itemicons.dds", "itemicons_2.dds", "damagetypes.dds", "divbar.dds",
                             "orebar.dds", "button_green.dds", "button_grey.dds", "button_red.dds", "grad_white.dds",
                             "messagebar.dds", "achievement_back.dds", "achievements.dds", "power_bar.dds",
                             "chevron.dds", "info_back.dds"}) {
        bool seen = false;
        for (const std::string& path : asked) seen = seen || TextureFile(path) == name;
        EXPECT_TRUE(seen) << name << " was never asked for";
    }
}

TEST_F(EntityInfoGuiTest, AFactoryShowsItsQueueAndGivesBackWhatIsTakenOutOfIt)
{
    BuildItem* definition = game->buildItems->Add(nullptr, "Bot Factory");
    definition->flags = BUILD_UNIT_FACTORY;
    Building* factory = Own(new Building());
    factory->flags |= ENTITY_BUILDING;
    factory->definition = definition;
    factory->alignment = ALIGN_PLAYER;
    InLevel(factory);
    factory->SetMaxHealth(300.0f);
    factory->SetHealth(300.0f);
    AgentType scout, miner;
    for (AgentType* type : {&scout, &miner}) {
        strcpy(type->iconPath, "data/gui/icons/unit_icons.dds");
        type->buildTime = 20.0f;
    }
    // The cell packs four bytes. The miner's third byte is 2 where the scout's is 1, and with 8 in
    // the top byte the check below expects the miner's icon at ua 2/8.
    scout.iconCell = 8 << 24 | 8 << 16 | 1 << 8 | 0;
    miner.iconCell = 8 << 24 | 8 << 16 | 2 << 8 | 0;
    scout.oreCost = 40;
    scout.fuelCost = 10;
    miner.oreCost = 60;
    miner.fuelCost = 0;
    PooledList<AgentType*>* queue = factory->EnsureBuildQueue();
    ASSERT_NE(queue, nullptr);
    for (AgentType* type : {&scout, &miner, &scout}) queue->PushBack(type);
    // The scout has 5 seconds left of its 20, so production shows (20 - 5) / 20 = 75 percent.
    factory->productionTimer = 5.0f;

    Page(factory);
    EXPECT_TRUE(ProductionQueueWindow->IsVisible());
    EXPECT_FLOAT_EQ(display->productionMeter->value, 75.0f);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(QueueButtons[i]->unpressedSprite, nullptr);
        EXPECT_GE(painter.TimesDrawn(QueueButtons[i]->unpressedSprite), 1) << i;
    }
    EXPECT_FLOAT_EQ(QueueButtons[1]->unpressedSprite->ua, 2.0f / 8.0f) << "the miner's icon cell";
    // Held down, an icon stays the unit's icon.
    QueueButtons[1]->pressed = true;
    Page(factory);
    EXPECT_GE(painter.TimesDrawn(QueueButtons[1]->unpressedSprite), 1);
    EXPECT_EQ(painter.TimesDrawn(QueueButtons[1]->pressedSprite), 0);
    QueueButtons[1]->pressed = false;

    // The third entry (a scout again) goes, not the scout in production; it is paid back.
    PlayerProfile* player = GetPlayerProfile();
    // Resources start at zero so the refund can be read exactly: a scout gives back 40 ore and 10
    // fuel, and units in use drop from 3 to 2.
    player->ore = player->fuel = 0.0f;
    player->unitsInUse = 3;
    // This bare click queues its order, but ClicksAndTick clears the queue before its own click,
    // so only one scout is removed.
    EXPECT_EQ(Clicks(QueueButtons[2]), 1);
    EXPECT_EQ(queue->count, 3) << "taken out at the next tick";
    EXPECT_EQ(ClicksAndTick(QueueButtons[2]), 1);
    ASSERT_EQ(queue->count, 2);
    // The scout in production stays at the head, and the miner moves up behind it.
    EXPECT_EQ(queue->head->value, &scout);
    EXPECT_EQ(queue->head->next->value, &miner);
    EXPECT_FLOAT_EQ(player->ore, 40.0f);
    EXPECT_FLOAT_EQ(player->fuel, 10.0f);
    EXPECT_EQ(player->unitsInUse, 2);
    // With two queued, the fifth button has nothing to take.
    ProductionQueueWindow->SetVisible(true);
    ClicksAndTick(QueueButtons[4]);
    EXPECT_EQ(queue->count, 2);
    EXPECT_FLOAT_EQ(player->ore, 40.0f);
    // A unit out of the queue leaves its slot at once, and the last one leaves the queue empty:
    // no icon stays behind for the windows to draw.
    for (int left : {2, 0}) {
        SCOPED_TRACE(left);
        if (left == 0) queue->Clear();
        Page(factory);
        manager.Draw();
        // Buttons past the queue's length are hidden and draw no icon, both after a removal and
        // once the queue is empty.
        for (int i = 0; i < QUEUE_BUTTONS; ++i) {
            EXPECT_EQ(QueueButtons[i]->IsVisible(), i < left) << i;
            if (i >= left) {
                EXPECT_EQ(painter.TimesDrawn(QueueButtons[i]->unpressedSprite), 0) << i;
            }
        }
    }
}

TEST_F(EntityInfoGuiTest, StatusIconsStackAndExplainThemselves)
{
    Agent* bot = NewAgent(ALIGN_PLAYER);
    Page(bot);
    EXPECT_FALSE(StatusIconWindow->IsVisible()) << "nothing running, no icons";
    // Kinds 0 and 2 are running, kind 1 is not.
    bot->statusEffects[0].kind = 0;  // fire
    bot->statusEffects[0].timeLeft = 3.0f;
    bot->statusEffects[1].kind = 2;  // plasma
    bot->statusEffects[1].timeLeft = 1.0f;
    Page(bot);
    EXPECT_TRUE(StatusIconWindow->IsVisible());
    // Buttons are indexed by effect kind, not by position, so button 1 stays hidden while 0 and 2
    // show.
    EXPECT_TRUE(StatusButtons[0]->IsVisible());
    EXPECT_FALSE(StatusButtons[1]->IsVisible());
    EXPECT_TRUE(StatusButtons[2]->IsVisible());
    EXPECT_EQ(StatusButtons[0]->x, 0);
    // Placement follows the order of visible icons: the first is at 0 and each next one 28 further
    // left.
    EXPECT_EQ(StatusButtons[2]->x, -28) << "the next icon one step to the left";
    EXPECT_GE(painter.TimesDrawn(StatusButtons[2]->unpressedSprite), 1);

    ASSERT_NE(TheInfoTooltip, nullptr);
    // Hover callbacks are called directly, as clicks are; entering fills the tooltip with the
    // effect's name and description.
    StatusButtons[2]->hoverEnterCallback(nullptr, StatusButtons[2]);
    EXPECT_TRUE(TheInfoTooltip->shown);
    EXPECT_STREQ(TheInfoTooltip->labels[0]->GetText(), "<Plasma>");
    EXPECT_STREQ(TheInfoTooltip->labels[1]->GetText(), "<Plasma_desc>");
    EXPECT_EQ(TheInfoTooltip->window->x + TheInfoTooltip->window->width, 1024) << "at the right edge";
    painter.Clear();
    TheInfoTooltip->Draw();
    EXPECT_TRUE(Has(painter.Texts(), "<Plasma>"));
    // Leaving hides the tooltip, and after that its Draw adds neither quads nor texts.
    StatusButtons[2]->hoverLeaveCallback(nullptr, StatusButtons[2]);
    EXPECT_FALSE(TheInfoTooltip->shown);
    painter.Clear();
    TheInfoTooltip->Draw();
    EXPECT_TRUE(painter.quads.empty());
    EXPECT_TRUE(painter.texts.empty());
}

TEST_F(EntityInfoGuiTest, TheHudPassShowsTheSelectionAndTheFrontEndItsMessages)
{
    Agent* a = NewAgent(ALIGN_PLAYER);
    Agent* b = NewAgent(ALIGN_PLAYER);
    strcpy(a->name, "Alpha");
    // The mission HUD around the display, as a level start builds it.
    BuildMissionHud();
    game->hand.selected.Clear();
    painter.Clear();
    game->DrawHud();
    // With an empty selection, the HUD pass hides the display and never draws its frame.
    EXPECT_FALSE(display->IsVisible()) << "nothing selected, no display";
    EXPECT_EQ(painter.TimesDrawn(display->frame), 0);

    game->hand.selected.PushBack(a);
    game->hand.selected.PushBack(b);
    painter.Clear();
    game->DrawHud();
    EXPECT_TRUE(display->IsVisible());
    // A selection of two draws the frame once, keeps the stance buttons, shows no single unit's
    // page, and shows the mission HUD's group panel instead.
    EXPECT_EQ(painter.TimesDrawn(display->frame), 1) << "a group: the frame alone";
    EXPECT_TRUE(display->stanceButtons[0]->IsVisible());
    EXPECT_FALSE(Has(painter.Texts(), "(0) Alpha")) << "and no page";
    EXPECT_TRUE(TheMissionHud.groupPanel->IsVisible()) << "but the group's buttons";

    game->hand.selected.Clear();
    game->hand.selected.PushBack(a);
    painter.Clear();
    game->DrawHud();
    // One selected unit gets its full page, titled "(0) Alpha".
    EXPECT_TRUE(Has(painter.Texts(), "(0) Alpha"));

    game->hand.selected.Clear();
    game->messageBar->AddMessage("New item unlocked in shop!", 5.0f, 0);
    // In the front end, with nothing selected, DrawGui still draws the message bar's messages.
    game->state = GAME_STATE_FRONT_END;
    painter.Clear();
    game->DrawGui();
    EXPECT_TRUE(Has(painter.Texts(), "New item unlocked in shop!"));
    // The mission HUD is released here, and the power bar deleted and its global nulled, so later
    // tests find neither.
    ReleaseMissionHud();
    delete ThePowerBar;
    ThePowerBar = nullptr;
}
