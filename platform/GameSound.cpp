#include "platform/SoundManager.h"

// The game's sound manager, as the world and the settings reach it: empty until the sound side
// makes one, and in a program that plays no sound at all.
SoundManager* SoundMgr = nullptr;
