/*
 * Keeps the alert pings in a pooled list of fixed capacity. Add replaces any ping of the same
 * entity and appends the new one, Step ages every ping once per minimap picture and unlinks the
 * expired, and Remove finds one by near-equal value. The two static helpers hold no list state:
 * PulseSize sizes a marker from its remaining time, and FindDestination reads where a selection is
 * headed.
 */
#include "terrain/MinimapPings.h"

#include "world/Agent.h"
#include "world/Building.h"

#include <cmath>

namespace {

bool SamePing(const Ping& a, const Ping& b)
{
    const float e = 0.001f;
    return std::fabs(a.position.x - b.position.x) <= e && std::fabs(a.position.y - b.position.y) <= e &&
           std::fabs(a.position.z - b.position.z) <= e && a.kind == b.kind && a.entityId == b.entityId;
}

}  // namespace

PingList::PingList()
{
    list.Init(CAPACITY);
}

bool PingList::Add(const Vec3& position, int kind, int entityId, float time, int frame)
{
    // The capacity check comes before the replacement, so a full list drops the new ping even when
    // it would replace one of the same entity.
    if (list.count >= CAPACITY) return false;
    for (PooledList<Ping>::Node* node = list.head; node; node = node->next)
        if (node->value.entityId == entityId) {
            Remove(node->value);
            break;
        }
    if (kind == PING_DAMAGE) {
        lastAlertPosition = position;
        lastAlertFrame = frame;
    }
    Ping ping;
    ping.position = position;
    ping.kind = kind;
    ping.timeLeft = time;
    ping.entityId = entityId;
    return list.PushBack(ping);
}

bool PingList::Remove(const Ping& ping)
{
    PooledList<Ping>::Node* previous = nullptr;
    // The previous node is carried along because unlinking a node needs its predecessor.
    for (PooledList<Ping>::Node* node = list.head; node; previous = node, node = node->next)
        if (SamePing(node->value, ping)) {
            list.Unlink(previous, node);
            return true;
        }
    return false;
}

void PingList::RemoveAll()
{
    list.Clear();
    // The last alert's position is kept; only its frame goes back to 0.
    lastAlertFrame = 0;
}

void PingList::Step()
{
    PooledList<Ping>::Node* previous = nullptr;
    PooledList<Ping>::Node* node = list.head;
    while (node) {
        // The next node is taken before any unlink, so removing the current one does not end the
        // walk.
        PooledList<Ping>::Node* next = node->next;
        node->value.timeLeft -= STEP;
        if (node->value.timeLeft <= 0.0f)
            list.Unlink(previous, node);
        else
            previous = node;
        node = next;
    }
}

// Within each second of timeLeft, t rises from near 0 to 40 as the fraction runs down. For
// timeLeft 1.75 on 1024 x 768, the fraction is 0.75 and t is 10, so width is 10 + 112 = 122 and
// height is 7 + 111 = 118.
void PingList::PulseSize(float timeLeft, int ws, int hs, int* width, int* height)
{
    // The pulse grows from nothing to 40 once a second.
    float t = 40.0f * (1.0f - std::fmod(timeLeft, 1.0f));
    int k = (int)t;
    *width = (int)((float)(k * ws) / 1024.0f) + (int)(0.109375f * (float)ws);
    *height = (int)((float)((int)(0.75f * t) * hs) / 768.0f) + (int)(0.145833f * (float)hs);
}

bool PingList::FindDestination(Entity* selected, Vec3* destination, Vec3* waypoints, int max, int* waypointCount)
{
    *waypointCount = 0;
    if (!selected) return false;
    if (selected->flags & ENTITY_BUILDING) {
        Building* building = static_cast<Building*>(selected);
        if (!(building->stateFlags & BUILDING_RALLY_POINT)) return false;
        *destination = building->rallyPoint;
        return true;
    }
    if (!(selected->flags & ENTITY_AGENT)) return false;
    Agent* agent = static_cast<Agent*>(selected);
    if (!agent->HasStanceBits()) return false;
    *destination = agent->moveTarget;
    for (const PooledList<Vec3>::Node* node = agent->moveQueue.Points().head; node && *waypointCount < max;
         node = node->next)
        waypoints[(*waypointCount)++] = node->value;
    return true;
}
