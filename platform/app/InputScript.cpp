/*
 * Turns a timed text script into input actions and plays them against a running scene. Parsing is
 * strict: ParseText reads the whole text up front, and the first bad line throws, so no half-read
 * script exists. Playback is lenient: Update moves the cursor next_ through the time-ordered
 * lines, hands each due line to Run, and logs failures so that later lines still get their turn. A
 * pressed key outlives its line in keysToRelease_ until the following Update, so Update has to
 * keep being called after finished() turns true for a last key to be let go.
 */
#include "platform/app/InputScript.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/app/AppPause.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Input.h"

namespace {
// Simulated frames add up their deltas with rounding error; a line due at 1.0 must still run in
// the frame that brings the clock to 1.0.
constexpr double kTimeTolerance = 1e-6;

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + message);
}

// Carriage returns count as blanks, so a file with Windows line endings parses like any other; a
// line of nothing but blanks comes back empty.
std::string Trimmed(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Walks the text once with two flags: quoted means inside double quotes, inWord means a word has
// begun, even an empty one. Quotes do not end a word, so ab"c d"e gives the single word abc de.
std::vector<std::string> SplitWords(const std::string& text, const std::string& file, int line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a backslash escapes only a quote or another backslash; before anything
            // else it is kept, as it is outside quotes.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                word += text[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = true;
            // Set at the opening quote, so that "" counts as an empty word instead of vanishing.
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // The move leaves the string's content unspecified, so it is cleared before the next
            // word starts.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) Fail(file, line, "a double quote is not closed");
    if (inWord) words.push_back(std::move(word));
    return words;
}

double ParseTime(const std::string& word, const std::string& file, int line) {
    char* end = nullptr;
    double time = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || !std::isfinite(time) || time < 0.0)
        Fail(file, line, "bad time \"" + word + "\": expected seconds from the start, such as 1.5");
    return time;
}

// The first active object of that name holding a Button; else the first active one of that name.
GameObject* FindPressTarget(const GameObject& object, const std::string& name, GameObject*& named) {
    // Returning here skips the whole branch, children included.
    if (!object.activeInHierarchy() || object.destroyPending()) return nullptr;
    if (object.name() == name) {
        // Keeps the first match even without a Button, and the search goes on; Press uses it only
        // to choose between two error messages.
        if (!named) named = const_cast<GameObject*>(&object);
        if (object.GetComponent<Button>()) return const_cast<GameObject*>(&object);
    }
    for (size_t i = 0; i < object.childCount(); ++i)
        if (GameObject* found = FindPressTarget(*object.child(i), name, named)) return found;
    return nullptr;
}
}  // namespace

InputScript InputScript::Parse(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot open the input script");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is no error: it gives a script without lines, which is finished from the
    // start.
    if (in.bad()) throw std::runtime_error(file.string() + ": cannot read the input script");
    return ParseText(text.str(), file.string());
}

InputScript InputScript::ParseText(std::string_view text, const std::string& fileName) {
    InputScript script;
    script.fileName_ = fileName;
    int number = 0;
    size_t start = 0;
    // With <= the text needs no closing newline. After a last line without one, start becomes size
    // + 1 and the loop ends; after a closing newline, one more empty line is read and skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string lineText = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (lineText.empty() || lineText[0] == '#') continue;

        std::vector<std::string> words = SplitWords(lineText, fileName, number);
        Line line;
        line.number = number;
        line.text = lineText;
        // words[0] exists because the line is not blank, though it may be an empty quoted word,
        // which ParseTime refuses.
        line.time = ParseTime(words[0], fileName, number);
        if (words.size() < 2)
            Fail(fileName, number, "missing verb after the time (press, key, call, pause or resume)");
        const std::string& verb = words[1];
        if (verb == "press" || verb == "key") {
            line.verb = verb == "press" ? Verb::Press : Verb::Key;
            std::string what = verb == "press" ? "the name of the button's object" : "the key name";
            if (words.size() < 3 || words[2].empty()) Fail(fileName, number, verb + ": missing " + what);
            if (words.size() > 3)
                Fail(fileName, number,
                     verb + ": expected only " + what + ", found " + std::to_string(words.size() - 2) +
                         " words (put a name with spaces in double quotes)");
            line.target = words[2];
        } else if (verb == "call") {
            line.verb = Verb::Call;
            if (words.size() < 3) Fail(fileName, number, "call: missing <Component>.<Method>");
            const std::string& target = words[2];
            // Exactly one dot with text on both sides passes, so Call can split at the first dot
            // without checking again.
            size_t dot = target.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == target.size() ||
                target.find('.', dot + 1) != std::string::npos)
                Fail(fileName, number, "call: expected <Component>.<Method>, found \"" + target + "\"");
            line.target = target;
            line.args.assign(words.begin() + 3, words.end());
        } else if (verb == "pause" || verb == "resume") {
            line.verb = verb == "pause" ? Verb::Pause : Verb::Resume;
            if (words.size() > 2) Fail(fileName, number, verb + ": takes nothing after it");
        } else {
            Fail(fileName, number,
                 "unknown verb \"" + verb + "\" (expected press, key, call, pause or resume)");
        }
        // Update stops at the first line that is not due, so a line out of order would be held
        // back by the later time before it. Equal times pass and run in file order.
        if (!script.lines_.empty() && line.time < script.lines_.back().time) {
            std::ostringstream message;
            message << "time " << line.time << " is before " << script.lines_.back().time
                    << ", the time of line " << script.lines_.back().number
                    << "; lines must be in time order";
            Fail(fileName, number, message.str());
        }
        script.lines_.push_back(std::move(line));
    }
    return script;
}

void InputScript::Update(double unscaledTime) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error(fileName_ + ": the input script ran with no engine");
        return;
    }
    Update(engine->scene(), unscaledTime);
}

void InputScript::Update(Scene& scene, double unscaledTime) {
    // A key is held for exactly one frame: pressed in one update, released in the next.
    for (const std::string& key : keysToRelease_) Input::ReleaseKey(key);
    keysToRelease_.clear();
    // A long frame can make several lines due, and they all run in this update. With the
    // tolerance, a line at 1.0 runs when the clock has summed to 0.9999999.
    while (next_ < lines_.size() && lines_[next_].time <= unscaledTime + kTimeTolerance) {
        // The cursor moves on before the line runs, so a line that throws is logged once and not
        // tried again next frame.
        const Line& line = lines_[next_++];
        try {
            Run(scene, line);
        } catch (const std::exception& e) {
            Log::Error(Where(line) + ": " + e.what());
        } catch (...) {
            Log::Error(Where(line) + ": unknown error");
        }
    }
}

std::string InputScript::Where(const Line& line) const {
    return fileName_ + ":" + std::to_string(line.number);
}

void InputScript::Run(Scene& scene, const Line& line) {
    Log::Info("input: " + line.text);
    switch (line.verb) {
        case Verb::Press:
            Press(scene, line);
            break;
        case Verb::Key:
            Input::PressKey(line.target);
            // Remembered for the next Update, which releases before it runs new lines; the same
            // key due in two successive frames is therefore let go and pressed afresh.
            keysToRelease_.push_back(line.target);
            break;
        case Verb::Call:
            Call(scene, line);
            break;
        case Verb::Pause:
        case Verb::Resume:
            AppPause::Set(scene, line.verb == Verb::Pause);
            break;
    }
}

void InputScript::Press(Scene& scene, const Line& line) {
    const std::string& name = line.target;
    GameObject* named = nullptr;
    GameObject* object = nullptr;
    // named is shared by the searches of all roots, so it keeps the first match in the scene while
    // a later root may still supply a Button.
    for (const auto& root : scene.roots())
        if ((object = FindPressTarget(*root, name, named))) break;
    if (!object) {
        if (named)
            Log::Error(Where(line) + ": press " + name + ": \"" + name + "\" has no Button");
        else
            Log::Error(Where(line) + ": press " + name + ": no active object named \"" + name + "\"");
        return;
    }
    Button* button = object->GetComponent<Button>();
    if (!button->IsInteractable()) {
        Log::Warning("press " + name + ": the button is not interactable");
        return;
    }
    button->Click();
}

// Looks everything up when the line runs, not when it is parsed, so a wrong type, method or
// argument shows up only in the log at that time.
void InputScript::Call(Scene& scene, const Line& line) {
    std::string label = Where(line) + ": call " + line.target;
    size_t dot = line.target.find('.');
    std::string typeName = line.target.substr(0, dot);
    std::string methodName = line.target.substr(dot + 1);

    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        Log::Error(label + ": unknown component type \"" + typeName + "\"");
        return;
    }
    const MethodInfo* method = type->FindMethod(methodName);
    if (!method) {
        Log::Error(label + ": " + typeName + " has no callable method \"" + methodName + "\"");
        return;
    }
    Component* component = nullptr;
    // Only the first match in the scene's order gets the call, even if several components of the
    // type are active.
    for (Component* c : scene.components())
        if (type->isInstance(*c) && c->isActiveAndEnabled()) {
            component = c;
            break;
        }
    if (!component) {
        Log::Error(label + ": no active and enabled " + typeName + " in the scene");
        return;
    }
    if (method->params.size() != line.args.size()) {
        Log::Error(label + ": " + methodName + " takes " + std::to_string(method->params.size()) +
                   " argument(s), " + std::to_string(line.args.size()) + " given");
        return;
    }
    // All arguments are converted before the method is invoked, so one bad argument means no call
    // at all.
    std::vector<nlohmann::json> args;
    for (size_t i = 0; i < line.args.size(); ++i) {
        try {
            args.push_back(TypeInfo::ArgumentFromText(*method->params[i], line.args[i]));
        } catch (const std::exception& e) {
            Log::Error(label + ": argument " + std::to_string(i + 1) + ": " + e.what());
            return;
        }
    }
    try {
        method->invoke(*component, args);
    } catch (const std::exception& e) {
        Log::Error(label + ": " + e.what());
    }
}
