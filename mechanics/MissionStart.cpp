/*
 * Makes and frees the globals the missions run with, and starts a mission's level.
 * StartNamedMission turns a replay's header into a chosen mission, either a galaxy body's or the
 * catalogue's. Both it and the screens end in StartMissionLevel, which reseeds the random
 * sequences, marks the level to be made at the next update, notes the start for the replay and
 * readies the profile. FreeGameWorld tears down what the levels share.
 */
#include "mechanics/MissionStart.h"

#include "campaign/Galaxy.h"
#include "campaign/MissionCatalogue.h"
#include "campaign/PlayerProfile.h"
#include "host/Log.h"
#include "host/Random.h"
#include "levelgen/MissionObjects.h"
#include "mechanics/EventManager.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Objectives.h"
#include "mechanics/Replay.h"
#include "mechanics/ReplayFile.h"
#include "mechanics/Scene.h"
#include "world/Effects.h"
#include "world/MissionHooks.h"
#include "platform/Hotkeys.h"
#include "platform/RandomUtil.h"
#include "render/IndexedMesh.h"
#include "terrain/Minimap.h"
#include "terrain/ScanPulses.h"
#include "terrain/Terrain.h"

void MakeMissionWorld()
{
    if (!TheObjectives) TheObjectives = new Objectives();
    if (!TheEvents) TheEvents = new EventManager();
    InstallMissionHooks();
    if (!TheGalaxy) TheGalaxy = new Galaxy();
    if (!TheMissionObjects) {
        TheMissionObjects = new MissionObjects();
        TheMissionObjects->EnsureLoaded();
    }
}

void FreeMissionWorld()
{
    TheMissionHooks = nullptr;
    // Each pointer is nulled after its delete, so the next MakeMissionWorld makes it again instead
    // of keeping a freed one.
    delete TheMissionObjects;
    TheMissionObjects = nullptr;
    delete TheGalaxy;
    TheGalaxy = nullptr;
    delete TheObjectives;
    TheObjectives = nullptr;
    delete TheEvents;
    TheEvents = nullptr;
}

void StartMissionLevel(int seed, int restore)
{
    if (!TheGame) return;
    // A negative seed leaves the current sequence running as it is, while the second generator is
    // reset on every call.
    if (seed >= 0) SRand((unsigned)seed);
    ResetRandomMWC();
    TheGame->state = GAME_STATE_LOAD_PENDING;
    // A pause held before (the pause key works over the front end too) would stop the count
    // before the level, and the level.
    GamePaused = false;
    ClearEffects();
    // Every level played is recorded, however it started: what it is made from is taken now,
    // before the profile is made ready for it.
    TheReplay.OnMissionStart(seed, restore);
    // restore arrives as any int and reaches the profile as a bool.
    GetPlayerProfile()->ResetForMission(200.0f, 0.0f, restore != 0);
}

CelestialBody* SelectReplayBody(const ReplayHeader& h)
{
    if (h.missionKind != REPLAY_GALAXY_BODY || !TheGalaxy) return nullptr;
    PlayerProfile* profile = GetPlayerProfile();
    // The seed Generate returns is kept in the profile, in place of the one it was given.
    if (TheGalaxy->count < 1) profile->galaxySeed = TheGalaxy->Generate(profile->galaxySeed);
    CelestialBody* body = TheGalaxy->FindBodyByMissionId(h.missionId);
    // The level is the one it was played on, whatever seed the body carries now.
    if (body && h.seed >= 0) body->levelSeed = h.seed;
    TheGalaxy->selectedBody = body;
    return body;
}

void FreeGameWorld()
{
    TheMinimap.Release();
    TheScanEffects.Release();
    TheTerrain.Free();
    delete TheGame;
    TheGame = nullptr;
    ClearCommandRegistry();
    // The scene flags start from nothing, so a water flag raised for one level cannot carry into
    // the next level's Init.
    TheScene.sceneFlags = 0;
    TheScene.ReleaseLibraries();
    TheMeshDeviceHooks->ReleaseSharedLayout();
}

void StartNamedMission(const ReplayHeader& h)
{
    if (h.missionKind == REPLAY_GALAXY_BODY && TheGalaxy) {
        CelestialBody* body = SelectReplayBody(h);
        // A mission is taken only when the body was found; otherwise the warning below is logged
        // and the replay's level starts as one of no mission.
        if (MissionRecord* record = body ? TheGalaxy->TakeSelectedMission() : nullptr) {
            // Any non-zero restore becomes 1.
            StartMissionLevel(record->levelSeed, h.restore == 0 ? 0 : 1);
            return;
        }
        Log("WARNING: the replay's mission %d is not in its galaxy\n", (int)h.missionId);
    } else if (h.missionKind == REPLAY_GALAXY_BODY) {
        Log("WARNING: the replay's mission %d is a galaxy's, and there is no galaxy\n", (int)h.missionId);
    }
    // Nothing stays selected from an earlier choice, and the catalogue's index names the mission
    // only for a story replay; every other kind leaves it at -1.
    if (TheGalaxy) TheGalaxy->selectedBody = nullptr;
    MissionCatalogue::scratchActive = false;
    MissionCatalogue::selectedIndex = h.missionKind == REPLAY_STORY ? h.missionId : -1;
    StartMissionLevel(h.seed, h.restore);
}
