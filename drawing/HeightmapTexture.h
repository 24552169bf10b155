#pragma once
// The heightmap's mirror on the device: the dynamic texture "dyn_heightmap", one byte a texel,
// the grid as grey levels (Heightmap::HeightToByte). The terrain editor draws its brush strokes
// on it and reads them back into the grid. Everything here does nothing while there is no
// texture (no device, or one that could not be made).
class Heightmap;

// Finds or makes "dyn_heightmap" at the grid's size and uploads the grid; nothing when the map
// has its texture already.
void RefreshHeightTexture(Heightmap& map);
// Writes every cell to its texel.
void UploadHeightTexture(Heightmap& map);
// One texel from a height; cells outside the grid are skipped. False when nothing was written
// (no texture, or one that will not lock).
bool SetHeightTexel(Heightmap& map, int x, int y, float h);
// A brush stroke on the texture only, square of side size around (cx, cy): mode 0 raises with a
// linear falloff, 1 sets the height amount inside the radius, 2 adds amount inside it. False
// when the texture cannot be drawn on (none, or one that will not lock).
bool BrushHeightTexture(Heightmap& map, float amount, int size, int cx, int cy, int mode);
// Reads the texels of a square back into the grid: size 0 means the square of side width from
// (0, 0), any other size the square of that side around (cx, cy).
void ReadHeightTextureBack(Heightmap& map, int size, int cx, int cy);
