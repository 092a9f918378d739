#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class Scene;

// Scripted input for headless runs: one line per action, at seconds of unscaled game time.
//
//   <seconds> press <ObjectName>                    clicks the named UI button
//   <seconds> key <name>                            holds a key for one frame
//   <seconds> call <Component>.<Method> [args...]   calls a registered method
//   <seconds> pause                                 the app goes to the background
//   <seconds> resume                                the app comes back
//
// Words are split on spaces and tabs; a double-quoted word may hold spaces ("Start Button").
// Blank lines and lines starting with # are skipped. Times may repeat but never go back.
class InputScript {
public:
    enum class Verb { Press, Key, Call, Pause, Resume };

    struct Line {
        int number = 0;     // line in the file, from 1
        double time = 0.0;  // seconds of unscaled game time
        Verb verb = Verb::Press;
        std::string target;  // object name, key name, or "Component.Method"
        std::vector<std::string> args;
        std::string text;  // the line as written, for the log
    };

    // Throws std::runtime_error "file:line: message" for a line it cannot read, or "file: ..."
    // when the file cannot be read.
    static InputScript Parse(const std::filesystem::path& file);
    // The same from text in memory; `fileName` names it in messages.
    static InputScript ParseText(std::string_view text, const std::string& fileName);

    // Runs, in order, every line whose time has come, on the running engine's scene. Call once a
    // frame from the engine's input step, after Input::BeginFrame and before the UI event pass.
    // Errors are logged, never thrown.
    void Update(double unscaledTime);
    void Update(Scene& scene, double unscaledTime);

    // Every line has run.
    bool finished() const { return next_ >= lines_.size(); }
    const std::vector<Line>& lines() const { return lines_; }
    const std::string& fileName() const { return fileName_; }

private:
    void Run(Scene& scene, const Line& line);
    void Press(Scene& scene, const Line& line);
    void Call(Scene& scene, const Line& line);
    std::string Where(const Line& line) const;

    std::string fileName_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    std::vector<std::string> keysToRelease_;
};
