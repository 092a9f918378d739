/*
 * Takes as the copy's components whatever the scene's list holds past the length measured
 * beforehand, then serializes the returned tree; the callback must return a non-null root.
 */
#include "tests/support/CopyRecord.h"

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/resources/Resources.h"

CopyRecord RecordCopy(Scene& scene, const std::function<GameObject*()>& copy) {
    CopyRecord record;
    size_t before = scene.components().size();
    GameObject* root = copy();
    for (size_t i = before; i < scene.components().size(); ++i)
        record.madeComponents.push_back(scene.components()[i]->typeName());
    record.authored = Resources::Serialize(*root, record.externals);
    return record;
}
