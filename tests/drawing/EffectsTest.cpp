// The effects the world starts: where each stands, which run out by themselves, and that the
// world's handle lets an effect go; with no such template, or no particles at all, nothing;
// with no drawing side installed, nothing shown and nothing amiss.
#include "world/Effects.h"

#include "drawing/EffectDrawing.h"
#include "render/ParticleManager.h"
#include "tests/support/Scoped.h"
#include "tests/support/TestSupport.h"
#include "world/Entity.h"

#include <gtest/gtest.h>

#include <string>

TEST(Effects, EachStartPlacesItsEffectAndTheHandleLetsItGo)
{
    ParticleManager particles;
    // Dropping every template first means the lookups below can only find the "spark" loaded from
    // this test's own file.
    particles.ReleaseTemplates();
    const std::string path = MakeTempFolder("effects") + "/spark.txt";
    // The template stands far away: an effect stands where the world puts it.
    ASSERT_TRUE(WriteTextFile(path, "PARTICLE spark\nPOSITION 90 90 90\nEND_PARTICLE\n"));
    // LoadTemplate gives null when the file cannot be read; the assert stops here, before any
    // start call looks for a template that is not there.
    ASSERT_NE(particles.LoadTemplate(path.c_str()), nullptr);
    // For this scope, TheParticles points at the local manager; the value there before is put back
    // when `installed` goes out of scope.
    ScopedGlobal<ParticleManager*> installed(TheParticles, &particles);
    Entity owner;

    // Each case runs its start call while the array is built, so all four effects exist before the
    // first check.
    struct Case {
        const char* what;
        ParticleSystem* effect;
        Entity* owner;
        Vec3 placed;  // the offset from the owner, or the point it stands at
        // `once` is checked against PARTICLE_TIMED and `along` against PARTICLE_USE_DIRECTION.
        bool once, along;
    };
    const Case cases[] = {
        {"at a point", StartEffect("spark", nullptr, Vec3(1.0f, 2.0f, 3.0f)), nullptr, Vec3(1.0f, 2.0f, 3.0f), false,
         false},
        {"once, along its direction",
         StartEffect("spark", nullptr, Vec3(4.0f, 0.0f, 0.0f), EFFECT_ONCE | EFFECT_ALONG_DIRECTION), nullptr,
         Vec3(4.0f, 0.0f, 0.0f), true, true},
        {"put down", PlaceEffect("spark", Vec3(0.0f, 5.0f, 0.0f)), nullptr, Vec3(0.0f, 5.0f, 0.0f), false, false},
        {"on an entity", StartEffect("spark", &owner, Vec3(0.0f, 1.0f, 0.0f), EFFECT_ONCE), &owner,
         Vec3(0.0f, 1.0f, 0.0f), true, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.effect, nullptr) << c.what;
        EXPECT_EQ(EffectOwner(c.effect), c.owner) << c.what;
        EXPECT_STREQ(EffectName(c.effect), "spark") << c.what;
        // An owned effect is checked by its offset from the owner, and a free one by its origin.
        // For example, "at a point" must stand at (1,2,3), not at the template's (90,90,90).
        EXPECT_EQ(c.owner ? c.effect->offset : c.effect->Origin(), c.placed) << c.what;
        // EFFECT_ONCE shows up as PARTICLE_TIMED and EFFECT_ALONG_DIRECTION as
        // PARTICLE_USE_DIRECTION; PlaceEffect sets neither.
        EXPECT_EQ((c.effect->flags & PARTICLE_TIMED) != 0, c.once) << c.what;
        EXPECT_EQ((c.effect->flags & PARTICLE_USE_DIRECTION) != 0, c.along) << c.what;
    }
    // Four is one active system per case, all from the one template.
    EXPECT_EQ(particles.ActiveCount(), 4);

    // StopEffect is given a copy of the pointer, so cases[0].effect still reaches the system for
    // the flag check after the copy is nulled.
    ParticleSystem* handle = cases[0].effect;
    StopEffect(&handle);
    EXPECT_EQ(handle, nullptr) << "the world forgets what it stopped";
    // Stopping only marks the system with PARTICLE_STOP, so the pointer is still valid to read
    // here.
    EXPECT_NE(cases[0].effect->flags & PARTICLE_STOP, 0u) << "what it threw plays out";
    // The handle is already null here; this second call is expected to do nothing.
    StopEffect(&handle);

    // An unknown template name gives null, and the null queries give a null owner and an empty
    // name.
    EXPECT_EQ(StartEffect("no such effect", nullptr, Vec3()), nullptr);
    EXPECT_EQ(EffectOwner(nullptr), nullptr);
    EXPECT_STREQ(EffectName(nullptr), "");
    {
        // A nested scope swaps TheParticles to null and restores the local manager when it closes.
        ScopedGlobal<ParticleManager*> none(TheParticles, nullptr);
        EXPECT_EQ(PlaceEffect("spark", Vec3()), nullptr) << "a world without particles starts none";
        // Advancing with no manager installed is called only to see that it returns.
        AdvanceEffects();
    }
}

namespace {

// A particle manager holding one template, "spark", from a file of its own.
struct SparkParticles {
    // All three members are built before this body runs, so TheParticles already points at
    // `particles` while the template loads.
    SparkParticles()
    {
        particles.ReleaseTemplates();
        file = MakeTempFolder("effects-shown") + "/spark.txt";
        // This template has no POSITION line, so effects from it stand wherever they are started.
        EXPECT_TRUE(WriteTextFile(file, "PARTICLE spark\nEND_PARTICLE\n"));
        EXPECT_NE(particles.LoadTemplate(file.c_str()), nullptr);
    }
    ParticleManager particles;
    std::string file;
    // Declared last, so it is destroyed first: TheParticles is restored before the manager it
    // points at is destroyed.
    ScopedGlobal<ParticleManager*> installed{TheParticles, &particles};
};

}  // namespace

TEST(Effects, WithNoDrawingSideTheWorldsEffectsAreQuietlyIgnored)
{
    SparkParticles shown;
    // A default-built EffectHooks, installed as TheEffectHooks for this test, makes every start
    // call in the table below give null.
    EffectHooks simulationsOwn;
    ScopedGlobal<EffectHooks*> quiet(TheEffectHooks, &simulationsOwn);
    Entity owner;
    struct Case {
        const char* what;
        ParticleSystem* effect;
    };
    const Case cases[] = {
        {"on an entity", StartEffect("spark", &owner, Vec3())},
        {"put down", PlaceEffect("spark", Vec3())},
        {"a work beam", StartWorkBeam("spark", &owner, Vec3(1.0f, 0.0f, 0.0f))},
        {"over the level", StartLevelEffect("spark", LEVEL_EFFECT_GROUND_WEATHER)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.effect, nullptr) << c.what;
    // Starting from a file still reports success while nothing is shown.
    EXPECT_TRUE(StartEffectFromFile(shown.file.c_str(), nullptr)) << "a scene's effect file is not wanting";
    // The stop, forget, advance and clear calls have nothing to act on; the count check below
    // shows that none of them reached the particles.
    StopEffectsOf(&owner);
    ForgetEffectsOf(&owner);
    StopEffectsNamed("spark");
    AdvanceEffects();
    ClearEffects();
    EXPECT_EQ(shown.particles.ActiveCount(), 0) << "nothing reached the particles";
}

TEST(Effects, WithTheDrawingSideTheWorldsEffectsAppearAndGo)
{
    SparkParticles shown;
    // DrawnEffectAnswers() installs the drawing side's hooks, so the same start calls now reach
    // the particle manager.
    ScopedGlobal<EffectHooks*> drawn(TheEffectHooks, DrawnEffectAnswers());
    Entity owner;
    // LEVEL_EFFECT_WEATHER_FRONT is carried into the system as PARTICLE_WEATHER_FRONT.
    ParticleSystem* weather = StartLevelEffect("spark", LEVEL_EFFECT_WEATHER_FRONT);
    ASSERT_NE(weather, nullptr);
    EXPECT_NE(weather->flags & PARTICLE_WEATHER_FRONT, 0u) << "weather stands in front of the view";
    ParticleSystem* smoke = StartEffect("spark", &owner, Vec3());
    const Vec3 at(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(StartEffectFromFile(shown.file.c_str(), &at));
    // The three are the weather, the owned effect and the one started from the file.
    ASSERT_EQ(shown.particles.ActiveCount(), 3);
    // The third node of the active list, following the start order here, is the file's effect, and
    // it stands at `at`.
    EXPECT_EQ(shown.particles.active.head->next->next->value->position, at) << "a scene's effect at its point";

    // The upper-case name still matches systems started as "spark".
    StopEffectsNamed("SPARK");
    EXPECT_NE(weather->flags & PARTICLE_STOP, 0u) << "stopped by its name, whatever its case";
    // After ForgetEffectsOf, the effect keeps running but no longer names the entity as its owner.
    ForgetEffectsOf(&owner);
    EXPECT_EQ(EffectOwner(smoke), nullptr) << "a freed entity is followed no more";
    ClearEffects();
    EXPECT_EQ(shown.particles.ActiveCount(), 0) << "the level's end takes every effect";
}
