// These tests draw the world as the player's game draws it, with its screens beside it (the
// message bar, the Scan button, the mission's windows, the tools): the game's answers to the
// simulation's hooks are in place for the whole program, as in the game.
#include "tests/gui/GameAnswersInstalled.h"
