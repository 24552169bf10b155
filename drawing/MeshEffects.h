#pragma once
// The effect manager the meshes draw with: the shaders of every material, and the fallback
// pictures (white, the grid, the pow lookup) they bind from the texture manager. It is the
// drawing's, not the world's: the shell's "effect manager" step makes it after the device and
// frees it after the game, whose level's meshes were bound to its effects. Without a device
// (a verification) nothing is made and the meshes bind no effect.
class EffectManager;

// Makes the effect manager on the graphics device (none without one) and puts it in
// TheEffectManager; always true.
bool StartMeshEffects();
// Lets it go with the values of the last level (the ground's alpha map went with the terrain)
// and closes the shader package: the next game in the same program starts from nothing.
void FreeMeshEffects();
