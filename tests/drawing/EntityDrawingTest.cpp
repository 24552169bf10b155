// An entity's mesh drawn: the selection's tint and the hit's flash light it, and the ambient
// light goes back afterwards.
#include "drawing/WorldFrame.h"
#include "render/IndexedMesh.h"
#include "render/RenderStateCache.h"
#include "world/Entity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The ambient light each draw of a mesh saw, and whether it went through the fixed pipeline.
struct MeshDraw {
    uint32_t ambient;
    bool fixedFunction;
};

// Of all the states sent to it, only RS_AMBIENT is kept; the other setters do nothing.
class AmbientRecorder : public RenderStateTarget {
public:
    void SetRenderState(uint32_t state, uint32_t value) override
    {
        if (state == RS_AMBIENT) ambient = value;
    }
    void SetTextureStageState(uint32_t, uint32_t, uint32_t) override {}
    void SetSamplerState(uint32_t, uint32_t, uint32_t) override {}
    void SetVertexDeclaration(GfxVertexDeclaration*) override {}
    void SetFVF(uint32_t) override {}
    uint32_t ambient = 0;
};

class DrawnMesh : public IndexedMesh {
public:
    // Holds a reference to the recorder, so each draw reads the ambient value in effect at that
    // moment.
    explicit DrawnMesh(const AmbientRecorder& states) : states_(states) {}
    void Render(int, bool fixedFunction) override { draws.push_back({states_.ambient, fixedFunction}); }
    std::vector<MeshDraw> draws;

private:
    const AmbientRecorder& states_;
};

TEST(EntityDrawing, TheSelectionTintAndTheHitFlashLightTheMeshAndLeaveNoTrace)
{
    AmbientRecorder recorder;
    // The cache is reset before the recorder becomes its target, so every state set during the
    // draws reaches the recorder.
    RenderStates.Reset();
    RenderStates.SetTarget(&recorder);
    struct Case {
        const char* what;
        bool selected;
        uint32_t flash;
        uint32_t ambient;
        bool fixedFunction;
    };
    // A selection wins over a flash. "selected and hit" gets the selection's 0xFF800000 through
    // the usual path, while a flash alone sets the ambient to the flash colour and draws through
    // the fixed pipeline.
    const Case table[] = {
        {"plain", false, 0, 0, false},
        {"selected", true, 0, 0xFF800000, false},
        {"hit", false, 0xFFFFFFFF, 0xFFFFFFFF, true},
        {"selected and hit", true, 0xFFFFFFFF, 0xFF800000, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        DrawnMesh mesh(recorder);
        Entity entity;
        // The selection flag is added only for the selected cases.
        entity.flags |= ENTITY_BORROWED_MESH | (c.selected ? ENTITY_SELECTION : 0);
        entity.ambientOverride = c.flash;
        entity.mesh = &mesh;
        DrawEntityMesh(&entity, 0);
        ASSERT_EQ(mesh.draws.size(), 1u);
        EXPECT_EQ(mesh.draws[0].ambient, c.ambient);
        EXPECT_EQ(mesh.draws[0].fixedFunction, c.fixedFunction);
        if (c.selected || c.flash) {
            // 0xFF000000 is the last ambient value sent after the draw, which is the value
            // restored afterwards.
            EXPECT_EQ(recorder.ambient, 0xFF000000u) << "the ambient light goes back";
        }
        // The stack mesh is detached before `mesh` and `entity` leave scope at the end of the loop
        // body.
        entity.mesh = nullptr;
    }
    // The target is cleared and the cache reset, so later tests never send states to this recorder
    // once it is destroyed.
    RenderStates.SetTarget(nullptr);
    RenderStates.Reset();
}

}  // namespace
