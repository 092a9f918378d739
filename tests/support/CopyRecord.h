#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GameObject;
class Scene;

// What one copy of a live object tree came out as, for holding two ways of copying side by side.
struct CopyRecord {
    nlohmann::json authored;                  // the copy written in its authored form
    std::vector<GameObject*> externals;       // objects outside the copy that it names, in order
    std::vector<std::string> madeComponents;  // types of the components the scene gained, in order
};

// Runs `copy` and records the tree it returns.
CopyRecord RecordCopy(Scene& scene, const std::function<GameObject*()>& copy);
