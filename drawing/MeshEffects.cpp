/*
 * Makes one effect manager on the graphics device and publishes it, with a texture lookup through
 * the texture manager. Freeing it unpublishes only what this file made.
 */
#include "drawing/MeshEffects.h"

#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/GraphicsDevice.h"
#include "render/TextureManager.h"

namespace {

EffectManager* Made = nullptr;

// The effects' fallback pictures come from the texture manager, which keeps them.
GfxBaseTexture* EffectTexture(const char* name)
{
    TextureRecord* record = Textures ? Textures->GetTexture(name) : nullptr;
    return record ? record->texture : nullptr;
}

}  // namespace

bool StartMeshEffects()
{
    if (!Made && Graphics && Graphics->device) {
        Made = new EffectManager(Graphics->device);
        TheEffectManager = Made;
        EffectValues.getTexture = EffectTexture;
    }
    return true;
}

void FreeMeshEffects()
{
    // A different manager installed since is left in place.
    if (Made && TheEffectManager == Made) {
        TheEffectManager = nullptr;
        EffectValues.getTexture = nullptr;
    }
    ForgetLevelEffectValues();
    delete Made;
    Made = nullptr;
    EffectManager::ClosePackage();
}
