/*
 * Checks how JSON materials are parsed, shared, overridden and reported when faulty. The fixture
 * writes materials and a template to a temporary folder that serves as the resource root, then
 * tests load them by path or instantiate the template into the test engine's scene. The tests on
 * drawing and copying rest on one shared state: renderers naming the same path hold the same
 * material object. Colour parsing is tested apart from the fixture, on plain JSON values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RegisterRenderTypes.h"
#include "platform/render/RenderList.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {
// Turns the outcome of a load into text. A load that succeeds yields "no error", which matches
// none of the expected fragments, so the caller's check fails and prints it. Exceptions other than
// LoadError pass through.
std::string LoadErrorOf(const std::string& path) {
    try {
        Material::Load(path);
    } catch (const LoadError& e) {
        return e.what();
    }
    return "no error";
}

// A folder of resources with two materials and a template drawing three objects with them.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template below names its components by string, so the types are registered before a
        // test instantiates it.
        RegisterRenderTypes();
        folder.Write("Materials/Log.json",
                     R"({"shader": "Lit", "colors": {"_Color": "#B9773F", "_Tint": [0.5, 0.25, 1]},
                                               "floats": {"_Glossiness": 0.25}, "vectors": {"_ScaleOffset": [1, 2]}})");
        folder.Write("Materials/Glass.json",
                     R"({"shader": "Unlit", "colors": {"_Color": [1, 1, 1, 0.5]}, "blend": "alpha"})");
        // A, B and C share one material, and only C sets overrideColor, with green. That gives the
        // drawing test two renderers that follow the material and one that does not.
        folder.Write("Objects/Logs.json", R"({"name": "Logs", "children": [
            {"name": "A", "position": [0, 0, 10], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "Materials/Log"}}]},
            {"name": "B", "position": [1, 0, 12], "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder", "material": "Materials/Log"}}]},
            {"name": "C", "position": [-1, 0, 14], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "Materials/Log",
                                                                         "overrideColor": true, "color": [0, 1, 0, 1]}}]},
            {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
    }

    // Builds a new list on each call, so it shows material changes made just before it. Only
    // opaque items are returned; anything drawn with alpha blending would be missing from the
    // counts.
    std::vector<RenderList::Item> Drawn() {
        std::set<std::uint64_t> reported;
        return RenderList::Build(test.scene(), 9.0f / 16.0f, reported).opaque;
    }

    // Declaration order matters: root is initialised from folder.path(), so folder must come
    // first. Destruction runs in reverse, so the engine and the root are gone before the folder
    // is.
    TempFolder folder;
    ResourceRoot root{folder.path()};
    TestEngine test;
};
}  // namespace

TEST_F(MaterialTest, LoadsNamedValuesAndIsOneSharedObjectPerPath) {
    MaterialRef log = Material::Load("Materials/Log");
    EXPECT_EQ(log->shader(), "Lit");
    EXPECT_EQ(log->path(), "Materials/Log");
    // 0xB9 is 185, so red is about 0.725. The hex string has no alpha digits, hence the w of 1
    // below.
    EXPECT_NEAR(log->color().x, 0xB9 / 255.0f, 1e-6f);
    EXPECT_NEAR(log->color().z, 0x3F / 255.0f, 1e-6f);
    EXPECT_EQ(log->color().w, 1.0f);
    EXPECT_EQ(log->GetColor("_Tint"), glm::vec4(0.5f, 0.25f, 1.0f, 1.0f)) << "three numbers: opaque";
    EXPECT_EQ(log->GetFloat("_Glossiness"), 0.25f);
    // Missing vector components become 0, unlike a colour's missing alpha, which becomes 1.
    EXPECT_EQ(log->GetVector("_ScaleOffset"), glm::vec4(1, 2, 0, 0));
    EXPECT_FALSE(log->HasColor("_Missing"));
    // A missing colour reads as all zeros, so HasColor is what tells it from a stored transparent
    // black.
    EXPECT_EQ(log->GetColor("_Missing"), glm::vec4(0.0f));
    EXPECT_EQ(Material::Load("Materials/Log"), log);
    EXPECT_EQ(Material::Load("Materials/Glass")->blend, BlendMode::Alpha);
}

TEST_F(MaterialTest, AColourSetByNameReachesEveryRendererOfTheMaterialButOverrides) {
    Resources::Instantiate(*Resources::LoadTemplate("Objects/Logs"));
    // Loaded after the template was instantiated, yet it must be the object the renderers already
    // hold; the pointer check in the loop proves it.
    MaterialRef log = Material::Load("Materials/Log");
    const glm::vec4 palette(0.9f, 0.1f, 0.2f, 1.0f);
    // What a theme does: one colour property of one shared material.
    log->SetColor("_Color", palette);

    std::vector<RenderList::Item> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    int themed = 0, overridden = 0;
    for (const RenderList::Item& item : drawn) {
        // The override alters the item's colour only: C's item still points to the shared
        // material.
        EXPECT_EQ(item.material, log.get());
        if (item.color == palette) ++themed;
        if (item.color == glm::vec4(0, 1, 0, 1)) ++overridden;
    }
    EXPECT_EQ(themed, 2);
    EXPECT_EQ(overridden, 1);
}

TEST_F(MaterialTest, ARenderersOwnCopyChangesOnlyThatRenderer) {
    GameObject* logs = Resources::Instantiate(*Resources::LoadTemplate("Objects/Logs"));
    MeshRenderer* a = logs->Find("A")->GetComponent<MeshRenderer>();
    MeshRenderer* b = logs->Find("B")->GetComponent<MeshRenderer>();
    // The call to material() gives A a copy of its own, while sharedMaterial on B still refers to
    // the common one. The copy keeps the path it was loaded from.
    MaterialRef own = a->material();
    EXPECT_EQ(a->material(), own) << "made once";
    EXPECT_NE(own, b->sharedMaterial);
    EXPECT_EQ(own->path(), "Materials/Log");
    own->SetColor(glm::vec4(0, 0, 1, 1));
    EXPECT_NE(b->sharedMaterial->color(), glm::vec4(0, 0, 1, 1));
    // The cached asset must stay untouched too, or later loads of the path would pick up A's blue.
    EXPECT_NE(Material::Load("Materials/Log")->color(), glm::vec4(0, 0, 1, 1));
}

TEST_F(MaterialTest, BadAssetsNameTheFileAndTheField) {
    struct Case {
        const char* file;
        const char* json;
        // Searched for as a substring, so text before the file name and after the fragment is free
        // to vary. The first case stops at "Lit" and so does not pin the rest of the list of known
        // shaders.
        const char* fragment;
    };
    std::vector<Case> cases{
        {"Materials/A", R"({"shader": "Toon"})", "A.json: shader: no shader \"Toon\" (known: Lit"},
        {"Materials/B", R"({"colors": {"_Color": "#12345"}})", "B.json: colors._Color: expected a colour"},
        {"Materials/C", R"({"colors": {"_Color": [1, 0]}})", "C.json: colors._Color: expected a colour"},
        {"Materials/D", R"({"colours": {}})", "D.json: colours: not a material field"},
        {"Materials/E", R"({"floats": {"_Glossiness": "shiny"}})",
         "E.json: floats._Glossiness: expected a number"},
        {"Materials/F", R"({"textures": {"_MainTex": "Sprites/None.png"}})", "F.json: textures._MainTex:"},
        {"Materials/G", R"({"blend": "additive"})", "G.json: blend: expected \"opaque\" or \"alpha\""},
    };
    for (const Case& c : cases) {
        // The root already exists here, so files added after its creation must still be found.
        folder.Write(std::string(c.file) + ".json", c.json);
        std::string error = LoadErrorOf(c.file);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    EXPECT_NE(LoadErrorOf("Materials/Nothing").find("Nothing.json: no such resource"), std::string::npos);

    // Named in a template, the error says where the material was asked for.
    folder.Write(
        "Objects/Broken.json",
        R"({"name": "Broken", "components": [{"type": "MeshRenderer", "fields": {"material": "Materials/A"}}]})");
    // Relies on the loop above having written Materials/A with its unknown shader. Loading and
    // instantiating sit in the same try, so the test accepts the error from either step.
    try {
        Resources::Instantiate(*Resources::LoadTemplate("Objects/Broken"));
        FAIL() << "no error";
    } catch (const LoadError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("object \"Broken\""), std::string::npos) << what;
        EXPECT_NE(what.find("material"), std::string::npos) << what;
        EXPECT_NE(what.find("no shader \"Toon\""), std::string::npos) << what;
    }
}

TEST(ColorTest, ReadsHexAndNumberForms) {
    struct Case {
        nlohmann::json value;
        glm::vec4 expected;
    };
    // Hex pairs are divided by 255 and read in either letter case: 80 is 128 / 255 and a fourth
    // pair, 40, gives an alpha of 64 / 255.
    std::vector<Case> cases{
        {"#FF0080", {1, 0, 128 / 255.0f, 1}},
        {"#ff008040", {1, 0, 128 / 255.0f, 64 / 255.0f}},
        {nlohmann::json::array({0.5, 0.25, 0}), {0.5f, 0.25f, 0, 1}},
        {nlohmann::json::array({0, 0, 0, 0.5}), {0, 0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        glm::vec4 colour = ReadColor(c.value);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], c.expected[i], 1e-6f) << c.value.dump();
    }
    // One value for each kind of refusal: a colour word, digits that are not hex, a bare number,
    // and a list with a string in it.
    for (const nlohmann::json& bad : {nlohmann::json("red"), nlohmann::json("#GG0000"), nlohmann::json(1),
                                      nlohmann::json::array({1, "x", 0})})
        EXPECT_THROW(ReadColor(bad), FieldError) << bad.dump();
}
