#pragma once
// The world's game, which shows no loading screen: the phases of a load it would show, a line
// each, in their order.
#include "mechanics/GameMechanics.h"

#include <string>

class PhaseRecordingGame : public GameMechanics {
public:
    void ShowLoadingScreen(const char* text, float, bool) override { phases += std::string(text) + "\n"; }

    std::string phases;
};
