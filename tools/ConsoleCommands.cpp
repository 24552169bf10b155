// The console's commands, one function each, and their table in the order lines are matched.
// Every command leaves things as they are when what it names does not exist (no such agent
// type, item, effect, environment or particle file), without a message; only "enrich" says no
// with the "bad" sound. A command that changes the world runs in play as an order at a tick, on
// the units and at the place the order carries (RunConsoleOrder).
#include "drawing/FogDrawing.h"
#include "interface/MinimapWidget.h"
#include "tools/Console.h"
#include "tools/ConsoleTable.h"
#include "tools/TerrainEditor.h"

#include "campaign/Galaxy.h"
#include "campaign/PlayerProfile.h"
#include "gui/WindowManager.h"
#include "host/InputEvents.h"
#include "host/Log.h"
#include "host/Random.h"
#include "host/System.h"
#include "interface/CharacterGui.h"
#include "interface/Inventory.h"
#include "interface/MessageLists.h"
#include "interface/MissionHud.h"
#include "levelgen/Growth.h"
#include "mechanics/GameMechanics.h"
#include "drawing/WorldFrame.h"
#include "mechanics/OrderQueue.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "platform/Files.h"
#include "platform/MathUtil.h"
#include "platform/MusicPlayer.h"
#include "platform/PackageFile.h"
#include "platform/SoundManager.h"
#include "platform/StringTable.h"
#include "platform/Timer.h"
#include "platform/UserFolders.h"
#include "render/Camera.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/GraphicsDevice.h"
#include "render/IndexedMesh.h"
#include "render/MeshLibrary.h"
#include "drawing/EffectDrawing.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "render/TextureManager.h"
#include "terrain/Environment.h"
#include "terrain/Minimap.h"
#include "terrain/ScanPulses.h"
#include "terrain/SplatPool.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "tools/GrowthTool.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/BuildItem.h"
#include "world/Building.h"
#include "world/Entity.h"
#include "world/Item.h"
#include "world/ItemCatalog.h"
#include "world/RaidManager.h"
#include "world/WorldQueries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Counts as playing only when a game exists and is in its playing state.
bool Playing() { return TheGame && TheGame->state == GAME_STATE_PLAYING; }

void PlaySoundNamed(const char* name)
{
    if (SoundMgr) SoundMgr->PlaySound(name);
}

// Shown for 4 seconds with -1 in the last place, the same value CmdMessage passes when no
// achievement is picked.
void PopUp(const char* text)
{
    if (TheGame && TheGame->popups) TheGame->popups->Add(text, 4.0f, 0, -1);
}

// A missing argument gives the default. atoi and atof turn text that is not a number into 0, so
// "ore abc" adds 0 ore.
int IntOr(const char* argument, int defaultValue) { return argument ? atoi(argument) : defaultValue; }
float FloatOr(const char* argument, float defaultValue) { return argument ? (float)atof(argument) : defaultValue; }

// The units and the place of a console order being carried out at a tick: while it is set, the
// commands act on these and read neither the selection nor the view.
struct OrderedPlace {
    // Points at the vector handed to RunConsoleOrder. It is read only while that call is running a
    // command.
    const std::vector<Entity*>* units;
    Vec3 point;
};
// Set by RunConsoleOrder for the length of one command and reset to null after it. While null,
// commands use the live selection and the camera.
const OrderedPlace* Ordered = nullptr;

Entity* FirstSelected()
{
    // An order that carries no units gives null, even when the player has something selected.
    if (Ordered) return Ordered->units->empty() ? nullptr : Ordered->units->front();
    return TheGame ? TheGame->GetFirstSelected() : nullptr;
}

Agent* FirstSelectedAgent()
{
    Entity* first = FirstSelected();
    // The entity is cast to Agent only when it carries the agent flag; otherwise the result is
    // null.
    return first && (first->flags & ENTITY_AGENT) ? static_cast<Agent*>(first) : nullptr;
}

template <class F> void ForEachSelected(F f)
{
    // Null entries are skipped whether the units come from an order or from the hand's selection.
    if (Ordered) {
        for (Entity* entity : *Ordered->units)
            if (entity) f(entity);
        return;
    }
    if (!TheGame) return;
    for (auto* node = TheGame->hand.selected.head; node; node = node->next)
        if (node->value) f(node->value);
}

// Where the camera's view ray meets the ground; false when it misses.
bool ViewPointOnGround(Vec3* out)
{
    // With no heightmap loaded, the ray is not tried at all and the function returns false.
    return TheTerrain.heightmap && TheTerrain.IntersectRay(GameCamera.eye, GameCamera.direction, out, 2);
}

// Where the view ray meets the plane at height 0 (the eye when it never does).
Vec3 ViewPointOnPlane()
{
    Vec3 hit = GameCamera.eye;
    IntersectRayPlane(GameCamera.eye, GameCamera.direction, Vec3(0.0f, 1.0f, 0.0f), 0.0f, &hit);
    return hit;
}

Vec3 MousePoint()
{
    // An order's point is used as it is. Otherwise the point the game last picked is taken,
    // snapped to the centre of its cell.
    if (Ordered) return Ordered->point;
    return ConsolePlaceFromView(CONSOLE_WORLD_MOUSE);
}

// A particle file as a live system: the template of that name when one is loaded already,
// else the file read as a further template. Null when neither gives one.
ParticleSystem* StartParticleFile(const char* path)
{
    ParticleManager* particles = TheParticles;
    if (!particles) return nullptr;
    char base[256];
    GetFileBaseName(path, base);
    // The file's base name is tried as a template name first, so a particle file that is already
    // loaded is not read again.
    if (ParticleSystem* system = particles->SpawnSystem(base)) return system;
    if (!FileExists(path, false)) return nullptr;
    ParticleSystem* loaded = particles->LoadTemplate(path);
    // The template is spawned under the name it was loaded with, not under the file's base name. A
    // template with an empty name spawns nothing.
    return loaded && loaded->name[0] ? particles->SpawnSystem(loaded->name) : nullptr;
}

// The item 1.0 above the ground where the camera looks (above the origin when it looks at no
// ground), spinning, in the Scene.
void ScaledItemAtViewPoint(Item* item)
{
    // Unlike MousePoint, this uses the ground under the view, which falls back to the origin when
    // the view misses the ground.
    Vec3 at = Ordered ? Ordered->point : ConsolePlaceFromView(CONSOLE_WORLD_GROUND);
    at.y += 1.0f;
    item->SetPosition(at);
    item->itemFlags |= ITEM_FLAG_ROLLED;
    item->flags &= ~ENTITY_PLACED;
    // A full Scene refuses it; then it is nobody's.
    if (!TheScene.AddEntity(item)) delete item;
}

// ---- The commands, in the table's order

void CmdQuit(const char*, const char*) { InputEvents.PostQuitMessage(0); }

void CmdEdit(const char*, const char*)
{
    // The editor's brushes change the ground itself: a replay's viewer changes nothing.
    if (TheOrders.fedByReplay) {
        if (TheGame && TheGame->messageBar) TheGame->messageBar->AddMessage("The editor is closed while a replay plays.", 4.0f, 0);
        return;
    }
    // The editor is created only during play and only once: a second "edit" leaves the existing
    // one as it is.
    if (Playing() && !TheTerrainEditor) TheTerrainEditor = new TerrainEditor();
}

void CmdCam(const char*, const char*) { GameCamera.ResetOrientation(); }
void CmdShake(const char*, const char*) { StartCameraShake(1.0f, 0.9f, 6.28f); }

void CmdAnimCam(const char*, const char* argument)
{
    // With a number, the rotation speed is set and rotation switched on. Without one, rotation is
    // toggled and the last speed is kept.
    if (argument) {
        CameraAutoRotateSpeed = (float)atof(argument);
        CameraAutoRotate = true;
    } else {
        CameraAutoRotate = !CameraAutoRotate;
    }
}

void CmdDump(const char*, const char*)
{
    if (Textures) Textures->DumpStatistics();
}

void CmdDumpGui(const char*, const char*)
{
    if (WindowMgr) WindowMgr->Dump();
}

void CmdMeshList(const char*, const char*)
{
    if (TheMeshLibrary) TheMeshLibrary->DumpList();
}

void CmdCollision(const char*, const char*) { ShowCollisionVolumes = !ShowCollisionVolumes; }

void CmdDetail(const char*, const char*)
{
    if (Config) Config->terrainDetail = !Config->terrainDetail;
}

void CmdRigTexture(const char*, const char* argument)
{
    PlayerProfile* profile = GetPlayerProfile();
    // A missing or empty argument paints the rig with "default".
    if (profile) profile->SetRigPaint(argument && *argument ? argument : "default");
}

void CmdStringTable(const char*, const char*)
{
    if (Strings) Strings->Reload();
}

void CmdEnrich(const char*, const char*)
{
    Entity* first = FirstSelected();
    // Because of short-circuit order, EnrichOreNode is called only on a resource entity. The "bad"
    // sound plays when nothing is selected, when the entity is not a resource, or when the enrich
    // is refused, which for a node already at grade 2 is what the query tests expect.
    if (!first || !(first->flags & ENTITY_RESOURCE) || !EnrichOreNode(first)) PlaySoundNamed("bad");
}

void CmdReload(const char*, const char* argument)
{
    if (!Textures) return;
    // The flag is forced on only for this reload and restored afterwards, whichever of the three
    // branches below runs.
    bool kept = ForceLooseTextureFiles;
    ForceLooseTextureFiles = true;
    // Three cases: a named texture is recreated; with nothing selected every texture reloads;
    // otherwise each selected entity reloads its own textures, along with the parts attached to
    // each selected agent.
    if (argument) {
        Textures->RecreateTexture(argument);
    } else if (!FirstSelected()) {
        Textures->ReloadAll();
    } else {
        ForEachSelected([](Entity* entity) {
            ReloadRecordTextures(entity);
            if (!(entity->flags & ENTITY_AGENT)) return;
            Agent* agent = static_cast<Agent*>(entity);
            for (int i = 0; i < agent->AttachmentCount(); ++i)
                if (Entity* part = agent->Attachment(i).entity) ReloadRecordTextures(part);
        });
    }
    ForceLooseTextureFiles = kept;
}

void CmdTexMem(const char*, const char*) { TextureStatsShown = !TextureStatsShown; }

void CmdAnims(const char*, const char*)
{
    if (TheMeshLibrary) TheMeshLibrary->LoadPendingAnimations();
}

void CmdPower(const char*, const char*)
{
    // Each use adds a further 100 to the Scene's supply.
    TheScene.power.supply += 100.0f;
}

void CmdOre(const char*, const char* argument)
{
    // Without an argument, 100 ore is added. The number is read as an int, so "ore 2.5" adds 2.
    if (PlayerProfile* profile = GetPlayerProfile()) profile->AddOre((float)IntOr(argument, 100));
}

void CmdFuel(const char*, const char* argument)
{
    if (PlayerProfile* profile = GetPlayerProfile()) profile->AddFuel((float)IntOr(argument, 100));
}

void CmdRandom(const char*, const char*)
{
    Item* item = RollItemDrop();
    if (!item) return;
    // Upgrades and weapons are dropped at twice their size, while other kinds keep their own
    // scale.
    if (item->kind == ITEM_KIND_UPGRADE || item->kind == ITEM_KIND_WEAPON) item->scale = 2.0f;
    ScaledItemAtViewPoint(item);
}

void CmdDrop(const char*, const char* argument)
{
    Item* item = CreateItemByName(argument);
    if (!item) return;
    if (Playing()) {
        item->scale = 2.0f;
        ScaledItemAtViewPoint(item);
        return;
    }
    // Outside play the item goes into the bag as a copy; the one made here is not needed.
    if (PlayerInventory) PlayerInventory->AddItem(item, false, true, PlayerInventory->FindFreeSlot(false));
    delete item;
}

void CmdAi(const char*, const char* argument)
{
    Agent* agent = TheScene.CreateAgent(argument, true);
    if (!agent) return;
    agent->SetPosition(MousePoint());
    agent->flags |= ENTITY_PLACED;
    // Only player agents are given the levelling class bit and counted in the profile's
    // unitsInUse.
    if (agent->alignment == ALIGN_PLAYER && (agent->flags & ENTITY_AGENT)) {
        agent->classWord |= AGENT_CLASS_LEVELLING;
        if (PlayerProfile* profile = GetPlayerProfile()) profile->unitsInUse += 1;
    }
}

void CmdMessage(const char*, const char* argument)
{
    if (!TheGame || !TheGame->popups) return;
    // A message shows, the world goes on as it would have: the pick leaves the game's sequence
    // where it stood.
    int achievement = -1;
    // Only the exact word "achievement" draws an index; Rand() % 16 gives a value from 0 to 15.
    // Any other text passes -1.
    if (strcmp(argument, "achievement") == 0) {
        const unsigned kept = RandState();
        achievement = Rand() % 16;
        SRand(kept);
    }
    TheGame->popups->Add(argument, 4.0f, 0, achievement);
}

void CmdAlert(const char*, const char* argument)
{
    if (TheGame && TheGame->messageBar) TheGame->messageBar->AddMessage(argument, 8.0f, 0);
}

void CmdResCount(const char*, const char*)
{
    int patches = 0, total = 0;
    // Each FirstEntity/NextEntity walk in this file is closed with EndIteration once the loop
    // ends.
    for (Entity* e = TheScene.FirstEntity(SEGMENTS_ALL); e; e = TheScene.NextEntity())
        if (IsOreNode(e)) {
            ++patches;
            // Each node's health is truncated before it is summed. For example, nodes holding 100,
            // 50 and 30 give "Patches: 3, Ore: 180, (Avg: 60)".
            total += (int)e->GetHealth();
        }
    TheScene.EndIteration();
    char text[128];
    snprintf(text, sizeof text, "Patches: %d, Ore: %d, (Avg: %.0f)", patches, total,
             patches > 0 ? (double)total / patches : 0.0);
    if (TheGame && TheGame->messageBar) TheGame->messageBar->AddMessage(text, 10.0f, 0);
}

void CmdCredits(const char* line, const char*)
{
    // The purse stops at the ends of its number rather than wrapping to a debt or a fortune.
    if (PlayerProfile* profile = GetPlayerProfile()) {
        // GetIntArg reads a "credits" number from the whole line, defaulting to 1000. The sum is
        // taken in long long and then clamped, so a purse of INT_MAX - 10 plus 1000 ends at
        // INT_MAX.
        const long long total = (long long)profile->credits + GetIntArg(line, "credits", 1000);
        profile->credits = (int)std::min<long long>(std::max<long long>(total, INT_MIN), INT_MAX);
    }
    PlaySoundNamed("credits");
}

void CmdTree(const char*, const char*)
{
    if (!TheGrowthDB) return;
    Vec3 point = Ordered ? Ordered->point : ViewPointOnPlane();
    point.x = -point.x;
    // When the database yields a "forest" instance, it is grown at once and the growth tool is
    // made visible.
    if (GrowthInstance* instance = TheGrowthDB->CreateInstance("forest", point, false)) {
        instance->Grow();
        GrowthTool::SetVisible(true);
    }
}

void CmdRegen(const char*, const char*) { GrowthTool::GrowSelected(true); }

void CmdGrowth(const char*, const char* argument)
{
    // The command acts on the growth database's current selection: it sets the definition by name,
    // picks a random variant, then places the object again. With nothing selected it does nothing.
    if (!TheGrowthDB || !TheGrowthDB->selected) return;
    TheGrowthDB->selected->SetDefinitionByName(argument);
    Growth::PickRandomVariant(TheGrowthDB->selected);
    Growth::PlaceObject(TheGrowthDB->selected);
}

void CmdGrowthDef(const char*, const char* argument) { Growth::PlaceObjectByName(argument); }

void CmdPackageTest(const char*, const char*) { PackageFile::Test(); }

void CmdSound(const char*, const char* argument)
{
    if (!SoundMgr) return;
    // The volume is changed only for the countdown sound and restored straight after, so the
    // stored setting ends as it began.
    float kept = SoundMgr->GetVolume();
    SoundMgr->SetVolume((float)atof(argument));
    SoundMgr->PlaySound("countdown");
    SoundMgr->SetVolume(kept);
}

void CmdFade(const char*, const char* argument)
{
    if (Music) Music->FadeOut(FloatOr(argument, 1.0f));
}

void CmdMusic(const char*, const char* argument)
{
    if (!Music) return;
    char path[MAX_PATH_TEXT];
    // The argument is copied into the local buffer before FixPath edits it, so the console's own
    // line is left unchanged.
    CopyText(path, sizeof path, argument);
    FixPath(path);
    Music->Play(path);
}

void CmdInstabuild(const char*, const char*)
{
    InstantBuild = !InstantBuild;
    PopUp(InstantBuild ? "Instabuild on" : "Instabuild off");
}

void CmdIgnore(const char*, const char*)
{
    MissionRequirementsIgnored = !MissionRequirementsIgnored;
    // Switching requirements off also sets the profile's level to 10. Switching them back on
    // leaves the level where it is.
    if (MissionRequirementsIgnored) {
        PopUp("Mission requirements off");
        if (PlayerProfile* profile = GetPlayerProfile()) profile->level = 10;
    } else {
        PopUp("Mission requirements on");
    }
}

void CmdTimer(const char*, const char* argument)
{
    // Only "off", in any case, disables the graph. Any other argument, or none, enables it.
    FrameGraph::SetEnabled(!(argument && StrICmp(argument, "off") == 0));
}

void CmdAchievement(const char*, const char* argument)
{
    PlayerProfile* profile = GetPlayerProfile();
    if (!profile) return;
    profile->AwardAchievement(atoi(argument));
    // Unlike "setachievement", which only awards, this command also runs CheckUnlocks after the
    // award.
    profile->CheckUnlocks(false);
}

void CmdExp(const char*, const char* argument)
{
    if (PlayerProfile* profile = GetPlayerProfile()) profile->AddExperience(atoi(argument));
    // The experience bar is refreshed even when there is no profile to add to.
    if (TheCharacterGui) TheCharacterGui->UpdateExperienceBar();
}

void CmdScan(const char*, const char*) { TheScanEffects.BeginScan(FirstSelected()); }

void CmdDumpShaders(const char*, const char*)
{
    if (!LogFile) return;
    // The heading goes to the log even when no effect manager exists. Each effect is then logged
    // as its name and label, separated by tabs.
    Log("Shaders\n");
    if (!TheEffectManager) return;
    for (int i = 0; i < TheEffectManager->GetCount(); ++i)
        if (Effect* effect = TheEffectManager->GetByIndex(i)) Log("\t%s\t\t%s\n", effect->name, effect->label);
}

void CmdTerrain(const char*, const char* argument)
{
    static const char* const snow[3] = {"data/textures/terrain/Snow_1-1.jpg", "data/textures/terrain/GRND_T08.JPG",
                                        "data/textures/terrain/Rocky_2-1.jpg"};
    static const char* const marsh[3] = {"data/textures/final/ground/ground_dirtA.jpg",
                                         "data/textures/final/ground/groundWetMarsh.jpg",
                                         "data/textures/final/ground/pavement_1.jpg"};
    static const char* const other[3] = {"data/textures/final/ground/ground_dirtRed.jpg",
                                         "data/textures/final/ground/groundDryGrass.jpg",
                                         "data/textures/final/ground/pavement_1.jpg"};
    // Names are compared regardless of case, and any name other than snow or marsh picks the third
    // set. Each set fills the three ground layers in order.
    const char* const* set = StrICmp(argument, "snow") == 0 ? snow : StrICmp(argument, "marsh") == 0 ? marsh : other;
    for (int layer = 0; layer < 3; ++layer) TheTerrain.SetGroundTextures(set[layer], layer);
}

void CmdEnvSet(const char*, const char* argument)
{
    if (!TheTerrain.SetEnvironment(argument)) return;
    // Every environment has a growth of its name: one of its objects shows the new look.
    Growth::PlaceObjectByName(argument);
    // The minimap's ground is redrawn only after the environment has actually changed.
    RedrawMinimapGround();
}

void CmdLoadEnv(const char*, const char*)
{
    Environment::LoadScript();
    RedrawMinimapGround();
}

void CmdEnvShadow(const char*, const char* argument)
{
    if (Environment* environment = Environment::GetCurrent()) environment->shadowValue = (float)atof(argument);
}

void CmdClearMissions(const char*, const char*)
{
    if (PlayerProfile* profile = GetPlayerProfile()) profile->ClearCompletedMissions();
}

void CmdClearStory(const char*, const char* argument)
{
    if (TheGalaxy) TheGalaxy->SetStoryMissionCompleted(atoi(argument), false);
}

void CmdSetStory(const char*, const char* argument)
{
    if (TheGalaxy) TheGalaxy->SetStoryMissionCompleted(atoi(argument), true);
}

void CmdSetSun(const char* line, const char*)
{
    // After "setsun" an axis letter may follow; the number comes after it (or after the blank
    // that stands in its place). Without a letter the axis is z.
    const char* rest = line + 6;
    int axis = 2;
    char letter = (char)tolower((unsigned char)*rest);
    if (letter == 'x' || letter == 'y' || letter == 'z') {
        // The letters 'x', 'y' and 'z' are consecutive, so the axis becomes 0, 1 or 2. With a
        // blank instead of a letter, `rest` stays on the blank and atof skips it.
        axis = letter - 'x';
        ++rest;
    }
    float value = (float)atof(rest);
    // The chosen component is set on the negated direction, and the result is negated back and
    // normalised. For example, from (0, -1, 0), "setsunx 1" gives d = (1, 1, 0), which is stored
    // as (-0.707, -0.707, 0). A zero-length result is stored without normalising, and w is never
    // touched.
    Vec4& light = EffectValues.lightDirection;
    Vec3 d(-light.x, -light.y, -light.z);
    (axis == 0 ? d.x : axis == 1 ? d.y : d.z) = value;
    d = -d;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) d = d * (1.0f / length);
    light.x = d.x, light.y = d.y, light.z = d.z;
}

void CmdAmbient(const char*, const char* argument)
{
    float values[3];
    int read = ParseConsoleNumbers(argument, values, 3);
    float* ambient[3] = {&EffectValues.ambient.x, &EffectValues.ambient.y, &EffectValues.ambient.z};
    // Only as many components as numbers were parsed are set, so "ambient 0.2 0.3" leaves z
    // unchanged.
    for (int i = 0; i < read; ++i) *ambient[i] = values[i];
}

void CmdSetHealth(const char*, const char* argument)
{
    const float value = (float)IntOr(argument, 100);
    ForEachSelected([value](Entity* e) {
        e->SetHealth(value);
        // Health is set first. If the health read back is above the maximum, the maximum is raised
        // to the same value.
        if (e->GetHealth() > e->GetMaxHealth()) e->SetMaxHealth(value);
    });
}

void CmdSetMaxHealth(const char*, const char* argument)
{
    const float value = (float)IntOr(argument, 100);
    ForEachSelected([value](Entity* e) { e->SetMaxHealth(value); });
}

void CmdSetShields(const char*, const char* argument)
{
    const float value = (float)IntOr(argument, 100);
    ForEachSelected([value](Entity* e) {
        // Only entities with the shield flag are changed, and the value is capped at their
        // maxShield: 150 with a maxShield of 80 gives 80.
        if (e->flags & ENTITY_SHIELD) e->shield = std::min(value, e->maxShield);
    });
}

void CmdSetVolume(const char*, const char* argument)
{
    if (SoundMgr) SoundMgr->SetVolume(FloatOr(argument, 1.0f));
}

void CmdSetAchievement(const char*, const char* argument)
{
    if (PlayerProfile* profile = GetPlayerProfile()) profile->AwardAchievement(atoi(argument));
}

void CmdTriggerAttack(const char*, const char*)
{
    AIManager* raids = TheGame ? TheGame->aiManager : nullptr;
    // The raid clock is jumped straight to its timer. A negative timer is left alone.
    if (raids && raids->raidTimer >= 0.0f) raids->elapsed = raids->raidTimer;
}

void CmdSetCursor(const char*, const char* argument)
{
    Sprite* cursor = TheGame ? TheGame->cursorSprite : nullptr;
    const int quarter = IntOr(argument, 0);
    if (!cursor || quarter < 0 || quarter > 3) return;
    // Bit 0 picks the u half and bit 1 the v half. For example, quarter 3 maps the texture region
    // (0.5, 0.5) to (1, 1). Values outside 0 to 3 are ignored, and no argument gives quarter 0.
    const float u = (quarter & 1) ? 0.5f : 0.0f, v = (quarter & 2) ? 0.5f : 0.0f;
    cursor->SetTexCoords(u, v, u + 0.5f, v + 0.5f);
}

void CmdCursorSize(const char*, const char* argument)
{
    if (argument) TheMissionHud.cursorSize = atoi(argument);
}

void Kill(Entity* e)
{
    e->SetHealth(0.0f);
    e->flags |= ENTITY_DEAD;
    e->Die(nullptr);
}

void CmdKill(const char*, const char*)
{
    // Dying may take an entity out of the selection: the victims are gathered first.
    Entity* victims[SELECTION_NODES];
    int count = 0;
    ForEachSelected([&](Entity* e) {
        // At most SELECTION_NODES entities are taken; any beyond that stay alive.
        if (count < SELECTION_NODES) victims[count++] = e;
    });
    for (int i = 0; i < count; ++i) Kill(victims[i]);
}

void CmdAllKill(const char*, const char*)
{
    std::vector<Entity*> victims;
    // As in CmdKill, the victims are gathered before any dies, here into a vector so that any
    // number fits. Only entities with the agent flag are taken.
    for (Entity* e = TheScene.FirstEntity(0x38); e; e = TheScene.NextEntity())
        if (e->flags & ENTITY_AGENT) victims.push_back(e);
    TheScene.EndIteration();
    for (Entity* e : victims) Kill(e);
}

void CmdDot(const char*, const char* argument)
{
    Agent* agent = FirstSelectedAgent();
    if (!agent) return;
    StatusEffect record{};
    // "fire", in any case, gives kind 0 and any other word gives kind 1. The record holds an
    // amount of 5, an interval of 1, a first tick after 1, and 5 of time left.
    record.kind = StrICmp(argument, "fire") == 0 ? 0 : 1;
    record.amount = 5.0f;
    record.interval = 1.0f;
    record.tickTimer = 1.0f;
    record.timeLeft = 5.0f;
    agent->ApplyStatusEffect(record);
}

void CmdFreeze(const char*, const char* argument)
{
    if (Agent* agent = FirstSelectedAgent()) agent->freezeTime = FloatOr(argument, 2.0f);
}

void CmdCloak(const char*, const char*)
{
    Agent* agent = FirstSelectedAgent();
    if (!agent) return;
    // The cloak bit is toggled. Switching it on gives 30 of cloakTime, switching it off zeroes it,
    // and the matching sound plays.
    agent->classWord ^= AGENT_CLOAKED;
    const bool on = (agent->classWord & AGENT_CLOAKED) != 0;
    agent->cloakTime = on ? 30.0f : 0.0f;
    PlaySoundNamed(on ? "cloak_in" : "cloak_out");
}

void CmdShadowSize(const char*, const char* argument)
{
    if (!Config || !TheGame) return;
    Config->shadowMapSize = atoi(argument);
    // The config and the render targets both take the new size before CreateShadowMap is called. A
    // word that is not a number sets the size to 0.
    RenderTargets.shadowMapSize = Config->shadowMapSize;
    TheGame->CreateShadowMap();
}

void CmdShaders(const char*, const char* argument)
{
    if (!TheEffectManager) return;
    if (!argument) {
        // With no name, every effect reloads. With a name, only an effect that GetEffect returns
        // reloads.
        TheEffectManager->ReloadAll(true);
        return;
    }
    if (Effect* effect = TheEffectManager->GetEffect(argument, 0, false)) effect->Reload();
}

void CmdMinimap(const char*, const char*) { RedrawMinimapGround(); }
void CmdSaveMinimap(const char*, const char*) { TheMinimapWidget.SaveBitmap(); }

void CmdSaveScene(const char*, const char* argument)
{
    char path[MAX_PATH_TEXT * 2];
    // The name is a file of the save folder: a name that reaches elsewhere is refused.
    if (argument && (!*argument || strpbrk(argument, "/\\") || strstr(argument, ".."))) return;
    // Without an argument the file is savefile.txt. For example, "savescene base.txt" writes
    // UserFolder/savefiles/base.txt, and snprintf truncates a path too long for the buffer.
    snprintf(path, sizeof path, "%s/savefiles/%s", UserFolder, argument ? argument : "savefile.txt");
    TheScene.WriteSceneFile(path);
}

void CmdVisited(const char*, const char*) { RedrawMinimapGround(); }

void CmdRebuild(const char*, const char*)
{
    if (!TheParticles) return;
    // Definitions are reloaded first, then the running systems are refreshed from the templates.
    TheParticles->LoadDefinitions(true);
    TheParticles->RefreshFromTemplates();
}

void CmdRemoveSystem(const char*, const char*)
{
    if (TheParticles) TheParticles->KillAll();
}

void StartWeather(const char* path, uint32_t flag)
{
    if (ParticleSystem* system = StartParticleFile(path)) {
        // PARTICLE_TIMED is cleared here, as in addsystem, while addburst sets it. The flag passed
        // in is added to the system's flags.
        system->flags &= ~PARTICLE_TIMED;
        system->flags |= flag;
    }
}

void CmdSnow(const char*, const char*)
{
    StartWeather("data/effects/particles/snow.txt", PARTICLE_WEATHER_FRONT);
    StartWeather("data/effects/particles/snowblow.txt", PARTICLE_GROUND_WEATHER);
}

void CmdMist(const char*, const char*) { StartWeather("data/effects/particles/mist.txt", PARTICLE_GROUND_WEATHER); }
void CmdLava(const char*, const char*) { StartWeather("data/effects/particles/lava.txt", PARTICLE_WATER); }

// "data/effects/particles/<name>.txt", or the default system; false for a name too long.
bool ParticlePath(const char* argument, char* path, size_t size)
{
    // 180 characters plus the 27 of the prefix and ".txt" fit within the 256-byte buffers the
    // callers pass.
    if (argument && strlen(argument) > 180) return false;
    snprintf(path, size, "data/effects/particles/%s.txt", argument && *argument ? argument : "default");
    return true;
}

void CmdAddSystem(const char*, const char* argument)
{
    char path[256];
    if (!ParticlePath(argument, path, sizeof path)) return;
    Vec3 at;
    // The system is placed at the first selected entity's centre in x and z but at the height of
    // its position. Without a selection it goes to the ground under the view, and failing that to
    // the height-0 plane.
    if (Entity* first = FirstSelected()) {
        Vec3 centre = first->GetCenter();
        at = Vec3(centre.x, first->GetPosition().y, centre.z);
    } else if (!ViewPointOnGround(&at)) {
        at = ViewPointOnPlane();
    }
    if (ParticleSystem* system = StartParticleFile(path)) {
        system->flags &= ~PARTICLE_TIMED;
        system->position = at;
    }
}

void CmdAddBurst(const char*, const char* argument)
{
    char path[256];
    if (!ParticlePath(argument, path, sizeof path)) return;
    // The burst goes half a unit above the selected entity, or a unit above the viewed ground, or
    // at (0, 0.5, 0) when neither applies; there is no fallback to the plane.
    Vec3 at(0.0f, 0.5f, 0.0f), ground;
    if (Entity* first = FirstSelected())
        at = first->GetPosition() + Vec3(0.0f, 0.5f, 0.0f);
    else if (ViewPointOnGround(&ground))
        at = ground + Vec3(0.0f, 1.0f, 0.0f);
    if (ParticleSystem* system = StartParticleFile(path)) {
        system->flags |= PARTICLE_TIMED;
        system->position = at;
    }
}

void CmdDeleteWater(const char*, const char*)
{
    if (TheGame && TheGame->water) TheGame->water->Clear();
}

void CmdRiver(const char*, const char*)
{
    if (!TheGame) return;
    // An existing water set is emptied and rebuilt rather than replaced, and the terrain is then
    // pointed at whichever object the game holds.
    if (!TheGame->water)
        TheGame->water = new WaterSet();
    else
        TheGame->water->ReleaseAll();
    TheGame->water->Build(TheTerrain);
    TheGame->water->BuildZones();
    TheTerrain.waterSet = TheGame->water;
    // The Scene's water flag follows whether the build produced any water.
    if (TheGame->water->count > 0)
        TheScene.sceneFlags |= SCENE_HAS_WATER;
    else
        TheScene.sceneFlags &= ~SCENE_HAS_WATER;
}

void BuyAll()
{
    if (!TheGame) return;
    // Each catalogue is marked only when it exists.
    if (TheGame->agentTypes) TheGame->agentTypes->SetPlayerTypesBit4();
    if (TheGame->buildItems) TheGame->buildItems->MarkAll();
}

void CmdBuy(const char*, const char* argument)
{
    // "all" does the same as BuyAll.
    if (strcmp(argument, "all") == 0) {
        BuyAll();
        return;
    }
    if (!TheGame) return;
    // An agent type of that name is tried before a build item, so a name used by both marks only
    // the type.
    if (AgentType* type = TheGame->agentTypes ? TheGame->agentTypes->FindType(argument) : nullptr) {
        type->SetOwned(true);
    } else if (BuildItem* item = TheGame->buildItems ? TheGame->buildItems->FindByName(argument) : nullptr) {
        item->flags |= BUILD_MARKED;
    }
}

void CmdAll(const char*, const char*)
{
    BuyAll();
    if (PlayerProfile* profile = GetPlayerProfile()) {
        // BuyAll plus 10000 ore and 10000 fuel.
        profile->AddOre(10000.0f);
        profile->AddFuel(10000.0f);
    }
}

void CmdPlay3d(const char*, const char*)
{
    Entity* first = FirstSelected();
    if (!first || !SoundMgr) return;
    Vec3 at = first->GetPosition(), listener = GameCamera.eye, facing = GameCamera.direction;
    // The sound is placed at the first selected entity, with the camera's eye and view direction
    // passed as the listener.
    SoundMgr->PlaySound("explo", false, 0.0f, &at, &listener, &facing);
}

void CmdSplatTest(const char*, const char*)
{
    Vec3 at = Ordered ? Ordered->point : ConsolePlaceFromView(CONSOLE_WORLD_GROUND);
    at = SnapToCellCentre(at);
    IndexedMesh* mesh = new IndexedMesh();
    const int cells[4] = {-2, -2, 2, 2};
    mesh->CreateDebugGrid(Vec3(), cells, 1, 2.5f);
    mesh->ConformToTerrain(0, at, true, 0);
    Entity* splat = new Entity();
    CopyText(splat->name, sizeof splat->name, "AutoSplat");
    splat->AdoptMesh(mesh);
    // The one mesh serves as the entity's mesh and as its only mesh state.
    splat->meshStates[0] = mesh;
    splat->meshCount = 1;
    splat->flags |= ENTITY_SPLAT;
    splat->SetPosition(at);
    // The splat list keeps the entity when PushBack succeeds; otherwise it is deleted here.
    if (!TheScene.splats.PushBack(splat)) delete splat;
}

}  // namespace

Vec3 ConsolePlaceFromView(ConsoleReach reach)
{
    Vec3 ground;
    // Each reach gives its own point, and on a miss each falls back as shown. Any reach not listed
    // gives the origin.
    switch (reach) {
    case CONSOLE_WORLD_MOUSE: return TheGame ? SnapToCellCentre(TheGame->pickedPoint) : Vec3();
    case CONSOLE_WORLD_GROUND: return ViewPointOnGround(&ground) ? ground : Vec3();
    case CONSOLE_WORLD_PLANE: return ViewPointOnPlane();
    default: return Vec3();
    }
}

void RunConsoleOrder(const char* line, const std::vector<Entity*>& units, const Vec3& point)
{
    const char* argument = nullptr;
    const int index = MatchConsoleCommand(line, &argument);
    if (index < 0) return;
    const ConsoleEntry& entry = ConsoleTable[index];
    // Only the world's commands come as orders: any other line an order carries is passed over.
    if (entry.reach == CONSOLE_AT_ONCE || (entry.needsArgument && !argument)) return;
    const OrderedPlace place{&units, point};
    // Ordered points at a local on this stack frame and is cleared right after the run, so it
    // never outlives `place`.
    Ordered = &place;
    entry.run(line, argument);
    Ordered = nullptr;
}

// The third field is the needsArgument flag that RunConsoleOrder checks. Entries written without a
// fifth field take that member's default reach.
const ConsoleEntry ConsoleTable[] = {
    {"quit", true, false, CmdQuit},
    {"edit", true, false, CmdEdit},
    {"cam", true, false, CmdCam},
    {"shake", true, false, CmdShake},
    {"animcam", false, false, CmdAnimCam},
    {"dump", true, false, CmdDump},
    // The package reader has no self-test of its own: the word is kept so that it matches.
    {"test", true, false, CmdPackageTest},
    {"dumpgui", true, false, CmdDumpGui},
    {"meshlist", true, false, CmdMeshList},
    {"collision", true, false, CmdCollision},
    {"detail", true, false, CmdDetail},
    {"rigtexture", false, false, CmdRigTexture},
    {"stringtable", false, false, CmdStringTable},
    {"enrich", false, false, CmdEnrich, CONSOLE_WORLD},
    {"reload", false, false, CmdReload},
    {"texmem", true, false, CmdTexMem},
    {"anims", true, false, CmdAnims},
    {"power", true, false, CmdPower, CONSOLE_WORLD},
    {"ore", false, false, CmdOre, CONSOLE_WORLD},
    {"fuel", false, false, CmdFuel, CONSOLE_WORLD},
    {"random", true, false, CmdRandom, CONSOLE_WORLD_GROUND},
    {"drop", false, true, CmdDrop, CONSOLE_WORLD_GROUND},
    {"ai", false, true, CmdAi, CONSOLE_WORLD_MOUSE},
    {"message", false, true, CmdMessage},
    {"alert", false, true, CmdAlert},
    {"rescount", false, false, CmdResCount},
    {"credits", false, false, CmdCredits, CONSOLE_WORLD},
    {"tree", true, false, CmdTree, CONSOLE_WORLD_PLANE},
    {"regen", true, false, CmdRegen, CONSOLE_WORLD},
    {"growthdef", false, true, CmdGrowthDef, CONSOLE_WORLD},
    {"growth", false, true, CmdGrowth, CONSOLE_WORLD},
    {"sound", false, true, CmdSound},
    {"fade", false, false, CmdFade},
    {"music", false, true, CmdMusic},
    {"instabuild", true, false, CmdInstabuild, CONSOLE_WORLD},
    {"ignore", true, false, CmdIgnore, CONSOLE_WORLD},
    {"timer", false, false, CmdTimer},
    {"achievement", false, true, CmdAchievement, CONSOLE_WORLD},
    {"exp", false, true, CmdExp, CONSOLE_WORLD},
    {"scan", true, false, CmdScan, CONSOLE_WORLD},
    {"dumpshaders", true, false, CmdDumpShaders},
    {"terrain", false, true, CmdTerrain},
    {"envset", false, true, CmdEnvSet, CONSOLE_WORLD},
    {"loadenv", false, false, CmdLoadEnv},
    {"envshadow", false, true, CmdEnvShadow},
    {"clearmissions", true, false, CmdClearMissions},
    {"clearstory", false, true, CmdClearStory},
    {"setstory", false, true, CmdSetStory},
    {"setsun", false, false, CmdSetSun},
    {"ambient", false, false, CmdAmbient},
    {"sethealth", false, false, CmdSetHealth, CONSOLE_WORLD},
    {"setmaxhealth", false, false, CmdSetMaxHealth, CONSOLE_WORLD},
    {"setshields", false, false, CmdSetShields, CONSOLE_WORLD},
    {"setvolume", false, false, CmdSetVolume},
    {"setachievement", false, true, CmdSetAchievement, CONSOLE_WORLD},
    {"triggerattack", true, false, CmdTriggerAttack, CONSOLE_WORLD},
    {"setcursor", false, false, CmdSetCursor},
    {"cursorsize", false, false, CmdCursorSize},
    {"kill", false, false, CmdKill, CONSOLE_WORLD},
    {"allkill", false, false, CmdAllKill, CONSOLE_WORLD},
    {"dot", false, true, CmdDot, CONSOLE_WORLD},
    {"freeze", false, false, CmdFreeze, CONSOLE_WORLD},
    {"cloak", true, false, CmdCloak, CONSOLE_WORLD},
    {"shadowsize", false, true, CmdShadowSize},
    {"shaders", false, false, CmdShaders},
    {"minimap", false, false, CmdMinimap},
    {"saveminimap", false, false, CmdSaveMinimap},
    {"savescene", false, false, CmdSaveScene},
    {"visited", false, false, CmdVisited},
    {"rebuild", false, false, CmdRebuild},
    {"removesystem", false, false, CmdRemoveSystem},
    {"snow", true, false, CmdSnow},
    {"mist", true, false, CmdMist},
    {"lava", true, false, CmdLava},
    {"addsystem", false, false, CmdAddSystem},
    {"addburst", false, false, CmdAddBurst},
    {"deletewater", true, false, CmdDeleteWater, CONSOLE_WORLD},
    {"river", false, false, CmdRiver, CONSOLE_WORLD},
    {"buy", false, true, CmdBuy, CONSOLE_WORLD},
    {"all", true, false, CmdAll, CONSOLE_WORLD},
    {"play3d", false, false, CmdPlay3d},
    {"splattest", false, false, CmdSplatTest, CONSOLE_WORLD_GROUND},
};
// Computed from the array itself, so adding an entry above needs no change here.
const int ConsoleTableSize = (int)(sizeof ConsoleTable / sizeof ConsoleTable[0]);
