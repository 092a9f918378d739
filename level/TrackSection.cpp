/*
 * Checks from authored JSON alone whether a template can serve as a track section, and answers
 * with the first problem found or an empty string. The public functions build a SectionWalk, which
 * resolves a root that nests another template, searches the object tree for forbidden components
 * and finally counts the root's children. Failures travel through the shared problem_ text, which
 * stops the rest of the walk once it is set.
 */
#include "level/TrackSection.h"

#include <map>
#include <memory>

#include "level/LevelScript.h"
#include "platform/core/TypeRegistry.h"
#include "platform/resources/Resources.h"
#include "racers/CharacterBehaviour.h"

namespace {
// Bounds the chain of nested templates, so one that includes itself ends in an error text instead
// of endless recursion.
constexpr int kMaxNesting = 16;

// Gives null both for a missing key and for a value that is not an object, so callers can chain
// lookups without checking first. A key holding JSON null still gives a pointer, which is why
// callers test the value's type as well.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Walks one template's objects, following nested templates, for what a section must not hold.
class SectionWalk {
public:
    // Meant for one call per instance: problem_ is not cleared at the start, so text left from an
    // earlier section would be returned for the next one.
    std::string Problem(const ObjectTemplate& section) {
        section_ = section.path;
        if (section.isScene()) return "\"" + section.path + "\" is a scene, not a track section";
        const nlohmann::json* root = &section.data;
        std::string file = section.file.string();
        // A root that nests a template takes its children from that template.
        for (int depth = 0; Member(*root, "template"); ++depth) {
            TemplateRef nested = Load(*Member(*root, "template"), file, depth);
            // Load may return a template and still report a problem, as it does for a scene, so
            // the text is tested rather than the pointer.
            if (!problem_.empty()) return problem_;
            root = &nested->data;
            file = nested->file.string();
        }
        // Starts at the innermost template of the root chain, with the nesting depth counted from
        // 0 again.
        Walk(*root, file, "", 0);
        if (!problem_.empty()) return problem_;
        // A missing children list, or one that is not an array, counts as 0 children.
        const nlohmann::json* children = Member(*root, "children");
        size_t count = children && children->is_array() ? children->size() : 0;
        if (count < 2)
            return "\"" + section.path + "\" is not a track section: it has " + std::to_string(count) +
                   (count == 1 ? " child" : " children") +
                   ", and a section needs its exit point as child 0 and its entry point as child 1";
        return {};
    }

private:
    // Loads a nested template for both the root chain and the walk. Depths 0 to 15 are accepted;
    // at 16 it reports a problem without loading. The file argument only serves to name the
    // including file in the error text.
    TemplateRef Load(const nlohmann::json& path, const std::string& file, int depth) {
        if (depth >= kMaxNesting) {
            problem_ = file + ": templates nest too deep (does a template include itself?)";
            return nullptr;
        }
        if (!path.is_string()) {
            problem_ = file + ": template: expected a resource path";
            return nullptr;
        }
        try {
            TemplateRef nested = Resources::LoadTemplate(path.get<std::string>());
            if (nested->isScene()) problem_ = file + ": template \"" + nested->path + "\" is a scene";
            return nested;
        } catch (const LoadError& e) {
            problem_ = file + ": template \"" + path.get<std::string>() + "\": " + e.what();
            return nullptr;
        }
    }

    // Visits an object before its children. The depth grows only on entering a nested template,
    // not on going down to a child, so a deep tree inside one file does not use up the limit.
    void Walk(const nlohmann::json& object, const std::string& file, const std::string& parentPath,
              int depth) {
        // Keeps the first problem: once it is set, the remaining siblings return here at once.
        if (!problem_.empty() || !object.is_object()) return;
        const nlohmann::json* name = Member(object, "name");
        std::string path = parentPath;
        // The path exists for the error text: "Gate" under "Root" becomes "Root/Gate", and an
        // unnamed object keeps its parent's path.
        if (name && name->is_string()) path += (path.empty() ? "" : "/") + name->get<std::string>();
        if (const nlohmann::json* nestedPath = Member(object, "template")) {
            TemplateRef nested = Load(*nestedPath, file, depth);
            // The nested root adds its own name to parentPath, so the including object's name is
            // not passed on.
            if (nested && problem_.empty()) Walk(nested->data, nested->file.string(), parentPath, depth + 1);
            return;
        }
        if (const nlohmann::json* components = Member(object, "components");
            components && components->is_array())
            for (const nlohmann::json& component : *components) {
                const nlohmann::json* type = Member(component, "type");
                if (!type || !type->is_string()) continue;
                std::string kind = Forbidden(type->get<std::string>());
                if (!kind.empty()) {
                    problem_ = "\"" + section_ + "\" is " + kind + " (object \"" + path + "\" of " + file +
                               " has " + type->get<std::string>() + ")";
                    return;
                }
            }
        if (const nlohmann::json* children = Member(object, "children"); children && children->is_array())
            for (const nlohmann::json& child : *children) Walk(child, file, path, depth);
    }

    // Why a component of this type may not sit in a section, or empty; derived types count.
    std::string Forbidden(const std::string& type) {
        // Empty answers are remembered too, so a type that occurs many times in a section is
        // created only once per walk.
        auto known = forbidden_.find(type);
        if (known != forbidden_.end()) return known->second;
        std::string kind;
        // A throwaway instance lets dynamic_cast decide by class rather than by name, which is how
        // derived types are caught. A null probe fails both casts and the type counts as allowed.
        std::unique_ptr<Component> probe = TypeRegistry::Get().Create(type);
        if (dynamic_cast<CharacterBehaviour*>(probe.get()))
            kind = "a racer, not a track section";
        else if (dynamic_cast<LevelScript*>(probe.get()))
            kind = "a level shell, not a track section";
        forbidden_.emplace(type, kind);
        return kind;
    }

    std::string section_;
    std::string problem_;
    std::map<std::string, std::string> forbidden_;
};
}  // namespace

std::string TrackSectionProblem(const ObjectTemplate& section) {
    return SectionWalk().Problem(section);
}

std::string TrackSectionProblem(const std::string& path) {
    try {
        // The reference returned by LoadTemplate lives until the whole expression ends, so the
        // template stays alive during the check.
        return TrackSectionProblem(*Resources::LoadTemplate(path));
    } catch (const LoadError& e) {
        return e.what();
    }
}
