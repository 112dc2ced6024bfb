// Prefab files as authors write them: styles, a palette, rectangles, parameters and the entries
// that reach into generated or existing objects, and the errors a wrong file gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefab.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"

using namespace engine;
using nlohmann::json;

namespace {

// Reads a number, a colour and a reference, through the engine's helpers.
class Gauge : public ComponentT<Gauge> {
  public:
    // The default shows in the tests whenever a file gives no usable value.
    float value = 0;
    Color colour = Color::white();
    Handle<GameObject> target;
    void Deserialize(const json& f, SceneLoadContext& ctx) override {
        // The current value is passed as the fallback, so a missing or wrongly typed field leaves
        // the default in place.
        value = ReadFloat(f, "value", value);
        colour = ReadColor(f, "colour", colour);
        // The path starts with the root's own name, as in "Broken/LUpper". Without a target the
        // handle stays null and no lookup is made that could report an error.
        if (std::string t = ReadString(f, "target"); !t.empty()) target = ctx.FindObject(t);
    }
};

// Remembers which of its siblings' components had their fields when its own were read.
class Reader : public ComponentT<Reader> {
  public:
    // Starts at -1 so that a child never seen (-1) differs from a Gauge whose fields were not read
    // yet (0).
    float childValue = -1;
    void Deserialize(const json& f, SceneLoadContext&) override {
        // The result is dropped on purpose: reading the field is what makes "watch" known to the
        // loader, since registration lists no field names. Without this line the file would get an
        // unknown field error.
        ReadBool(f, "watch");
        if (Transform* child = transform()->Find("Child"))
            if (auto* g = child->gameObject()->GetComponent<Gauge>()) childValue = g->value;
    }
};

// Gives each test a content directory of its own with a shared palette and style file. Tests write
// prefab files into it and load them through Resources, so the whole way from text to live objects
// is covered.
class PrefabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        ComponentRegistry::Get().Register<Gauge>("Gauge");
        ComponentRegistry::Get().Register<Reader>("Reader");
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ =
            std::filesystem::temp_directory_path() / ("skirmish-prefab-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "prefabs");
        Engine::SetContentDir(dir_.string());
        // The cache outlives a test, so files read from an earlier directory have to be forgotten.
        Resources::ClearCache();
        // Three ways to give a colour: a hex string, a list with alpha, and another entry's name
        // with a new alpha. So "soft" is panel's 0.1, 0.2, 0.3 with alpha 0.25 in place of 0.5.
        Write("palette.json", R"({ "sky": "#3366CC", "panel": [0.1, 0.2, 0.3, 0.5], "soft": "panel@0.25" })");
        // A null parameter has no default and must be given by the user of the style, as "amount"
        // must; "tint" falls back to "sky". The style "labelled" builds on "gauge" and supplies
        // amount 1 itself, so its users need not.
        Write("styles.json", R"({
            "gauge": { "params": { "amount": null, "tint": "sky" },
                       "components": [ { "type": "Gauge", "value": "$amount", "colour": "$tint" } ] },
            "labelled": { "params": { "caption": "" }, "style": "gauge", "amount": 1,
                          "children": [ { "name": "Caption", "tag": "${caption}!" } ] } })");
    }
    void TearDown() override {
        // Objects go first, then the cache and the directory setting, and the files last, so
        // nothing is left that refers to a deleted directory.
        Engine::Reset();
        Resources::ClearCache();
        Engine::SetContentDir("");
        std::filesystem::remove_all(dir_);
    }
    // Clearing the cache after each write lets a test reuse a file name: Load writes Broken.json
    // again for every case. The stream is a temporary and closes at the end of its statement, so
    // the text is on disk before anything reads it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "prefabs" / name) << text;
        Resources::ClearCache();
    }
    // Writes the prefab "Broken" and loads it with its check.
    LoadResult Load(const std::string& text) {
        Write("Broken.json", text);
        return Resources::InstantiateChecked("Broken");
    }
    // One line for each error, in the order reported, for use as failure output and for searching
    // or comparing whole messages.
    static std::string Errors(const LoadResult& r) {
        std::string all;
        for (const LoadError& e : r.errors) all += e.text() + "\n";
        return all;
    }
    std::filesystem::path dir_;
};

TEST_F(PrefabTest, StylesPaletteAndParametersWorkOutToPlainFields) {
    // A takes the default tint; B overrides the tint and the Gauge's value; C goes through two
    // styles and adds to the child that the style brings. B still has to pass "amount", because
    // the style requires it even though 5 replaces the 4.
    LoadResult r = Load(R"({ "name": "Broken", "palette": "palette.json", "styles": "styles.json",
        "children": [
            { "name": "A", "style": "gauge", "amount": 3 },
            { "name": "B", "style": "gauge", "amount": 4, "tint": "soft",
              "components": [ { "type": "Gauge", "value": 5 } ] },
            { "name": "C", "style": "labelled", "caption": "hi",
              "children": [ { "name": "Caption", "layer": 7 } ] } ] })");
    ASSERT_NE(r.root, nullptr);
    EXPECT_TRUE(r.errors.empty()) << Errors(r);
    // The path must exist, as the result of Find is used without a test.
    auto gauge = [&](const char* path) {
        return r.root->transform()->Find(path)->gameObject()->GetComponent<Gauge>();
    };
    EXPECT_EQ(gauge("A")->value, 3);
    // A gives no tint, so "$tint" becomes "sky", which the palette turns into this colour.
    EXPECT_EQ(gauge("A")->colour, Color::FromHex(0x3366CC));
    // The object's own component merges into the style's one of its type: one Gauge, value 5.
    EXPECT_EQ(gauge("B")->value, 5);
    EXPECT_EQ(r.root->transform()->Find("B")->gameObject()->components().size(), 2u);  // Transform, Gauge
    EXPECT_EQ(gauge("B")->colour, (Color{0.1f, 0.2f, 0.3f, 0.25f}));
    // A style on a style; the object's child merges into the style's child of that name.
    EXPECT_EQ(gauge("C")->value, 1);
    GameObject* caption = r.root->transform()->Find("C/Caption")->gameObject();
    // "${caption}!" puts the parameter inside a longer text: "hi" gives "hi!".
    EXPECT_EQ(caption->tag(), "hi!");
    EXPECT_EQ(caption->layer(), 7);
    // One child, not two: the entry named Caption changed the style's child instead of adding a
    // second one.
    EXPECT_EQ(r.root->transform()->Find("C")->childCount(), 1);
}

TEST_F(PrefabTest, RectanglesOnTheReferenceScreen) {
    Write("Rects.json", R"({ "name": "Rects", "children": [
        { "name": "Corner", "rect": { "anchor": "top-left", "pivot": "top-left", "pos": [24, -24], "size": [300, 200] } },
        { "name": "Inset", "rect": { "fill": [30, 80, 30, 20] } },
        { "name": "Right half", "rect": { "fill": 0, "anchorMin": [0.5, 0] } } ] })");
    // Reads the file into its worked-out document without building objects, so the test can see
    // the plain fields that the short "rect" form turns into.
    auto doc = prefab::Read((dir_ / "prefabs" / "Rects.json").string(), json::object());
    ASSERT_TRUE(doc->errors.empty()) << doc->errors.front().text();
    // The "rect" of each child becomes the first entry in its list of components.
    auto rect = [&](int child) { return doc->root["children"][child]["components"][0]; };
    EXPECT_EQ(rect(0)["type"], "RectTransform");
    // Anchors count from the bottom left, so top-left is x 0, y 1. For the same reason the
    // position [24, -24] means 24 to the right and 24 down.
    EXPECT_EQ(rect(0)["anchorMin"], json::array({0, 1}));
    EXPECT_EQ(rect(0)["anchorMax"], json::array({0, 1}));
    EXPECT_EQ(rect(0)["pivot"], json::array({0, 1}));
    EXPECT_EQ(rect(0)["anchoredPosition"], json::array({24, -24}));
    EXPECT_EQ(rect(0)["sizeDelta"], json::array({300, 200}));
    // Insets: the rectangle spans its parent less 30 left and right, 80 below and 20 above.
    EXPECT_EQ(rect(1)["anchorMin"], json::array({0, 0}));
    EXPECT_EQ(rect(1)["anchorMax"], json::array({1, 1}));
    // The size is relative to the parent: 30 + 30 less in width and 80 + 20 less in height.
    EXPECT_EQ(rect(1)["sizeDelta"], json::array({-60, -100}));
    // The centre moves by half the difference of opposite insets: (30 - 30) / 2 = 0 across and (80
    // - 20) / 2 = 30 up.
    EXPECT_EQ(rect(1)["anchoredPosition"], json::array({0, 30}));
    // A fill of 0 alone would put the lower anchor at [0, 0]. The explicit anchorMin wins over it
    // and leaves the right half.
    EXPECT_EQ(rect(2)["anchorMin"], json::array({0.5, 0}));
}

// Each case holds one mistake, and the message must lead an author to it: the file, the path of
// the object, then the component and field. A message for text that does not parse gives the line
// instead, since no object is known yet.
TEST_F(PrefabTest, WrongFilesNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* what;
        const char* text;
        // Part of the expected message; cases where the file name is not the point leave it out.
        const char* error;
    };
    // The file is named by its path under "content/", not by the temporary directory. The last two
    // cases differ in kind: "oops" stands on the third line and breaks the syntax, hence ":3",
    // while 20E3030 is well-formed JSON but too large for a double, so it gets another message.
    const Case cases[] = {
        {"unknown component type",
         R"({ "name": "Broken", "children": [ { "name": "Child", "components": [ { "type": "Gaug" } ] } ] })",
         "content/prefabs/Broken.json: Broken/Child: components[0]: no component type 'Gaug'"},
        {"unknown field",
         R"({ "name": "Broken", "components": [ { "type": "Gauge", "value": 1, "valeu": 2 } ] })",
         "content/prefabs/Broken.json: Broken: Gauge.valeu: unknown field"},
        {"wrong type", R"({ "name": "Broken", "components": [ { "type": "Gauge", "value": "high" } ] })",
         "content/prefabs/Broken.json: Broken: Gauge.value: must be a number"},
        {"missing path",
         R"({ "name": "Broken", "components": [ { "type": "Gauge", "target": "Broken/Nowhere" } ] })",
         "content/prefabs/Broken.json: Broken: Gauge.target: no object at 'Broken/Nowhere'"},
        {"unknown colour",
         R"({ "name": "Broken", "palette": "palette.json", "components": [ { "type": "Gauge", "colour": "mauve" } ] })",
         "Broken: Gauge.colour: no colour named 'mauve' in the palette"},
        {"unknown style",
         R"({ "name": "Broken", "styles": "styles.json", "children": [ { "name": "A", "style": "gaug" } ] })",
         "Broken/A: style: no style named 'gaug'"},
        {"missing parameter",
         R"({ "name": "Broken", "styles": "styles.json", "children": [ { "name": "A", "style": "gauge" } ] })",
         "Broken/A: amount: style 'gauge' needs it"},
        {"unknown object field", R"({ "name": "Broken", "children": [ { "name": "A", "colour": "sky" } ] })",
         "Broken/A: colour: unknown field of an object"},
        {"bad anchor",
         R"({ "name": "Broken", "children": [ { "name": "A", "rect": { "anchor": "middle" } } ] })",
         "Broken/A: rect.anchor: not a point name or [x, y]"},
        {"wrong layer", R"({ "name": "Broken", "layer": 40 })",
         "Broken: layer: must be a layer number from 0 to 31"},
        {"missing descendant", R"({ "name": "Broken", "children": [ { "under": "Arm", "name": "Hand" } ] })",
         "Broken: under: no object at 'Arm'"},
        {"not JSON", "{ \"name\": \"Broken\",\n  \"layer\": 3,\n  oops }",
         "content/prefabs/Broken.json:3: not valid JSON"},
        {"number out of range", R"({ "name": "Broken", "layer": 20E3030 })",
         "content/prefabs/Broken.json: not readable JSON"},
    };
    for (const Case& c : cases) {
        LoadResult r = Load(c.text);
        // A search and not an equality, so further errors beside the expected one do not fail the
        // case.
        EXPECT_NE(Errors(r).find(c.error), std::string::npos) << c.what << ":\n" << Errors(r);
    }
}

TEST_F(PrefabTest, FilesThatHoldThemselvesOrGrowWithoutEndAreRefusedWithOneError) {
    // Styles: one that holds itself twice, two based on each other, and a chain that doubles its
    // children at every step (2^30 objects) or its text (2 KB x 2^16).
    json styles = {
        {"twice", {{"children", {{{"style", "twice"}}, {{"style", "twice"}}}}}},
        {"ping", {{"style", "pong"}}},
        {"pong", {{"style", "ping"}}},
        {"s0", json::object()},
        {"t0", {{"params", {{"t", ""}}}, {"tag", "${t}${t}"}}},
    };
    // Makes the style names, such as named('s', 3) for "s3".
    auto named = [](char kind, int i) { return std::string(1, kind).append(std::to_string(i)); };
    // Each style holds the one before it twice: s1 makes 2 objects at its lowest level, s2 makes
    // 4, and s30 would make 2^30. None contains itself, so only a limit on the number of objects
    // can stop it.
    for (int i = 1; i <= 30; ++i)
        styles[named('s', i)] = {
            {"children", {{{"style", named('s', i - 1)}}, {{"style", named('s', i - 1)}}}}};
    // Each step hands its text on doubled, 15 times from t15 down to t0, and the tag of t0 doubles
    // it once more. 2048 characters would become 2048 x 65536 = 134217728, far over the limit of
    // 4000000.
    for (int i = 1; i <= 15; ++i)
        styles[named('t', i)] = {{"params", {{"t", ""}}}, {"style", named('t', i - 1)}, {"t", "${t}${t}"}};
    Write("growing.json", styles.dump());
    // Two inclusions of itself, so that a loader that followed them would double its work at each
    // level.
    Write("Self.json", R"({ "name": "Self", "children": [ { "prefab": "Self" }, { "prefab": "Self" } ] })");
    struct Case {
        const char* what;
        std::string text;
        const char* error;
        int times = 1;  // how often the file says it
    };
    // Built by appending: GCC 12 warns about its own copies in a chain of + here.
    std::string deep = R"({ "name": "Broken", "children": )";
    // 5000 open lists are well past the 256 levels allowed. The brackets balance, so depth is the
    // only thing wrong with the text.
    deep.append(5000, '[').append(5000, ']').append("}");
    std::string longText = R"({ "name": "Broken", "styles": "growing.json", "style": "t15", "t": ")";
    longText.append(2048, 'x').append("\" }");
    const Case cases[] = {
        {"a style holding itself", R"({ "name": "Broken", "styles": "growing.json", "style": "twice" })",
         "Broken: style: style 'twice' contains itself"},
        {"styles based on each other", R"({ "name": "Broken", "styles": "growing.json", "style": "ping" })",
         "Broken: style: style 'ping' contains itself"},
        {"doubling children", R"({ "name": "Broken", "styles": "growing.json", "style": "s30" })",
         "more than 20000 objects; the rest are left out"},
        {"doubling text", longText,
         "content/prefabs/Broken.json: its styles and parameters make more than 4000000 values"},
        {"a prefab holding itself", R"({ "name": "Broken", "children": [ { "prefab": "Self" } ] })",
         "Broken/Self: prefab: prefab 'Self' includes itself", 2},
        {"lists in lists", deep,
         "content/prefabs/Broken.json: lists and objects nested deeper than 256 levels"},
    };
    // Equality of the whole text: one error for each of the two inclusions and nothing from deeper
    // levels, which shows that neither was followed.
    EXPECT_EQ(Errors(Resources::InstantiateChecked("Self")),
              "content/prefabs/Self.json: Self: prefab: prefab 'Self' includes itself\n"
              "content/prefabs/Self.json: Self: prefab: prefab 'Self' includes itself\n");
    for (const Case& c : cases) {
        LoadResult r = Load(c.text);
        const std::string errors = Errors(r);
        int said = 0;
        // Counts how often the message occurs. Searching on from at + 1 makes sure the loop moves
        // forward after each hit.
        for (size_t at = errors.find(c.error); at != std::string::npos; at = errors.find(c.error, at + 1))
            ++said;
        // An exact count catches both a missing error and one repeated at each level. The output
        // is cut to 2000 characters, because a failure here could produce a very long text.
        EXPECT_EQ(said, c.times) << c.what << ":\n" << errors.substr(0, 2000);
    }
}

TEST_F(PrefabTest, AWrongFieldLosesNothingElse) {
    LoadResult r = Load(R"({ "name": "Broken", "children": [
        { "name": "Good", "components": [ { "type": "Gauge", "value": 2 } ] },
        { "name": "Bad", "components": [ { "type": "Gauge", "value": "x", "colour": [0, 1, 0, 1] }, { "type": "Nope" } ] } ] })");
    ASSERT_NE(r.root, nullptr);
    // One error for the text given as a value and one for the type "Nope"; the valid parts of the
    // file add none.
    EXPECT_EQ(r.errors.size(), 2u) << Errors(r);
    EXPECT_EQ(r.root->transform()->Find("Good")->gameObject()->GetComponent<Gauge>()->value, 2);
    auto* bad = r.root->transform()->Find("Bad")->gameObject()->GetComponent<Gauge>();
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->value, 0);  // the default stays
    // The colour is read after the wrong value, so a reader that gave up at the first bad field
    // would leave it white.
    EXPECT_EQ(bad->colour, Color::green());
}

TEST_F(PrefabTest, OptionalComponentsAreLeftOutOrHideTheirObject) {
    // With true only the component is dropped and its object stays active; with "hide" the object
    // is built but inactive. The field "anything" brings no error, as there is no component type
    // to check it against.
    LoadResult r = Load(R"({ "name": "Broken", "children": [
        { "name": "Skipped", "components": [ { "type": "NotWrittenYet", "optional": true, "anything": 1 } ] },
        { "name": "Hidden", "components": [ { "type": "NotWrittenYet", "optional": "hide" } ] } ] })");
    ASSERT_NE(r.root, nullptr);
    EXPECT_TRUE(r.errors.empty()) << Errors(r);
    EXPECT_TRUE(r.root->transform()->Find("Skipped")->gameObject()->activeSelf());
    EXPECT_FALSE(r.root->transform()->Find("Hidden")->gameObject()->activeSelf());
}

TEST_F(PrefabTest, GeneratedChildrenTakeEntriesBelowThemAndComponentsAddedAtAnObject) {
    // The generator receives the parent to build under and its whole entry, so it can read fields
    // of its own such as "side". Here "L" gives LUpper with a child Hand.
    Resources::RegisterGenerator("Arm", [](Scene& scene, Transform* parent, const json& entry) {
        GameObject* upper = scene.CreateGameObject(ReadString(entry, "side") + "Upper", parent);
        scene.CreateGameObject("Hand", upper->transform());
    });
    // The later entries reach into what the first one generated. "under" puts a new object below
    // an existing one, and "at" adds components to an existing object without making a new one.
    // Both paths start below the root, whereas "target" begins with the root's name.
    LoadResult r = Load(R"({ "name": "Broken", "children": [
        { "generate": "Arm", "side": "L" },
        { "name": "Ring", "under": "LUpper/Hand", "components": [ { "type": "Gauge", "target": "Broken/LUpper" } ] },
        { "at": "LUpper", "components": [ { "type": "Gauge", "value": 9 } ] } ] })");
    ASSERT_NE(r.root, nullptr);
    EXPECT_TRUE(r.errors.empty()) << Errors(r);
    Transform* ring = r.root->transform()->Find("LUpper/Hand/Ring");
    ASSERT_NE(ring, nullptr);
    // The reference must lead to the generated object itself, not to another of the same name.
    EXPECT_EQ(ring->gameObject()->GetComponent<Gauge>()->target.get(),
              r.root->transform()->Find("LUpper")->gameObject());
    EXPECT_EQ(r.root->transform()->Find("LUpper")->gameObject()->GetComponent<Gauge>()->value, 9);
}

TEST_F(PrefabTest, ChildrenHaveTheirFieldsBeforeTheirParent) {
    LoadResult r = Load(R"({ "name": "Broken", "components": [ { "type": "Reader", "watch": true } ],
        "children": [ { "name": "Child", "components": [ { "type": "Gauge", "value": 4 } ] } ] })");
    ASSERT_NE(r.root, nullptr);
    // The parent's Reader looked at the child while its own fields were being read. A 0 here would
    // mean that the child's Gauge existed but had not been filled yet.
    EXPECT_EQ(r.root->GetComponent<Reader>()->childValue, 4);
}

TEST_F(PrefabTest, VariantsBindParametersAndChecksAddProblems) {
    // "$size" alone stands for the value itself and stays a number, as Gauge needs; "${model}"
    // inside a longer text is inserted as text.
    Write("Model.json",
          R"({ "name": "${model}${team}Model", "components": [ { "type": "Gauge", "value": "$size" } ] })");
    // Makes a second name for Model.json with its parameters bound, so the name can be loaded
    // without a file of its own.
    Resources::RegisterVariant("刀锋GRModel", "Model", {{"model", "刀锋"}, {"team", "GR"}, {"size", 2}});
    // The check sees the finished object tree and reports by adding to the list. It does not stop
    // the load: the root is still returned below.
    Resources::RegisterCheck("刀锋GRModel", [](GameObject* root, std::vector<LoadError>& problems) {
        if (!root->transform()->Find("Head")) problems.push_back({"", root->name() + "/Head", "", "missing"});
    });
    ASSERT_TRUE(Resources::Exists("刀锋GRModel"));
    LoadResult r = Resources::InstantiateChecked("刀锋GRModel");
    ASSERT_NE(r.root, nullptr);
    EXPECT_EQ(r.root->name(), "刀锋GRModel(Clone)");
    EXPECT_EQ(r.root->GetComponent<Gauge>()->value, 2);
    // The message names Model.json, the file the variant is built from. The path lacks "(Clone)"
    // although the root has it by now, because the check runs before the instance is renamed.
    EXPECT_EQ(Errors(r), "content/prefabs/Model.json: 刀锋GRModel/Head: missing\n");
}

}  // namespace
