#pragma once
// The level's growth drawn: each instance's merged meshes, and the marker on the instance the
// growth tool has selected.

namespace Growth {
// Every instance's merged meshes for the pass; GRASS instances only with terrain detail on.
void DrawAll(int pass, bool draw);
}  // namespace Growth
