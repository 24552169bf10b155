// The player's view: where the level asks the view to stand, the game's camera stands; a save
// writes where it stands; the hand sees the screen through its frame's matrices.
#include "interface/ViewAnswers.h"

#include "mechanics/ViewHooks.h"
#include "platform/InputState.h"
#include "render/Camera.h"
#include "render/ViewFrustum.h"

namespace {

// Answers the level's view requests with the one global game camera.
class CameraViewAnswers final : public ViewHooks {
public:
    void OpenView(const LevelView& view) override
    {
        Camera& camera = GameCamera;
        // Following is turned off before the stored eye, angles and distance are written, and the
        // direction is then derived again.
        camera.SetFollow(false, false);
        camera.eye = view.eye;
        camera.yaw = view.yaw;
        camera.pitch = view.pitch;
        camera.distance = view.distance;
        camera.UpdateDirection();
    }

    void PlaceView(const Vec3& eye, float yaw, float pitch) override
    {
        GameCamera.eye = eye;
        GameCamera.yaw = yaw;
        GameCamera.pitch = pitch;
        // Pitch is clamped before the direction is derived from it.
        GameCamera.ClampPitch();
        GameCamera.UpdateDirection();
        // The orbit distance is measured again from the eye placed.
        GameCamera.distanceMeasured = false;
    }

    void LookAt(const Vec3& point, float distance) override
    {
        // A distance of zero or less keeps the current one. The eye backs off from the point along
        // the view direction. For example, point (0,0,0), direction (0,0,1) and distance 10 give
        // an eye at (0,0,-10).
        if (distance > 0.0f) GameCamera.distance = distance;
        GameCamera.eye = point - GameCamera.direction * GameCamera.distance;
        GameCamera.KeepInBounds();
    }

    void SettleView() override { GameCamera.Update(0.0f); }

    LevelView CurrentView() override
    {
        LevelView view;
        view.eye = GameCamera.eye;
        view.yaw = GameCamera.yaw;
        view.pitch = GameCamera.pitch;
        view.distance = GameCamera.distance;
        view.follow = GameCamera.follow;
        return view;
    }

    void ToggleFollow() override { GameCamera.SetFollow(!GameCamera.follow, true); }
    void ResetOrientation() override { GameCamera.ResetOrientation(); }

    Vec3 ToScreen(const Vec3& point) override { return ProjectToScreen(point); }

    bool ScreenRay(float x, float y, Vec3* nearPoint, Vec3* farPoint) override
    {
        return BuildPickRay(x, y, nearPoint, farPoint);
    }

    bool CursorRay(Vec3* nearPoint, Vec3* farPoint) override
    {
        // Without a mouse there is no ray, and the answer is false.
        return Input.mouse &&
               BuildPickRay((float)Input.mouse->cursorX, (float)Input.mouse->cursorY, nearPoint, farPoint);
    }

    bool InPicture(const Vec3& lo, const Vec3& hi) override
    {
        // With no frustum every box counts as visible; a classification of 0 counts as outside.
        return !Frustum || Frustum->ClassifyBox(lo, hi) != 0;
    }
};

}  // namespace

ViewHooks& PlayerViewAnswers()
{
    // Every caller shares this one instance.
    static CameraViewAnswers answers;
    return answers;
}
