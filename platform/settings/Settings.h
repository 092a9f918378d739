#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The persistent store of the player's progress and preferences: ints and floats by key, kept in
// one SQLite file ("settings.db" in the data folder). Every write is committed before it returns,
// so a crash right after SetInt never loses the value. Any storage failure (disk full, file locked
// by another process) throws std::runtime_error naming the file and the key.
//
// One store is used from one thread at a time; calls are serialised internally so a callback on
// another thread cannot corrupt it.
class Settings {
public:
    // The numbers are what the file stores in the "kind" column: never renumber them.
    enum class Kind { Int = 0, Float = 1 };

    struct Entry {
        std::string key;
        Kind kind;
        std::string text;  // the value as a person would write it: "3", "42.5"
    };

    // Creates the file if it is missing. Throws std::runtime_error naming the file if it cannot be
    // opened or is not a settings database.
    static std::unique_ptr<Settings> Open(const std::filesystem::path& file);
    // A store that lives only as long as the object: for tests and tools.
    static std::unique_ptr<Settings> OpenInMemory();

    // The store the game reads and writes. The engine installs the real one at start-up; until
    // then (and in tests and tools that install none) an in-memory store stands in, so nothing
    // ever dereferences a missing store. The caller of SetActive keeps ownership and must install
    // another store (or nullptr) before destroying the one installed.
    static Settings& Active();
    static void SetActive(Settings* settings);

    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // A missing key, or a key stored as the other kind, reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    void SetFloat(const std::string& key, float value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Every stored value, sorted by key.
    std::vector<Entry> Entries() const;

private:
    struct Impl;
    explicit Settings(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};
