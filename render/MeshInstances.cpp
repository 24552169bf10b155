// Instance batches (copies of one placed object baked into one vertex array and drawn with one
// call), meshes draped over the ground, and per-vertex colours.
#include "render/IndexedMesh.h"

#include "host/Log.h"
#include "platform/GameSeam.h"

#include <algorithm>
#include <cmath>

namespace {

// Vec3TransformCoord term for term (the same bits), where a batch's box can have it inline.
Vec3 TransformCoord(const Vec3& v, const Matrix& m)
{
    // Multiplies the point as a row vector by the matrix, with row four as the translation: the
    // point (0,0,0) under an identity matrix whose translation row is (1,2,3) gives x,y,z = 1,2,3
    // and w = 1, so (1,2,3).
    const float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
    const float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    const float z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
    const float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
    // A w of zero would divide by zero, so the point is then returned undivided.
    return w != 0.0f ? Vec3(x / w, y / w, z / w) : Vec3(x, y, z);
}

}  // namespace

// How many copies of material 0 one batch can hold: if MAX_SUBMESH_VERTICES were 65,536, a
// material of 1,000 vertices would give 65, and MAX_MESH_INSTANCES caps the result. A mesh with no
// materials or no vertices gets the full MAX_MESH_INSTANCES.
int IndexedMesh::MaxInstancesPerBatch() const
{
    int vertexCount = materials.empty() ? 0 : materials[0].VertexCount();
    if (vertexCount <= 0) return MAX_MESH_INSTANCES;
    return std::min(MAX_MESH_INSTANCES, MAX_SUBMESH_VERTICES / vertexCount);
}

// Returns the new instance's index, or -1 when the source has other than one submesh or the batch
// is full. A source other than this mesh is cloned into it before the fullness check is made.
int IndexedMesh::AddInstance(const Matrix& matrix, bool rebuildNow, const IndexedMesh* source)
{
    if (source) {
        if (source->SubMeshCount() != 1) return -1;
        if (source != this) Clone(*source);
    }
    if (InstanceCount() >= MaxInstancesPerBatch()) return -1;
    // The whole capacity is reserved on first use, so later push_backs never reallocate.
    // ClearInstances keeps that capacity, so this runs only once per mesh.
    if (instanceMatrices.capacity() == 0) {
        instanceMatrices.reserve(MAX_MESH_INSTANCES);
        instanceFlags.reserve(MAX_MESH_INSTANCES);
    }
    flags |= MESH_INSTANCED;
    instanceMatrices.push_back(matrix);
    instanceFlags.push_back(0);
    // A rebuild here rewrites submesh 0 with its indices, colour preset 0 and no draping.
    if (rebuildNow) Skin(0, true, 0, false);
    return InstanceCount() - 1;
}

void IndexedMesh::ClearInstances()
{
    flags &= ~MESH_INSTANCED;
    instanceMatrices.clear();
    instanceFlags.clear();
}

// Bakes every instance into one vertex array: positions and normals go through the instance
// matrix, colours through the preset and instance flags, and the mesh box is rebuilt. It does
// nothing without materials or instances, or when subMesh is out of range.
void IndexedMesh::Skin(int subMesh, bool rewriteIndices, int preset, bool conformToTerrain)
{
    if (materials.empty() || instanceMatrices.empty()) return;
    if (subMesh < 0 || subMesh >= MaterialCount()) return;
    colourPreset = preset;
    if (SubMeshCount() < MaterialCount()) subMeshes.resize(materials.size());

    const MeshMaterial& material = materials[subMesh];
    const bool drawn = TheMeshDeviceHooks->Draws();
    // A batch rewrites every vertex; the indices only when asked.
    SubMesh& sub = rewriteIndices || !drawn ? subMeshes[subMesh] : DrawnSubMesh(subMesh);
    sub.arraysDeferred = false;
    const int vertexCount = material.VertexCount();
    // 16-bit indices reach 65,536 vertices: instances beyond that are left out of the batch.
    int instances = InstanceCount();
    // With 3,000 vertices and a limit of 65,536, at most 21 copies go into the batch, however many
    // were added.
    if (vertexCount > 0) instances = std::min(instances, MAX_SUBMESH_VERTICES / vertexCount);
    sub.vertexCount = vertexCount;
    sub.triangleCount = material.TriangleCount();
    // When nothing is drawn, only the mesh box is worked out, and no vertex or index arrays are
    // filled.
    if (!drawn) return SkinBounds(subMesh, instances, conformToTerrain);

    if (rewriteIndices) {
        sub.indices.resize((size_t)material.TriangleCount() * 3 * instances);
        uint16_t* out = sub.indices.data();
        for (int k = 0; k < instances; ++k) {
            int base = k * vertexCount;
            // Each copy's indices are shifted by its first vertex (copy 2 of a 100-vertex mesh
            // adds 200). Writing them as 0,2,1 reverses the winding of every triangle.
            for (const MeshTriangle& triangle : material.Triangles()) {
                *out++ = (uint16_t)(triangle.index[0] + base);
                *out++ = (uint16_t)(triangle.index[2] + base);
                *out++ = (uint16_t)(triangle.index[1] + base);
            }
        }
        sub.indicesChanged = true;
    }

    // The box starts inverted and is widened only by the vertices written below, after any
    // draping, so instances beyond the cap add nothing to it.
    boundsMin = Vec3(1000.0f, 1000.0f, 1000.0f);
    boundsMax = Vec3(-1000.0f, -1000.0f, -1000.0f);
    sub.vertices.resize((size_t)vertexCount * instances);
    MeshGpuVertex* out = sub.vertices.data();
    GameSeam& game = GetGameSeam();
    for (int k = 0; k < instances; ++k) {
        const Matrix& m = instanceMatrices[k];
        const uint32_t instanceFlag = instanceFlags[k];
        float multipliers[3];
        GetColourPreset(colourPreset, multipliers);
        // Instance flags 2, 4 and 8 replace the preset colours, checked in that order, so flag 2
        // wins when several are set.
        if (instanceFlag & 2) {
            multipliers[0] = 0.2f, multipliers[1] = 0.8f, multipliers[2] = 1.0f;
        } else if (instanceFlag & 4) {
            multipliers[0] = 1.0f, multipliers[1] = 0.2f, multipliers[2] = 0.2f;
        } else if (instanceFlag & 8) {
            multipliers[0] = 1.0f, multipliers[1] = 1.0f, multipliers[2] = 0.2f;
        }
        for (const MeshVertex& vertex : material.Vertices()) {
            Vec3 p, n;
            Vec3TransformCoord(&p, &vertex.position, &m);
            Vec3TransformNormal(&n, &vertex.normal, &m);
            WriteGpuVertex(vertex, p, n, multipliers, out);
            float ground;
            // Bit 1 of an instance's flags drapes it: each written vertex is lifted to 0.4 above
            // the ground, but only where the height query succeeds.
            if (conformToTerrain && (instanceFlag & 1) &&
                game.GetTerrainHeight(out->position[0], out->position[2], 0, &ground))
                out->position[1] = ground + 0.4f;
            Vec3 written(out->position);
            Vec3Minimize(&boundsMin, &boundsMin, &written);
            Vec3Maximize(&boundsMax, &boundsMax, &written);
            ++out;
        }
    }
    sub.verticesChanged = true;
}

void IndexedMesh::SkinBounds(int subMesh, int instances, bool conformToTerrain)
{
    // The batch's vertices as Skin places them, for the mesh box alone; the colour presets are
    // drawn all the same, so that what draws from them next draws as it would.
    SubMesh& sub = subMeshes[subMesh];
    // The arrays are emptied and marked changed, so the draw side sees no stale batch.
    sub.vertices.clear();
    sub.indices.clear();
    sub.verticesChanged = sub.indicesChanged = true;
    boundsMin = Vec3(1000.0f, 1000.0f, 1000.0f);
    boundsMax = Vec3(-1000.0f, -1000.0f, -1000.0f);
    GameSeam& game = GetGameSeam();
    for (int k = 0; k < instances; ++k) {
        const Matrix& m = instanceMatrices[k];
        const bool draped = conformToTerrain && (instanceFlags[k] & 1);
        float multipliers[3];
        GetColourPreset(colourPreset, multipliers);
        for (const MeshVertex& vertex : materials[subMesh].Vertices()) {
            const Vec3 p = TransformCoord(vertex.position, m);
            // x is negated to match the positions Skin writes, so the box matches what Skin would
            // give.
            Vec3 written(-p.x, p.y, p.z);
            float ground;
            if (draped && game.GetTerrainHeight(written.x, written.z, 0, &ground)) written.y = ground + 0.4f;
            Vec3Minimize(&boundsMin, &boundsMin, &written);
            Vec3Maximize(&boundsMax, &boundsMax, &written);
        }
    }
}

// Puts each vertex of a drawn submesh on the ground at the given offset, with no 0.4 lift, unlike
// Skin. Its normals can then be rebuilt, and both the mesh box and the submesh box are widened to
// cover the moved vertices.
void IndexedMesh::ConformToTerrain(int i, const Vec3& position, bool recomputeNormals, int option)
{
    if (i < 0 || i >= SubMeshCount()) return;
    SubMesh& sub = DrawnSubMesh(i);
    if (sub.vertices.empty()) return;
    GameSeam& game = GetGameSeam();
    for (MeshGpuVertex& vertex : sub.vertices) {
        // The vertex holds the mirrored x, so the ground point is position.x minus the file x.
        float ground;
        if (game.GetTerrainHeight(position.x + vertex.position[0], position.z + vertex.position[2], option, &ground))
            vertex.position[1] = ground;
    }
    if (recomputeNormals) {
        const size_t count = sub.vertices.size();
        // Only whole index triples are read, and triangles with an index outside the vertex array
        // are skipped. Each face normal is a cross product, so its length is twice the triangle's
        // area, and larger triangles weigh more in the sum.
        for (size_t t = 0; t + 2 < sub.indices.size(); t += 3) {
            uint16_t index[3] = {sub.indices[t], sub.indices[t + 1], sub.indices[t + 2]};
            if (index[0] >= count || index[1] >= count || index[2] >= count) continue;
            Vec3 a(sub.vertices[index[0]].position), b(sub.vertices[index[1]].position), c(sub.vertices[index[2]].position);
            Vec3 e1 = a - b, e2 = b - c, normal;
            Vec3Cross(&normal, &e1, &e2);
            for (uint16_t k : index) {
                sub.vertices[k].normal[0] += normal.x;
                sub.vertices[k].normal[1] += normal.y;
                sub.vertices[k].normal[2] += normal.z;
            }
        }
        for (MeshGpuVertex& vertex : sub.vertices) {
            Vec3 normal(vertex.normal);
            Vec3Normalize(&normal, &normal);
            vertex.normal[0] = normal.x;
            vertex.normal[1] = normal.y;
            vertex.normal[2] = normal.z;
        }
    }
    // Both boxes are only grown here and never reset, so they keep whatever they covered before.
    for (const MeshGpuVertex& vertex : sub.vertices) {
        Vec3 p(vertex.position);
        Vec3Minimize(&boundsMin, &boundsMin, &p);
        Vec3Maximize(&boundsMax, &boundsMax, &p);
        Vec3Minimize(&sub.boundsMin, &sub.boundsMin, &p);
        Vec3Maximize(&sub.boundsMax, &sub.boundsMax, &p);
    }
    sub.verticesChanged = true;
}

// Sets every vertex of the submesh that DrawnSubMesh returns to one colour. An index outside the
// submeshes changes nothing.
void IndexedMesh::SetVertexColours(int i, uint32_t colour)
{
    if (i < 0 || i >= SubMeshCount()) return;
    for (MeshGpuVertex& vertex : DrawnSubMesh(i).vertices) vertex.colour = colour;
    subMeshes[i].verticesChanged = true;
}
