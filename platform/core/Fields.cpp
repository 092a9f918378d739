/*
 * Moves authored fields between JSON and live values, and from one live object to its copy. A
 * record's Fields method shows each field to a visitor, which reads, writes, lists or copies it
 * through the function pointers of its FieldType. Object references are handed to the context and
 * assigned later, so the values visited must stay at their addresses until then. Errors travel up
 * as FieldError, and each level puts its own name in front to build the full path.
 */
#include "platform/core/Fields.h"

#include <cstring>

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
        // Noted even before the read succeeds, since ReadRecordFields uses this list to tell
        // declared names from unknown ones.
        seen_.push_back(name);
        // Lets a reference resolved later name its place; the message of an error thrown now gets
        // its path from the catch below.
        FieldScope scope(context_, "." + std::string(name));
        try {
            type.read(*it, value, context_);
        } catch (const FieldError& e) {
            std::string detail = e.what();
            // A detail that already begins with a path is joined directly: "[0].target: x" under
            // onClick gives ".onClick[0].target: x", while "expected a number" under speed gives
            // ".speed: expected a number".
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

// Points into the original's live fields, so the original must outlive the list.
struct VisitedField {
    const char* name;
    const void* value;
    const FieldType* type;
};

class ListVisitor : public FieldVisitor {
public:
    void Visit(const char* name, void* value, const FieldType& type) override {
        fields.push_back({name, value, &type});
    }
    std::vector<VisitedField> fields;
};

// Visits the copy's fields and gives each the original's field of the same name; when a name
// comes twice the last one counts, as in the authored form.
class CopyVisitor : public FieldVisitor {
public:
    CopyVisitor(const std::vector<VisitedField>& original, FieldCopyContext& context)
        : original_(original), context_(context) {}
    void Visit(const char* name, void* value, const FieldType& type) override {
        const VisitedField* from = Find(name);
        // Advances even when nothing was found, keeping step with the copy's own visiting order.
        ++next_;
        // A field the original lacks keeps the value the copy already has.
        if (!from) return;
        try {
            // FieldTypeOf keeps one static object per C++ type, so equal addresses mean equal
            // types. Differing types go through JSON: an int 3 copied into a float field is
            // written as 3 and read as 3.0.
            if (from->type == &type && type.copy) {
                type.copy(value, from->value, context_);
            } else {
                nlohmann::json authored;
                from->type->write(authored, from->value, context_);
                type.read(authored, value, context_);
            }
        } catch (const FieldError& e) {
            std::string detail = e.what();
            bool nested = !detail.empty() && (detail[0] == '.' || detail[0] == '[');
            throw FieldError("." + std::string(name) + (nested ? "" : ": ") + detail);
        }
    }

private:
    const VisitedField* Find(const char* name) const {
        // Both sides visit in the same order nearly always; the name decides all the same.
        const VisitedField* found = nullptr;
        if (next_ < original_.size() && std::strcmp(original_[next_].name, name) == 0)
            found = &original_[next_];
        // The search goes on after a match to let a later duplicate win: with names a, b, a the
        // first visit of a matches index 0 and ends with index 2. Without a match at the expected
        // position it scans from the start.
        for (size_t i = found ? next_ + 1 : 0; i < original_.size(); ++i)
            if (std::strcmp(original_[i].name, name) == 0) found = &original_[i];
        return found;
    }

    const std::vector<VisitedField>& original_;
    FieldCopyContext& context_;
    size_t next_ = 0;
};
}  // namespace

nlohmann::json FieldCopyContext::ObjectRef(GameObject* object) {
    if (!object) return nullptr;
    // Every call adds an entry, even for an object seen before; the first yields {"external": 0},
    // the next {"external": 1}.
    written_.push_back(object);
    return {{"external", written_.size() - 1}};
}

void FieldCopyContext::ResolveObjectLater(const nlohmann::json& value,
                                          std::function<void(GameObject&)> assign) {
    // Accepts only the form ObjectRef produces, with the index checked against the list before it
    // is used; an authored {"ref": "id"} is refused here.
    auto index = value.find("external");
    if (index == value.end() || !index->is_number_unsigned() || index->get<size_t>() >= written_.size())
        throw FieldError("a reference that this copy did not write: " + value.dump());
    // The index leads to the original object; RemapLater picks between it and its copy.
    RemapLater(*written_[index->get<size_t>()], std::move(assign));
}

void CopyRecordFields(FieldCopyContext& context, const std::function<void(FieldVisitor&)>& copyFields,
                      const std::function<void(FieldVisitor&)>& originalFields) {
    // The original is listed in full first, because the visitor looks fields up by name and keeps
    // a reference to this list.
    ListVisitor original;
    originalFields(original);
    CopyVisitor visitor(original.fields, context);
    copyFields(visitor);
}

void ThrowFieldError(const std::string& expected, const nlohmann::json& got) {
    std::string text = got.dump();
    // 57 characters plus the three dots keep the quoted value at 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    throw FieldError("expected " + expected + ", found " + text);
}

void ReadRecordFields(const nlohmann::json& json, FieldReadContext& context,
                      const std::function<void(FieldVisitor&)>& fields, const char*) {
    // Null is refused too, unlike for strings and lists, which read it as empty.
    if (!json.is_object()) ThrowFieldError("a record {\"field\": value, ...}", json);
    JsonReadVisitor visitor(json, context);
    // Has to run before the check below, as visiting is what fills the list of known names.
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
    // A record without fields thus becomes {} and not null, which ReadRecordFields would reject.
    json = nlohmann::json::object();
    JsonWriteVisitor visitor(json, context);
    fields(visitor);
}

Component* FindComponentForRef(GameObject& object, const std::function<Component*(GameObject&)>& find,
                               const std::string& typeName) {
    Component* found = find(object);
    // References are assigned after the tree is built, so this surfaces then and not while the
    // field itself is read.
    if (!found) throw FieldError("object \"" + object.name() + "\" has no " + typeName);
    return found;
}

GameObject* OwnerOf(Component* component) {
    return component ? component->gameObject() : nullptr;
}

void Codec<glm::quat>::Read(const nlohmann::json& j, glm::quat& v, FieldReadContext& context) {
    // Any other shape falls through to the euler form, so a list of five is reported as not being
    // a list of 3 numbers.
    if (j.is_array() && j.size() == 4) {
        glm::vec4 q;
        Codec<glm::vec4>::Read(j, q, context);
        // The glm constructor takes w first, whereas the data holds it last. Normalising turns an
        // authored [0, 0, 0, 2] into the identity rotation.
        v = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
        return;
    }
    glm::vec3 euler;
    Codec<glm::vec3>::Read(j, euler, context);
    v = Transform::EulerToQuat(euler);
}

void Codec<glm::quat>::Write(nlohmann::json& j, const glm::quat& v, FieldWriteContext&) {
    // Four numbers make Read take its quaternion branch, so a round trip avoids the conversion to
    // euler angles.
    j = nlohmann::json::array({v.x, v.y, v.z, v.w});
}
