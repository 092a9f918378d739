/*
 * Finds resource files, caches their parsed JSON as templates and turns that JSON into live
 * objects. LoadTemplate fills the cache; TemplateBuilder creates the objects dormant, reads their
 * components and resolves references once the tree is complete; Finish then places the root and
 * wakes it. Copies go through TreeCopier, or through TreeWriter and back through TemplateBuilder,
 * where references to objects outside the tree travel as indexes into a side list. Changing the
 * roots clears the template cache, because its entries came from the old folders.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/TreeCopier.h"

#ifndef SIDELANE_RESOURCE_DIR
#define SIDELANE_RESOURCE_DIR "Resources"
#endif

namespace {
// The root is worked out on the first call and SetRoot assigns to the same static. The environment
// variable wins over the compiled-in folder; set but empty, it counts as absent.
std::filesystem::path& RootPath() {
    static std::filesystem::path root = [] {
        if (const char* env = std::getenv("SIDELANE_RESOURCES"); env && *env)
            return std::filesystem::path(env);
        return std::filesystem::path(SIDELANE_RESOURCE_DIR);
    }();
    return root;
}

// Further folders searched, in order, for a path the root does not hold (tests keep their own
// data there). Read once from SIDELANE_EXTRA_RESOURCES, a ':'-separated list.
std::vector<std::filesystem::path>& ExtraRootPaths() {
    static std::vector<std::filesystem::path> extras = [] {
        std::vector<std::filesystem::path> found;
        if (const char* env = std::getenv("SIDELANE_EXTRA_RESOURCES"); env && *env) {
            std::string list = env;
            // Empty pieces are skipped: "a::b" gives "a" and "b". The last piece has no ':' after
            // it, so its end is the list's size, and start then moves one past that and ends the
            // loop.
            for (size_t start = 0; start <= list.size();) {
                size_t end = list.find(':', start);
                if (end == std::string::npos) end = list.size();
                if (end > start) found.emplace_back(list.substr(start, end - start));
                start = end + 1;
            }
        }
        return found;
    }();
    return extras;
}

// Keyed by the path as the caller wrote it, not by file: "Door" and "Door.json" are two entries
// even though FilePath leads both to the same file.
std::map<std::string, TemplateRef>& Cache() {
    static std::map<std::string, TemplateRef> cache;
    return cache;
}

// Stops a template that includes itself, directly or through others. Only template levels count,
// not children: sixteen may nest below the top one, and the next fails.
constexpr int kMaxNesting = 16;

// The keys an authored entry may have: a misspelt key would silently lose what it holds.
const std::vector<std::string> kObjectKeys = {"name",     "id",    "tag",    "layer",      "position",
                                              "rotation", "scale", "active", "components", "children"};
// A nested template has no "components" or "children" here: what lies inside it can be changed
// only through "overrides".
const std::vector<std::string> kNestedKeys = {"template", "id",       "name",  "tag",    "layer",
                                              "position", "rotation", "scale", "active", "overrides"};
const std::vector<std::string> kComponentKeys = {"type", "enabled", "fields"};
// "object" and "component" choose what an override changes; the other keys say what it changes
// there.
const std::vector<std::string> kOverrideKeys = {"object", "component", "fields",   "name",  "tag",
                                                "layer",  "position",  "rotation", "scale", "active"};

// The first key of an authored entry that is not one of `known`, or null.
const std::string* UnknownKey(const nlohmann::json& json, const std::vector<std::string>& known) {
    // Needs a JSON object, since other values have no keys; the callers check that first. The
    // pointer returned leads into `json` and is good only while that lives.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) return &it.key();
    return nullptr;
}

// Builds the objects of a template or scene into a scene, dormant, then resolves references.
// On any error it frees what it made and throws a LoadError naming file, object and field.
class TemplateBuilder : public FieldReadContext {
public:
    // `externals` may be null. It is the side list that {"external": n} references index into, and
    // must outlive the build.
    TemplateBuilder(Scene& scene, const std::vector<GameObject*>* externals)
        : scene_(scene), externals_(externals) {}

    GameObject* Build(const nlohmann::json& json, GameObject* parent, const ObjectTemplate& source) {
        // Set before building, because BuildObject compares each parent with it to decide which
        // objects belong in roots_, the list Discard works from.
        topParent_ = parent;
        try {
            GameObject* root = BuildObject(json, parent, "", source.file.string(), "", 0);
            // Only now does the whole tree exist, so a field may refer to an object that is
            // authored further down.
            ResolveReferences();
            return root;
        } catch (...) {
            Discard();
            throw;
        }
    }

    // topParent_ stays null here, so each object in the list becomes a scene root and is entered
    // in roots_.
    void BuildScene(const ObjectTemplate& source) {
        try {
            const nlohmann::json& objects = source.data.at("objects");
            if (!objects.is_array()) Fail(source.file.string(), "", "objects: expected a list of objects");
            for (const auto& object : objects) BuildObject(object, nullptr, "", source.file.string(), "", 0);
            ResolveReferences();
        } catch (...) {
            Discard();
            throw;
        }
    }

    const std::vector<GameObject*>& roots() const { return roots_; }

    void ResolveObjectLater(const nlohmann::json& value, std::function<void(GameObject&)> assign) override {
        // The context is copied along with the reference: by the time it is resolved, the members
        // describe whichever object and field was read last.
        pending_.push_back({value, std::move(assign), file_, objectPath_, field_, prefix_, component_});
    }
    std::string fieldPath() const override { return field_; }
    // Remembers the length of the path before adding the segment. With field_ "Door" and the
    // segment ".key", 4 is stored, field_ becomes "Door.key", and LeaveField cuts it back to 4
    // characters.
    void EnterField(const std::string& segment) override {
        fieldMarks_.push_back(field_.size());
        field_ += segment;
    }
    void LeaveField() override {
        // A LeaveField without a matching EnterField changes nothing.
        if (fieldMarks_.empty()) return;
        field_.resize(fieldMarks_.back());
        fieldMarks_.pop_back();
    }

private:
    // A reference waiting for its target. `component` serves only for comparing in DropPending;
    // file, objectPath and field are for messages, and prefix is the id scope the reference was
    // written in.
    struct PendingRef {
        nlohmann::json value;
        std::function<void(GameObject&)> assign;
        std::string file, objectPath, field, prefix;
        const Component* component;
    };

    [[noreturn]] static void Fail(const std::string& file, const std::string& objectPath,
                                  const std::string& message) {
        std::string where = file;
        if (!objectPath.empty()) where += ": object \"" + objectPath + "\"";
        throw LoadError(where + ": " + message);
    }

    // Builds one entry and everything below it. `prefix` is the scope put before ids, so that two
    // uses of one template keep theirs apart, and `depth` counts nested templates. A plain entry
    // creates its object, while an entry with "template" builds the other template in its place
    // and then changes the result.
    GameObject* BuildObject(const nlohmann::json& json, GameObject* parent, const std::string& prefix,
                            const std::string& file, const std::string& parentPath, int depth) {
        file_ = file;
        if (!json.is_object())
            Fail(file, parentPath, "expected an object {\"name\": ..., \"components\": [...]}");
        std::string name = Text(json, "name", file, parentPath, "GameObject");
        std::string objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        objectPath_ = objectPath;
        bool nested = json.contains("template");
        // Nested entries are checked against their own list, so "components" beside "template" is
        // an error and not silently ignored.
        if (const std::string* key = UnknownKey(json, nested ? kNestedKeys : kObjectKeys))
            Fail(file, objectPath, "no such key \"" + *key + "\"" + (nested ? " on a nested template" : ""));

        GameObject* object = nullptr;
        std::string innerPrefix = prefix;
        if (json.contains("template")) {
            if (depth >= kMaxNesting)
                Fail(file, objectPath, "templates nest too deep (does a template include itself?)");
            if (!json["template"].is_string()) Fail(file, objectPath, "template: expected a resource path");
            std::string path = json["template"].get<std::string>();
            TemplateRef nested;
            try {
                nested = Resources::LoadTemplate(path);
            } catch (const LoadError& e) {
                // Each level puts its own file and object in front, so an error deep inside shows
                // the chain of templates that led to it.
                Fail(file, objectPath, std::string("template \"") + path + "\": " + e.what());
            }
            if (nested->isScene())
                Fail(file, objectPath, "template \"" + path + "\" is a scene, not a template");
            std::string id = Text(json, "id", file, objectPath, "");
            // The id of the entry becomes the scope of what is inside: with id "door", an inner
            // "handle" is registered as "door/handle". Without an id, a counter gives "#0", "#1"
            // and so on, so that unnamed uses do not clash either.
            std::string local = id;
            if (local.empty()) {
                local = "#";
                local += std::to_string(anonymous_++);
            }
            innerPrefix = prefix + local + "/";
            // Gets the same parent and parentPath as this entry, because the nested root takes
            // this entry's place and is not a child of it.
            object =
                BuildObject(nested->data, parent, innerPrefix, nested->file.string(), parentPath, depth + 1);
            // The nested build left its own file and path in these members.
            file_ = file;
            objectPath_ = objectPath;
            // Registered in the outer scope, so the outer template can refer to it by its plain
            // id. If the nested root has an id of its own, that remains as a second name under
            // innerPrefix.
            if (!id.empty()) Register(prefix + id, object, file, objectPath);
            // The order decides who wins: the nested template's own values come first, then this
            // entry's properties, then its overrides.
            ApplyObjectProperties(json, *object, file, objectPath, true);
            if (json.contains("overrides"))
                ApplyOverrides(json["overrides"], innerPrefix, *object, file, objectPath);
            return object;
        }

        object = scene_.CreateObject(name, parent);
        // Made dormant before it has any components, so that nothing added or set below starts to
        // run while the tree is half built.
        object->SetDormant(true);
        // Objects further down hang from one of these, so they are not listed.
        if (parent == topParent_) roots_.push_back(object);
        if (json.contains("id")) {
            if (!json["id"].is_string()) Fail(file, objectPath, "id: expected a text");
            Register(prefix + json["id"].get<std::string>(), object, file, objectPath);
        }
        // The name is already set by CreateObject, so it is not read a second time.
        ApplyObjectProperties(json, *object, file, objectPath, false);

        if (json.contains("components")) {
            const nlohmann::json& components = json["components"];
            if (!components.is_array()) Fail(file, objectPath, "components: expected a list");
            for (const auto& entry : components) AddComponent(entry, *object, prefix, file, objectPath);
        }
        if (json.contains("children")) {
            const nlohmann::json& children = json["children"];
            if (!children.is_array()) Fail(file, objectPath, "children: expected a list");
            // Children stay in the same template, hence the same prefix and the same depth.
            for (const auto& child : children) BuildObject(child, object, prefix, file, objectPath, depth);
        }
        return object;
    }

    // Sets only what the entry names; an absent key leaves the object's value as it was, which is
    // what lets a nested entry or an override change a single property. `nestedRoot` is also true
    // for overrides and allows the name to be replaced.
    void ApplyObjectProperties(const nlohmann::json& json, GameObject& object, const std::string& file,
                               const std::string& objectPath, bool nestedRoot) {
        // Reads one key if present and tells whether it did. A value of the wrong form ends the
        // build with a message that begins with the key.
        auto read = [&](const char* key, auto& value) {
            if (!json.contains(key)) return false;
            try {
                using T = std::decay_t<decltype(value)>;
                Codec<T>::Read(json[key], value, *this);
            } catch (const FieldError& e) {
                Fail(file, objectPath, std::string(key) + ": " + e.what());
            }
            return true;
        };
        std::string text;
        if (nestedRoot && read("name", text)) object.SetName(text);
        if (read("tag", text)) object.SetTag(text);
        int layer = 0;
        if (read("layer", layer)) object.SetLayer(layer);
        glm::vec3 v;
        // Authored positions, rotations and scales are relative to the parent, unlike the world
        // position that Finish takes.
        if (read("position", v)) object.transform().SetLocalPosition(v);
        glm::quat q;
        if (read("rotation", q)) object.transform().SetLocalRotation(q);
        if (read("scale", v)) object.transform().SetLocalScale(v);
        bool active = true;
        if (read("active", active)) {
            object.SetActive(active);  // a dormant object gets no hooks for this
        }
    }

    // Creates the component by its registered name and attaches it before reading anything into
    // it, so the fields are read with the component already on its object.
    void AddComponent(const nlohmann::json& entry, GameObject& object, const std::string& prefix,
                      const std::string& file, const std::string& objectPath) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            Fail(file, objectPath, "components: each entry needs a \"type\"");
        std::string type = entry["type"].get<std::string>();
        if (const std::string* key = UnknownKey(entry, kComponentKeys))
            Fail(file, objectPath,
                 type + ": no such key \"" + *key + "\" (a component has type, enabled and fields)");
        std::unique_ptr<Component> component = TypeRegistry::Get().Create(type);
        if (!component) Fail(file, objectPath, "component type \"" + type + "\" is not known");
        Component* added = object.AddComponent(std::move(component));
        // ReadFields sets this too, but a component without "fields" never gets there.
        added->SetSourceFile(file);
        if (entry.contains("enabled")) {
            bool enabled = true;
            try {
                Codec<bool>::Read(entry["enabled"], enabled, *this);
            } catch (const FieldError& e) {
                Fail(file, objectPath, type + ".enabled: " + e.what());
            }
            added->SetEnabled(enabled);
        }
        if (entry.contains("fields")) ReadFields(entry["fields"], *added, type, prefix, file, objectPath);
    }

    // Puts the context of this one component in the members, where ResolveObjectLater and the
    // error messages find it. After a failure prefix_ and component_ are not restored: the
    // exception ends the whole build, so they are not used again.
    void ReadFields(const nlohmann::json& fields, Component& component, const std::string& type,
                    const std::string& prefix, const std::string& file, const std::string& objectPath) {
        std::string savedPrefix = prefix_;
        prefix_ = prefix;
        file_ = file;
        objectPath_ = objectPath;
        field_ = type;
        // Marks belong to one component's path; field_ has just been started afresh.
        fieldMarks_.clear();
        component_ = &component;
        // An override's values come from the file that overrides them.
        component.SetSourceFile(file);
        try {
            ReadRecordFields(
                fields, *this, [&component](FieldVisitor& v) { component.Fields(v); }, type.c_str());
        } catch (const FieldError& e) {
            std::string detail = e.what();
            Fail(file, objectPath, type + detail);
        }
        prefix_ = savedPrefix;
        component_ = nullptr;
    }

    // An override without "object" changes the nested template's root.
    void ApplyOverrides(const nlohmann::json& overrides, const std::string& innerPrefix,
                        GameObject& nestedRoot, const std::string& file, const std::string& objectPath) {
        // The overrides run in list order, so when two set the same property, the later one wins.
        if (!overrides.is_array()) Fail(file, objectPath, "overrides: expected a list");
        for (size_t i = 0; i < overrides.size(); ++i) {
            const nlohmann::json& o = overrides[i];
            std::string where = "overrides[" + std::to_string(i) + "]";
            if (!o.is_object()) Fail(file, objectPath, where + ": expected {\"object\": id, ...}");
            if (const std::string* key = UnknownKey(o, kOverrideKeys))
                Fail(file, objectPath, where + ": no such key \"" + *key + "\"");
            std::string id = Text(o, "object", file, objectPath, "");
            // Without "object" the target is the nested root. Otherwise the id is looked up below
            // innerPrefix, and it may reach through further templates: under "door/", the id
            // "lock/pin" finds "door/lock/pin".
            GameObject* target = o.contains("object") ? nullptr : &nestedRoot;
            if (auto it = ids_.find(innerPrefix + id); !target && it != ids_.end()) target = it->second;
            if (!target)
                Fail(file, objectPath, where + ".object: the template has no object with id \"" + id + "\"");
            // For messages only: "Gate > handle" is the object with id "handle" inside the nested
            // template that stands at "Gate".
            std::string targetPath = o.contains("object") ? objectPath + " > " + id : objectPath;
            ApplyObjectProperties(o, *target, file, targetPath, true);
            if (o.contains("component")) {
                std::string type = o["component"].is_string() ? o["component"].get<std::string>() : "";
                Component* component = TypeRegistry::Get().FindOn(*target, type);
                if (!component)
                    Fail(file, targetPath,
                         where + ".component: no component \"" + type + "\" on that object");
                if (o.contains("fields")) {
                    // The override replaces the template's value, references included.
                    if (o["fields"].is_object())
                        for (auto it = o["fields"].begin(); it != o["fields"].end(); ++it)
                            DropPending(*component, type + "." + it.key());
                    // Overridden references name objects of the outer template.
                    ReadFields(o["fields"], *component, type, prefix_of(innerPrefix), file, targetPath);
                }
            }
        }
    }

    static std::string prefix_of(const std::string& innerPrefix) {
        // "a/b/" -> "a/": the prefix of the template that holds the nested one.
        if (innerPrefix.size() < 2) return "";
        // The search starts before the trailing slash, which would otherwise be found first. For
        // "door/" no other slash is left and the result is the empty prefix of the outermost
        // template.
        size_t slash = innerPrefix.rfind('/', innerPrefix.size() - 2);
        return slash == std::string::npos ? "" : innerPrefix.substr(0, slash + 1);
    }

    // Forgets the references still to be resolved in one field of a component (and inside it).
    void DropPending(const Component& component, const std::string& field) {
        // The character after the match must end a name. For the field "Door.key", references at
        // "Door.key" and "Door.key[2]" are dropped, but one at "Door.keyhole" stays. An exact
        // match has no next character, so '.' stands in for it.
        std::erase_if(pending_, [&](const PendingRef& ref) {
            if (ref.component != &component || ref.field.compare(0, field.size(), field) != 0) return false;
            char next = ref.field.size() == field.size() ? '.' : ref.field[field.size()];
            return next == '.' || next == '[';
        });
    }

    // A text property of an entry, or `fallback` when it is absent.
    static std::string Text(const nlohmann::json& json, const char* key, const std::string& file,
                            const std::string& objectPath, const std::string& fallback) {
        // Only a missing key gives the fallback; a key that is present but null is an error like a
        // number would be.
        auto it = json.find(key);
        if (it == json.end()) return fallback;
        if (!it->is_string())
            Fail(file, objectPath, std::string(key) + ": expected a text, found " + it->dump());
        return it->get<std::string>();
    }

    // `id` comes with its prefix, so the same id may occur in two nested templates but not twice
    // in one scope.
    void Register(const std::string& id, GameObject* object, const std::string& file,
                  const std::string& objectPath) {
        if (!ids_.emplace(id, object).second) Fail(file, objectPath, "id \"" + id + "\" is used twice");
    }

    // Gives each waiting reference its object. References come in two forms: {"external": n} from
    // a serialized copy, and {"ref": id} within the tree.
    void ResolveReferences() {
        for (PendingRef& ref : pending_) {
            GameObject* target = nullptr;
            if (ref.value.contains("external")) {
                size_t index = ref.value["external"].get<size_t>();
                if (externals_ && index < externals_->size()) target = (*externals_)[index];
                if (!target) continue;  // the original pointed at nothing alive: stays absent
            } else {
                // In an object without "ref", this lookup yields null and so fails the same check.
                if (!ref.value["ref"].is_string())
                    Fail(ref.file, ref.objectPath, ref.field + ": ref: expected an id text");
                // The reference's own scope is tried first, then the id as a full one from the
                // outermost template. From the scope "a/b/", "lamp" is sought as "a/b/lamp" and
                // then as "lamp", but not as "a/lamp".
                std::string id = ref.value["ref"].get<std::string>();
                if (auto it = ids_.find(ref.prefix + id); it != ids_.end())
                    target = it->second;
                else if (auto global = ids_.find(id); global != ids_.end())
                    target = global->second;
                if (!target) Fail(ref.file, ref.objectPath, ref.field + ": no object with id \"" + id + "\"");
            }
            try {
                // The field itself may turn the object down with a FieldError, which is reported
                // at the place where the reference was written.
                ref.assign(*target);
            } catch (const FieldError& e) {
                Fail(ref.file, ref.objectPath, ref.field + ": " + e.what());
            }
        }
        pending_.clear();
    }

    // Runs from the last object made to the first, and empties the list so that roots() does not
    // return freed objects.
    void Discard() {
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) scene_.DiscardUnwoken(**it);
        roots_.clear();
    }

    Scene& scene_;
    const std::vector<GameObject*>* externals_;
    GameObject* topParent_ = nullptr;
    std::vector<GameObject*> roots_;  // the objects made right under topParent_ (scene roots when null)
    // Full ids, prefix included, to their objects; one object may have several.
    std::map<std::string, GameObject*> ids_;
    std::vector<PendingRef> pending_;
    // What is being read just now, for messages and for references put off until later.
    std::string file_, objectPath_, field_, prefix_;
    // Lengths of field_ before each EnterField, innermost last.
    std::vector<size_t> fieldMarks_;
    const Component* component_ = nullptr;
    // Counts on through the whole build, so no two unnamed templates get the same scope, at
    // whatever level they stand.
    int anonymous_ = 0;
};

// Writes a live object tree in the authored form; references out of the tree go to a side table.
class TreeWriter : public FieldWriteContext {
public:
    explicit TreeWriter(std::vector<GameObject*>& externals) : externals_(externals) {}

    // Numbers the whole tree before writing any of it, so that a reference to an object written
    // later already finds its id.
    nlohmann::json Write(GameObject& root) {
        Number(root);
        return WriteObject(root);
    }

    // An object in the tree is written by id, one outside it by its place in the side list: the
    // third outside reference becomes {"external": 2}. An outside object that is referred to twice
    // is listed twice.
    nlohmann::json ObjectRef(GameObject* object) override {
        if (!object) return nullptr;
        if (auto it = ids_.find(object); it != ids_.end()) return {{"ref", it->second}};
        externals_.push_back(object);
        return {{"external", externals_.size() - 1}};
    }

private:
    void Number(GameObject& object) {
        // Ids follow the order of the walk: the root is "#0", its first child "#1", that child's
        // first child "#2".
        std::string id = "#";
        id += std::to_string(ids_.size());
        ids_[&object] = std::move(id);
        // A dying child is not copied: references to it stay on the original, as to any outside object.
        for (size_t i = 0; i < object.childCount(); ++i)
            if (!object.child(i)->destroyPending()) Number(*object.child(i));
    }

    // Writes the keys that BuildObject accepts for a plain object. Objects that came from nested
    // templates are written out in full, so the result contains no "template" or "overrides".
    nlohmann::json WriteObject(GameObject& object) {
        nlohmann::json json;
        json["id"] = ids_[&object];
        json["name"] = object.name();
        json["tag"] = object.tag();
        json["layer"] = object.layer();
        json["active"] = object.activeSelf();
        const Transform& t = object.transform();
        // Local values, as the builder reads them back relative to the parent.
        json["position"] = {t.localPosition().x, t.localPosition().y, t.localPosition().z};
        glm::quat q = t.localRotation();
        // The order is spelled out because glm's own constructor takes w first.
        json["rotation"] = {q.x, q.y, q.z, q.w};
        json["scale"] = {t.localScale().x, t.localScale().y, t.localScale().z};
        json["components"] = nlohmann::json::array();
        for (const auto& component : object.components()) {
            if (!component->alive()) continue;
            const TypeInfo* type = component->type();
            // The builder can only recreate a component through its registered name, so the copy
            // fails here instead of losing the component.
            if (!type)
                throw LoadError("cannot copy \"" + object.name() + "\": its " + component->typeName() +
                                " is not a registered component type");
            nlohmann::json entry;
            entry["type"] = type->name;
            entry["enabled"] = component->enabled();
            WriteRecordFields(entry["fields"], *this, [&](FieldVisitor& v) { component->Fields(v); });
            json["components"].push_back(std::move(entry));
        }
        json["children"] = nlohmann::json::array();
        // The same test as in Number: a child skipped there has no id to write here.
        for (size_t i = 0; i < object.childCount(); ++i)
            if (!object.child(i)->destroyPending()) json["children"].push_back(WriteObject(*object.child(i)));
        return json;
    }

    std::vector<GameObject*>& externals_;
    std::map<GameObject*, std::string> ids_;
};

// The last step of making an object, shared by templates and copies. The root must still be
// dormant, so that its place is settled before anything in it runs.
GameObject* Finish(GameObject* root, std::optional<glm::vec3> position, std::optional<glm::quat> rotation,
                   GameObject* parent) {
    if (position || rotation) {
        // A position given at instantiation is a world position, as in the editor.
        if (position) root->transform().SetPosition(*position);
        if (rotation) root->transform().SetRotation(*rotation);
    }
    // Below a dormant parent the new object stays dormant too, instead of starting ahead of the
    // tree it belongs to.
    if (!parent || !parent->dormant()) root->scene().Wake(*root);
    return root;
}
}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    RootPath() = root;
    // The same path may now mean another file.
    ClearCache();
}

const std::filesystem::path& Resources::Root() {
    return RootPath();
}

void Resources::SetExtraRoots(std::vector<std::filesystem::path> roots) {
    ExtraRootPaths() = std::move(roots);
    ClearCache();
}

const std::vector<std::filesystem::path>& Resources::ExtraRoots() {
    return ExtraRootPaths();
}

// The main root wins over the extra ones, and those are tried in their order. When none has the
// file, the path in the main root is returned, so an error message names the place where it is
// normally expected.
std::filesystem::path Resources::FilePath(const std::string& path) {
    auto inRoot = [&](const std::filesystem::path& root) {
        std::filesystem::path file = root / path;
        // Whatever follows the last dot counts as an extension: "Levels/Part1" gets ".json", but
        // "Levels/Part1.2" is left as it is.
        if (!file.has_extension()) file += ".json";
        return file;
    };
    std::filesystem::path file = inRoot(RootPath());
    // Without extra roots there is nothing to choose between, so the disk is not asked.
    if (ExtraRootPaths().empty() || std::filesystem::is_regular_file(file)) return file;
    for (const std::filesystem::path& extra : ExtraRootPaths())
        if (std::filesystem::path found = inRoot(extra); std::filesystem::is_regular_file(found))
            return found;
    return file;
}

// Judges the text alone, without touching the disk. Colons and backslashes are refused on every
// platform, because Windows reads them as drives and separators where other systems see plain
// characters.
bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.find(':') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return false;
    std::filesystem::path parts{std::string(path)};
    if (parts.is_absolute()) return false;
    // Whole parts are compared, so "a..b" passes while "a/../b" is refused even though it would
    // stay inside.
    for (const auto& part : parts)
        if (part == "..") return false;
    return true;
}

bool Resources::Exists(const std::string& path) {
    return std::filesystem::is_regular_file(FilePath(path));
}

// Lists the .json files directly in the folder by bare name, without folder or extension. The
// folder must exist under the main root; under the extra roots it may be missing.
std::vector<std::string> Resources::List(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a folder that can't be opened gives an empty loop instead of an
    // exception; the check after it turns that into a LoadError.
    for (const auto& entry : std::filesystem::directory_iterator(RootPath() / folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    if (error)
        throw LoadError((RootPath() / folder).string() + ": cannot list the folder: " + error.message());
    // A folder that only some extra roots have is simply absent from the others.
    for (const std::filesystem::path& extra : ExtraRootPaths()) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(extra / folder, ignored))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                names.push_back(entry.path().stem().string());
    }
    // The file system's own order differs between machines; designers get names sorted.
    std::sort(names.begin(), names.end());
    // std::unique only removes neighbours, so it needs the sorting above. A name found in several
    // roots is listed once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Reads and parses the file anew on each call; caching is left to LoadTemplate.
nlohmann::json Resources::LoadJson(const std::string& path) {
    std::filesystem::path file = FilePath(path);
    std::ifstream in(file);
    if (!in) throw LoadError(file.string() + ": no such resource");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw LoadError(file.string() + ": broken JSON: " + e.what());
    }
}

// Later calls with the same path return the same object, so a change to the file on disk goes
// unnoticed until the entry leaves the cache. Nested templates are not loaded here but when the
// builder reaches them.
TemplateRef Resources::LoadTemplate(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto loaded = std::make_shared<ObjectTemplate>();
    loaded->path = path;
    loaded->file = FilePath(path);
    loaded->data = LoadJson(path);
    if (!loaded->data.is_object()) throw LoadError(loaded->file.string() + ": expected an object or a scene");
    // Entered only after all checks, so a failed load leaves no trace and the next call tries the
    // file again.
    cache[path] = loaded;
    return loaded;
}

// Puts ready-made data in the cache as if it had been loaded from `path`. An entry that is already
// there is kept, and data that is not an object is ignored without an error.
void Resources::AdoptTemplate(const std::string& path, nlohmann::json data) {
    auto& cache = Cache();
    if (cache.count(path) || !data.is_object()) return;
    auto adopted = std::make_shared<ObjectTemplate>();
    adopted->path = path;
    adopted->file = FilePath(path);
    adopted->data = std::move(data);
    cache[path] = adopted;
}

// Templates still held through a TemplateRef live on; only the cache lets go of them.
void Resources::ClearCache() {
    Cache().clear();
}

bool Resources::IsCached(const std::string& path) {
    return Cache().contains(path);
}

// Drops a scene and the templates its top-level entries name, as far as nobody else uses them.
// Templates named deeper down, in children or inside other templates, stay cached.
void Resources::ReleaseSceneTemplates(const std::string& scenePath) {
    auto& cache = Cache();
    auto scene = cache.find(scenePath);
    if (scene == cache.end()) return;
    std::vector<std::string> paths = {scenePath};
    if (const nlohmann::json& data = scene->second->data; data.is_object() && data.contains("objects"))
        for (const nlohmann::json& entry : data["objects"])
            if (entry.is_object() && entry.contains("template") && entry["template"].is_string())
                paths.push_back(entry["template"].get<std::string>());
    // The scene goes last: its entry holds the paths read above.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        if (auto found = cache.find(*path); found != cache.end() && found->second.use_count() == 1)
            cache.erase(found);
}

// Builds into the current engine's scene. If the build fails, the exception leaves before Finish,
// so nothing is woken.
GameObject* Resources::Instantiate(const ObjectTemplate& source, std::optional<glm::vec3> position,
                                   std::optional<glm::quat> rotation, GameObject* parent) {
    if (source.isScene()) throw LoadError(source.file.string() + ": is a scene, not an object template");
    TemplateBuilder builder(Engine::Current().scene(), nullptr);
    GameObject* root = builder.Build(source.data, parent, source);
    return Finish(root, position, rotation, parent);
}

// The numbers in the result index `externals`, so both must be kept together until the copy is
// built.
nlohmann::json Resources::Serialize(GameObject& object, std::vector<GameObject*>& externals) {
    TreeWriter writer(externals);
    return writer.Write(object);
}

GameObject* Resources::Clone(GameObject& original, std::optional<glm::vec3> position,
                             std::optional<glm::quat> rotation, GameObject* parent) {
    TreeCopier copier(original.scene());
    GameObject* root = copier.Copy(original, original.name() + "(Clone)", parent);
    // Keeps the original's place in the world even when the parent differs. Take an original at x
    // = 1 under an unrotated, unscaled parent at x = 5: copied without a parent, it is put at 6,
    // not at 1. Scale is not adjusted.
    if (!position) root->transform().SetPosition(original.transform().position());
    if (!rotation) root->transform().SetRotation(original.transform().rotation());
    return Finish(root, position, rotation, parent);
}

// Does the work of Clone by way of JSON: the tree is written out, renamed and built again as a
// template that never enters the cache.
GameObject* Resources::CloneBySerializing(GameObject& original, std::optional<glm::vec3> position,
                                          std::optional<glm::quat> rotation, GameObject* parent) {
    std::vector<GameObject*> externals;
    ObjectTemplate copy;
    copy.path = original.name();
    // No real file; it only appears where messages would name one.
    copy.file = "copy of \"" + original.name() + "\"";
    copy.data = Serialize(original, externals);
    copy.data["name"] = original.name() + "(Clone)";
    // Takes the list that Serialize filled, so outside references lead back to the very same
    // objects.
    TemplateBuilder builder(original.scene(), &externals);
    GameObject* root = builder.Build(copy.data, parent, copy);
    if (!position) root->transform().SetPosition(original.transform().position());
    if (!rotation) root->transform().SetRotation(original.transform().rotation());
    return Finish(root, position, rotation, parent);
}

// The roots come back dormant in authored order, and waking them is up to the caller.
std::vector<GameObject*> Resources::BuildScene(const ObjectTemplate& source, Scene& scene) {
    if (!source.isScene()) throw LoadError(source.file.string() + ": is not a scene (no \"objects\" list)");
    TemplateBuilder builder(scene, nullptr);
    builder.BuildScene(source);
    return builder.roots();
}

void Resources::InstantiateScene(const ObjectTemplate& source, Scene& scene) {
    std::vector<GameObject*> built = BuildScene(source, scene);
    // Waking runs the objects' own code, which may destroy roots that are still to come. A Ref
    // tests false then, where a raw pointer would dangle. The first wake happens only after the
    // whole scene is built.
    std::vector<Ref<GameObject>> roots(built.begin(), built.end());
    for (const Ref<GameObject>& root : roots)
        if (root) scene.Wake(*root);
}

// Null is allowed and gives an empty reference. Loading parses the other template without building
// it, so two templates may name each other in their fields without an endless loop.
void Codec<TemplateRef>::Read(const nlohmann::json& j, TemplateRef& v, FieldReadContext&) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) ThrowFieldError("a template path", j);
    try {
        v = Resources::LoadTemplate(j.get<std::string>());
    } catch (const LoadError& e) {
        // Turned into a FieldError so that ReadFields can add the component and object the path
        // was written in.
        throw FieldError(e.what());
    }
}

// Only the path is written; reading it back finds the same cached template as long as the entry is
// there.
void Codec<TemplateRef>::Write(nlohmann::json& j, const TemplateRef& v, FieldWriteContext&) {
    if (v)
        j = v->path;
    else
        j = nullptr;
}

GameObject* Instantiate(const TemplateRef& source, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation, GameObject* parent) {
    // Tested here because the call below needs an actual template to refer to.
    if (!source) throw MissingReference("missing object template");
    return Resources::Instantiate(*source, position, rotation, parent);
}

GameObject* Instantiate(GameObject* original, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation, GameObject* parent) {
    // An object that is no longer alive counts as missing, just like null.
    if (!original || !original->alive()) throw MissingReference("missing object to copy");
    return Resources::Clone(*original, position, rotation, parent);
}
