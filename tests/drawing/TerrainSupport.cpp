// The terrain tests' world, which the terrain's drawing tests build on, compiled into this
// program too.
#include "tests/terrain/TerrainTestSupport.cpp"
