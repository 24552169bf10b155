/*
 * Hands out one shared Animation per name and key, recording each with the mesh it was asked for.
 * A record asked for with loadNow false stays empty until LoadPending finds that its mesh has
 * joints. ForgetMesh clears a mesh from the records so that no later load reads it.
 */
#include "render/AnimLibrary.h"

#include "host/System.h"
#include "render/Animation.h"
#include "render/IndexedMesh.h"
#include "render/MeshFormat.h"

#include <cstring>
#include <string>

AnimLibrary* TheAnimLibrary = nullptr;

AnimLibrary::~AnimLibrary()
{
    if (TheAnimLibrary == this) TheAnimLibrary = nullptr;
}

std::shared_ptr<Animation> AnimLibrary::GetAnimation(const char* name, uint32_t key, const IndexedMesh* mesh, bool loadNow)
{
    // A null name is looked up and stored as the empty text.
    if (!name) name = "";
    for (auto& record : records_)
        if (record->flags == key && strcmp(record->name, name) == 0) return record->animation;
    auto record = std::make_unique<AnimLibraryRecord>();
    CopyText(record->name, sizeof record->name, name);
    // The deferred flag sits in the same word as the caller's key, so LoadPending can find
    // unloaded records by that bit alone.
    record->flags = key | (loadNow ? 0 : ANIM_RECORD_DEFERRED);
    record->mesh = mesh;
    record->animation = std::make_shared<Animation>();
    if (loadNow) LoadAnimation(name, record->animation.get(), mesh);
    std::shared_ptr<Animation> animation = record->animation;
    records_.push_back(std::move(record));
    return animation;
}

bool AnimLibrary::LoadAnimation(const char* name, Animation* animation, const IndexedMesh* mesh)
{
    animation->Clear();
    // One text a thread, its room kept from one file to the next.
    thread_local std::string text;
    if (!ReadAnimEntry(name, &text)) return false;
    return ParseAnimation(&text[0], animation, mesh, name);
}

void AnimLibrary::LoadPending()
{
    for (auto& record : records_) {
        // Records that are not deferred, have no mesh, or whose mesh has no joints yet are skipped
        // and keep their flag for a later call.
        if (!(record->flags & ANIM_RECORD_DEFERRED) || !record->mesh || record->mesh->JointCount() == 0) continue;
        LoadAnimation(record->name, record->animation.get(), record->mesh);
        record->flags &= ~ANIM_RECORD_DEFERRED;
    }
}

void AnimLibrary::ForgetMesh(const IndexedMesh* mesh)
{
    // A record whose mesh is cleared here is skipped by LoadPending from then on, even if its flag
    // is still deferred.
    for (auto& record : records_)
        if (record->mesh == mesh) record->mesh = nullptr;
}
