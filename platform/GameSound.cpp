/*
 * Defines SoundPlayer's destructor out of line and the global SoundMgr pointer, null until
 * assigned.
 */
#include "platform/SoundPlayer.h"

SoundPlayer::~SoundPlayer() = default;

SoundPlayer* SoundMgr = nullptr;
