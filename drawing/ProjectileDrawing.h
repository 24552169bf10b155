#pragma once
// What the player sees of the attacks in flight: the shots, the beams and the tracers, drawn
// between the world's last two ticks, and the pieces a destroyed thing throws.
class ProjectileSystem;

// The beams' pictures: the laser's three frames, the lightning's and the enemy's red lightning.
constexpr int BEAM_PICTURES = 9;
extern const char* const BEAM_PICTURE_PATHS[BEAM_PICTURES];
// The beams' pictures, made by the first frame that draws a beam on a device (true when every
// one has its texture); freed with the game's drawing, before the device.
bool LoadBeamPictures();
void ReleaseBeamPictures();
// Projectile meshes, then the laser and lightning beams and the tracers.
void DrawProjectiles(const ProjectileSystem& system);
// The debris pieces, in the game's entity pass.
void DrawDebris(const ProjectileSystem& system, int pass);
