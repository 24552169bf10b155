/*
 * Builds and queries a procedural galaxy: star systems laid out along spiral arms, each the root
 * of a tree of planets and moons linked through firstChild and nextSibling. Generate seeds the
 * shared Rand generator with the galaxy's seed, so the whole layout can be repeated from that
 * seed. LayOut makes systems until NextMissionId reaches MISSION_TARGET or MAX_SYSTEMS is hit, and
 * MakeStarSystem gives each body either the catalogue's next story mission or a generated one. The
 * counters NextMissionId, NextStoryIndex and MissionsPerLevel are reset by LayOut and advanced as
 * bodies are made, so ids depend on the order of making. The tree walkers answer the counting and
 * lookup queries, and TakeSelectedMission turns selectedBody into the MissionRecord that is
 * played.
 */
#include "campaign/Galaxy.h"

#include "campaign/MissionCatalogue.h"
#include "campaign/PlayerProfile.h"
#include "campaign/RandomMission.h"
#include "host/Random.h"
#include "host/SteadyMath.h"
#include "host/System.h"
#include "platform/MathUtil.h"
#include "platform/RandomUtil.h"
#include "mechanics/Scene.h"
#include "world/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <utility>
#include <vector>

Galaxy* TheGalaxy = nullptr;
// Mission ids follow the order bodies are made in: each planet that is not a gas giant and every
// moon takes the next one.
int NextMissionId = 0;
// Index of the catalogue's next story mission to place; it advances only when PlaceStory finds a
// body of that mission's level.
int NextStoryIndex = 0;
// Mission bodies per level; levels outside 0..LEVEL_COUNT-1 are counted at the nearest end.
int MissionsPerLevel[Galaxy::LEVEL_COUNT] = {};
int RandomRewardSum = 0;
// When set, TakeSelectedMission skips the check against the profile's level.
bool MissionRequirementsIgnored = false;

namespace {

// Indexed by body environment; both lookups below fall back to the first entry, "forest", for
// anything unknown.
const char* const EnvironmentNames[BODY_ENVIRONMENT_COUNT] = {"forest", "desert", "fall",  "marsh",
                                                              "winter", "moon",   "alien", "lava"};
// LayOut names the first eight systems with a bare word, then adds a suffix chosen by k/8 (capped
// at 4): k = 9 gives "Sigma II".
const char* const SystemWords[8] = {"Omicron", "Sigma", "Tau", "Upsilon", "Phi", "Chi", "Psi", "Omega"};
const char* const SystemSuffixes[5] = {"", "II", "III", "IV", "V"};
const char* const PlanetNames[4] = {"Alpha", "Beta", "Gamma", "Delta"};

constexpr float DEGREES = 0.01745329f;

// A float in [0, 1): one draw.
double Unit()
{
    return Rand() / 32768.0;
}

// Frees the body, all its descendants and all of its later siblings: it walks the sibling chain in
// a loop and recurses into the children.
void FreeTree(CelestialBody* body)
{
    while (body) {
        CelestialBody* next = body->nextSibling;
        FreeTree(body->firstChild);
        delete body;
        body = next;
    }
}

// The first body of a tree (a body, its children, its next siblings) that matches.
template <class F> CelestialBody* FindInTree(CelestialBody* body, F matches)
{
    // Preorder, depth first: a body is tested before its children, and its children before its
    // next sibling.
    for (; body; body = body->nextSibling) {
        if (matches(body)) return body;
        if (CelestialBody* found = FindInTree(body->firstChild, matches)) return found;
    }
    return nullptr;
}

// Unlike FindInTree over firstChild, this also tests each system's root body before searching its
// tree.
template <class F> CelestialBody* FindInSystems(Galaxy& galaxy, F matches)
{
    for (int s = 0; s < galaxy.count; ++s) {
        if (matches(&galaxy.systems[s])) return &galaxy.systems[s];
        if (CelestialBody* found = FindInTree(galaxy.systems[s].firstChild, matches)) return found;
    }
    return nullptr;
}

// Adds to the counts without resetting them; completed counts any body marked 1, whether or not it
// has a mission id.
void CountTree(const CelestialBody* body, int* total, int* completed)
{
    for (; body; body = body->nextSibling) {
        if (body->missionId >= 0) ++*total;
        if (body->completed == 1) ++*completed;
        CountTree(body->firstChild, total, completed);
    }
}

// The next story mission goes on the first body of its level.
void PlaceStory(CelestialBody* body)
{
    // Story missions are placed strictly in catalogue order: when the next one's level is not this
    // body's levelMin, nothing is placed and the story waits for a body of its level.
    if (NextStoryIndex >= MissionCatalogue::missionCount || !MissionCatalogue::missions) return;
    const MissionRecord& story = MissionCatalogue::missions[NextStoryIndex];
    if (story.level != body->levelMin) return;
    if (story.flags & MISSION_DATA_OWN_ENVIRONMENT) body->environment = (int8_t)BodyEnvironmentFromName(story.environment);
    body->storyId = NextStoryIndex;
    // Story levels get a seed of their own that is at least 10000 and below 100000.
    body->levelSeed = Rand() % 90000 + 10000;
    ++NextStoryIndex;
}

// Where a star system stands on the galaxy's map: on its orbit about the core (its position is
// the middle of the screen while the system itself is shown).


}  // namespace

const char* BodyEnvironmentName(int environment)
{
    return environment >= 0 && environment < BODY_ENVIRONMENT_COUNT ? EnvironmentNames[environment] : "forest";
}

int BodyEnvironmentFromName(const char* name)
{
    // The comparison ignores case; a null or unknown name gives 0.
    for (int i = 0; name && i < BODY_ENVIRONMENT_COUNT; ++i)
        if (strcasecmp(name, EnvironmentNames[i]) == 0) return i;
    return 0;
}

// Writing -1 into the ids, the seed and the stamp marks each of them as unset.
void CelestialBody::Init()
{
    CopyText(name, sizeof name, "none");
    systemIndex = -1;
    environment = 0;
    levelMin = levelMax = 0;
    storyId = -1;
    missionId = -1;
    completed = 0;
    levelSeed = -1;
    levelStamp = -1;
    mission = RandomMissionBlock();
    starType = 0;
    gasGiant = 0;
    ringed = 0;
    scale = 1.0f;
    spinSpeed = 10.0f;
    orbitRadius = 2.0f;
    orbitSpeed = 100.0f;
    orbitAngle = 0.0f;
    extent = 1.0f;
    surface[0] = surface[1] = surface[2] = 0;
    MatrixIdentity(&world);
    spinAngle = 0.0f;
    position = Vec3(0, 0, 0);
    parent = firstChild = nextSibling = nullptr;
}

int CelestialBody::CountPlanets() const
{
    // Only a root (a body without a parent) counts its planets, and only direct children count; a
    // planet or moon always returns 0.
    if (parent) return 0;
    int n = 0;
    for (const CelestialBody* b = firstChild; b; b = b->nextSibling) ++n;
    return n;
}

void CelestialBody::GetEnvironmentColour(float out[4]) const
{
    static const float colours[8][4] = {
        {0.2f, 0.5f, 0.8f, 1.0f}, {0.1f, 0.5f, 0.8f, 1.0f}, {0.3f, 0.3f, 0.7f, 1.0f}, {0.2f, 0.7f, 0.7f, 1.0f},
        {0.2f, 0.4f, 0.7f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.2f}, {0.7f, 0.9f, 0.4f, 0.9f}, {0.9f, 0.2f, 0.1f, 0.9f},
    };
    // An out-of-range environment takes BODY_WINTER's colour.
    const float* c = environment >= 0 && environment < 8 ? colours[environment] : colours[BODY_WINTER];
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

void CelestialBody::AppendChild(CelestialBody* child)
{
    // The child's own sibling link is cleared, so it is always appended alone, at the end, and
    // children keep the order they were appended in.
    child->parent = this;
    child->nextSibling = nullptr;
    CelestialBody** slot = &firstChild;
    while (*slot) slot = &(*slot)->nextSibling;
    *slot = child;
}

void CelestialBody::UpdateTransform(float dt)
{
    const bool systemView = TheGalaxy && TheGalaxy->galaxyView == 0;
    const float timeScale = TheGalaxy ? TheGalaxy->timeScale : 0.5f;
    // The worlds hold their places while the cursor rests on one of them (or on its marker):
    // a player who aimed at a moving world clicks it where it was aimed at.
    const CelestialBody* hovered = TheGalaxy ? TheGalaxy->hoveredBody : nullptr;
    // Orbits stop only in system view while the hovered body is a planet or moon; spin still
    // advances because it uses the full dt.
    const float orbitTime = systemView && hovered && hovered->parent ? 0.0f : dt;
    if (parent) {
        // The angle is in degrees and wraps at 360: with timeScale 0.5, orbitSpeed 100 and dt 0.1
        // it moves 5 degrees.
        orbitAngle = (float)fmod(timeScale * orbitSpeed * orbitTime + orbitAngle, 360.0);
        // The distance from the parent's centre is the parent's scale plus orbitRadius; the offset
        // is relative until the parent's position is added below.
        float d = parent->scale + orbitRadius, s, c;
        SinCos(orbitAngle * DEGREES, &s, &c);
        position = Vec3(s * d, c * d, 0);
    } else if (systemView) {
        position = Vec3(0, 0, 0);
    }
    spinAngle = (float)fmod(spinAngle - spinSpeed * dt, 360.0);

    Matrix m, step;
    MatrixIdentity(&m);
    if (parent) {
        // Planets and moons get a fixed tilt about X before scaling and spinning; roots spin about
        // Y instead.
        MatrixRotationX(&step, 1.3089969f);
        m = m * step;
    }
    MatrixScaling(&step, scale, scale, scale);
    m = m * step;
    if (parent)
        MatrixRotationZ(&step, spinAngle * DEGREES);
    else
        MatrixRotationY(&step, spinAngle * DEGREES);
    m = m * step;
    extent = scale;
    // The parent updated its own position before this call reached the children, so this sum gives
    // an absolute position.
    if (parent) position = position + parent->position;
    m._41 = position.x;
    m._42 = position.y;
    m._43 = position.z;
    world = m;
    for (CelestialBody* child = firstChild; child; child = child->nextSibling) {
        child->UpdateTransform(dt);
        // The extent grows by each direct child's scale, not by the reach of its orbit.
        extent += child->scale;
    }
}

// surface[0] repeats the environment and the other two pick variants; the number of Rand draws
// depends on the environment (none for the moon), which shifts every draw after it.
void CelestialBody::PickSurface()
{
    surface[0] = environment;
    surface[1] = surface[2] = 0;
    switch (environment) {
    case BODY_FOREST:
    case BODY_FALL:
    case BODY_WINTER:
        surface[1] = Rand() % 6 + 1;
        surface[2] = Rand() % 3 + 1;
        break;
    case BODY_DESERT:
        surface[1] = Rand() % 4;
        surface[2] = Rand() % 3;
        break;
    case BODY_MARSH:
        surface[1] = Rand() % 2 + 1;
        surface[2] = Rand() % 2 + 1;
        break;
    case BODY_ALIEN:
        surface[1] = Rand() % 2 + 1;
        surface[2] = Rand() % 3 + 1;
        break;
    case BODY_LAVA: surface[2] = Rand() % 2; break;
    default: break;
    }
}

Galaxy::Galaxy()
{
    // The star colours are given in 0..255 and stored in 0..1 with alpha 1.
    static const int colours[8][3] = {{220, 41, 0},    {249, 100, 0},   {255, 249, 0},  {255, 255, 227},
                                      {205, 237, 226}, {117, 181, 190}, {26, 156, 190}, {3, 87, 97}};
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 3; ++c) starColours[i][c] = colours[i][c] / 255.0f;
        starColours[i][3] = 1.0f;
    }
    MatrixIdentity(&viewMatrix);
}

// The screen's windows and the planets' meshes are released by the screen before the galaxy
// goes (ReleaseGui, ReleasePlanetAssets).
Galaxy::~Galaxy()
{
    // The roots live in the systems array itself, so only their trees are freed.
    for (CelestialBody& root : systems) FreeTree(root.firstChild);
    if (TheGalaxy == this) TheGalaxy = nullptr;
}

// Clearing the body pointers keeps the selection from pointing at freed planets.
void Galaxy::ForgetSystems()
{
    // A galaxy made again from a profile's seed must not keep the old planets alive.
    for (CelestialBody& root : systems) {
        FreeTree(root.firstChild);
        root.Init();
    }
    count = 0;
    seed = -1;
    clickedBody = selectedBody = nullptr;
    hoveredBody = infoBody = nullptr;
}

int Galaxy::Generate(int newSeed)
{
    // A seed of -1 is drawn from the clock, halved and reduced modulo 99999, so it falls in
    // 0..99998.
    if (newSeed == -1) newSeed = (int)(((uint32_t)(uint64_t)time(nullptr) >> 1) % 99999u);
    seed = newSeed;
    SRand((unsigned)newSeed);
    // The layout is made only while count is below 1; a new seed changes nothing already laid out
    // until ForgetSystems clears it.
    GenerateLayout(galaxyView == 1);
    if (galaxyView == 0) GenerateStarSystem(selectedSystem, true);
    return newSeed;
}

void Galaxy::GenerateLayout(bool spawnBackdrop)
{
    if (count < 1) LayOut();
    // The spiral's arms, its stars and its core behind the systems, spawned by the screen.
    if (spawnBackdrop && backdropShown && count >= 1) backdropDue = GALAXY_BACKDROP;
}

void Galaxy::LayOut()
{
    // Ids, story placement and the per-level counts start again from the galaxy's first system.
    std::fill(MissionsPerLevel, MissionsPerLevel + LEVEL_COUNT, 0);
    NextMissionId = 0;
    NextStoryIndex = 0;
    float r = 0.6f, a = 0.0f;
    int k = 0, j = 0;
    do {
        CelestialBody& s = systems[count];
        s.scale = (float)(Unit() * 0.6 + 0.4);
        s.systemIndex = count;
        // Smaller stars draw from fewer star types: below 0.5 from 4, below 0.75 from 6, otherwise
        // from 8.
        s.starType = Rand() % (s.scale < 0.5f ? 4 : s.scale < 0.75f ? 6 : 8);
        // The level rises with the missions made so far: with 35 ids handed out the system starts
        // at level 3, and levelMax is one higher, capped at 10.
        s.levelMin = (int)(NextMissionId / 100.0 * 10.0);
        s.levelMax = std::min(s.levelMin + 1, 10);
        // Each system goes 0.5 further out and 35.56 degrees further round; after every ten
        // systems the radius and angle restart at 0.6 and 180.
        r += 0.5f;
        a += 35.55555555555556f;
        float sine, cosine;
        SinCos(a * DEGREES, &sine, &cosine);
        s.position = Vec3(sine * r, cosine * r, 0);
        s.orbitRadius = r;
        s.orbitAngle = a;
        s.orbitSpeed = 20.0f;
        if (k < 8)
            CopyText(s.name, sizeof s.name, SystemWords[k % 8]);
        else
            snprintf(s.name, sizeof s.name, "%.40s %.8s", SystemWords[k % 8], SystemSuffixes[std::min(k / 8, 4)]);
        ++k;
        GenerateStarSystem(count, false);
        ++count;
        // The cap is checked after count grows, so systems[count] at the top of the loop always
        // stays in range.
        if (count >= MAX_SYSTEMS) break;
        if (++j > 9) {
            r = 0.6f;
            a = 180.0f;
            j = 0;
        }
    } while (NextMissionId < MISSION_TARGET);
}

void Galaxy::GenerateStarSystem(int index, bool spawnBackdrop)
{
    if (index < 0 || index >= MAX_SYSTEMS) return;
    CelestialBody& root = systems[index];
    // A system's bodies are made once; they are made again only after ForgetSystems.
    if (!root.firstChild) MakeStarSystem(root);
    // Far stars, a haze and the star's corona behind the system, spawned by the screen.
    if (spawnBackdrop && backdropShown) backdropDue = index;
}

void Galaxy::MakeStarSystem(CelestialBody& root)
{
    // Systems below level 2 get two planets; the others get two to four.
    const int n = root.levelMin >= 2 ? Rand() % 3 + 2 : 2;
    int environments[8];
    // Planets of one system take distinct environments from a shuffled list; the shared category
    // and faction decks are shuffled here too, drawing from the same generator.
    RandomPermutation(environments, 8);
    RandomPermutation(CategoryDeck, 6);
    RandomPermutation(FactionDeck, 4);
    int gasGiants[4];
    RandomPermutation(gasGiants, 4);
    int g = 0;

    float e = root.scale + 0.1f, p = 0.0f;
    for (int i = 0; i < n; ++i) {
        CelestialBody* planet = new CelestialBody();
        planet->spinAngle = (float)(Unit() * 360);
        planet->environment = (int8_t)environments[i];
        // About one planet in three is a gas giant, whose type cycles through a shuffled set of
        // four.
        if (Rand() % 3 == 0) {
            planet->gasGiant = gasGiants[g];
            g = g < 3 ? g + 1 : 0;
        }
        // The levels spread evenly over the system's range, rounded.
        planet->levelMin = planet->levelMax =
            root.levelMin + (int)((double)(root.levelMax - root.levelMin) / (n - 1) * i + 0.5);
        // Gas giants get no story, no mission and no mission id.
        if (!planet->IsGasGiant()) PlaceStory(planet);
        if (!planet->IsGasGiant() && planet->storyId < 0) GenerateMission(planet);
        planet->PickSurface();
        CopyText(planet->name, sizeof planet->name, PlanetNames[i]);
        root.AppendChild(planet);
        if (!planet->IsGasGiant()) {
            planet->scale = (float)(Unit() * 0.08 + 0.1);
            planet->missionId = NextMissionId++;
            ++MissionsPerLevel[std::clamp(planet->levelMin, 0, LEVEL_COUNT - 1)];
        } else {
            planet->scale = (float)(Unit() * 0.09 + 0.22);
            planet->ringed = Rand() % 2;
        }
        // A planet clears the previous planet's orbit p and its reach e (the star's scale plus 0.1
        // for the first), plus its own scale; later planets add a gap of 0.3 to 0.5.
        planet->orbitRadius = p + e + planet->scale;
        if (i > 0) planet->orbitRadius += (float)(Unit() * 0.19999998807907104 + 0.3);
        e = planet->scale;
        // Outer planets move slower: radius 3 gives 7 squared times 0.1, which is 4.9; any radius
        // of 9 or more gives 0.1.
        float speed = std::max(10.0f - planet->orbitRadius, 1.0f);
        planet->orbitSpeed = speed * speed * 0.1f;
        planet->orbitAngle = (float)(Unit() * 360);
        int m;
        // Ordinary planets get zero to two moons (one or two in a two-planet system); gas giants
        // get one to three (two or three).
        if (!planet->IsGasGiant())
            m = n >= 3 ? Rand() % 3 : Rand() % 2 + 1;
        else
            m = n >= 3 ? Rand() % 3 + 1 : Rand() % 2 + 2;

        // The first moon orbits 0.1 beyond the planet's surface, 0.15 further for a ringed one,
        // and each later moon 0.15 further out.
        float b = planet->scale + 0.1f + (planet->ringed ? 0.15f : 0.0f), q = 0.0f;
        for (int k = 0; k < m; ++k) {
            CelestialBody* moon = new CelestialBody();
            moon->spinAngle = (float)(Unit() * 360);
            snprintf(moon->name, sizeof moon->name, "%.50s-%d", planet->name, k);
            // A gas giant's first moon takes the giant's level; every other moon draws a level
            // within the system's range.
            if (planet->IsGasGiant() && k == 0)
                moon->levelMin = planet->levelMin;
            else
                moon->levelMin = root.levelMin + Rand() % (root.levelMax - root.levelMin + 1);
            moon->levelMax = moon->levelMin;
            moon->environment = (int8_t)(Rand() % 8);
            PlaceStory(moon);
            if (moon->storyId < 0) GenerateMission(moon);
            moon->PickSurface();
            moon->scale = (float)(Unit() * 0.02 + 0.04);
            moon->orbitRadius = k * 0.15f + b;
            // Inner moons are faster: with three moons, k = 0 gives 40 and k = 2 gives 20.
            moon->orbitSpeed = (m - k + 1) * 10.0f;
            moon->orbitAngle = (float)(Unit() * 360);
            q = std::max(q, moon->orbitRadius);
            planet->AppendChild(moon);
            moon->missionId = NextMissionId++;
            ++MissionsPerLevel[std::clamp(moon->levelMin, 0, LEVEL_COUNT - 1)];
        }
        // The planet's orbit widens by its outermost moon's radius, and e carries that reach, so
        // the next planet clears the moons.
        planet->orbitRadius += q;
        p = planet->orbitRadius;
        e += q;
    }
}

void Galaxy::RefreshCompleted()
{
    PlayerProfile* profile = GetPlayerProfile();
    for (int s = 0; s < count; ++s)
        FindInTree(systems[s].firstChild, [&](CelestialBody* body) {
            if (body->missionId >= 0) body->completed = profile->IsMissionCompleted(body->missionId) ? 1 : 0;
            return false;
        });
}

// Unlike CountTree, this resets the counts and counts the given body itself, but not its siblings.
void CountMissionBodies(const CelestialBody* tree, int* total, int* completed)
{
    *total = *completed = 0;
    if (!tree) return;
    if (tree->missionId >= 0) ++*total;
    if (tree->completed == 1) ++*completed;
    CountTree(tree->firstChild, total, completed);
}

void Galaxy::CountMissions(int* completed, int* total) const
{
    *completed = *total = 0;
    for (int s = 0; s < count; ++s) CountTree(systems[s].firstChild, total, completed);
}

CelestialBody* Galaxy::FindBodyByStoryId(int id)
{
    return FindInSystems(*this, [id](CelestialBody* b) { return b->storyId == id; });
}

void Galaxy::SetStoryMissionCompleted(int storyId, bool on)
{
    CelestialBody* body = FindBodyByStoryId(storyId);
    if (!body) return;
    // The profile keys completion by mission id, which story bodies get in MakeStarSystem like any
    // other mission body.
    GetPlayerProfile()->SetMissionCompleted(body->missionId, on);
    body->completed = on ? 1 : 0;
}

CelestialBody* Galaxy::FindBodyByMissionId(int id)
{
    return FindInSystems(*this, [id](CelestialBody* b) { return b->missionId == id; });
}

bool Galaxy::CheckLevelStamp()
{
    // The number is drawn even without a selection, so the generator advances the same way on
    // every call; a later stamp matches only when the generator is in the same state as at the
    // first call.
    int stamp = Rand() % 10001;
    if (!selectedBody) return true;
    if (selectedBody->levelStamp == -1) {
        selectedBody->levelStamp = stamp;
        return true;
    }
    return stamp == selectedBody->levelStamp;
}

MissionRecord* Galaxy::TakeSelectedMission()
{
    CelestialBody* body = selectedBody;
    if (!body || (!MissionRequirementsIgnored && GetPlayerProfile()->level < body->levelMin)) return nullptr;
    MissionRecord* record = nullptr;
    if (body->storyId < 0) {
        // Generated missions are built into the catalogue's single scratch record, which each call
        // overwrites.
        record = &MissionCatalogue::scratch;
        BuildMissionRecord(body, record);
        MissionCatalogue::scratchActive = true;
    } else if (MissionCatalogue::missions && body->storyId < MissionCatalogue::missionCount) {
        record = &MissionCatalogue::missions[body->storyId];
        record->levelSeed = body->levelSeed;
        MissionCatalogue::selectedIndex = body->storyId;
        MissionCatalogue::scratchActive = false;
    }
    // The level's effects take the particles the map's backdrop held.
    if (record) {
        // The backdrop and the effects are cleared only when a mission is actually returned.
        backdropDue = NO_BACKDROP;
        ClearEffects();
    }
    return record;
}

CelestialBody* Galaxy::PickMissionBody(int environment)
{
    if (count < 1) return nullptr;
    const int level = GetPlayerProfile()->level;
    // Drawn before the systems are made: making them seeds the generator with the galaxy's seed.
    const unsigned draw = (unsigned)Rand();
    std::vector<std::pair<int, CelestialBody*>> found;
    for (int i = 0; i < count; ++i) {
        // Systems above the player's level are skipped without being made or reseeded.
        if (systems[i].levelMin > level) continue;
        // The system as the galaxy screen shows it: made from the galaxy's own seed.
        selectedSystem = i;
        galaxyView = 0;
        // Generate reseeds the generator and leaves galaxyView at 0; selectedSystem ends up on the
        // picked body's system.
        Generate(seed);
        std::vector<CelestialBody*> open;
        for (CelestialBody* planet = systems[i].firstChild; planet; planet = planet->nextSibling) {
            open.push_back(planet);
            for (CelestialBody* moon = planet->firstChild; moon; moon = moon->nextSibling) open.push_back(moon);
        }
        for (CelestialBody* body : open)
            if (body->missionId >= 0 && body->storyId < 0 && !body->IsGasGiant() && body->levelMin <= level &&
                !GetPlayerProfile()->IsMissionCompleted(body->missionId) &&
                (environment < 0 || body->environment == environment))
                found.push_back({i, body});
    }
    if (found.empty()) return nullptr;
    // One draw picks among all candidates: five bodies found and a draw of 12 picks the third.
    const auto& pick = found[draw % found.size()];
    selectedSystem = pick.first;
    return pick.second;
}

int GetSelectedStoryId()
{
    // -1 when there is no galaxy or no selected body.
    return TheGalaxy && TheGalaxy->selectedBody ? TheGalaxy->selectedBody->storyId : -1;
}
