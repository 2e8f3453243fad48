#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Audio;
using game::SoundManager;
using testing_support::TestWorld;

struct SoundManagerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    SoundManager* sound = nullptr;

    void Start() {
        world.Open("Login");
        engine.RunFrames(1);
        sound = SoundManager::Instance();
        ASSERT_NE(sound, nullptr);
    }
    std::vector<Audio::PlayRecord> PlaysOf(const std::string& clip) {
        std::vector<Audio::PlayRecord> found;
        for (const auto& play : engine.audio().plays())
            if (play.clip == clip)
                found.push_back(play);
        return found;
    }
    float MusicVolume() { return sound->backgroundAudioSource->volume; }
    float EffectVolume() { return sound->vfxAudioSource->volume; }
};

TEST_F(SoundManagerTest, EffectsStartedTogetherGoOneEveryHalfSecondOldestFirst) {
    Start();
    for (const char* name : {"Click", "Buy", "Select"})
        engine.audio().SetClipLength(name, 5.0); // longer than their turn, so the clean-up is what ends them
    const double start = engine.clock().realtimeSinceStartup();
    sound->PlayVFXSound("Click", false);
    sound->PlayVFXSound("Buy", false);
    sound->PlayVFXSound("Select", true); // a looped effect ends when its turn comes, too
    EXPECT_EQ(sound->PlayingCount(), 3u);
    engine.RunFor(2.0);
    const std::string names[] = {"Click", "Buy", "Select"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        auto plays = PlaysOf(names[i]);
        ASSERT_EQ(plays.size(), 1u);
        ASSERT_TRUE(plays[0].stopTime.has_value());
        const double expected = 0.5 * (i + 1);
        EXPECT_NEAR(*plays[0].stopTime - start, expected, 2.0 / 60.0);
    }
    EXPECT_EQ(sound->PlayingCount(), 0u);
}

TEST_F(SoundManagerTest, CleanUpCountsRealTime) {
    Start();
    engine.clock().SetTimeScale(0);
    sound->PlayVFXSound("Click", false);
    engine.RunFor(0.6);
    EXPECT_EQ(sound->PlayingCount(), 0u);
}

TEST_F(SoundManagerTest, StopActionAfterTheCleanUpOnlyLogs) {
    Start();
    auto stop = sound->PlayVFXSound("Click", false);
    engine.RunFor(0.6);
    world.log().Clear();
    stop();
    EXPECT_TRUE(world.log().Contains("Couldn't find the audiosource to kill due to "));
    // Stopping before the clean-up ends the effect at once.
    auto early = sound->PlayVFXSound("Buy", true);
    engine.RunFrames(1);
    early();
    engine.RunFrames(1);
    ASSERT_EQ(PlaysOf("Buy").size(), 1u);
    EXPECT_TRUE(PlaysOf("Buy")[0].stopTime.has_value());
}

TEST_F(SoundManagerTest, UnknownNameIsSilentButStillQueuedAndRemoved) {
    Start();
    const auto before = engine.audio().plays().size();
    auto stop = sound->PlayVFXSound("NoSuchClip", false);
    EXPECT_EQ(sound->PlayingCount(), 1u);
    for (const auto& play : engine.audio().plays())
        EXPECT_NE(play.clip, "NoSuchClip");
    (void)before;
    engine.RunFor(0.6);
    EXPECT_EQ(sound->PlayingCount(), 0u);
    stop(); // safe to call: it only logs
}

TEST(SoundManagerSettingsTest, StoredSettingsDecideTheVolumesAtStart) {
    struct Case {
        int sound;
        float music;
        float effects;
        float musicVolume;
        float effectVolume;
    };
    const Case cases[] = {
        {1, 1.0f, 1.0f, 0.5f, 1.0f},
        {1, 0.6f, 0.4f, 0.3f, 0.4f}, // the volumes set last win over the master setting
        {0, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        TestWorld caseWorld{{.gameScreens = true}};
        auto& prefs = caseWorld.engine().prefs();
        prefs.SetInt(SoundManager::kSoundSetting, c.sound);
        prefs.SetFloat(SoundManager::kBackgroundSetting, c.music);
        prefs.SetFloat(SoundManager::kSfxSetting, c.effects);
        caseWorld.Open("Login");
        caseWorld.engine().RunFrames(1);
        SoundManager* manager = SoundManager::Instance();
        EXPECT_FLOAT_EQ(manager->backgroundAudioSource->volume, c.musicVolume);
        EXPECT_FLOAT_EQ(manager->vfxAudioSource->volume, c.effectVolume);
    }
}

TEST_F(SoundManagerTest, NothingStoredReadsZeroAndTheFirstStartStoresTheDefaults) {
    auto& prefs = engine.prefs();
    EXPECT_FALSE(prefs.HasKey(SoundManager::kBackgroundSetting));
    Start();
    EXPECT_FLOAT_EQ(sound->GetMusicValue(), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetSFXValue(), 1.0f);
    EXPECT_TRUE(sound->GetSoundState());
    EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
    prefs.DeleteKey(SoundManager::kBackgroundSetting);
    prefs.DeleteKey(SoundManager::kSfxSetting);
    EXPECT_FLOAT_EQ(sound->GetMusicValue(), 0.0f);
    EXPECT_FLOAT_EQ(sound->GetSFXValue(), 0.0f);
}

TEST_F(SoundManagerTest, VolumeChangesApplyToTheNextEffectOnly) {
    Start();
    sound->PlayVFXSound("Click", false);
    sound->UpdateSFXVolume(0.25f);
    sound->PlayVFXSound("Buy", false);
    EXPECT_FLOAT_EQ(PlaysOf("Click")[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(PlaysOf("Buy")[0].volume, 0.25f);
    sound->UpdateSetting(false);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(EffectVolume(), 0.0f);
    EXPECT_FALSE(sound->GetSoundState());
    sound->UpdateBackgroundVolume(0.8f);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(engine.prefs().GetFloat(SoundManager::kBackgroundSetting), 0.8f);
}

TEST_F(SoundManagerTest, BackgroundMusicAndClipFailures) {
    Start();
    sound->ChangeBackgoundMusic(engine.audio().Clip("TownTheme"));
    auto town = PlaysOf("TownTheme");
    ASSERT_EQ(town.size(), 1u);
    EXPECT_TRUE(town[0].loop);
    sound->ChangeBackgoundMusic(nullptr);
    EXPECT_TRUE(world.log().Contains("background clip was null"));
    auto stop = sound->PlayVFXSound(static_cast<const engine::AudioClip*>(nullptr), false);
    EXPECT_TRUE(world.log().Contains("vfx clip was null"));
    stop();
    // The caller's own clip plays like a named one.
    sound->PlayVFXSound(engine.audio().Clip("Footsteps"), true);
    ASSERT_EQ(PlaysOf("Footsteps").size(), 1u);
    EXPECT_TRUE(PlaysOf("Footsteps")[0].loop);
}

} // namespace
