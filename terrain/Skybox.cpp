#include "terrain/Skybox.h"

#include "render/MeshLibrary.h"

IndexedMesh* Skybox::mesh = nullptr;
TextureRecord* Skybox::texture = nullptr;

namespace {

constexpr const char* SKY_MESH = "data/Skys/skybox.txt";

}  // namespace

void Skybox::Load(const char* name)
{
    if (!name || !name[0]) name = SKY_MESH;
    mesh = TheMeshLibrary ? TheMeshLibrary->GetMesh(name, 0, true, false) : nullptr;
    // The drawing fetches the sky's texture when it first draws it.
    texture = nullptr;
}
