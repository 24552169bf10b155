#pragma once
// The particles that show the world's effects, and the answers to the world's effect hooks
// (world/Effects.h) that start and stop them. The shell makes the particle manager after the
// device and frees it before, and installs the answers with the player's (InstallPlayerAnswers).
class EffectHooks;
class ParticleManager;

// The particle manager in use: the templates and the live systems; null before the shell's
// step makes it and after it frees it (then the world's effects show nothing).
extern ParticleManager* TheParticles;

// Makes the particle manager, reading the shipped definitions; frees it again.
bool StartParticles();
void FreeParticles();

// The answers that start the world's effects as particle systems of TheParticles.
EffectHooks* DrawnEffectAnswers();
