#pragma once
// The player's view of the level: the game's camera, which is the player's and not the world's.
// The level asks it to stand somewhere (where a level opens, a scene file's Camera line, a look
// at a unit, the builder or the last alert), a save writes where it stands and a load puts it
// back; the hand asks what the player sees through it (where a point falls on the screen, the
// ray under a pixel, whether a box is in the picture), and the keys turn it. No rule reads it:
// a level's course never depends on the view, and neither the world's checksum nor a save's
// digest holds it.
//
// The level's own answers (mechanics/ViewHooks.cpp) are those of a game with no screen: they
// keep the view the level asked for as a plain record, which a save writes; nothing is on a
// screen, no ray is cast, and what happens is taken as seen. The player's answers move and read
// the game's camera (interface/ViewAnswers.cpp); the shell installs them with the others, and a
// test listens by deriving and installing its own.
#include "host/Maths.h"

// Where a view stands and how it looks, angles in radians.
struct LevelView {
    Vec3 eye{0.0f, 0.5f, 0.0f};
    float yaw = 3.1415927f;
    float pitch = -1.0471976f;
    // From the eye to the ground point it orbits.
    float distance = 43.149677f;
    // Whether it follows the selected unit.
    bool follow = false;
};

class ViewHooks {
public:
    virtual ~ViewHooks() = default;

    // A level opens on this view, following nothing.
    virtual void OpenView(const LevelView& view);
    // A scene file's view: the eye and its angles. The player's camera keeps the pitch within
    // its range and measures its orbit distance again from there.
    virtual void PlaceView(const Vec3& eye, float yaw, float pitch);
    // The view looks at the point from the distance given (0: from the one it has), moved back
    // as little as the map's edges ask.
    virtual void LookAt(const Vec3& point, float distance);
    // The view settles where it was put before the level's first frame.
    virtual void SettleView();
    // Where the view stands now, as a save writes it.
    virtual LevelView CurrentView();
    // The keys: following the selected unit on or off (the HUD's button shows it), and the
    // default yaw again over the ground in view.
    virtual void ToggleFollow();
    virtual void ResetOrientation();

    // Screen pixels (x, y) and depth (z) of a world point; a depth of 0 (nothing on the screen)
    // without one.
    virtual Vec3 ToScreen(const Vec3& point);
    // The ray under a screen pixel, from the near plane to the far one; false without a screen.
    virtual bool ScreenRay(float x, float y, Vec3* nearPoint, Vec3* farPoint);
    // The same under the player's cursor: the hand is the player's, and the world never reads
    // the mouse. False without a screen (or without a mouse).
    virtual bool CursorRay(Vec3* nearPoint, Vec3* farPoint);
    // Whether the box is in the picture now (what is heard there is heard); without a screen
    // everything counts as seen.
    virtual bool InPicture(const Vec3& lo, const Vec3& hi);

private:
    LevelView asked_;
};

// The answers in use: the level's own until the interface or a test puts its own here.
extern ViewHooks* TheViewHooks;
