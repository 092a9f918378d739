/*
 * Copies a tree in two passes. CopyObject walks the originals depth first, noting each original
 * and its copy in copies_, while references met in component fields queue up in pending_ through
 * RemapLater. ResolveReferences assigns them only after the walk, since a field may refer to an
 * object copied later.
 */
#include "platform/resources/TreeCopier.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

GameObject* TreeCopier::Copy(GameObject& original, const std::string& name, GameObject* parent) {
    file_ = "copy of \"" + original.name() + "\"";
    root_ = nullptr;
    try {
        CopyObject(original, name, parent);
        ResolveReferences();
    } catch (...) {
        // root_ is still null if creating the first object threw, and then there is nothing to
        // discard.
        if (root_) scene_.DiscardUnwoken(*root_);
        throw;
    }
    return root_;
}

void TreeCopier::RemapLater(GameObject& original, std::function<void(GameObject&)> assign) {
    // holder_ is the copy whose component fields are being visited, kept so that a later failure
    // can name it.
    pending_.push_back({&original, std::move(assign), holder_});
}

GameObject& TreeCopier::CopyObject(GameObject& original, const std::string& name, GameObject* parent) {
    GameObject& copy = *scene_.CreateObject(name, parent);
    copy.SetDormant(true);
    // Parents are made before their children, so the first object made is the root of the copy.
    if (!root_) root_ = &copy;
    copies_.emplace(&original, &copy);
    copy.SetTag(original.tag());
    copy.SetLayer(original.layer());
    const Transform& from = original.transform();
    copy.transform().SetLocalPosition(from.localPosition());
    // The authored form stores a rotation that is normalised when read.
    copy.transform().SetLocalRotation(glm::normalize(from.localRotation()));
    copy.transform().SetLocalScale(from.localScale());
    copy.SetActive(original.activeSelf());
    for (const auto& component : original.components())
        if (component->alive()) CopyComponent(*component, copy);
    // A dying child is not copied: references to it stay on the original, as to any outside object.
    for (size_t i = 0; i < original.childCount(); ++i) {
        GameObject& child = *original.child(i);
        if (!child.destroyPending()) CopyObject(child, child.name(), &copy);
    }
    return copy;
}

void TreeCopier::CopyComponent(const Component& original, GameObject& copy) {
    const TypeInfo* type = original.type();
    if (!type)
        Fail(copy,
             "its " + original.typeName() + " is not a registered component type, so it cannot be copied");
    std::unique_ptr<Component> made = type->create ? type->create() : nullptr;
    if (!made) Fail(copy, "component type \"" + type->name + "\" is not known");
    Component* added = copy.AddComponent(std::move(made));
    added->SetSourceFile(file_);
    added->SetEnabled(original.enabled());
    holder_ = &copy;
    Component& from = const_cast<Component&>(original);
    try {
        CopyRecordFields(
            *this, [added](FieldVisitor& v) { added->Fields(v); },
            [&from](FieldVisitor& v) { from.Fields(v); });
    } catch (const FieldError& e) {
        // No separator goes between the type name and the error text.
        Fail(copy, type->name + e.what());
    }
    holder_ = nullptr;
}

void TreeCopier::ResolveReferences() {
    for (PendingRef& ref : pending_) {
        auto it = copies_.find(ref.original);
        // With A the copied root and B its child, a reference to B finds B's copy; one to an
        // outside object C has no entry and stays on C.
        GameObject& target = it != copies_.end() ? *it->second : *ref.original;
        try {
            ref.assign(target);
        } catch (const FieldError& e) {
            Fail(*ref.holder, std::string("a reference to \"") + target.name() + "\": " + e.what());
        }
    }
    pending_.clear();
}

void TreeCopier::Fail(const GameObject& copy, const std::string& message) const {
    std::string path = copy.name();
    // The climb ends at root_, so the parent the copy was placed under is left out: a Sign under
    // Lane under the root Road gives "Road/Lane/Sign".
    for (const GameObject* up = &copy; up != root_ && up->parent(); up = up->parent())
        path = up->parent()->name() + "/" + path;
    throw LoadError(file_ + ": object \"" + path + "\": " + message);
}
