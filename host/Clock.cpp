#include "host/Clock.h"

#include "host/System.h"

#include <time.h>

// The machine's steady counter in nanoseconds, unslewed where the system offers it.
static uint64_t Counter()
{
    timespec now;
#ifdef CLOCK_MONOTONIC_RAW
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0)
#endif
        clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

static uint64_t Frequency()
{
    return 1000000000u;
}

const ClockSource* SystemClock()
{
    static const ClockSource clock = {Counter, Frequency, TimeGetTimeMs};
    return &clock;
}
