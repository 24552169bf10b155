// The world's sounds as the player hears them: the sound scripts load the waves they name into
// the sound manager and pass over the rest, and every sound the game plays by name is in the
// shipped package and heard. (The world only names its sounds; the sound manager is the
// engine's device half, which the simulation's tests do not link.)
#include "mechanics/Scene.h"

#include "host/AudioDevice.h"
#include "host/Log.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "tests/platform/SoundTestSupport.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

TEST(SoundScripts, LoadWhatTheyNameAndPassOverTheRest)
{
    SoundManager manager;
    ASSERT_TRUE(manager.Init(AudioDevice::OpenLoopback(22050)));
    // The loader is not handed the manager; installing it as SoundMgr for this scope is how the
    // script's sounds reach it, and the counts below depend on that.
    ScopedGlobal<SoundPlayer*> installed(SoundMgr, &manager);
    std::string folder = MakeTempFolder("soundscripts");
    ASSERT_NE(InstallSoundPackage(folder, {{"a.wav", "a.wav", ToneWave(2000)}, {"b.wav", "b.wav", ToneWave(2000)}}),
              nullptr);
    std::string path = folder + "/sounds.cgs";
    // Of these lines only "first" and "many" are expected to load. The second AddSound sits inside
    // a block comment, "addsound" in lower case is not taken as the keyword, c.wav is not in the
    // package, and nothing after END_OF_FILE is read. "many" also shows that a backslashed path is
    // accepted.
    ASSERT_TRUE(WriteTextFile(path, "// sounds\n"
                                    "AddSound first 2 data/sounds/a.wav\n"
                                    "Volume 5 /* AddSound hidden 1 data/sounds/a.wav */\n"
                                    "addsound lower 1 data/sounds/b.wav\n"
                                    "AddSound many 12 data\\sounds\\b.wav\n"
                                    "AddSound missing 1 data/sounds/c.wav\n"
                                    "END_OF_FILE\n"
                                    "AddSound after 1 data/sounds/a.wav\n"));
    LogCaptureBegin();
    EXPECT_TRUE(LoadSoundScript(path.c_str()));
    std::string log = LogCaptureEnd();
    EXPECT_EQ(manager.GetSoundCount(), 2);
    // Lookup ignores case, and indexes follow load order: "first" is 0 and "many" is 1.
    EXPECT_EQ(manager.FindSound("FIRST"), 0);
    EXPECT_EQ(manager.FindSound("many"), 1);
    for (const char* absent : {"hidden", "lower", "after", "missing"}) EXPECT_EQ(manager.FindSound(absent), -1) << absent;
    // A wave missing from the package is logged by name, yet the script as a whole still counts as
    // loaded.
    EXPECT_NE(log.find("SoundManager() ERROR: File: missing"), std::string::npos) << log;

    LogCaptureBegin();
    // A script that cannot be opened returns false and leaves the sounds loaded before it
    // untouched.
    EXPECT_FALSE(LoadSoundScript("data/scripts/no_such_sounds.cgs"));
    EXPECT_NE(LogCaptureEnd().find("ERROR opening file"), std::string::npos);
    EXPECT_EQ(manager.GetSoundCount(), 2);
}

TEST(ShippedSounds, EverySoundTheGamePlaysIsInThePackageAndHeard)
{
    SoundManager manager;
    ASSERT_TRUE(manager.Init(AudioDevice::OpenLoopback(22050)));  // opens data/sound.pkb
    ScopedGlobal<SoundPlayer*> installed(SoundMgr, &manager);
    ScopedGlobal<int> frame(FrameTimer.frameCount, 1000);

    std::vector<std::string> names;
    for (const char* script : {"data/scripts/guisounds.cgs", "data/scripts/sounds.cgs"}) {
        SCOPED_TRACE(script);
        // These are the names the script's lines declare; together they fix how many sounds the
        // two scripts must add.
        std::vector<std::string> lines = SoundScriptNames(script);
        EXPECT_FALSE(lines.empty());
        LogCaptureBegin();
        EXPECT_TRUE(LoadSoundScript(script));
        std::string log = LogCaptureEnd();
        EXPECT_FALSE(HasProblem(log)) << log;
        names.insert(names.end(), lines.begin(), lines.end());
    }
    // Both scripts load into one manager, so its count must equal the sum of their names.
    EXPECT_EQ(manager.GetSoundCount(), (int)names.size()) << "every line loaded its wave";
    EXPECT_LE((int)names.size(), MAX_SOUNDS);
    std::set<std::string> once;
    // Names are compared lower-cased because FindSound ignores case, so "Click" and "click" would
    // be one sound.
    for (std::string name : names) {
        for (char& c : name) c = (char)tolower((unsigned char)c);
        EXPECT_TRUE(once.insert(name).second) << name << " is named twice";
    }

    // The sounds the screens and the world play by name.
    for (const char* name : {"bad", "blip", "click", "select", "message", "credits", "dropitem", "levelup", "item_gem",
                             "recycle", "countdown", "cloak_in", "cloak_out", "pickup", "open", "itemdrop", "fuel",
                             "journal", "item_break_wood", "explo", "heal", "recharge", "laymine", "scan", "warp",
                             "buildbeam", "spinner", "enrich", "objective", "objective_all", "alert", "FireHit",
                             "meleehit", "meleehit_bio", "beastdead", "mechdead", "deadscav", "breakrocks",
                             "machinegun", "attack", "laserBurn", "lightning", "flame", "acidspit", "pickaxe_1",
                             "pickaxe_2", "pickaxe_3"})
        EXPECT_GE(manager.FindSound(name), 0) << name;

    // And each one is heard.
    AudioDevice* device = manager.GetAudioDevice();
    // Room for 4096 frames of two samples each, the frame count RenderSamples is asked to fill.
    std::vector<float> out(2 * 4096);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_GE(manager.PlaySound(name.c_str()), 0);
        device->RenderSamples(out.data(), 4096);
        float peak = 0.0f;
        for (float s : out) peak = std::fmax(peak, std::fabs(s));
        // A sound counts as heard when its loudest sample in those frames passes 0.01 in
        // magnitude.
        EXPECT_GT(peak, 0.01f);
        // Stopping everything and updating with no elapsed time before the next name keeps one
        // sound's tail out of the next one's peak.
        manager.StopAll();
        manager.Update(0.0f);
    }
}
