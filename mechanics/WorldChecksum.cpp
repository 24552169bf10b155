#include "mechanics/WorldChecksum.h"

#include "campaign/PlayerProfile.h"
#include "host/Random.h"
#include "mechanics/Bag.h"
#include "mechanics/EventManager.h"
#include "mechanics/Game.h"
#include "mechanics/GameMechanics.h"
#include "mechanics/Objectives.h"
#include "mechanics/OrderQueue.h"
#include "mechanics/Scene.h"
#include "mechanics/ScreenHooks.h"
#include "platform/RandomUtil.h"
#include "terrain/Minimap.h"
#include "world/Agent.h"
#include "world/AgentTypeRegistry.h"
#include "world/Entity.h"
#include "world/EntitySums.h"
#include "world/Item.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t FNV_START = 1469598103934665603ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// A long run of bytes (the fog's grids), summed eight at a time: taken every tick, it must stay
// cheap beside the tick. The fog's grids change in few ticks of many: the run last summed is kept
// with its sum, and a run the same to the byte (a compare runs many times faster than the sum)
// takes that sum again.
// The grids count their own changes besides: while the count and the grid's room stand as they
// were, not even the compare is needed (the test build compares all the same). A save's hash of
// the visited map (the markers) is kept the same way, with a hash of its own.
struct KeptRun {
    using Hash = uint64_t (*)(const uint8_t* bytes, size_t size);
    KeptRun() = default;
    explicit KeptRun(Hash hashing) : hash(hashing) {}
    Hash hash = &KeptRun::BulkSum;
    bool summed = false;
    std::vector<uint8_t> bytes;
    uint64_t sum = 0;
    uint32_t writes = 0;
    const uint8_t* room = nullptr;
    uint64_t SumOf(const std::vector<uint8_t>& now, uint32_t writesNow)
    {
        const bool counted = summed && writes == writesNow && room == now.data() && bytes.size() == now.size();
#if defined(__SANITIZE_ADDRESS__)
        if (counted && !now.empty() && memcmp(bytes.data(), now.data(), now.size()) != 0) {
            fprintf(stderr, "FATAL: the fog's grids changed and their count of changes did not\n");
            abort();
        }
#endif
        if (counted) return sum;
        if (!summed || bytes.size() != now.size() || (!now.empty() && memcmp(bytes.data(), now.data(), now.size()) != 0)) {
            bytes = now;
            sum = hash(now.data(), now.size());
            summed = true;
        }
        writes = writesNow;
        room = now.data();
        return sum;
    }
    static uint64_t BulkSum(const uint8_t* bytes, size_t size)
    {
        uint64_t h = FNV_START ^ size;
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            memcpy(&word, bytes + i, 8);
            h = (h ^ word) * FNV_PRIME;
            h ^= h >> 29;
        }
        for (; i < size; ++i) h = (h ^ bytes[i]) * FNV_PRIME;
        return h;
    }
};

// The whole sum and one group's own, fed the same bytes one by one: the sum replays of format
// version 2 were recorded with, kept to play them.
struct ByteSumming {
    static constexpr bool WIDE = false, MARKED = false;
    uint64_t whole = FNV_START;
    uint64_t group = FNV_START;
    void Add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            whole = (whole ^ bytes[i]) * FNV_PRIME;
            group = (group ^ bytes[i]) * FNV_PRIME;
        }
    }
    // A value of a fixed size (a flag word, a place): the same sum, the loop unrolled.
    template <typename T>
    void AddValue(const T& value)
    {
        unsigned char bytes[sizeof value];
        memcpy(bytes, &value, sizeof value);
        uint64_t w = whole, g = group;
        for (size_t i = 0; i < sizeof value; ++i) {
            w = (w ^ bytes[i]) * FNV_PRIME;
            g = (g ^ bytes[i]) * FNV_PRIME;
        }
        whole = w;
        group = g;
    }
    void AddBulk(const std::vector<uint8_t>& bytes, uint32_t writes, KeptRun* kept)
    {
        const uint64_t bulk = kept->SumOf(bytes, writes);
        Add(&bulk, sizeof bulk);
    }
    uint64_t Whole() const { return whole; }
    // The group's sum folded to a byte, and the next group begun.
    uint8_t EndGroup()
    {
        uint64_t g = group;
        g ^= g >> 32;
        g ^= g >> 16;
        g ^= g >> 8;
        group = FNV_START;
        return (uint8_t)g;
    }
};

// The sum recorded now: a group's values a word at a time (a value of up to eight bytes is one
// word, a longer one its eight-byte pieces, the last filled out with zeros and its length), each
// word stirred in by a multiply and a shift; the whole sum is fed each group's whole 64-bit sum
// as the group ends. Every bit of the level still reaches the whole sum, for a fraction of the
// byte-by-byte sum's multiplies, and one chain of them a value, not two.
struct WordSumming {
    static constexpr bool WIDE = false, MARKED = false, NAMES_AT_CHECKS = false;
    uint64_t whole = FNV_START;
    uint64_t group = FNV_START;
    static uint64_t Stir(uint64_t h, uint64_t word)
    {
        h = (h ^ word) * FNV_PRIME;
        return h ^ h >> 29;
    }
    void Add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        uint64_t g = group;
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            memcpy(&word, bytes + i, 8);
            g = Stir(g, word);
        }
        uint64_t last = 0;
        memcpy(&last, bytes + i, size - i);
        group = Stir(g, last ^ (uint64_t)size << 56);
    }
    template <typename T>
    void AddValue(const T& value)
    {
        static_assert(sizeof value <= 16, "a value of two words at most");
        uint64_t words[2] = {};
        memcpy(words, &value, sizeof value);
        group = Stir(group, words[0]);
        if (sizeof value > 8) group = Stir(group, words[1]);
    }
    void AddBulk(const std::vector<uint8_t>& bytes, uint32_t writes, KeptRun* kept)
    {
        group = Stir(group, kept->SumOf(bytes, writes));
    }
    // The entities' word, stirred into the whole sum where they come.
    void AddEntities(uint64_t word) { whole = Stir(whole, word); }
    uint64_t Whole() const { return whole; }
    uint8_t EndGroup()
    {
        uint64_t g = group;
        whole = Stir(whole, g);
        g ^= g >> 32;
        g ^= g >> 16;
        g ^= g >> 8;
        group = FNV_START;
        return (uint8_t)g;
    }
};

// The sum recorded now. The level's own state is summed as by the words. Each entity's fields
// are packed into four words and its name into a word of its own, each pair of words multiplied
// whole (the product's two halves folded together), and the entity added into the level's sum
// under a key of its place in the list: no chain runs from one entity to the next, so the
// entities are summed side by side, a handful of multiplies each. Every bit of every field still
// moves the sum. Each entity's four groups are worked out apart only for the digests a replay
// keeps at its checks.
// The entities' names, whether the player found them and the fog's grids are summed only with
// the entities' digests, at a replay's checks (every second of play): a name is given as an
// entity is made, and what the player found and the fog are what the entities' places have
// shown, so two plays part in the entities' flags, places and hulls first, at the tick itself;
// the rest costs as much to read as all of a tick's sum.
struct WideSumming : WordSumming {
    static constexpr bool WIDE = true;
    static constexpr uint64_t KEYS[8] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                                         0x589965cc75374cc3ull, 0x1d8e4e27c47d124full, 0x9e3779b97f4a7c15ull,
                                         0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull};
    static uint64_t Multiply(uint64_t a, uint64_t b)
    {
        const unsigned __int128 product = (unsigned __int128)a * b;
        return (uint64_t)product ^ (uint64_t)(product >> 64);
    }
    // A name up to and with its end, two words at a time: the bytes past the end are never summed.
    static uint64_t NameSum(const char* name, size_t room)
    {
        constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
        uint64_t words[2] = {}, h = 0;
        int filled = 0;
        for (size_t at = 0; at + 8 <= room; at += 8) {
            uint64_t word;
            memcpy(&word, name + at, 8);
            // The lowest byte flagged is the first zero (a flag above a zero may be false).
            const uint64_t zero = (word - ONES) & ~word & HIGHS;
            if (zero) {
                const int end = __builtin_ctzll(zero) / 8;
                if (end < 7) word &= (1ull << (8 * (end + 1))) - 1;
            }
            words[filled++] = word;
            if (filled == 2 || zero) {
                h = Multiply(h ^ words[0] ^ KEYS[4], words[1] ^ KEYS[5]);
                words[1] = 0;
                filled = 0;
            }
            if (zero) break;
        }
        return h;
    }
    static uint8_t Fold(uint64_t g)
    {
        g ^= g >> 32;
        g ^= g >> 16;
        g ^= g >> 8;
        return (uint8_t)g;
    }
};

// The sum recorded now: as the wide sum, but each entity keyed by its number in the level, not
// its place in the list, so that the level's total can be kept between ticks and a tick takes
// again only the parts of the entities it changed (world/EntitySums.h).
struct MarkedSumming : WideSumming {
    static constexpr bool MARKED = true;
};

// The whole of the sum recorded now: no chain through the groups, but their sums and the
// entities' word multiplied in pairs, side by side, so that a tick whose level state stands
// mixes only the sequences, the clock and the entities again.
inline uint64_t LevelGroupsPart(const uint64_t groups[WORLD_GROUPS])
{
    using W = WideSumming;
    return W::Multiply(groups[WORLD_FOG] ^ W::KEYS[4], groups[WORLD_OBJECTIVES] ^ W::KEYS[5]) ^
           W::Multiply(groups[WORLD_EVENTS] ^ W::KEYS[6], groups[WORLD_PLAYER] ^ W::KEYS[7]);
}
inline uint64_t SideBySideWhole(uint64_t levelSequence, uint64_t programSequence, uint64_t clock, uint64_t entities,
                                uint64_t levelGroups)
{
    using W = WideSumming;
    return W::Multiply(levelSequence ^ W::KEYS[0], programSequence ^ W::KEYS[1]) ^
           W::Multiply(clock ^ W::KEYS[2], entities ^ W::KEYS[3]) ^ levelGroups;
}

// The sum recorded now: as the marked sum, but the bag's held items' names are left to the sums
// taken with the entities' digests, as the entities' own are (a name is given as an item is
// made, and two plays part in the bag's slots and stacks first), and the whole is taken of the
// groups side by side. A tick's sum then reads nothing of a bag that no write changed.
struct NamesAtChecksSumming : MarkedSumming {
    static constexpr bool NAMES_AT_CHECKS = true;
    uint64_t groups[WORLD_GROUPS] = {};
    int ended = 0;
    uint64_t entities = 0;
    uint8_t EndGroup()
    {
        const uint64_t g = group;
        if (ended < WORLD_GROUPS) groups[ended++] = g;
        group = FNV_START;
        return Fold(g);
    }
    void AddEntities(uint64_t word) { entities = word; }
    uint64_t Whole() const
    {
        return SideBySideWhole(groups[WORLD_LEVEL_SEQUENCE], groups[WORLD_PROGRAM_SEQUENCE], groups[WORLD_CLOCK], entities,
                               LevelGroupsPart(groups));
    }
};

const char* const WORLD_GROUP_NAMES[WORLD_GROUPS] = {"the level's random sequence", "the program's random sequence",
                                                     "the mission clock", "the fog of war",
                                                     "the objectives' progress", "the events",
                                                     "the player's resources, bag or patterns"};
const char* const ENTITY_GROUP_NAMES[ENTITY_GROUPS] = {"name and flags", "place", "health", "found"};

// An objective's flags and progress, one word of the marked sums.
inline uint64_t ObjectiveWord(const Objective& objective)
{
    return (uint64_t)(uint32_t)objective.flags | (uint64_t)(uint32_t)objective.count << 32;
}

// The entities in the order the level lists them.
std::vector<Entity*> LevelEntities()
{
    std::vector<Entity*> entities;
    for (Entity* e = TheScene.FirstEntity(SEGMENTS_ALL); e; e = TheScene.NextEntity()) entities.push_back(e);
    TheScene.EndIteration();
    return entities;
}

}  // namespace

namespace {

// The test build (the sanitizers') takes every kept sum afresh beside it as well, so that every
// test and every walk of a level checks that the parts kept add up to the sum taken whole.
#if defined(__SANITIZE_ADDRESS__)
#define KEPT_SUMS_CHECKED 1
[[noreturn]] void KeptSumDiffers(const char* what)
{
    fprintf(stderr, "FATAL: the kept sum of %s differs from the sum taken afresh\n", what);
    abort();
}
#else
#define KEPT_SUMS_CHECKED 0
#endif

// An entity's part of a tick's wide sum is a function of its place in the list and of the bits
// of its flags, place, hull and shield alone. Each place's part is kept with the bits it was
// taken of: an entity whose bits are the same as the last tick's at its place (most of a level's,
// most ticks) adds the part kept, for a compare of three words in place of three wide
// multiplies. Nothing can escape: the bits are read afresh every tick, and the part is only
// ever the one they would give.
struct KeptEntityPart {
    // None yet: no entity's bits are these (its flags never hold the selection's).
    uint64_t words[3] = {~0ull, ~0ull, ~0ull};
    uint64_t part = 0;
    // The place's own share of the part (a tick's sum holds no name): the place's alone.
    uint64_t placed = 0;
};

// The part of the entity at place `i` in the list: its fields', and its name's and place's.
inline uint64_t FieldsPart(uint64_t flagged, uint64_t xy, uint32_t z, uint64_t hulls)
{
    using W = WideSumming;
    return W::Multiply(flagged ^ W::KEYS[0], xy ^ W::KEYS[1]) ^ W::Multiply(z ^ W::KEYS[2], hulls ^ W::KEYS[3]);
}
inline uint64_t NamedPart(uint64_t name, size_t i)
{
    using W = WideSumming;
    return W::Multiply(name ^ W::KEYS[6], (uint64_t)i ^ W::KEYS[7]);
}
inline uint64_t EntityPart(uint64_t flagged, uint64_t xy, uint32_t z, uint64_t hulls, uint64_t name, size_t i)
{
    return FieldsPart(flagged, xy, z, hulls) ^ NamedPart(name, i);
}

// The bits of an entity a tick's sum reads: its flags (the hand's selection left out), its
// place, its hull and shield.
struct SummedBits {
    uint32_t flags, z;
    uint64_t xy, hulls;
};
inline SummedBits BitsOf(const Entity* e)
{
    // The selection is the hand's, not the world's: a replay watched with other units selected
    // is the same game.
    SummedBits bits;
    bits.flags = e->flags & ~ENTITY_SELECTION;
    const Vec3 at = e->IsAttached() ? e->GetPosition() : Vec3(e->world._41, e->world._42, e->world._43);
    uint32_t place[3], hull[2];
    memcpy(place, &at, sizeof place);
    const float health = e->health, shield = e->shield;
    memcpy(&hull[0], &health, 4);
    memcpy(&hull[1], &shield, 4);
    bits.xy = place[0] | (uint64_t)place[1] << 32;
    bits.z = place[2];
    bits.hulls = hull[0] | (uint64_t)hull[1] << 32;
    return bits;
}

// An entity's part of a marked tick's sum: its bits', keyed by its number in the level.
uint64_t MarkedPart(const Entity* e)
{
    const SummedBits b = BitsOf(e);
    return FieldsPart(b.flags, b.xy, b.z, b.hulls) ^ NamedPart(0, LevelNumberOf(e));
}

// The level's entities' total of a tick, the word the whole sum takes of them: the parts of the
// entities marked since the last sum, and of those hanging on a parent's bone, taken again.
uint64_t SumEntitiesMarked()
{
    EntitySums& sums = TheEntitySums;
    for (Entity* e : sums.marked) {
        e->sumState.marked = false;
        sums.Take(e, MarkedPart(e));
    }
    sums.marked.clear();
    if (!sums.hanging.empty()) {
        thread_local std::vector<Entity*> hanging;
        hanging = sums.hanging;
        for (Entity* e : hanging) sums.Take(e, MarkedPart(e));
    }
#if KEPT_SUMS_CHECKED
    thread_local std::vector<Entity*> listed;
    TheScene.ListEntities(&listed);
    uint64_t fresh = 0;
    for (const Entity* e : listed) fresh += MarkedPart(e);
    if (fresh != sums.total || listed.size() != sums.counted) {
        // Name the entity whose kept part is not its part now: a write that did not mark it.
        for (const Entity* e : listed)
            if (!e->sumState.counted || e->sumState.part != MarkedPart(e))
                fprintf(stderr, "the kept part of '%s' (level number %u) is not its part now\n", e->name,
                        (unsigned)LevelNumberOf(e));
        KeptSumDiffers("the level's entities, kept between ticks");
    }
#endif
    return sums.total ^ sums.counted;
}

// Each entity's name, flags, place, hull and shield, and whether the player found it: keyed by
// its place in the list (byNumber false) or by its number in the level. The word the whole sum takes.
uint64_t SumEntitiesWide(WorldDigest* digest, bool entities, bool byNumber = false)
{
    using W = WideSumming;
    // Listed first, then summed with the entities a few places ahead already on their way from
    // memory: most of an entity's cost is waiting for its fields.
    thread_local std::vector<Entity*> listed;
    thread_local std::vector<KeptEntityPart> kept;
    TheScene.ListEntities(&listed);
    while (kept.size() < listed.size()) {
        kept.emplace_back();
        kept.back().placed = NamedPart(0, kept.size() - 1);
    }
    constexpr size_t AHEAD = 4;
    uint64_t all = 0;
#if KEPT_SUMS_CHECKED
    uint64_t fresh = 0;
#endif
    for (size_t i = 0; i < listed.size(); ++i) {
        // An entity's place, flags, hull, shield and attachment share one line (world/Entity.h).
        if (i + AHEAD < listed.size()) __builtin_prefetch(&listed[i + AHEAD]->world._41);
        const Entity* e = listed[i];
        const SummedBits b = BitsOf(e);
        const uint32_t flags = b.flags;
        const uint64_t xy = b.xy, hulls = b.hulls;
        if (!entities) {
            // A tick's sum: the part kept at this place, if the bits are the same.
            KeptEntityPart& k = kept[i];
            const uint64_t zFlags = b.z | (uint64_t)flags << 32;
            if (((k.words[0] ^ xy) | (k.words[1] ^ zFlags) | (k.words[2] ^ hulls)) != 0) {
                k.words[0] = xy;
                k.words[1] = zFlags;
                k.words[2] = hulls;
                k.part = FieldsPart(flags, xy, b.z, hulls) ^ k.placed;
            }
            // Keyed by its place in the list: two entities swapped are another level.
            all += k.part;
#if KEPT_SUMS_CHECKED
            fresh += EntityPart(flags, xy, b.z, hulls, 0, i);
#endif
            continue;
        }
        const bool agentFound = (e->flags & ENTITY_AGENT) && (static_cast<const Agent*>(e)->classWord & AGENT_DISCOVERED);
        const uint64_t found = e->discovered | (uint64_t)agentFound << 8;
        const uint64_t name = W::NameSum(e->name, sizeof e->name);
        all += EntityPart(flags | found << 32, xy, b.z, hulls, name, byNumber ? LevelNumberOf(e) : i);
        const uint8_t bits[ENTITY_GROUPS] = {W::Fold(W::Multiply(name ^ W::KEYS[0], flags ^ W::KEYS[1])),
                                             W::Fold(W::Multiply(xy ^ W::KEYS[2], b.z ^ W::KEYS[3])),
                                             W::Fold(W::Multiply(hulls ^ W::KEYS[4], W::KEYS[5])),
                                             W::Fold(W::Multiply(found ^ W::KEYS[6], W::KEYS[7]))};
        digest->entities.push_back((uint8_t)((bits[0] & 0x0f) | bits[1] << 4));
        digest->entities.push_back((uint8_t)((bits[2] & 0x0f) | bits[3] << 4));
    }
#if KEPT_SUMS_CHECKED
    if (!entities && fresh != all) KeptSumDiffers("the entities' parts");
#endif
    return all ^ listed.size();
}

// Whether a name is the one kept, compared a word at a time up to the word that ends it (what
// follows the end in that word is compared too: a difference there only costs a sum again).
inline bool SameName(const char* kept, const char* now, size_t room)
{
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
    size_t at = 0;
    for (; at + 8 <= room; at += 8) {
        uint64_t a, b;
        memcpy(&a, kept + at, 8);
        memcpy(&b, now + at, 8);
        if (a != b) return false;
        if ((a - ONES) & ~a & HIGHS) return true;
    }
    return memcmp(kept + at, now + at, room - at) == 0;
}

// Where the bag's sum takes its held items' names: in each slot's part (the marked sum), apart
// from the slots as a word of their own (the sums taken with the entities' digests of the sum
// recorded now), or not at all (its ticks' sums).
enum class BagNames { IN_EACH_SLOT, APART, LEFT_OUT };

inline uint64_t SlotPart(uint64_t stack, uint64_t name, uint64_t slot)
{
    using W = WideSumming;
    return W::Multiply(stack ^ W::KEYS[0], slot ^ W::KEYS[1]) ^ W::Multiply(name ^ W::KEYS[2], slot ^ W::KEYS[3]);
}

// Each slot of the bag, keyed by its place: its stack (~0 for an empty slot) and, with the names
// in each slot, its item's name.
uint64_t BagSlotsSum(bool names)
{
    using W = WideSumming;
    // The bag's slots and its items' stacks count their writes (SummedInBag): while the count
    // stands and the bag is the same one, the slots and stacks are what they were when last
    // summed, and only the held items' names (which are not counted) are compared again.
    constexpr size_t SLOTS = Bag::SLOT_COUNT;
    struct HeldSlot {
        uint32_t slot;
        uint64_t part;
        char name[sizeof(Entity::name)];
    };
    // Plain data, so that the thread's copy is reached without a guard.
    struct KeptBag {
        bool taken;
        const Bag* bag;
        uint64_t writes;
        HeldSlot held[SLOTS];
        size_t heldCount;
        uint64_t sum;  // every slot's part, together
    };
    thread_local KeptBag keptByNames[2];
    KeptBag& kept = keptByNames[names];
    const EntitySums& counts = TheEntitySums;
    auto heldPart = [&](const HeldSlot& held) {
        const Item* item = PlayerBag->slots[held.slot].item;
        return SlotPart((uint32_t)item->stackCount, names ? W::NameSum(item->name, sizeof item->name) : 0, held.slot);
    };
    if (!kept.taken || kept.bag != PlayerBag || kept.writes != counts.bagWrites) {
        kept.heldCount = 0;
        kept.sum = 0;
        for (uint32_t slot = 0; slot < SLOTS; ++slot) {
            const Item* item = PlayerBag->slots[slot].item;
            if (!item) {
                kept.sum += SlotPart(~0ull, 0, slot);
                continue;
            }
            HeldSlot& held = kept.held[kept.heldCount++];
            held.slot = slot;
            memcpy(held.name, item->name, sizeof held.name);
            held.part = heldPart(held);
            kept.sum += held.part;
        }
        kept.taken = true;
        kept.bag = PlayerBag;
        kept.writes = counts.bagWrites;
    } else if (names) {
        for (size_t i = 0; i < kept.heldCount; ++i) {
            HeldSlot& held = kept.held[i];
            const Item* item = PlayerBag->slots[held.slot].item;
            if (SameName(held.name, item->name, sizeof held.name)) continue;
            memcpy(held.name, item->name, sizeof held.name);
            kept.sum -= held.part;
            held.part = heldPart(held);
            kept.sum += held.part;
        }
    }
#if KEPT_SUMS_CHECKED
    uint64_t fresh = 0;
    for (uint32_t slot = 0; slot < SLOTS; ++slot) {
        const Item* item = PlayerBag->slots[slot].item;
        fresh += item ? SlotPart((uint32_t)item->stackCount, names ? W::NameSum(item->name, sizeof item->name) : 0, slot)
                      : SlotPart(~0ull, 0, slot);
    }
    if (fresh != kept.sum) KeptSumDiffers("the bag's slots");
#endif
    return kept.sum;
}

// The held items' names apart from their slots, each keyed by its slot, taken afresh.
uint64_t BagNamesSum()
{
    using W = WideSumming;
    uint64_t names = 0;
    for (uint32_t slot = 0; slot < (uint32_t)Bag::SLOT_COUNT; ++slot)
        if (const Item* item = PlayerBag->slots[slot].item)
            names += W::Multiply(W::NameSum(item->name, sizeof item->name) ^ W::KEYS[6], slot ^ W::KEYS[7]);
    return names;
}

// Each slot of the bag and each pattern learnt or not: the slots side by side, keyed by their
// place, and the patterns a bit each, sixty-four to a mix. The words the player's group stirs
// in, into `words`; their count.
constexpr size_t BAG_AND_PATTERN_WORDS = 4;
size_t BagAndPatternWords(uint64_t words[BAG_AND_PATTERN_WORDS], BagNames names)
{
    size_t n = 0;
    words[n++] = BagSlotsSum(names == BagNames::IN_EACH_SLOT) ^ (uint64_t)Bag::SLOT_COUNT << 48;
    if (names == BagNames::APART) words[n++] = BagNamesSum();
    // The registry keeps the owned bits as a word (a walk over every type's record would miss
    // the cache once a type, every tick). A full list of 64 types is stirred in as it ends.
    static_assert(MAX_AGENT_TYPES <= 64, "the types' owned bits are one word");
    const AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
    const int types = registry ? registry->types.count : 0;
    uint64_t owned = registry ? registry->OwnedWord() : 0;
    if (types == 64) {
        words[n++] = owned;
        owned = 0;
    }
    words[n++] = owned ^ (uint64_t)types << 48;
    return n;
}

// Taken after every tick of a recorded level: it allocates nothing once the digest it fills has
// held as many entities before.
template <typename Summing>
void DigestWorldBy(WorldDigest* into, bool entities)
{
    WorldDigest& digest = *into;
    digest.entities.clear();
    Summing sum;
    const unsigned rand = RandState();
    sum.AddValue(rand);
    digest.world[WORLD_LEVEL_SEQUENCE] = sum.EndGroup();
    const MwcGenerator mwc = RandomMWCState();
    // The marked sum takes two small values a word (one mix in place of two).
    if constexpr (Summing::MARKED) {
        sum.AddValue((uint64_t)mwc.z | (uint64_t)mwc.w << 32);
    } else {
        sum.AddValue(mwc.z);
        sum.AddValue(mwc.w);
    }
    digest.world[WORLD_PROGRAM_SEQUENCE] = sum.EndGroup();
    sum.AddValue(MissionTime);
    digest.world[WORLD_CLOCK] = sum.EndGroup();
    if constexpr (Summing::MARKED) {
        sum.AddEntities(entities ? SumEntitiesWide(&digest, true, true) : SumEntitiesMarked());
    } else if constexpr (Summing::WIDE) {
        sum.AddEntities(SumEntitiesWide(&digest, entities));
    } else {
        for (Entity* e = TheScene.FirstEntity(SEGMENTS_ALL); e; e = TheScene.NextEntity()) {
            uint8_t bits[ENTITY_GROUPS];
            sum.Add(e->name, strlen(e->name));
            // The selection is the hand's, not the world's: a replay watched with other units
            // selected is the same game.
            const uint32_t flags = e->flags & ~ENTITY_SELECTION;
            sum.AddValue(flags);
            bits[ENTITY_NAME_AND_FLAGS] = sum.EndGroup();
            const Vec3 at = e->GetPosition();
            sum.AddValue(at);
            bits[ENTITY_PLACE] = sum.EndGroup();
            // Side by side, the same bytes as one after the other.
            const float hull[2] = {e->health, e->shield};
            sum.AddValue(hull);
            bits[ENTITY_HEALTH] = sum.EndGroup();
            sum.AddValue(e->discovered);
            const bool agentFound = (e->flags & ENTITY_AGENT) && (static_cast<Agent*>(e)->classWord & AGENT_DISCOVERED);
            sum.AddValue(agentFound);
            bits[ENTITY_FOUND] = sum.EndGroup();
            if (!entities) continue;
            digest.entities.push_back((uint8_t)((bits[0] & 0x0f) | bits[1] << 4));
            digest.entities.push_back((uint8_t)((bits[2] & 0x0f) | bits[3] << 4));
        }
        TheScene.EndIteration();
    }
    const FogGrids& fog = TheMinimap.fog;
    // One kept run for each grid.
    thread_local KeptRun seen, markers;
    if (!Summing::WIDE || entities) {
        sum.AddBulk(fog.everSeen, fog.writes, &seen);
        sum.AddBulk(fog.markers, fog.writes, &markers);
    }
    digest.world[WORLD_FOG] = sum.EndGroup();
    for (auto* node = TheObjectives ? TheObjectives->list.head : nullptr; node; node = node->next) {
        if constexpr (Summing::MARKED) {
            sum.AddValue(ObjectiveWord(*node->value));
        } else {
            sum.AddValue(node->value->flags);
            sum.AddValue(node->value->count);
        }
    }
    digest.world[WORLD_OBJECTIVES] = sum.EndGroup();
    if (TheEvents) {
        if constexpr (Summing::MARKED) {
            sum.AddValue((uint32_t)TheEvents->enemyDiscovered | (uint32_t)TheEvents->oreDiscovered << 8);
        } else {
            sum.AddValue(TheEvents->enemyDiscovered);
            sum.AddValue(TheEvents->oreDiscovered);
        }
        for (const std::string& name : TheEvents->Retired()) sum.Add(name.c_str(), name.size() + 1);
    }
    digest.world[WORLD_EVENTS] = sum.EndGroup();
    if (const PlayerProfile* p = GetPlayerProfile()) {
        const float amounts[] = {p->ore, p->fuel, p->oreGained, p->fuelGained};
        const int counts[] = {p->credits, p->experience, p->unitsInUse, p->unitControl};
        sum.AddValue(amounts);
        sum.AddValue(counts);
    }
    // The bag, slot by slot, and the patterns learnt: what the commonest orders change.
    if constexpr (Summing::WIDE) {
        // The names at the checks: with the entities' digests (a check kept without them, or of
        // a level that lists none, is compared as a tick's sum).
        const BagNames names = !Summing::NAMES_AT_CHECKS                ? BagNames::IN_EACH_SLOT
                               : entities && !digest.entities.empty() ? BagNames::APART
                                                                      : BagNames::LEFT_OUT;
        uint64_t words[BAG_AND_PATTERN_WORDS];
        const size_t n = BagAndPatternWords(words, names);
        for (size_t i = 0; i < n; ++i) sum.group = WordSumming::Stir(sum.group, words[i]);
    } else {
        for (const BagSlot& slot : PlayerBag->slots) {
            const Item* item = slot.item;
            const int32_t stack = item ? item->stackCount : -1;
            sum.AddValue(stack);
            if (item) sum.Add(item->name, strlen(item->name));
        }
        if (TheGame && TheGame->agentTypes)
            for (auto* node = TheGame->agentTypes->types.head; node; node = node->next) {
                const bool owned = node->value && (node->value->flags & AGENT_TYPE_OWNED);
                sum.AddValue(owned);
            }
    }
    digest.world[WORLD_PLAYER] = sum.EndGroup();
    digest.sum = sum.Whole();
}

// A tick's sum without the entities' digests, as DigestWorldBy takes it, for a fraction of its
// work: each of the level's own groups is kept between ticks with what it was taken of, and a
// group whose words are the same as last tick's adds the sum and byte kept, for a compare in
// place of the mixing. What the words are read from is read afresh every tick (the bag's slots
// and stacks and the events' retired names through their counts of writes), so no change can
// slip past; the test build takes the sum the long way beside it every tick.
struct KeptTickGroup {
    bool taken;
    uint64_t sum;
    uint8_t byte;
    void Take(const WordSumming& summed)
    {
        taken = true;
        sum = summed.group;
        byte = WideSumming::Fold(summed.group);
    }
};
// Plain data, so that the thread's copy is reached without a guard.
struct KeptTick {
    KeptTickGroup groups[WORLD_GROUPS];
    uint64_t levelSequence, programSequence, clock;
    // The whole sum after the two sequences' groups, while both stand.
    uint64_t afterSequences;
    uint64_t objectives[Objectives::MAX_OBJECTIVES];
    size_t objectiveCount;
    const EventManager* events;
    uint64_t eventFlags, retiredWrites;
    uint64_t player[4 + BAG_AND_PATTERN_WORDS];
    size_t playerWords;
    // The level groups' share of the side-by-side whole, as last taken, and what they were
    // taken with.
    uint64_t levelGroups;
    uint8_t levelBytes[WORLD_PLAYER - WORLD_FOG + 1];
    bool stampTaken;
    // Every word a number: compared all at once, without a branch.
    struct Stamp {
        uint64_t levelWrites, bagWrites, owned, objectivesListed, types;
        uintptr_t objectives, objectivesHead, objectivesTail, events, profile, bag, registry;
        bool Same(const Stamp& o) const
        {
            return ((levelWrites ^ o.levelWrites) | (bagWrites ^ o.bagWrites) | (owned ^ o.owned) |
                    (objectivesListed ^ o.objectivesListed) | (types ^ o.types) | (objectives ^ o.objectives) |
                    (objectivesHead ^ o.objectivesHead) | (objectivesTail ^ o.objectivesTail) | (events ^ o.events) |
                    (profile ^ o.profile) | (bag ^ o.bag) | (registry ^ o.registry)) == 0;
        }
    } stamp;
};

// The test build takes a kept tick's sum the long way beside it: the marks are taken, so the
// entities' total is the same one.
template <typename Summing>
void CheckTheKeptTick([[maybe_unused]] const WorldDigest& digest)
{
#if KEPT_SUMS_CHECKED
    thread_local WorldDigest fresh;
    DigestWorldBy<Summing>(&fresh, false);
    if (fresh.sum != digest.sum || memcmp(fresh.world, digest.world, WORLD_GROUPS) != 0)
        KeptSumDiffers("the level's groups, kept between ticks");
#endif
}

// The fog's, the objectives', the events' and the player's groups, each kept anew where its
// words changed; whether any was.
bool KeepLevelGroups(KeptTick& kept, BagNames names)
{
    KeptTickGroup* groups = kept.groups;
    bool changed = false;
    // The fog's grids are summed with the entities' digests alone: the group is empty here.
    if (!groups[WORLD_FOG].taken) {
        groups[WORLD_FOG].Take(WordSumming());
        changed = true;
    }

    // The objectives' words compared as they are read; from the first that differs, kept anew.
    bool same = groups[WORLD_OBJECTIVES].taken, overflow = false;
    size_t count = 0;
    for (auto* node = TheObjectives ? TheObjectives->list.head : nullptr; node; node = node->next, ++count) {
        const uint64_t word = ObjectiveWord(*node->value);
        if (count >= Objectives::MAX_OBJECTIVES) {
            same = false;
            overflow = true;
            break;
        }
        if (same && count < kept.objectiveCount && kept.objectives[count] == word) continue;
        same = false;
        kept.objectives[count] = word;
    }
    if (!same || count != kept.objectiveCount) {
        WordSumming summed;
        if (!overflow) {
            for (size_t i = 0; i < count; ++i) summed.AddValue(kept.objectives[i]);
            kept.objectiveCount = count;
        } else {
            // More than a list holds: summed as read, and nothing kept.
            for (auto* node = TheObjectives->list.head; node; node = node->next)
                summed.AddValue(ObjectiveWord(*node->value));
            kept.objectiveCount = ~(size_t)0;
        }
        groups[WORLD_OBJECTIVES].Take(summed);
        changed = true;
    }

    const EventManager* events = TheEvents;
    const uint64_t eventFlags = events ? ((uint32_t)events->enemyDiscovered | (uint32_t)events->oreDiscovered << 8) : 0;
    // The events' list of retired names counts its changes among the level's writes.
    const uint64_t retiredWrites = TheEntitySums.levelWrites;
    if (!groups[WORLD_EVENTS].taken || kept.events != events || kept.eventFlags != eventFlags ||
        kept.retiredWrites != retiredWrites) {
        kept.events = events;
        kept.eventFlags = eventFlags;
        kept.retiredWrites = retiredWrites;
        WordSumming summed;
        if (events) {
            summed.AddValue((uint32_t)eventFlags);
            for (const std::string& name : events->Retired()) summed.Add(name.c_str(), name.size() + 1);
        }
        groups[WORLD_EVENTS].Take(summed);
        changed = true;
    }

    // Filled out with zeros, so that the words are compared whole, unrolled.
    uint64_t player[4 + BAG_AND_PATTERN_WORDS] = {};
    size_t words = 0;
    if (const PlayerProfile* p = GetPlayerProfile()) {
        const float amounts[] = {p->ore, p->fuel, p->oreGained, p->fuelGained};
        const int counts[] = {p->credits, p->experience, p->unitsInUse, p->unitControl};
        memcpy(&player[0], amounts, sizeof amounts);
        memcpy(&player[2], counts, sizeof counts);
        words = 4;
    }
    words += BagAndPatternWords(player + words, names);
    if (words != kept.playerWords || !groups[WORLD_PLAYER].taken || memcmp(player, kept.player, sizeof player) != 0) {
        memcpy(kept.player, player, sizeof player);
        kept.playerWords = words;
        WordSumming summed;
        for (size_t i = 0; i < words; ++i) summed.AddValue(player[i]);
        groups[WORLD_PLAYER].Take(summed);
        changed = true;
    }
    return changed;
}

// The marked sum's tick (replays of format 5): its whole a chain through the groups.
void DigestTickMarked(WorldDigest* digest)
{
    thread_local KeptTick kept;
    KeptTickGroup* groups = kept.groups;
    uint64_t whole = FNV_START;
    auto add = [&](int group) {
        whole = WordSumming::Stir(whole, groups[group].sum);
        digest->world[group] = groups[group].byte;
    };
    // A group of one word; whether it was taken anew.
    auto single = [&](int group, uint64_t word, uint64_t* keptWord) {
        if (groups[group].taken && *keptWord == word) return false;
        *keptWord = word;
        WordSumming summed;
        summed.AddValue(word);
        groups[group].Take(summed);
        return true;
    };
    const MwcGenerator mwc = RandomMWCState();
    // Both taken, whichever changed.
    const bool levelSequence = single(WORLD_LEVEL_SEQUENCE, RandState(), &kept.levelSequence);
    const bool programSequence = single(WORLD_PROGRAM_SEQUENCE, (uint64_t)mwc.z | (uint64_t)mwc.w << 32, &kept.programSequence);
    if (levelSequence || programSequence) {
        add(WORLD_LEVEL_SEQUENCE);
        add(WORLD_PROGRAM_SEQUENCE);
        kept.afterSequences = whole;
    } else {
        whole = kept.afterSequences;
        digest->world[WORLD_LEVEL_SEQUENCE] = groups[WORLD_LEVEL_SEQUENCE].byte;
        digest->world[WORLD_PROGRAM_SEQUENCE] = groups[WORLD_PROGRAM_SEQUENCE].byte;
    }
    uint32_t clockBits;
    memcpy(&clockBits, &MissionTime, sizeof clockBits);
    single(WORLD_CLOCK, clockBits, &kept.clock);
    add(WORLD_CLOCK);
    whole = WordSumming::Stir(whole, SumEntitiesMarked());
    KeepLevelGroups(kept, BagNames::IN_EACH_SLOT);
    for (int group : {WORLD_FOG, WORLD_OBJECTIVES, WORLD_EVENTS, WORLD_PLAYER}) add(group);
    digest->entities.clear();
    digest->sum = whole;
    CheckTheKeptTick<MarkedSumming>(*digest);
}

// The tick of the sum recorded now: the sequences and the clock taken every tick (a word each,
// as cheap to mix as to compare), the level's own groups kept, and the whole side by side.
void DigestTickSideBySide(WorldDigest* digest)
{
    thread_local KeptTick kept;
    auto one = [](uint64_t word) { return WordSumming::Stir(FNV_START, word); };
    const MwcGenerator mwc = RandomMWCState();
    uint32_t clockBits;
    memcpy(&clockBits, &MissionTime, sizeof clockBits);
    const uint64_t levelSequence = one(RandState()), programSequence = one((uint64_t)mwc.z | (uint64_t)mwc.w << 32),
                   clock = one(clockBits);
    digest->world[WORLD_LEVEL_SEQUENCE] = WideSumming::Fold(levelSequence);
    digest->world[WORLD_PROGRAM_SEQUENCE] = WideSumming::Fold(programSequence);
    digest->world[WORLD_CLOCK] = WideSumming::Fold(clock);
    const uint64_t entities = SumEntitiesMarked();
    const KeptTickGroup* groups = kept.groups;
    // The objectives, the events and the profile count their writes (SummedInLevel, and the
    // objectives' and events' lists as they change), the bag its own: while the counts stand and
    // the records are the same ones, what the level's groups read is what they read last, and a
    // quiet tick reads nothing more of them.
    const Objectives* listing = TheObjectives;
    const AgentTypeRegistry* registry = TheGame ? TheGame->agentTypes : nullptr;
    const KeptTick::Stamp stamp = {TheEntitySums.levelWrites,
                                   TheEntitySums.bagWrites,
                                   registry ? registry->OwnedWord() : 0,
                                   (uint64_t)(listing ? listing->list.count : 0),
                                   (uint64_t)(registry ? registry->types.count : 0),
                                   (uintptr_t)listing,
                                   (uintptr_t)(listing ? listing->list.head : nullptr),
                                   (uintptr_t)(listing ? listing->list.tail : nullptr),
                                   (uintptr_t)TheEvents,
                                   (uintptr_t)GetPlayerProfile(),
                                   (uintptr_t)PlayerBag,
                                   (uintptr_t)registry};
    if (!kept.stampTaken || !stamp.Same(kept.stamp)) {
        if (KeepLevelGroups(kept, BagNames::LEFT_OUT)) {
            const uint64_t sums[WORLD_GROUPS] = {0, 0, 0, groups[WORLD_FOG].sum, groups[WORLD_OBJECTIVES].sum,
                                                 groups[WORLD_EVENTS].sum, groups[WORLD_PLAYER].sum};
            kept.levelGroups = LevelGroupsPart(sums);
            for (int group = WORLD_FOG; group <= WORLD_PLAYER; ++group) kept.levelBytes[group - WORLD_FOG] = groups[group].byte;
        }
        kept.stamp = stamp;
        kept.stampTaken = true;
    }
    memcpy(digest->world + WORLD_FOG, kept.levelBytes, sizeof kept.levelBytes);
    digest->entities.clear();
    digest->sum = SideBySideWhole(levelSequence, programSequence, clock, entities, kept.levelGroups);
    CheckTheKeptTick<NamesAtChecksSumming>(*digest);
}

}  // namespace

void DigestWorld(WorldDigest* into, WorldSumKind kind, bool entities)
{
    if (kind == WORLD_SUM_BYTES) DigestWorldBy<ByteSumming>(into, entities);
    else if (kind == WORLD_SUM_WORDS) DigestWorldBy<WordSumming>(into, entities);
    else if (kind == WORLD_SUM_WIDE) DigestWorldBy<WideSumming>(into, entities);
    else if (kind == WORLD_SUM_MARKED && entities) DigestWorldBy<MarkedSumming>(into, entities);
    else if (kind == WORLD_SUM_MARKED) DigestTickMarked(into);
    else if (entities) DigestWorldBy<NamesAtChecksSumming>(into, entities);
    else DigestTickSideBySide(into);
}

WorldDigest DigestWorld(WorldSumKind kind)
{
    WorldDigest digest;
    DigestWorld(&digest, kind);
    return digest;
}

uint64_t WorldChecksum(WorldSumKind kind) { return DigestWorld(kind).sum; }

std::string WorldGroupDifference(const uint8_t* recorded, const WorldDigest& now)
{
    for (int group : {WORLD_LEVEL_SEQUENCE, WORLD_PROGRAM_SEQUENCE, WORLD_CLOCK, WORLD_PLAYER, WORLD_FOG, WORLD_OBJECTIVES,
                      WORLD_EVENTS})
        if (recorded[group] != now.world[group]) return WORLD_GROUP_NAMES[group];
    return std::string();
}

std::string FirstDifference(const WorldDigest& recorded, const WorldDigest& now)
{
    // The sequences and the clock first: a level that drew once more, or ran a tick more, parts
    // there before any entity shows it.
    for (int group : {WORLD_LEVEL_SEQUENCE, WORLD_PROGRAM_SEQUENCE, WORLD_CLOCK})
        if (recorded.world[group] != now.world[group]) return WORLD_GROUP_NAMES[group];
    const std::vector<Entity*> entities = LevelEntities();
    const size_t common = std::min(recorded.EntityCount(), now.EntityCount());
    for (size_t i = 0; i < common; ++i)
        for (int group = 0; group < ENTITY_GROUPS; ++group) {
            if (recorded.EntityGroupBits(i, group) == now.EntityGroupBits(i, group)) continue;
            const Entity* e = i < entities.size() ? entities[i] : nullptr;
            char text[256];
            snprintf(text, sizeof text, "entity %zu '%s' (level number %u): %s", i, e ? e->name : "?",
                     (unsigned)LevelNumberOf(e), ENTITY_GROUP_NAMES[group]);
            return text;
        }
    // A digest kept without its entities (a level whose leaving changed the world after its
    // last tick) names none.
    if (recorded.EntityCount() != now.EntityCount() && !recorded.entities.empty()) {
        char text[128];
        snprintf(text, sizeof text, "the level holds %zu entities, its game held %zu", now.EntityCount(),
                 recorded.EntityCount());
        return text;
    }
    for (int group : {WORLD_PLAYER, WORLD_FOG, WORLD_OBJECTIVES, WORLD_EVENTS})
        if (recorded.world[group] != now.world[group]) return WORLD_GROUP_NAMES[group];
    return std::string();
}

namespace {

uint64_t HashOf(const char* bytes, size_t size, uint64_t h = FNV_START)
{
    for (size_t i = 0; i < size; ++i) h = (h ^ (unsigned char)bytes[i]) * FNV_PRIME;
    return h;
}

// A stream that hashes what is written to it as it comes, keeping none of it: the level's parts
// are hashed as the save writes them, without their text held in memory.
struct HashingStream {
    uint64_t hash = FNV_START;
    FILE* file = nullptr;

    HashingStream()
    {
        cookie_io_functions_t calls{};
        calls.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
            HashingStream* stream = static_cast<HashingStream*>(cookie);
            stream->hash = HashOf(bytes, size, stream->hash);
            return (ssize_t)size;
        };
        file = fopencookie(this, "w", calls);
    }
    ~HashingStream()
    {
        if (file) fclose(file);
    }
    HashingStream(const HashingStream&) = delete;
    HashingStream& operator=(const HashingStream&) = delete;
    // What was written, hashed whole; 0 for a stream that could not be made.
    uint64_t Hash()
    {
        if (!file) return 0;
        fflush(file);
        return hash;
    }
};

const char* const SAVE_PART_NAMES[SAVE_PARTS] = {
    "the player's profile (ore, fuel, credits, power, the bag, the rig's parts, skills, experience, patterns)",
    "the rig's place, the level's clocks and fog, the shots in the air and the objectives",
    "the ground's resources",
    "the buildings (their queues, upgrades and work)",
    "the units (their orders, AI state, facing and speed)",
    "the items on the ground",
    "the fuel vents",
    "the AI's raids",
    "the visited map"};

}  // namespace

bool SaveDigest::operator==(const SaveDigest& other) const
{
    return std::equal(parts, parts + SAVE_PARTS, other.parts);
}

static_assert(SAVE_VISITED - SAVE_RIG_AND_OBJECTIVES == Scene::LEVEL_PARTS, "a save part for each of the level's");

SaveDigest DigestSave()
{
    SaveDigest digest;
    const std::string profile = GetPlayerProfile()->Text(true);
    digest.parts[SAVE_PROFILE] = HashOf(profile.data(), profile.size());
    // Each part hashed as the save writes it to its file.
    HashingStream streams[Scene::LEVEL_PARTS];
    FILE* files[Scene::LEVEL_PARTS] = {};
    bool opened = true;
    for (int i = 0; i < Scene::LEVEL_PARTS; ++i) opened = (files[i] = streams[i].file) && opened;
    if (opened && !TheScene.IsWalking()) TheScene.WriteLevelParts(files, false);
    for (int i = 0; i < Scene::LEVEL_PARTS; ++i) digest.parts[SAVE_RIG_AND_OBJECTIVES + i] = streams[i].Hash();
    // The visited map is the largest part and seldom changes: its hash is kept with the fog's
    // count of writes and taken again only after one (the test build compares the bytes).
    const FogGrids& fog = TheMinimap.fog;
    thread_local KeptRun visited([](const uint8_t* bytes, size_t size) {
        return HashOf(reinterpret_cast<const char*>(bytes), size);
    });
    digest.parts[SAVE_VISITED] = visited.SumOf(fog.markers, fog.writes);
    return digest;
}

std::string SaveDifference(const SaveDigest& recorded, const SaveDigest& now)
{
    for (int i = 0; i < SAVE_PARTS; ++i)
        if (recorded.parts[i] != now.parts[i]) return std::string("what a save holds of ") + SAVE_PART_NAMES[i];
    return std::string();
}
