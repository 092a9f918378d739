/*
 * Keeps one node of a scene tree: it owns its children and components, and caches whether it is
 * active. Two flags drive activation: activeSelf_ is the object's own switch, while
 * activeInHierarchy_ also needs every ancestor to be on, and UpdateActiveInHierarchy pushes
 * changes down the tree. Moves go through the scene, which detaches and reattaches the owning
 * pointer.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Marked dead before anything is torn down, so handles to this object already read as absent
    // while child and component destructors run.
    MarkDead();
    children_.clear();
    components_.clear();
}

bool GameObject::IsRemoved(const Component* component) {
    return component->removed_;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* added = component.get();
    // The owner is set before the scene sees the component. A dormant object's components are
    // registered but not woken here.
    added->owner_ = this;
    components_.push_back(std::move(component));
    scene_.Register(*added);
    if (!dormant_) scene_.WakeComponent(*added);
    return added;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// The new value is stored before the scene is told, so code run by ActivationChanged reads the
// current state. A child whose own flag is off stays inactive when its parent turns on, and no
// change is reported for it.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed && !dormant_) scene_.ActivationChanged(*this, now);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
}

// Gives -1 when the object is not in the list it is looked up in.
int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_.roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::Reparent(GameObject* newParent) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused too. It
    // runs before Detach, so a refusal leaves the tree untouched; a null newParent skips it and
    // makes the object a root.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this)
            throw std::invalid_argument("cannot parent \"" + name_ + "\" under its own descendant");
    std::unique_ptr<GameObject> self = scene_.Detach(*this);
    scene_.Attach(std::move(self), newParent);
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Each step takes the first child with a matching name and does not back up: with two children
// "a", the path "a/b" searches only the first. An empty path returns this object, and "a/" gives
// the same result as "a".
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

void GameObject::DontDestroyOnLoad() {
    GameObject* root = this;
    while (root->parent_) root = root->parent_;
    root->keepOnLoad_ = true;
}

// Reads the flag of the current root, so moving an object under another root can change the
// answer.
bool GameObject::keptOnLoad() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->keepOnLoad_;
}
