// The message and confirmation boxes: each opens as the modal window and gives the modal window
// back when it closes; YES runs the caller's action once and sounds, NO runs nothing and is
// silent, and no answer ever runs an earlier caller's action; Escape says NO or OK, and Enter answers neither box
// or OK; a long message is cut.
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/MessageDialogGui.h"
#include "gui/Window.h"
#include "host/AudioDevice.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/platform/SoundTestSupport.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

// Both counters are globals that every test shares, so SetUp zeroes them. deletes counts the runs
// of DeleteSomething, and lastValue keeps the int its argument points at, or -1 when the argument
// is null.
int deletes = 0, lastValue = 0;
// This is the action a box stores in its callback. The tests read back how often it ran and which
// value it was given.
void DeleteSomething(void* value)
{
    ++deletes;
    lastValue = value ? *static_cast<int*>(value) : -1;
}

class MessageDialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The counters are reset before each test so that no test sees the runs of an earlier one.
        deletes = lastValue = 0;
        // The GUI's sounds on a loopback device: a "blip" long enough to be heard playing.
        sounds = std::make_unique<SoundManager>();
        // A failing ASSERT returns from SetUp, and gtest then skips the test body, so no test runs
        // without the blip loaded.
        ASSERT_TRUE(sounds->Init(AudioDevice::OpenLoopback(22050)));
        ASSERT_NE(InstallSoundPackage(MakeTempFolder("dialog-sounds"), {{"blip.wav", "blip.wav", ToneWave(22050)}}),
                  nullptr);
        ASSERT_TRUE(sounds->LoadSound("blip", "blip.wav", 2));
        SoundMgr = sounds.get();
        // TearDown puts the frame count back to 0, so later tests do not start from this fixture's
        // frames.
        FrameTimer.frameCount = 100;
        question.Build();
        message.Build();
    }
    void TearDown() override
    {
        FrameTimer.frameCount = 0;
        GuiTest::TearDown();
    }
    bool BlipPlaying() { return sounds->IsPlaying(sounds->FindSound("blip"), -1); }
    // Each step calls this first, so BlipPlaying reports only the sound of the press that follows.
    void StopSounds()
    {
        sounds->StopAll();
        FrameTimer.frameCount += 20;  // a sound may start again 10 frames on
    }
    // The box's buttons by their text.
    std::map<std::string, Button*> Buttons(MessageDialogGui& box)
    {
        std::map<std::string, Button*> found;
        // Only the box's direct children are walked. A child that is not a Button, such as the
        // frame, fails the dynamic_cast and is skipped, and two buttons with the same text keep
        // the later one.
        for (Window* child = box.window->firstChild; child; child = child->nextSibling)
            if (auto* button = dynamic_cast<Button*>(child)) found[button->text] = button;
        return found;
    }
    // Clicks the centre of the button; for example, x 100 and width 80 give a click at 140.
    void Press(Button* button) { Click(button->x + button->width / 2, button->y + button->height / 2); }

    std::unique_ptr<SoundManager> sounds;
    ScopedGlobal<SoundPlayer*> soundManager{SoundMgr};
    ConfirmationDialogGui question;
    MessageDialogGui message;
    // These are declared after question and message, so they are destroyed first and give the
    // globals back before the boxes go.
    ScopedGlobal<ConfirmationDialogGui*> theQuestion{TheConfirmationDialog, &question};
    ScopedGlobal<MessageDialogGui*> theMessage{TheMessageDialog, &message};
};

}  // namespace

TEST_F(MessageDialogTest, TheBoxesAreBuiltHiddenInTheMiddleOfTheScreen)
{
    // The cast gives the initializer list a single element type, so both boxes go through the same
    // checks.
    for (MessageDialogGui* box : {(MessageDialogGui*)&question, &message}) {
        ASSERT_NE(box->window, nullptr);
        EXPECT_FALSE(box->IsVisible());
        EXPECT_EQ(manager.modal, nullptr);
        // The blue frame is the first child: W/2 x H/4 in the middle of the 1024 x 768 screen.
        Window* frame = box->window->firstChild;
        // These are the screen's quarter and half: 1024/4 = 256, (768 - 192)/2 = 288, 1024/2 = 512
        // and 768/4 = 192.
        EXPECT_EQ(frame->x, 256);
        EXPECT_EQ(frame->y, 288);
        EXPECT_EQ(frame->width, 512);
        EXPECT_EQ(frame->height, 192);
        EXPECT_STREQ(box->label->GetText(), "Message Box Error\nEnter your text here");
    }
    EXPECT_EQ(Buttons(message).size(), 1u);
    EXPECT_TRUE(Buttons(message).count("OK"));
    std::map<std::string, Button*> answers = Buttons(question);
    ASSERT_TRUE(answers.count("YES") && answers.count("NO"));
    // Button width and gap scale with the screen height of 768. YES starts where the pair, two
    // widths plus one gap, is centred across 1024.
    const int bw = (int)(768 * 0.104166664f), b = (int)(768 * 0.026041666f);
    EXPECT_EQ(answers["YES"]->x, (1024 - 2 * bw - b) / 2);
    EXPECT_EQ(answers["NO"]->x, answers["YES"]->x + bw + b);
    EXPECT_EQ(answers["NO"]->y, answers["YES"]->y);
}

TEST_F(MessageDialogTest, YesRunsTheActionOnceAndGivesTheModalScreenBack)
{
    // The screen is the modal before the question opens, so each step can see it come back.
    Window screen(0, 0, 1024, 768, 0, nullptr, 0);
    manager.AddWindow(&screen);
    manager.modal = &screen;
    std::map<std::string, Button*> answers = Buttons(question);

    struct Step {
        const char* what;
        bool storeAction;
        const char* answer;
        // The count is cumulative across the rows, not per row.
        int deletes;  // how often the action has run after the answer
        bool blip;
    };
    const Step steps[] = {
        {"YES runs the stored action", true, "YES", 1, true},
        {"YES with no action of its own only closes", false, "YES", 1, true},
        {"NO runs nothing and is silent", true, "NO", 1, false},
        {"YES after a NO runs no earlier action", false, "YES", 1, true},
        {"a new question, a new action", true, "YES", 2, true},
    };
    // Row two stores no action yet still expects 1, because row one's answer cleared the callback;
    // row four shows that a NO also clears it.
    for (const Step& step : steps) {
        StopSounds();
        question.SetVisible(true);
        question.SetText("Delete the profile?");
        if (step.storeAction) {
            question.callback = DeleteSomething;
            question.userValue = 42;
        }
        EXPECT_EQ(manager.modal, question.window) << step.what;
        // The box remembers the window it covered and hands it back when it closes.
        EXPECT_EQ(question.savedModal, &screen) << step.what;
        Press(answers[step.answer]);
        EXPECT_EQ(deletes, step.deletes) << step.what;
        EXPECT_FALSE(question.IsVisible()) << step.what;
        EXPECT_EQ(manager.modal, &screen) << step.what << ": the screen has the input again";
        EXPECT_EQ(question.callback, nullptr) << step.what;
        EXPECT_EQ(BlipPlaying(), step.blip) << step.what;
    }
    EXPECT_EQ(lastValue, 42) << "the action gets the address of its value";

    // OK closes the message box the same way.
    StopSounds();
    message.SetVisible(true);
    Press(Buttons(message)["OK"]);
    EXPECT_FALSE(message.IsVisible());
    EXPECT_EQ(manager.modal, &screen);
    EXPECT_TRUE(BlipPlaying());
    // Clearing the modal keeps the manager from pointing at the local screen once the test
    // returns.
    manager.modal = nullptr;
}

TEST_F(MessageDialogTest, BoxesUnwindInTheOrderTheyOpened)
{
    Window screen(0, 0, 1024, 768, 0, nullptr, 0);
    manager.modal = &screen;
    question.SetVisible(true);
    // A second open must not overwrite the saved screen with the box's own window, or closing
    // would hand the box back to itself.
    question.SetVisible(true);  // opened twice: still the screen behind it
    message.SetVisible(true);
    EXPECT_EQ(manager.modal, message.window);
    message.SetVisible(false);
    EXPECT_EQ(manager.modal, question.window);
    question.SetVisible(false);
    EXPECT_EQ(manager.modal, &screen);
    question.SetVisible(false);  // closing a closed box gives nothing back
    EXPECT_EQ(manager.modal, &screen);
    manager.modal = nullptr;
}

TEST_F(MessageDialogTest, EscapeSaysNoAndEnterAnswersNeither)
{
    const struct {
        const char* what;
        MessageDialogGui* box;
        int key;
        bool answers;
    } cases[] = {
        {"Enter on the question", &question, VK_RETURN, false},
        {"Escape on the question", &question, VK_ESCAPE, true},
        {"Enter on the message", &message, VK_RETURN, false},
        {"Escape on the message", &message, VK_ESCAPE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its own runs from zero.
        deletes = 0;
        c.box->SetVisible(true);
        c.box->callback = DeleteSomething;
        keyboard.lastKeyDown = c.key;
        // OnKey reports whether the key was taken. Escape is taken and closes the box, while Enter
        // is left unhandled and the box stays open.
        EXPECT_EQ(manager.OnKey(&keyboard), c.answers) << "the key is the box's";
        EXPECT_EQ(c.box->IsVisible(), !c.answers);
        EXPECT_EQ(deletes, 0) << "only a click says yes";
        if (c.answers) {
            // No screen was set before the box opened in this test, so closing gives back null.
            EXPECT_EQ(manager.modal, nullptr);
        }
        // This closes the box left open by the Enter cases. For the Escape cases it is already
        // closed, and closing it again gives nothing back.
        c.box->SetVisible(false);
    }
    // Another key is no answer.
    question.SetVisible(true);
    keyboard.lastKeyDown = 'Y';
    EXPECT_FALSE(manager.OnKey(&keyboard));
    EXPECT_TRUE(question.IsVisible());
    question.SetVisible(false);
}

TEST_F(MessageDialogTest, ALongMessageIsCutTo255Characters)
{
    // 300 characters go in and only the first 255 are kept.
    message.SetText(std::string(300, 'm').c_str());
    EXPECT_EQ(std::string(message.label->GetText()), std::string(255, 'm'));
    // The painter is cleared so that Texts holds only what this Draw paints.
    painter.Clear();
    message.SetVisible(true);
    manager.Draw();
    std::vector<std::string> texts = painter.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(255, 'm')), texts.end()) << "drawn over the backdrop";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "OK"), texts.end());
    message.SetVisible(false);
}
