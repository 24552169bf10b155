/*
 * Free-standing geometry helpers: box corners and moved bounds, ray tests against planes, spheres
 * and triangles, headings and facing cones in the x-z plane, and per-vertex tangents from texture
 * coordinates. Alongside them sit the one global camera shake, which StartCameraShake and
 * StopCameraShake write, and checks on numeric text. Apart from those two shake functions, each
 * function reads only its arguments and answers through its return value or out pointers.
 */
#include "platform/MathUtil.h"

#include "host/SteadyMath.h"

#include <cctype>
#include <cmath>
#include <vector>

// The single shake every caller shares: starting one overwrites whatever shake was running.
CameraShake ActiveCameraShake;

bool Vec3NearEqual(const Vec3& a, const Vec3& b, float tolerance)
{
    // Each axis is compared on its own with a strict bound, so a zero tolerance never matches, not
    // even equal vectors; this is a box test, not a distance test.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

bool ProjectPoint(Vec3* out, const Vec3& point, const Matrix& m)
{
    Vec4 r;
    Vec3Transform(&r, &point, &m);
    // A w within 1e-5 of zero would make the divide blow up, so out is left untouched and false
    // returned.
    if (std::fabs(r.w) < 1e-5f) return false;
    *out = Vec3(r.x / r.w, r.y / r.w, r.z / r.w);
    return true;
}

void GetBoxCorners(const Vec3& min, const Vec3& max, Vec3 out[8])
{
    // Bit 0 of i picks x, bit 1 y and bit 2 z: i = 5 (binary 101) is (max.x, min.y, max.z), corner
    // 0 is min and corner 7 is max.
    for (int i = 0; i < 8; ++i)
        out[i] = Vec3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

void TransformBox(Vec3* min, Vec3* max, const Matrix& m)
{
    Vec3 corners[8];
    GetBoxCorners(*min, *max, corners);
    // Each corner's offset from the centre goes through m and the centre is added back, so m acts
    // about the box's own centre rather than the origin.
    Vec3 centre = (*min + *max) * 0.5f;
    // Start beyond any real coordinate so the first moved corner replaces both bounds.
    Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (Vec3& corner : corners) {
        Vec3 offset = corner - centre, moved;
        Vec3TransformCoord(&moved, &offset, &m);
        moved += centre;
        lo = Vec3Min(lo, moved);
        hi = Vec3Max(hi, moved);
    }
    *min = lo;
    *max = hi;
}

bool IntersectRayPlane(const Vec3& origin, const Vec3& direction, const Vec3& normal, float distance, Vec3* out)
{
    Vec3 d, n;
    Vec3Normalize(&d, &direction);
    Vec3Normalize(&n, &normal);
    float along = Vec3Dot(&d, &n);
    // A ray within 1e-5 of parallel to the plane has no usable hit.
    if (std::fabs(along) <= 1e-5f) return false;
    // The plane holds the points p with dot(n, p) == distance, and n * distance is one of them.
    // With origin 0, direction (0,-2,0), normal (0,1,0) and distance -3: along is -1, toPlane
    // (0,-3,0), t is 3 and out is (0,-3,0).
    Vec3 toPlane = n * distance - origin;
    // t is measured along the normalized direction and never checked for sign, so a plane behind
    // the origin also gives a hit.
    float t = Vec3Dot(&n, &toPlane) / along;
    *out = origin + d * t;
    return true;
}

bool IntersectRaySphere(const Vec3& origin, const Vec3& direction, const Vec3& centre, float radius, Vec3* out)
{
    Vec3 toOrigin = origin - centre;
    float a = Vec3LengthSq(&direction);
    float b = 2.0f * Vec3Dot(&direction, &toOrigin);
    float c = Vec3LengthSq(&toOrigin) - radius * radius;
    // With c at or below zero the origin lies in or on the sphere.
    if (a == 0.0f) {
        // No direction: the "ray" is its origin.
        if (c > 0.0f) return false;
        if (out) *out = origin;
        return true;
    }
    // A negative discriminant means the line misses the sphere.
    if (b * b - 4.0f * a * c < 0.0f) return false;
    // -b / 2a is the parameter midway between the two roots, so out is the line's point nearest
    // the centre, not where it enters. Origin (0,0,-5), direction (0,0,1), radius 1: a = 1, b =
    // -10, c = 24, discriminant 4, parameter 5, out (0,0,0).
    if (out) *out = origin + direction * (-b / (2.0f * a));
    return true;
}

namespace {

// Vec3Dot and Vec3Cross, term for term (the same bits), where the ray test can inline them.
float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

bool IntersectRayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& a, const Vec3& b,
                          const Vec3& c, float* t, float* u, float* v)
{
    // Every mesh the world stands on or looks through is tested triangle by triangle.
    const Vec3 edge1 = b - a, edge2 = c - a;
    const Vec3 p = Cross(direction, edge2);
    float determinant = Dot(edge1, p);
    // A negative determinant is rejected with the near-zero ones, so only triangles whose a, b, c
    // wind one way as seen along the ray are hit.
    if (determinant < 1e-5f) return false;
    const Vec3 fromA = origin - a;
    float bu = Dot(fromA, p);
    // bu is the barycentric weight of b times the determinant; comparing it with the determinant
    // puts off the divide until a hit is certain.
    if (bu < 0.0f || bu > determinant) return false;
    const Vec3 q = Cross(fromA, edge1);
    float bv = Dot(direction, q);
    // bu + bv past the determinant means the point lies beyond the edge from b to c.
    if (bv < 0.0f || bu + bv > determinant) return false;
    float inverse = 1.0f / determinant;
    // t is in units of direction's length and may be negative for a triangle behind the origin;
    // the hit is a + u * edge1 + v * edge2.
    if (t) *t = Dot(edge2, q) * inverse;
    if (u) *u = bu * inverse;
    if (v) *v = bv * inverse;
    return true;
}

void DirectionFromAngles(float pitch, float heading, Vec3* out)
{
    float sinPitch, cosPitch, sinHeading, cosHeading;
    SinCos(pitch, &sinPitch, &cosPitch);
    SinCos(heading, &sinHeading, &cosHeading);
    *out = Vec3(-sinHeading * cosPitch, sinPitch, cosHeading * cosPitch);
}

// Returns the x-z length and writes the heading in degrees in [0, 360), 0 along +z and 90 along
// +x; a zero vector returns 0 and leaves heading untouched.
float HeadingFromVector(float x, float z, float* heading)
{
    float length = std::sqrt(x * x + z * z);
    if (length == 0.0f) return 0.0f;
    if (x == 0.0f) {
        *heading = z > 0.0f ? 0.0f : 180.0f;
    } else if (z == 0.0f) {
        *heading = x > 0.0f ? 90.0f : 270.0f;
    } else {
        float cosine = z / length;
        // Rounding can push z / length just past plus or minus one, where acos has no value.
        if (cosine > 1.0f) cosine = 1.0f;
        if (cosine < -1.0f) cosine = -1.0f;
        float degrees = Acos(cosine) * 57.29578f;
        *heading = x < 0.0f ? 360.0f - degrees : degrees;
    }
    return length;
}

bool IsInFacingCone(const Vec3& origin, float heading, const Vec3& target, float range, float halfAngle)
{
    float toTarget = heading;  // a target on the origin counts as straight ahead
    float distance = HeadingFromVector(target.x - origin.x, target.z - origin.z, &toTarget);
    // The range is padded by 1.5 units.
    if (distance > range + 1.5f) return false;
    // fmod keeps the sign of heading - toTarget, so the difference lies within (-360, 360) and is
    // folded into [-180, 180]: heading 350 and toTarget 10 give 340, then -20.
    float difference = std::fmod(heading - toTarget, 360.0f);
    if (difference > 180.0f) difference -= 360.0f;
    if (difference < -180.0f) difference += 360.0f;
    // halfAngle is half the cone's width in degrees; the bound is strict, so a zero halfAngle
    // never matches.
    return std::fabs(difference) < halfAngle;
}

void ComputeTangents(int vertexCount, const Vec3* positions, const Vec3* normals, const float* texcoords,
                     int triangleCount, const int* indices, Vec4* out)
{
    if (vertexCount <= 0) return;
    std::vector<Vec3> firstDirections(static_cast<size_t>(vertexCount));
    std::vector<Vec3> secondDirections(static_cast<size_t>(vertexCount));
    for (int tri = 0; tri < triangleCount; ++tri) {
        int i0 = indices[tri * 3], i1 = indices[tri * 3 + 1], i2 = indices[tri * 3 + 2];
        // Triangles with an index outside the vertices are skipped.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        Vec3 e1 = positions[i1] - positions[i0];
        Vec3 e2 = positions[i2] - positions[i0];
        // Texture coordinates are three floats a vertex, u first and v second.
        float du1 = texcoords[i1 * 3] - texcoords[i0 * 3], dv1 = texcoords[i1 * 3 + 1] - texcoords[i0 * 3 + 1];
        float du2 = texcoords[i2 * 3] - texcoords[i0 * 3], dv2 = texcoords[i2 * 3 + 1] - texcoords[i0 * 3 + 1];
        float determinant = du1 * dv2 - du2 * dv1;
        // A degenerate texture mapping, or one whose reciprocal overflows, adds nothing.
        if (determinant == 0.0f || !std::isfinite(1.0f / determinant)) continue;
        float r = 1.0f / determinant;
        Vec3 first = (e1 * dv2 - e2 * dv1) * r;
        Vec3 second = (e2 * du1 - e1 * du2) * r;
        // All three corners take the triangle's directions, so a shared vertex sums those of every
        // triangle around it.
        for (int i : {i0, i1, i2}) {
            firstDirections[i] += first;
            secondDirections[i] += second;
        }
    }
    for (int i = 0; i < vertexCount; ++i) {
        const Vec3& n = normals[i];
        const Vec3& t = firstDirections[i];
        // Removing the part along the normal leaves the tangent in the surface's plane, given
        // unit-length normals.
        Vec3 tangent = t - n * Vec3Dot(&n, &t);
        Vec4 result(tangent, 1.0f);
        Vec4Normalize(&result, &result);
        Vec3 side;
        Vec3Cross(&side, &n, &tangent);
        // w is -1 when the normal crossed with the tangent points against the summed second
        // direction, as with mirrored texture coordinates.
        result.w = Vec3Dot(&side, &secondDirections[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = result;
    }
}

void StartCameraShake(float duration, float amplitude, float frequency)
{
    ActiveCameraShake.duration = duration;
    // A new shake always runs its full duration; lift is left as it was.
    ActiveCameraShake.remaining = duration;
    ActiveCameraShake.amplitude = amplitude;
    ActiveCameraShake.frequency = frequency;
}

void StopCameraShake()
{
    ActiveCameraShake.remaining = 0.0f;
    ActiveCameraShake.lift = 0.0f;
}

bool IsIntegerString(const char* text)
{
    if (!text) return false;
    if (*text == '-') ++text;
    if (!*text) return false;
    // Only a leading minus and at least one digit pass: "-" and "+5" fail, and no range is
    // checked.
    for (; *text; ++text)
        if (!std::isdigit((unsigned char)*text)) return false;
    return true;
}

bool IsFloatString(const char* text)
{
    if (!text) return false;
    if (*text == '-' || *text == '+') ++text;
    int digits = 0, points = 0;
    for (; *text; ++text) {
        if (std::isdigit((unsigned char)*text)) ++digits;
        else if (*text == '.' && ++points <= 1) continue;
        else return false;
    }
    return digits > 0;
}

bool IsPowerOfTwo(int n)
{
    // n & (n - 1) clears the lowest set bit, leaving zero only for a single bit: 8 & 7 is 0, 12 &
    // 11 is 8; zero and negatives fail.
    return n > 0 && (n & (n - 1)) == 0;
}
