#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Fields.h"

class Component;
class GameObject;
class Scene;

// Copies a live object tree within its scene without going through the tree's authored form.
// The copy is what writing the tree out and building it again gives: the same objects and
// components made in the same order, every authored field, references into the tree re-pointed
// at the copy and references out of it kept; objects being destroyed are left out. Lane copies
// of the road are made this way, several times per level build.
class TreeCopier : public FieldCopyContext {
public:
    explicit TreeCopier(Scene& scene) : scene_(scene) {}

    // Builds the copy dormant under `parent` (no hooks have run), its root named `name`. A
    // failure throws LoadError and leaves nothing behind.
    GameObject* Copy(GameObject& original, const std::string& name, GameObject* parent);

    void RemapLater(GameObject& original, std::function<void(GameObject&)> assign) override;

private:
    struct PendingRef {
        GameObject* original;
        std::function<void(GameObject&)> assign;
        GameObject* holder;  // the copied object whose field it is, for messages
    };

    GameObject& CopyObject(GameObject& original, const std::string& name, GameObject* parent);
    void CopyComponent(const Component& original, GameObject& copy);
    void ResolveReferences();
    [[noreturn]] void Fail(const GameObject& copy, const std::string& message) const;

    Scene& scene_;
    std::string file_;  // what the copied components name as their source
    std::unordered_map<const GameObject*, GameObject*> copies_;
    std::vector<PendingRef> pending_;
    GameObject* root_ = nullptr;
    GameObject* holder_ = nullptr;
};
