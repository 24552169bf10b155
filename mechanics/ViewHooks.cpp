// The level's own answers for the player's view: a game with no screen keeps the view the level
// asked for, and a save writes it back.
#include "mechanics/ViewHooks.h"

#include "platform/MathUtil.h"

namespace {
ViewHooks LevelViewAnswers;
}  // namespace

ViewHooks* TheViewHooks = &LevelViewAnswers;

void ViewHooks::OpenView(const LevelView& view)
{
    asked_ = view;
    asked_.follow = false;
}

void ViewHooks::PlaceView(const Vec3& eye, float yaw, float pitch)
{
    asked_.eye = eye;
    asked_.yaw = yaw;
    asked_.pitch = pitch;
}

void ViewHooks::LookAt(const Vec3& point, float distance)
{
    if (distance > 0.0f) asked_.distance = distance;
    Vec3 direction;
    DirectionFromAngles(asked_.pitch, asked_.yaw, &direction);
    asked_.eye = point - direction * asked_.distance;
}

void ViewHooks::SettleView() {}

LevelView ViewHooks::CurrentView()
{
    return asked_;
}

void ViewHooks::ToggleFollow() {}

void ViewHooks::ResetOrientation() {}

Vec3 ViewHooks::ToScreen(const Vec3&)
{
    return Vec3(0.0f, 0.0f, 0.0f);
}

bool ViewHooks::ScreenRay(float, float, Vec3*, Vec3*)
{
    return false;
}

bool ViewHooks::CursorRay(Vec3*, Vec3*)
{
    return false;
}

bool ViewHooks::InPicture(const Vec3&, const Vec3&)
{
    return true;
}
