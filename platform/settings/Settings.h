#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

// The persistent store of the player's progress and preferences: ints and floats by key, kept in
// one SQLite file ("settings.db" in the data folder).
//
// A store opened with Open or OpenOrReplace (tools, tests) commits every write before it
// returns, waiting up to 2 s for a lock, and throws std::runtime_error naming the file and the
// key on any storage failure, so a crash right after SetInt never loses the value.
//
// The game's store (OpenForGame) never stops the game and never makes a frame wait: a write the
// file refuses (locked by another program, read-only, disk full) is logged once and kept in
// memory, where reads see it. RetryPending, called from the frame loop, writes what is kept once
// the file accepts writes again; Flush tries a last time at shutdown and leaves what is still
// refused in a file beside the store, which the next start writes to the store.
//
// A damaged file (corrupt, not a database, or a prefs table of another shape) is refused by Open;
// OpenOrReplace and OpenForGame rename it aside with an error line naming the new name and start
// a fresh store in its place.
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

    // A line that opening the game's store has to report; the game logs it once its log is open.
    struct Notice {
        LogLevel level;
        std::string text;
    };

    // Several writes that land together or not at all. Nothing is written before Commit; a batch
    // that ends without Commit changes nothing. A tool's batch holds the file's write lock from
    // its start to its end (other programs wait or fail meanwhile); the game's batch holds
    // nothing and hands its values over at Commit, where they are written in one transaction or,
    // if the file refuses, kept in memory together.
    class Batch {
    public:
        Batch(Batch&& other) noexcept;
        Batch& operator=(Batch&&) = delete;
        ~Batch();

        void SetInt(const std::string& key, int value);
        void SetFloat(const std::string& key, float value);
        void Commit();

    private:
        friend class Settings;
        struct Write {
            std::string key;
            Kind kind;
            double value;
        };
        explicit Batch(Settings& settings);
        void Set(const std::string& key, Kind kind, double value);

        Settings* settings_;
        std::vector<Write> writes_;
        bool holdsTransaction_ = false;
        bool done_ = false;
    };

    // Creates the file if it is missing. Throws std::runtime_error naming the file if it cannot be
    // opened or is not a usable settings file.
    static std::unique_ptr<Settings> Open(const std::filesystem::path& file);
    // As Open, but a damaged file is renamed aside (with an error line naming the new name) and a
    // fresh store is made in its place. Still throws for a file that cannot be opened at all.
    static std::unique_ptr<Settings> OpenOrReplace(const std::filesystem::path& file);
    // The game's store; never throws for the file's sake. A damaged file is renamed aside; a file
    // that can be read but not written (a read-only folder or disk) is used for reading with every
    // change kept in memory; a file that cannot be read at all leaves the game an in-memory store.
    // What happened goes to `notices` when given, else to the log at once.
    static std::unique_ptr<Settings> OpenForGame(const std::filesystem::path& file,
                                                 std::vector<Notice>* notices = nullptr);
    // Where the game leaves the values its store still refused at shutdown ("settings.db.kept"),
    // to be written at the next start.
    static std::filesystem::path KeptFile(const std::filesystem::path& file);
    // Every file the store at this path reads or writes, each with what it is in words, so that
    // no output of a program is ever pointed at one of them.
    static std::vector<std::pair<std::string, std::filesystem::path>> OwnFiles(
        const std::filesystem::path& file);
    // A store that lives only as long as the object: for tests and tools.
    static std::unique_ptr<Settings> OpenInMemory();

    // The store the game reads and writes. The engine installs the real one at start-up; until
    // then (and in tests and tools that install none) an in-memory store stands in, so nothing
    // ever dereferences a missing store. The caller of SetActive keeps ownership and must install
    // another store (or nullptr) before destroying the one installed.
    static Settings& Active();
    static void SetActive(Settings* settings);

    // The game's store makes a last attempt to write what it keeps (see Flush).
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

    Batch Begin();

    // The game's store: values kept in memory because the file refused them.
    std::size_t PendingCount() const;
    // Called every frame with the real time in seconds: when values are kept and the last attempt
    // lies kRetrySeconds or more back, tries once (without waiting for a lock) to write them all
    // in one transaction.
    void RetryPending(double now);
    // Writes what is kept, waiting up to lockWaitMs for a lock; for shutdown. When the file still refuses
    // them, the game's store leaves them in KeptFile for the next start, with an error line naming
    // the keys, and returns false.
    bool Flush(int lockWaitMs = 2000);

    static constexpr double kRetrySeconds = 3.0;

private:
    struct Impl;
    explicit Settings(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};
