#pragma once
// A mesh's buffers on the graphics device: per sub-mesh, the vertex and index buffers its
// arrays are uploaded into. They are the device's side of a mesh (render/MeshDevice.cpp makes
// them when the mesh is built with a device or first drawn, and fills them from the sub-mesh
// arrays before each draw); the mesh itself (render/IndexedMesh.h) only holds them, as the
// state the device keeps of it, and lets them go with its sub-meshes.
#include "host/GfxBuffers.h"
#include "render/IndexedMesh.h"

#include <cstdint>
#include <vector>

// A counted device object that one holder keeps: released when the holder lets it go, moved
// but never copied, so a sub-mesh frees exactly the references it took.
template <class T>
class DeviceObjectRef {
public:
    DeviceObjectRef() = default;
    ~DeviceObjectRef() { Reset(); }
    DeviceObjectRef(DeviceObjectRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    DeviceObjectRef& operator=(DeviceObjectRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    DeviceObjectRef(const DeviceObjectRef&) = delete;
    DeviceObjectRef& operator=(const DeviceObjectRef&) = delete;

    T* Get() const { return object_; }
    T** Out() { Reset(); return &object_; }  // for the creating call
    // Holds another reference to object (shared with its other holders).
    void Share(T* object)
    {
        if (object) object->AddRef();
        Reset();
        object_ = object;
    }
    void Reset()
    {
        if (object_) object_->Release();
        object_ = nullptr;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// The buffers of one sub-mesh. They are made when missing or too small for the sub-mesh's
// arrays, and the arrays reach them before the next draw. A copy of a mesh may hold the index
// buffer of its source while both index alike: the first of them to rewrite its indices gets a
// buffer of its own.
struct SubMeshBuffers {
    DeviceObjectRef<GfxVertexBuffer> vertexBuffer;
    DeviceObjectRef<GfxIndexBuffer> indexBuffer;
    bool indexBufferShared = false;
    uint32_t bufferVertices = 0;  // vertices and indices the buffers hold now
    uint32_t bufferIndices = 0;
};

class MeshBuffers final : public MeshDeviceState {
public:
    std::vector<SubMeshBuffers> subMeshes;  // as many as the mesh's sub-meshes, or fewer
};

// Sub-mesh i's buffers, made empty when the mesh has none yet.
SubMeshBuffers& BuffersOf(const IndexedMesh& mesh, int i);
// Sub-mesh i's buffers; null when the mesh holds none for it.
const SubMeshBuffers* HeldBuffersOf(const IndexedMesh& mesh, int i);
