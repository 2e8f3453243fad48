#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Audio;
using engine::AudioSource;
using engine::Object;
using testing_support::TestWorld;

constexpr double kNear = 1e-6;

struct AudioTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    Audio& audio = engine.audio();

    AudioSource& Source(const std::string& name, const std::string& clip, bool loop = false) {
        AudioSource& source = Object::Create(name).AddComponent<AudioSource>();
        source.clip = audio.Clip(clip);
        source.loop = loop;
        return source;
    }
    std::vector<std::string> PlayingClips() const {
        std::vector<std::string> clips;
        for (const auto& record : audio.Playing())
            clips.push_back(record.clip);
        return clips;
    }
};

TEST_F(AudioTest, ClipsAreRegisteredOnceByName) {
    const engine::AudioClip* click = audio.Clip("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->name, "click");
    EXPECT_DOUBLE_EQ(click->length, Audio::kDefaultClipLength);
    EXPECT_EQ(audio.Clip("click"), click);
    EXPECT_NE(audio.Clip("other"), click);
    EXPECT_EQ(audio.Clip(""), nullptr);

    audio.SetClipLength("click", 0.25);
    EXPECT_DOUBLE_EQ(click->length, 0.25);
    audio.SetClipLength("fanfare", 3);
    EXPECT_DOUBLE_EQ(audio.Clip("fanfare")->length, 3);
}

TEST_F(AudioTest, RecordsStartAndStopOnTheVirtualClock) {
    AudioSource& music = Source("Music", "theme", true);
    music.volume = 0.5f;
    engine.RunFor(0.5);
    music.Play();
    engine.RunFor(0.25);
    EXPECT_TRUE(music.isPlaying());
    music.Stop();

    ASSERT_EQ(audio.plays().size(), 1u);
    const Audio::PlayRecord& record = audio.plays()[0];
    EXPECT_EQ(record.source, "Music");
    EXPECT_EQ(record.clip, "theme");
    EXPECT_FLOAT_EQ(record.volume, 0.5f);
    EXPECT_TRUE(record.loop);
    EXPECT_NEAR(record.startTime, 0.5, kNear);
    ASSERT_TRUE(record.stopTime);
    EXPECT_NEAR(*record.stopTime, 0.75, kNear);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(audio.Playing().empty());
}

TEST_F(AudioTest, LoopedPlayKeepsGoingAndAnotherEndsAfterItsClipOnRealTime) {
    audio.SetClipLength("hit", 2);
    AudioSource& music = Source("Music", "theme", true);
    AudioSource& sfx = Source("Sfx", "hit");
    music.Play();
    sfx.Play();
    engine.clock().SetTimeScale(0); // a paused game still sounds

    engine.RunFor(1.9);
    EXPECT_EQ(PlayingClips(), (std::vector<std::string>{"theme", "hit"}));
    engine.RunFor(0.1);
    EXPECT_EQ(PlayingClips(), (std::vector<std::string>{"theme"}));
    EXPECT_FALSE(sfx.isPlaying());
    engine.RunFor(30);
    EXPECT_TRUE(music.isPlaying());

    // Stopping after the end leaves the record as it ran: to its end, not cut.
    sfx.Stop();
    EXPECT_FALSE(audio.plays()[1].stopTime);
}

TEST_F(AudioTest, SecondPlayCutsTheFirstAndOneShotsPlayBesideIt) {
    AudioSource& voice = Source("Voice", "line1");
    voice.Play();
    engine.RunFor(0.2);
    voice.clip = audio.Clip("line2");
    voice.Play();
    voice.PlayOneShot(audio.Clip("blip"), 0.5f);

    ASSERT_EQ(audio.plays().size(), 3u);
    EXPECT_NEAR(audio.plays()[0].stopTime.value_or(-1), 0.2, kNear);
    EXPECT_EQ(PlayingClips(), (std::vector<std::string>{"line2", "blip"}));
    EXPECT_FLOAT_EQ(audio.plays()[2].volume, 0.5f);

    voice.Stop();
    EXPECT_TRUE(audio.Playing().empty());
    EXPECT_TRUE(audio.plays()[2].stopTime);
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsItsPlay) {
    AudioSource& a = Source("A", "loopA", true);
    AudioSource& b = Source("B", "loopB", true);
    a.Play();
    b.Play();
    engine.RunFor(0.5);

    a.SetEnabled(false);
    engine::Destroy(b.gameObject());
    engine.RunFrames(1);
    EXPECT_TRUE(audio.Playing().empty());
    EXPECT_NEAR(audio.plays()[0].stopTime.value_or(-1), 0.5, kNear);
    EXPECT_TRUE(audio.plays()[1].stopTime);
}

TEST_F(AudioTest, MutedPlaysRecordVolumeZeroAndRecordsKeepTheirStartingVolume) {
    AudioSource& source = Source("Ui", "click");
    source.mute = true;
    source.Play();
    source.mute = false;
    source.SetVolume(0.8f);
    source.Play();
    source.SetVolume(2);
    EXPECT_FLOAT_EQ(source.volume, 1);

    ASSERT_EQ(audio.plays().size(), 2u);
    EXPECT_FLOAT_EQ(audio.plays()[0].volume, 0);
    EXPECT_FLOAT_EQ(audio.plays()[1].volume, 0.8f);
}

TEST_F(AudioTest, PlayOnAwakePlaysOnEnableAndAnInactiveSourceDoesNotPlay) {
    Object& object = Object::Create("Ambience");
    object.SetActive(false);
    AudioSource& source = object.AddComponent<AudioSource>();
    source.clip = audio.Clip("wind");
    source.loop = true;
    source.playOnAwake = true;

    source.Play();
    EXPECT_TRUE(audio.plays().empty());
    EXPECT_FALSE(world.log().Of(engine::LogType::Warning, "Ambience").empty());

    object.SetActive(true);
    EXPECT_EQ(PlayingClips(), (std::vector<std::string>{"wind"}));
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(audio.plays().size(), 2u);
    EXPECT_EQ(PlayingClips(), (std::vector<std::string>{"wind"}));
}

TEST_F(AudioTest, PlayWithoutAClipIsRecordedButNothingSounds) {
    AudioSource& source = Source("Empty", "");
    source.Play();
    ASSERT_EQ(audio.plays().size(), 1u);
    EXPECT_EQ(audio.plays()[0].clip, "");
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(audio.Playing().empty());
}

} // namespace
