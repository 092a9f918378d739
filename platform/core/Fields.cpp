#include "platform/core/Fields.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace {
// Reads the fields of a record or component that are present in the data; absent ones keep
// the defaults the code set.
class JsonReadVisitor : public FieldVisitor {
public:
    JsonReadVisitor(const nlohmann::json& json, FieldReadContext& context) : json_(json), context_(context) {}
    void Visit(const char* name, void* value, const FieldType& type) override {
        auto it = json_.find(name);
        if (it == json_.end()) return;
        seen_.push_back(name);
        FieldScope scope(context_, "." + std::string(name));
        try {
            type.read(*it, value, context_);
        } catch (const FieldError& e) {
            std::string detail = e.what();
            bool nested = !detail.empty() && (detail[0] == '.' || detail[0] == '[');
            throw FieldError("." + std::string(name) + (nested ? "" : ": ") + detail);
        }
    }
    const std::vector<std::string>& seen() const { return seen_; }

private:
    const nlohmann::json& json_;
    FieldReadContext& context_;
    std::vector<std::string> seen_;
};

class JsonWriteVisitor : public FieldVisitor {
public:
    JsonWriteVisitor(nlohmann::json& json, FieldWriteContext& context) : json_(json), context_(context) {}
    void Visit(const char* name, void* value, const FieldType& type) override {
        nlohmann::json item;
        type.write(item, value, context_);
        json_[name] = std::move(item);
    }

private:
    nlohmann::json& json_;
    FieldWriteContext& context_;
};
}  // namespace

void ThrowFieldError(const std::string& expected, const nlohmann::json& got) {
    std::string text = got.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    throw FieldError("expected " + expected + ", found " + text);
}

void ReadRecordFields(const nlohmann::json& json, FieldReadContext& context,
                      const std::function<void(FieldVisitor&)>& fields, const char*) {
    if (!json.is_object()) ThrowFieldError("a record {\"field\": value, ...}", json);
    JsonReadVisitor visitor(json, context);
    fields(visitor);
    // A misspelt field name would silently keep its default; name it instead.
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool known = false;
        for (const std::string& seen : visitor.seen()) known = known || seen == it.key();
        if (!known) throw FieldError("." + it.key() + ": no such field");
    }
}

void WriteRecordFields(nlohmann::json& json, FieldWriteContext& context,
                       const std::function<void(FieldVisitor&)>& fields) {
    json = nlohmann::json::object();
    JsonWriteVisitor visitor(json, context);
    fields(visitor);
}

Component* FindComponentForRef(GameObject& object, const std::function<Component*(GameObject&)>& find,
                               const std::string& typeName) {
    Component* found = find(object);
    if (!found) throw FieldError("object \"" + object.name() + "\" has no " + typeName);
    return found;
}

GameObject* OwnerOf(Component* component) {
    return component ? component->gameObject() : nullptr;
}

void Codec<glm::quat>::Read(const nlohmann::json& j, glm::quat& v, FieldReadContext& context) {
    if (j.is_array() && j.size() == 4) {
        glm::vec4 q;
        Codec<glm::vec4>::Read(j, q, context);
        v = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
        return;
    }
    glm::vec3 euler;
    Codec<glm::vec3>::Read(j, euler, context);
    v = Transform::EulerToQuat(euler);
}

void Codec<glm::quat>::Write(nlohmann::json& j, const glm::quat& v, FieldWriteContext&) {
    j = nlohmann::json::array({v.x, v.y, v.z, v.w});
}
