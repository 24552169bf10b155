#pragma once
// What the terrain starts on the drawing side. The ground, its pulses, its water and its fog of
// war are the world's; their pictures (the buffers a device loses and makes again, the textures the ground
// is drawn with) are the drawing's, which reads the world. Where the world makes something the
// drawing has to follow, it tells it through these hooks. The terrain's own answers are quiet,
// as a world with no picture; the game puts the drawing's in their place at start-up
// (interface/PlayerAnswers.cpp). A test listens by deriving and installing its own.
#include "host/Maths.h"

class Minimap;
class ScanEffects;
class Terrain;
struct Environment;
struct Image;

// What the drawing keeps along with an object of the world (its place in the device's lists),
// made by the drawing and let go with the object.
class DrawingKeep {
public:
    virtual ~DrawingKeep() = default;
};

class TerrainHooks {
public:
    virtual ~TerrainHooks() = default;
    // The way the sunlight travels, which the light baked into the water's surfaces follows.
    virtual Vec3 LightDirection();
    // Whether the camera sees any of a box (query space). With no camera everything is seen.
    virtual bool BoxInView(const Vec3& min, const Vec3& max);
    // The colour map of that name from the textures package, resampled to width x height (32-bit
    // ARGB); false when there is none (the ground keeps plain white).
    virtual bool ReadColourMap(const char* name, int width, int height, Image* image);
    // A height picture of a kind other than BMP (a scene may name any picture the game reads,
    // such as the shipped JPG and DDS maps), as grey levels (L8) at width x height; false where
    // no reader of its kind is at hand. The world reads BMP files itself.
    virtual bool ReadHeightPicture(const char* path, int width, int height, Image* grey);
    // The terrain worked its ground classes out again (Terrain::RefreshAlpha): the alpha map the
    // ground is drawn with follows; clear starts it from nothing.
    virtual void GroundClassesMade(Terrain& terrain, bool clear);
    // An environment was chosen (Terrain::SetEnvironment), before its ground textures take the
    // slots: the drawing lets go of the slots' textures and loads the environment's, and the
    // ground's effects take its shadow strength.
    virtual void EnvironmentChosen(const Environment& environment);
    // A ground texture for a slot (0 low ground, 1 mid heights, 2 slopes, 3 the normal map) onto
    // every chunk; false, with nothing changed, when it is not loaded (the slot keeps its own).
    virtual bool TakeGroundTexture(Terrain& terrain, const char* name, int slot);
    // The chunks were dressed in an environment (its effect on the ground, its splat atlas on
    // the splats): the drawing loads what they name.
    virtual void GroundDressed(Terrain& terrain, const Environment& environment);
    // A level's ground was created: its buffers go with the device and come back after a reset.
    virtual void GroundCreated(Terrain& terrain);
    // A level's fog of war was made (Minimap::CreateFogOfWar): the drawing makes the pictures it
    // is shown by, the fog texture the ground's and the effects' shaders sample among them, and
    // keeps them with it (Minimap::picture).
    virtual void FogOfWarMade(Minimap& minimap);
    // A level ended (Minimap::OnLevelEnd): the fog's pictures start again from nothing, the
    // ground from above to be drawn again for the next level.
    virtual void FogOfWarEnded(Minimap& minimap);
    // The visited markers were read from a file (Minimap::LoadVisited): the explored area is
    // drawn again from them.
    virtual void VisitedMarksRead(Minimap& minimap);
    // The pulses made the ring mesh they are drawn with: its buffers go with the device and come
    // back after a reset.
    virtual void ScanRingMade(ScanEffects& scans);
};
// The answers in use: the terrain's quiet ones until the game or a test puts its own here.
extern TerrainHooks* TheTerrainHooks;
