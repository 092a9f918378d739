#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/ObjectTemplate.h"

class GameObject;
class Scene;

// The resource loader: authored JSON under the Resources folder, loaded by path without the
// extension ("Levels/Level01" is Resources/Levels/Level01.json).
class Resources {
public:
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // Folders searched after the root, in order, for a path the root does not have; set at start
    // from SIDELANE_EXTRA_RESOURCES (':'-separated). Setting the root keeps them.
    static void SetExtraRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& ExtraRoots();
    // The file of a path: in the root, else in the first extra root that has it, else where the
    // root would hold it.
    static std::filesystem::path FilePath(const std::string& path);
    static bool Exists(const std::string& path);
    // Whether an authored path stays inside the resource folders: relative, without "..", ':' or
    // '\\'. Paths of pictures and other files read straight from disk are checked with it.
    static bool IsSafePath(std::string_view path);
    // Names of the templates in a folder (root and extra roots), without extension, sorted by
    // name (byte order), each once.
    static std::vector<std::string> List(const std::string& folder);

    // Throws LoadError naming the file (and the line for broken JSON).
    static nlohmann::json LoadJson(const std::string& path);
    static TemplateRef LoadTemplate(const std::string& path);
    // Puts a template read elsewhere (a background scene load) in the cache under its path, unless
    // the cache has that path already or the data is not an object.
    static void AdoptTemplate(const std::string& path, nlohmann::json data);
    static void ClearCache();
    static bool IsCached(const std::string& path);
    // Once a scene is built: drops the scene and the templates its objects nest directly from the
    // cache, as nothing builds them again until the scene is loaded anew; a template that
    // something still holds stays.
    static void ReleaseSceneTemplates(const std::string& scenePath);

    // Creates an instance of a template in the running scene; position and rotation default to
    // the template's own. A broken template throws LoadError and leaves nothing behind.
    static GameObject* Instantiate(const ObjectTemplate& source,
                                   std::optional<glm::vec3> position = std::nullopt,
                                   std::optional<glm::quat> rotation = std::nullopt,
                                   GameObject* parent = nullptr);
    // Clones a live object with its children; references inside the copy point into the copy,
    // references to other objects stay as they are.
    static GameObject* Clone(GameObject& original, std::optional<glm::vec3> position = std::nullopt,
                             std::optional<glm::quat> rotation = std::nullopt, GameObject* parent = nullptr);
    // What Clone gives, made the slow way: the tree is written in its authored form and built
    // from it. Clone is checked against it.
    static GameObject* CloneBySerializing(GameObject& original,
                                          std::optional<glm::vec3> position = std::nullopt,
                                          std::optional<glm::quat> rotation = std::nullopt,
                                          GameObject* parent = nullptr);
    static void InstantiateScene(const ObjectTemplate& source, Scene& scene);
    // Builds the objects of a scene dormant (no hooks have run) and returns its roots; Scene::Wake
    // starts them. A broken scene throws LoadError and leaves nothing behind.
    static std::vector<GameObject*> BuildScene(const ObjectTemplate& source, Scene& scene);

    // The authored form of a live object tree (what Clone copies).
    static nlohmann::json Serialize(GameObject& object, std::vector<GameObject*>& externals);
};

// Free helpers in the style game code expects.
GameObject* Instantiate(const TemplateRef& source, std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt, GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt, GameObject* parent = nullptr);
