// The screens' side of the seam, as the engine sees it: keys typed into a window are neither
// hotkeys nor camera moves, the wheel over a window leaves the camera alone, and particles and
// the camera shake stand while the game is paused.
#include "interface/GameSeamImpl.h"

#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "platform/Hotkeys.h"
#include "platform/InputState.h"
#include "platform/MathUtil.h"
#include "render/Camera.h"
#include "render/ParticleManager.h"
#include "tests/mechanics/SeamTestSupport.h"
#include "tests/support/ScopedGameSeam.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Counts how many times the bound "seam_test" command ran. The hotkey test reads it before and
// after each key, so one case cannot spoil the next.
int Runs = 0;
void CountRun() { ++Runs; }

// Each test gets a seam implementation, a window manager and fake keyboard and mouse devices,
// installed as the globals the engine reads. The ScopedGlobal members put the previous globals
// back when the fixture goes.
class GameSeamTest : public SeamTest {
protected:
    GameSeamImpl game;
    ScopedGameSeam seam{&game};
    void SetUp() override
    {
        SeamTest::SetUp();
        // The cursor starts at a known spot. The wheel test moves it for each of its cases.
        mouse.cursorX = 512;
        mouse.cursorY = 384;
    }

    // A camera over the middle of the map looking down toward -z.
    static Camera Placed()
    {
        Camera camera;
        camera.eye = Vec3(0, 40, 20);
        camera.UpdateDirection();
        // The target is one unit along the direction UpdateDirection worked out, so the camera
        // faces where that direction points.
        camera.target = camera.eye + camera.direction;
        return camera;
    }

    WindowManager windows;
    ScopedGlobal<WindowManager*> windowManager{WindowMgr, &windows};
    KeyboardDevice keyboard;
    MouseDevice mouse;
    ScopedGlobal<KeyboardDevice*> keys{Input.keyboard, &keyboard};
    ScopedGlobal<MouseDevice*> pointer{Input.mouse, &mouse};
};

TEST_F(GameSeamTest, ParticlesAndTheCameraShakeStandWhileTheGameIsPaused)
{
    // Config must point at the fixture's configuration before the particle manager, hotkeys or
    // camera read it.
    Config = config.get();
    ParticleManager manager;
    // Start from no loaded templates, so SpawnSystem("glow") can only find the template written to
    // the temporary file below.
    manager.ReleaseTemplates();
    std::string path = MakeTempFolder("seam-particles") + "/glow.txt";
    ASSERT_TRUE(WriteTextFile(path, "PARTICLE glow\nRATE 10 RATE_Change 0 LIFETIME 10\nEND_PARTICLE\n"));
    ASSERT_NE(manager.LoadTemplate(path.c_str()), nullptr);
    ParticleSystem* system = manager.SpawnSystem("glow");
    ASSERT_NE(system, nullptr);

    // Five paused updates must leave the system empty. The single unpaused update after them must
    // give exactly one particle.
    GamePaused = true;
    for (int i = 0; i < 5; ++i) manager.Update();
    EXPECT_EQ(system->ParticleCount(), 0) << "a paused game emits nothing";
    GamePaused = false;
    manager.Update();
    EXPECT_EQ(system->ParticleCount(), 1);

    // The shake starts with 0.2 remaining. A paused step leaves 0.2, and an unpaused step leaves
    // 0.1. StopCameraShake ends it, so the shake global does not carry into later tests.
    StartCameraShake(0.2f, 0.4f, 0.0f);
    GamePaused = true;
    StepCameraShake();
    EXPECT_FLOAT_EQ(ActiveCameraShake.remaining, 0.2f) << "the shake waits for the game";
    GamePaused = false;
    StepCameraShake();
    EXPECT_FLOAT_EQ(ActiveCameraShake.remaining, 0.1f);
    StopCameraShake();
}

TEST_F(GameSeamTest, KeysTypedIntoAWindowAreNeitherHotkeysNorCameraMoves)
{
    Config = config.get();
    // The command registry is cleared before and after the test, so "seam_test" and its hotkey
    // binding exist only inside this test.
    ClearCommandRegistry();
    ASSERT_TRUE(RegisterCommand("seam_test", CountRun));
    ASSERT_TRUE(config->BindHotkey("j", "seam_test"));
    Runs = 0;
    Window box;
    // Edit box, focusable and focused together make this window one that takes typed text whenever
    // the window manager's focus points at it.
    box.flags |= WINDOW_TYPE_EDITBOX | WINDOW_FOCUSABLE | WINDOW_FOCUSED;

    struct Case {
        const char* what;
        Window* focused;
        bool hotkeyRuns, cameraScrolls;
    };
    const Case cases[] = {
        {"nothing has the keyboard", nullptr, true, true},
        {"an edit box has the keyboard", &box, false, false},
    };
    for (const Case& c : cases) {
        windows.focused = c.focused;
        int before = Runs;
        // The return value says whether a bound command ran. The change in Runs confirms that the
        // command itself was, or was not, called.
        EXPECT_EQ(OnHotkeyCharacter('j', false, false), c.hotkeyRuns) << c.what;
        EXPECT_EQ(Runs - before, c.hotkeyRuns ? 1 : 0) << c.what;

        Camera camera = Placed();
        Vec3 start = camera.eye;
        // 0x80 is the pressed bit in the key state array. The left arrow is held for one 0.1 s
        // camera update and released at once, so the next case starts with no key down.
        keyboard.state[DIK_LEFT] = 0x80;
        camera.Update(0.1f);
        keyboard.state[DIK_LEFT] = 0;
        // A change in eye.x is the sign that the arrow key scrolled the camera.
        EXPECT_EQ(camera.eye.x != start.x, c.cameraScrolls) << c.what;
    }
    windows.focused = nullptr;
    ClearCommandRegistry();
}

TEST_F(GameSeamTest, TheWheelOverAWindowScrollsTheWindowNotTheCamera)
{
    Config = config.get();
    // Smooth zoom is on, so the wheel's effect shows up as a positive zoomVelocity after the
    // update.
    config->smoothZoom = true;
    Window panel;
    panel.x = 400;
    panel.y = 300;
    panel.width = 300;
    panel.height = 200;
    // The panel covers x 400..699 and y 300..499. The first case, at 500,400, lands on it; the
    // second, at 100,100, does not.
    ASSERT_TRUE(windows.AddWindow(&panel));

    struct Case {
        const char* what;
        int x, y;
        bool zooms;
    };
    const Case cases[] = {
        {"over the panel", 500, 400, false},
        {"beside the panel", 100, 100, true},
    };
    for (const Case& c : cases) {
        Camera camera = Placed();
        mouse.cursorX = c.x;
        mouse.cursorY = c.y;
        // One wheel notch for a single update of zero length, then the wheel is cleared so the
        // next case starts from rest.
        mouse.wheel = WHEEL_DELTA;
        camera.Update(0.0f);
        mouse.wheel = 0;
        EXPECT_EQ(camera.zoomVelocity > 0.0f, c.zooms) << c.what;
    }
}

}  // namespace
