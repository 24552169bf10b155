#pragma once
// What the world tells the player (the lines the game shows on its message bar), heard through
// the line for the player of the combat hooks; everything else answered as the world's own.
#include "world/AgentCombat.h"

#include <algorithm>
#include <string>
#include <vector>

struct ToldLines : CombatHooks {
    void TellPlayer(const char* text, float) override { lines.push_back(text); }
    // How often that line was told.
    int Count(const std::string& line) const { return (int)std::count(lines.begin(), lines.end(), line); }
    std::string Newest() const { return lines.empty() ? "" : lines.back(); }

    std::vector<std::string> lines;
};
