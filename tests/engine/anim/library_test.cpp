/*
 * Loads clips and controllers from JSON values, files and a scene, then checks what reaches the
 * library and the running components. The document kDoc feeds the parsing, directory and scene
 * tests, so changing its keys, speeds or lengths shifts expected numbers in several places. The
 * tests of bad input pair each broken entry with a fragment of the message it must produce, and
 * confirm that sound entries are kept.
 */
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "tests/engine/anim/anim_fixture.h"

using namespace engine;
using namespace engine::anim;
using anim_test::AnimTest;
using anim_test::EventProbe;
using nlohmann::json;

namespace {

// Mixes the spellings the loader takes: a key is an array of time then values, or an object with
// its own "interp"; a state is a bare clip name or an object. Rotation keys hold time, then x, y,
// z, w, so the second one of Woman_Idle is a 90 degree turn about y. Interpolation can be set on
// the clip, the track or the key.
const json kDoc = json::parse(R"({
  "clips": [
    { "name": "AK47_Reload", "length": 2.0, "wrap": "once", "interp": "smooth",
      "tracks": [
        { "path": "Mag", "position": [[0, 0, 0, 0], {"t": 1, "v": [0, -1, 0], "interp": "linear"}, [2, 0, -1, 0]] },
        { "path": "", "euler": [[0, 0, 0, 0], [2, 0, 90, 0]], "interp": "linear" }
      ],
      "events": [ { "time": 1.5, "function": "WithInt", "int": 3 },
                  { "time": 2.0, "function": "WithText", "string": "done" } ] },
    { "name": "Woman_Idle", "wrap": "loop",
      "tracks": [ { "path": "Scene Root/M-bone/下半身BOX", "rotation": [[0, 0, 0, 0, 1], [1, 0, 0.7071068, 0, 0.7071068]] } ] }
  ],
  "controllers": [
    { "name": "Soldier",
      "parameters": [ { "name": "Dead", "type": "bool", "default": false } ],
      "layers": [
        { "name": "Base", "weight": 0, "states": [ "Woman_Idle" ] },
        { "name": "Game", "weight": 1, "default": "Woman_Idle", "mask": ["Scene Root/M-bone"],
          "states": [ { "name": "Woman_Idle", "speed": 0.5, "tag": "idle" }, { "name": "Woman_Run_Up", "clip": "Woman_Idle", "loop": false } ],
          "transitions": [ { "to": "Woman_Run_Up", "duration": 0.2, "conditions": [ { "parameter": "Dead", "mode": "if" } ] } ] }
      ] }
  ]
})");

class LibraryTest : public AnimTest {};

TEST_F(LibraryTest, ReadsClipsAndControllersFromJson) {
    auto& lib = AnimationLibrary::Get();
    auto r = lib.LoadJson(kDoc, "test.json");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(r.clips, 2);
    EXPECT_EQ(r.controllers, 1);

    ClipPtr reload = lib.FindClip("AK47_Reload");
    ASSERT_TRUE(reload);
    EXPECT_FLOAT_EQ(reload->length(), 2.0f);
    EXPECT_EQ(reload->wrapMode(), WrapMode::Once);
    const BoneTrack* mag = reload->FindTrack("Mag");
    ASSERT_TRUE(mag);
    // A quarter into the first segment, smooth gives 0.15625 of the way from 0 to -1. The key at 1
    // switches to linear, but it and the key at 2 hold the same value, so 1.5 reads -1.
    EXPECT_NEAR(mag->position.Evaluate(0.25f).y, -0.15625f, 1e-5f);  // smooth from the clip default
    EXPECT_NEAR(mag->position.Evaluate(1.5f).y, -1.0f, 1e-5f);       // linear, flat
    // The track with the empty path is linear from 0 to 90 degrees over 2 s, so 1 s gives 45.
    EXPECT_NEAR(reload->FindTrack("")->rotation.Evaluate(1.0f).y, Quaternion::Euler(0, 45, 0).y, 1e-5f);
    ASSERT_EQ(reload->events().size(), 2u);
    // The argument is a variant whose type follows the JSON field used, "int" or "string";
    // std::get throws if the other type is held.
    EXPECT_EQ(std::get<int>(reload->events()[0].argument), 3);
    EXPECT_EQ(std::get<std::string>(reload->events()[1].argument), "done");

    EXPECT_EQ(lib.FindClip("Woman_Idle")->wrapMode(), WrapMode::Loop);
    EXPECT_FLOAT_EQ(lib.FindClip("Woman_Idle")->length(), 1.0f);  // from the last key

    ControllerPtr c = lib.FindController("Soldier");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->layers.size(), 2u);
    EXPECT_EQ(c->layers[0].defaultWeight, 0.0f);
    const AnimatorLayerDef& game = c->layers[1];
    EXPECT_EQ(game.mask, std::vector<std::string>{"Scene Root/M-bone"});
    EXPECT_EQ(game.states[0].clipName, "Woman_Idle");
    EXPECT_EQ(game.states[0].speed, 0.5f);
    EXPECT_EQ(game.states[1].loop, AnimatorStateDef::Loop::No);
    ASSERT_EQ(game.transitions.size(), 1u);
    EXPECT_EQ(game.transitions[0].conditions[0].parameter, "Dead");
}

TEST_F(LibraryTest, BadEntriesAreRejectedWithAReasonAndLoseNothing) {
    auto& lib = AnimationLibrary::Get();
    // A good "Fire" is in place first, so a broken entry of the same name could do damage by
    // replacing it. Its length of 0.3 is how the loop recognises it afterwards.
    lib.AddClip(std::make_shared<AnimationClip>("Fire", 0.3f));
    struct Case {
        const char* clip;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"name": "Fire", "tracks": [{"path": "Bolt", "position": [[0, 1, 2]]}]})",
         "a time and 3 numbers"},
        {R"({"name": "Fire", "wrap": "bounce"})", "unknown \"wrap\""},
        {R"({"name": "Fire", "tracks": [{"path": "Bolt", "scale": [[-1, 1, 1, 1]]}]})", "0 or more"},
        {R"({"name": "Fire", "tracks": [{"path": "Bolt", "rotation": [[0, 0, 0, 0, 0]]}]})", "all zero"},
        {R"({"name": "Fire", "events": [{"time": 0.1}]})", "\"function\""},
        {R"({"name": "Fire", "tracks": [{"position": [[0, 1, 2, 3]]}]})", "\"path\""},
        {R"({"tracks": []})", "\"name\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // json::array says outright that the single clip is an element of a list, instead of
        // leaving that to how nested braces are deduced.
        json doc = {{"clips", json::array({json::parse(c.clip)})}};
        auto r = lib.LoadJson(doc, "bad.json");
        ASSERT_EQ(r.errors.size(), 1u) << c.clip;
        EXPECT_NE(r.errors[0].find(c.reason), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find("bad.json"), std::string::npos);
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_FLOAT_EQ(lib.FindClip("Fire")->length(), 0.3f);  // the loaded one stays
    }
    // A names a default that is not among its states and B repeats a state. C is sound and comes
    // last, so it loads only if the earlier refusals do not end the pass; the controller count
    // covers accepted entries alone.
    json ctrl = json::parse(R"({"controllers": [
        {"name": "A", "layers": [{"name": "L", "states": ["x"], "default": "y"}]},
        {"name": "B", "layers": [{"name": "L", "states": ["x", "x"]}]},
        {"name": "C", "layers": [{"name": "L", "states": ["x"]}]}]})");
    auto r = lib.LoadJson(ctrl, "ctrl.json");
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_NE(r.errors[0].find("no default state \"y\""), std::string::npos);
    EXPECT_NE(r.errors[1].find("appears twice"), std::string::npos);
    EXPECT_EQ(r.controllers, 1);
    EXPECT_FALSE(lib.FindController("A"));
    EXPECT_TRUE(lib.FindController("C"));
}

TEST_F(LibraryTest, FilesThatCannotBeReadOrParsedLoadNothing) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "anim_library_test";
    std::filesystem::create_directories(dir);
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before the directory is loaded.
    std::ofstream(dir / "a_broken.json") << "{ \"clips\": [ ";
    std::ofstream(dir / "b_good.json") << kDoc.dump();
    std::ofstream(dir / "notes.txt") << "not a clip file";
    auto& lib = AnimationLibrary::Get();
    auto r = lib.LoadDirectory(dir.string());
    // One error for three files: the broken one is reported, the good one still adds its two
    // clips, and notes.txt is passed over, since parsing it would have made a second error.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("a_broken.json: not valid JSON"), std::string::npos);
    EXPECT_EQ(r.clips, 2);
    // A path with nothing behind it comes back as an entry in errors, not as an exception.
    auto missing = lib.LoadFile((dir / "nothing.json").string());
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST_F(LibraryTest, SceneFilesSetUpAnimatorsAndAnimations) {
    // The library is filled before the scene, which refers to its controller and clips by name and
    // holds none of their data.
    AnimationLibrary::Get().LoadJson(kDoc, "test.json");
    // The child names have to spell out the track paths: "Scene Root/M-bone/下半身BOX" for Woman_Idle
    // and "Mag" for AK47_Reload. EventProbe sits on the same object as the Animation and records
    // the event functions called.
    json sceneDoc = json::parse(R"({"name": "T", "objects": [
      { "name": "HitBoxAnimation",
        "components": [ { "type": "Animator", "controller": "Soldier", "speed": 2 } ],
        "children": [ { "name": "Scene Root", "children": [ { "name": "M-bone", "children": [ { "name": "下半身BOX" } ] } ] } ] },
      { "name": "AK47",
        "components": [ { "type": "EventProbe" },
                        { "type": "Animation", "clip": "Reload",
                          "clips": [ { "name": "Reload", "clip": "AK47_Reload", "speed": 2 }, "Woman_Idle" ] } ],
        "children": [ { "name": "Mag" } ] }
    ]})");
    ASSERT_TRUE(LoadSceneJson(sceneDoc, scene()));
    auto* animator = scene().Find("HitBoxAnimation")->GetComponent<Animator>();
    auto* animation = scene().Find("AK47")->GetComponent<Animation>();
    ASSERT_TRUE(animator && animation);
    EXPECT_EQ(animator->speed(), 2.0f);
    EXPECT_EQ(animator->GetLayerWeight(0), 0.0f);
    EXPECT_EQ(animation->GetClipCount(), 2);
    EXPECT_TRUE(animation->IsPlaying("Reload"));  // the default clip starts by itself

    Frames(5, 0.1f);  // animator: 0.5 s × speed 2 × state speed 0.5
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(1);
    EXPECT_TRUE(info.IsName("Woman_Idle"));
    EXPECT_TRUE(info.IsTag("idle"));
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-4f);
    Transform* lower = scene().Find("HitBoxAnimation")->transform()->Find("Scene Root/M-bone/下半身BOX");
    // Halfway through a 90 degree turn is 45. The layer's mask names only M-bone, so the entry
    // covers the bones below it too. The Base layer plays the same clip at twice the pace, but
    // with weight 0 it does not show.
    EXPECT_NEAR(lower->localEulerAngles().y, 45.0f, 0.01f);
    // The animation: 0.5 s at speed 2 is past the smooth key at 1 s.
    EXPECT_NEAR(scene().Find("AK47/Mag")->transform()->localPosition().y, -1.0f, 1e-4f);

    // The parameter from the file drives the authored transition.
    animator->SetBool("Dead", true);
    // The authored transition has a duration of 0.2, so three frames of 0.1 s are enough for the
    // target to become the current state.
    Frames(3, 0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Woman_Run_Up"));

    // Eleven frames have now run, 1.1 s in all. The 2 s clip at speed 2 needs 1 s, so both events
    // have fired, including the one exactly on the clip's end, and a clip that wraps "once" has
    // stopped.
    Frames(3, 0.1f);  // the reload ends at 1 s of play
    auto* probe = scene().Find("AK47")->GetComponent<EventProbe>();
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"WithInt", "WithText"}));
    EXPECT_FALSE(animation->isPlaying());

    json fields;
    animation->Serialize(fields);
    EXPECT_EQ(fields["clip"], "Reload");
    // The name used on the component, "Reload", and the library's name for the clip,
    // "AK47_Reload", are separate and both must survive saving.
    EXPECT_EQ(fields["clips"][0]["clip"], "AK47_Reload");
}

}  // namespace
