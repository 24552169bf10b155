/*
 * Draws every growth instance's merged meshes for a pass with an identity world transform. On pass
 * 0 it then draws a cube at the selected instance's centre and resets to opaque, depth-writing
 * states.
 */
#include "drawing/GrowthDrawing.h"

#include "host/GfxTypes.h"
#include "levelgen/Growth.h"
#include "mechanics/Scene.h"
#include "platform/ConfigFile.h"
#include "render/Camera.h"
#include "render/GraphicsDevice.h"
#include "render/IndexedMesh.h"
#include "render/RenderStateCache.h"

namespace Growth {

void DrawAll(int pass, bool draw)
{
    if (!draw || !TheGrowthDB) return;
    // With no config loaded, terrain detail counts as on, so grass is drawn.
    const bool detail = !Config || Config->terrainDetail;
    // The merged meshes hold their objects where they stand in the world.
    MatrixIdentity(&WorldMatrix);
    MeshRenderPosition = Vec3();
    if (Graphics) Graphics->SetTransform(TS_WORLD, &WorldMatrix);
    for (GrowthInstance* instance : TheGrowthDB->instances) {
        if (!detail && instance->definition && instance->definition->algorithm == GROWTH_GRASS) continue;
        for (GrowthInstance::Merged& m : instance->merged) m.mesh->Render(pass, false);
    }
    if (pass != 0) return;
    GrowthInstance* selected = TheGrowthDB->selected;
    // The marker needs the marker flag, a selected instance and a "cube" primitive with a mesh; if
    // any is missing, no cube is drawn.
    Entity* cube = GrowthMarkerShown && selected ? TheScene.FindPrimitive("cube") : nullptr;
    if (cube && cube->mesh) {
        MatrixTranslation(&WorldMatrix, selected->centre.x, selected->centre.y, selected->centre.z);
        MeshRenderPosition = selected->centre;
        if (Graphics) Graphics->SetTransform(TS_WORLD, &WorldMatrix);
        cube->mesh->Render(pass, false);
    }
    // These states are left set whether or not the cube was drawn.
    RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStates.SetRenderState(RS_ALPHATESTENABLE, 0);
    RenderStates.SetRenderState(RS_SRCBLEND, BLEND_ONE);
    RenderStates.SetRenderState(RS_DESTBLEND, BLEND_ZERO);
    RenderStates.SetRenderState(RS_ZWRITEENABLE, 1);
}

}  // namespace Growth
