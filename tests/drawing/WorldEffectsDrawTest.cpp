// What the world's work shows as it goes, drawn: a scan's flash over the ore it found, and the
// beam of a unit at its work, which goes dark (and whose hum stops) however its work ends.
#include "drawing/EffectDrawing.h"
#include "host/AudioDevice.h"
#include "mechanics/EventManager.h"
#include "platform/SoundManager.h"
#include "platform/Timer.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include "tests/platform/SoundTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/world/TaskStepsTestSupport.h"
#include "tests/world/WorldQueriesTestSupport.h"
#include "world/GridQueries.h"
#include "world/ProjectileSystem.h"
#include "world/TaskStepsSupport.h"
#include "world/WorldQueries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST_F(WorldQueries, AScanFlashesOverTheOreItFound)
{
    Entity* ore = Ore(5.0f, false);
    ParticleManager particles;
    particles.ReleaseTemplates();
    std::string path = MakeTempFolder("scan-flash") + "/scan_red.txt";
    // A template placed far away: the flash must stand where the scan found the ore.
    ASSERT_TRUE(WriteTextFile(path, "PARTICLE scan_red\nPOSITION 90 90 90\nEND_PARTICLE\n"));
    ASSERT_NE(particles.LoadTemplate(path.c_str()), nullptr);
    ScopedGlobal<ParticleManager*> scene(TheParticles, &particles);
    ScanPulse(Vec3(), 10.0f);
    ASSERT_EQ(particles.ActiveCount(), 1);
    Vec3 origin = particles.active.head->value->Origin(), expected = ore->GetPosition() + Vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(origin.x, expected.x, 1e-4f);
    EXPECT_NEAR(origin.y, expected.y, 1e-4f);
    EXPECT_NEAR(origin.z, expected.z, 1e-4f);
}

// A unit killed at its work (the rig cutting, a bot building or repairing), taken apart in a

// A unit killed at its work (the rig cutting, a bot building or repairing), taken apart in a
// recycler, warped out or standing at its work as the level ends: its beam goes dark and its
// looping hum stops with it, and neither comes back in the frames after.
TEST_F(TaskSteps, WhateverEndsAUnitAtItsWorkEndsItsBeamAndItsHum)
{
    enum Work { CUTTING, BUILDING, REPAIRING };
    enum End { KILLED, RECYCLED, WARPED_OUT, LEVEL_ENDS };
    const struct {
        const char* what;
        Work work;
        End end;
        int beside;  // builders that set to work after it and go on working
    } rows[] = {
        {"the rig killed cutting", CUTTING, KILLED, 0},
        {"a bot killed building", BUILDING, KILLED, 0},
        {"a bot killed repairing", REPAIRING, KILLED, 0},
        {"a bot recycled", REPAIRING, RECYCLED, 0},
        {"a bot warped out", BUILDING, WARPED_OUT, 0},
        {"the rig as the level ends", CUTTING, LEVEL_ENDS, 0},
        {"a bot as the level ends", BUILDING, LEVEL_ENDS, 0},
        // Five hums on four voices: the fifth builder's took the first one's voice.
        {"the first of five bots killed building", BUILDING, KILLED, 4},
    };
    SoundManager sounds;
    ASSERT_TRUE(sounds.Init(AudioDevice::OpenLoopback(22050)));
    ASSERT_NE(InstallSoundPackage(MakeTempFolder("beam-sound"), {{"beam.wav", "beam.wav", ToneWave(2205)}}), nullptr);
    ASSERT_TRUE(sounds.LoadSound("buildbeam", "beam.wav", 4));
    ScopedGlobal<SoundPlayer*> installedSounds(SoundMgr, &sounds);
    ParticleManager particles;
    particles.ReleaseTemplates();
    const std::string folder = MakeTempFolder("beams");
    for (std::string beam : {"extractbeam", "buildbeam", "repairbeam"}) {
        ASSERT_TRUE(WriteTextFile(folder + "/" + beam + ".txt", "PARTICLE " + beam + "\nEND_PARTICLE\n"));
        ASSERT_NE(particles.LoadTemplate((folder + "/" + beam + ".txt").c_str()), nullptr);
    }
    ScopedGlobal<ParticleManager*> installedParticles(TheParticles, &particles);
    auto beams = [&] {
        int live = 0;
        for (auto* node = particles.active.head; node; node = node->next) live += !(node->value->flags & PARTICLE_STOP);
        return live;
    };
    CSound* beamSound = sounds.GetSound(sounds.FindSound("buildbeam"));
    auto voices = [&] {
        int playing = 0;
        for (int i = 0; i < beamSound->GetBufferCount(); ++i) playing += beamSound->GetBuffer(i)->IsPlaying();
        return playing;
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OpenGround();
        profile->ore = 1000.0f;
        Agent* unit = Unit(29, 30);
        Building* site = nullptr;
        if (row.work == CUTTING) {
            unit->flags |= ENTITY_PLAYER;
            unit->mine = OreNode(30, 30, 1000.0f, 0);
            Give(unit, "ExtractOre", AI_MODE_EXTRACT_ORE);
        } else {
            const bool building = row.work == BUILDING;
            site = Site(30, 30);
            site->buildState = building ? BUILD_STATE_CONSTRUCTING : BUILD_STATE_READY;
            site->health = 10.0f;
            unit->activeBuilding = unit->activeObject = site;
            Give(unit, building ? "Build" : "Repair", building ? AI_MODE_BUILD : AI_MODE_REPAIR);
        }
        RunUntil(5.0f, 0.05f, [&] { return beams() == 1 && voices() == 1; });
        ASSERT_EQ(beams(), 1) << "at its work, its beam shows";
        ASSERT_EQ(voices(), 1) << "and hums";
        const int cells[][2] = {{29, 31}, {32, 30}, {32, 31}, {30, 29}};
        for (int i = 0; i < row.beside; ++i) {
            Agent* builder = Unit(cells[i][0], cells[i][1]);
            builder->activeBuilding = builder->activeObject = site;
            Give(builder, "Build", AI_MODE_BUILD);
            FrameTimer.frameCount += SOUND_REPEAT_FRAMES;
            RunUntil(5.0f, 0.05f, [&] { return builder->workSound >= 0; });
        }
        ASSERT_EQ(beams(), 1 + row.beside);
        ASSERT_EQ(voices(), row.beside ? 4 : 1) << "the first one's hum went to the fifth";

        if (row.end == KILLED) {
            unit->TakeDamage(1e6f, nullptr, nullptr, DAMAGE_TYPE_RAW, true);
            unit->Die(nullptr);
        } else if (row.end == RECYCLED) {
            Building* recycler = Site(40, 40, BUILD_UNIT_RECYCLER);
            unit->activeBuilding = recycler;
            Job* job = TaskManager::Get()->NewJob();
            job->agent.Set(unit);
            EXPECT_EQ(TaskStep::EnterRecycler(0.1f, "0", job), STEP_DONE);
            TaskManager::Get()->ReleaseJob(job);
            recycler->recycleTimer = 0.1f;
            recycler->UpdateRecycler(1.0f);
            EXPECT_EQ(recycler->linkedEntity.entity, nullptr) << "taken apart";
        } else if (row.end == WARPED_OUT) {
            strcpy(unit->name, "hallstrade");
            EventManager::WarpOut();
        } else {
            game.EndLevel();
        }
        EXPECT_EQ(beams(), row.beside) << "the beam ends with it";
        EXPECT_EQ(voices(), row.beside) << "and so does its hum, and only its own";
        EXPECT_EQ(unit->workEffect, nullptr);
        EXPECT_EQ(unit->workSound, -1);
        for (int frame = 0; frame < 3; ++frame) {
            const WorldTickScope tick(FrameTimer.delta);
            TheScene.Update();
        }
        EXPECT_EQ(beams() + voices(), 2 * row.beside) << "nothing of it comes back";

        sounds.StopAll();
        particles.KillAll();
        TheScene.ReleaseEntities();
        // A lost rig failed the mission, and its window held the world; the next row is a level
        // of its own.
        GamePaused = false;
        FrameTimer.frameCount += SOUND_REPEAT_FRAMES;
    }
}
