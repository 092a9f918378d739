#include "platform/settings/Settings.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/io/Files.h"

namespace {

// How long a tool waits for a lock, and the game at start-up and shutdown: long enough to ride
// out the other side's short writes. The game's frames never wait.
constexpr int kLockWaitMs = 2000;

// The files SQLite keeps beside the store in WAL mode; they belong to it and move with it.
const std::vector<std::string> kCompanions = {"-wal", "-shm"};

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::atomic<Settings*> activeSettings{nullptr};

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// A failure of the file during play: the context names the file and the key, the detail is
// SQLite's own text, the code says what kind of failure it was.
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& context, sqlite3* db, int code)
        : std::runtime_error(context + ": " + sqlite3_errmsg(db)), detail(sqlite3_errmsg(db)), code(code) {}
    std::string detail;
    int code;
};

// A failure to open the store. A damaged file (not a database, corrupt, or a prefs table of
// another shape) may be renamed aside; any other failure (a missing folder, a lock, no
// permission) leaves the file alone.
class OpenFailure : public std::runtime_error {
public:
    OpenFailure(const std::string& message, bool damaged) : std::runtime_error(message), damaged(damaged) {}
    bool damaged;
};

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Plain words for the failures a player can do something about.
std::string Explain(const StoreError& error) {
    switch (error.code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the file is locked by another program (" + error.detail + ")";
        case SQLITE_READONLY:
            return "the file or its folder is read-only (" + error.detail + ")";
        case SQLITE_FULL:
            return "the disk is full (" + error.detail + ")";
        case SQLITE_IOERR:
            // A write past the space or the file size the system allows can come back this way.
            return "the disk refused the write; it may be full or failing (" + error.detail + ")";
        default:
            return error.detail;
    }
}

// Statements are prepared once and reused; this puts one back into its unused state however the
// call using it ends, so a thrown error never leaves it holding a read lock or an old key.
class StatementUse {
public:
    explicit StatementUse(const StatementPtr& statement) : statement_(statement.get()) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    sqlite3_stmt* get() const { return statement_; }

    // Keys are bound as data with their length, never spliced into SQL.
    bool BindKey(const std::string& key) {
        return sqlite3_bind_text(statement_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }

private:
    sqlite3_stmt* statement_;
};

// A write transaction that rolls back unless Commit succeeds. IMMEDIATE takes the write lock at
// the start, so a busy file fails here rather than halfway through. Inside a tool's batch, which
// already holds the transaction, it joins that one and leaves beginning and ending to the batch.
class Transaction {
public:
    Transaction(sqlite3* db, const std::string& context)
        : db_(db), context_(context), joined_(sqlite3_get_autocommit(db) == 0) {
        if (!joined_) Exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!joined_ && !committed_ && sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        if (!joined_) Exec("COMMIT");
        committed_ = true;
    }

private:
    void Exec(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw StoreError(context_, db_, rc);
    }

    sqlite3* db_;
    const std::string& context_;
    bool joined_;
    bool committed_ = false;
};

// Rows are (kind, value). A value whose stored kind or type does not fit reads as absent, so the
// caller's default wins.
std::optional<int> DecodeInt(sqlite3_stmt* row, int kindColumn) {
    if (sqlite3_column_int(row, kindColumn) != static_cast<int>(Settings::Kind::Int) ||
        sqlite3_column_type(row, kindColumn + 1) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    const std::int64_t value = sqlite3_column_int64(row, kindColumn + 1);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<float> DecodeFloat(sqlite3_stmt* row, int kindColumn) {
    if (sqlite3_column_int(row, kindColumn) != static_cast<int>(Settings::Kind::Float)) return std::nullopt;
    switch (sqlite3_column_type(row, kindColumn + 1)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return static_cast<float>(sqlite3_column_double(row, kindColumn + 1));
        case SQLITE_NULL:
            // SQLite has no NaN: it turns one into NULL, so NULL is how a stored NaN comes back.
            return std::numeric_limits<float>::quiet_NaN();
        default:
            return std::nullopt;
    }
}

std::string FormatFloat(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

constexpr std::string_view kKeptHeader = "sidelane settings kept 1";

std::string EscapeKey(const std::string& key) {
    static const char* const hex = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char c : key) {
        if (c <= 0x20 || c == '%' || c == 0x7f) {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::optional<std::string> UnescapeKey(const std::string& text) {
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            key += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) return std::nullopt;
        if (std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr != text.data() + i + 3)
            return std::nullopt;
        key += static_cast<char>(value);
        i += 2;
    }
    return key;
}

// A value in memory; an int is held exactly by the double.
struct Value {
    Settings::Kind kind;
    double number;
};

// A relative name is anchored to the working folder so that ":memory:" or "file:..." stay
// ordinary file names instead of SQLite's special ones.
std::string SqliteName(const std::filesystem::path& file) {
    return (file.is_relative() ? std::filesystem::path(".") / file : file).string();
}

// The file as a URI, for opening it with query parameters.
std::string FileUri(const std::filesystem::path& file, const char* query) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Why a healthy file cannot be written, in the operating system's words when it gives any.
std::string WhyNotWritable(const std::filesystem::path& file, const std::string& fallback) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (const std::filesystem::path& path : {file, folder}) {
        if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return std::strerror(errno);
    }
    return fallback;
}

}  // namespace

struct Settings::Impl {
    const std::string name;       // how messages name the store
    const bool keepFailedWrites;  // the game's store
    const bool writable;          // false: opened read-only, every change stays in memory
    DatabasePtr db;
    mutable std::recursive_mutex mutex;
    StatementPtr select;
    StatementPtr upsert;
    StatementPtr remove;
    StatementPtr removeAll;
    StatementPtr list;

    // The game's store: what the file has not taken yet (an empty value is a deleted key), and
    // whether everything before those was deleted.
    std::map<std::string, std::optional<Value>> pending;
    bool pendingDeleteAll = false;
    bool writeFailing = false;  // a failed write is logged and nothing has been written since
    bool lossLogged = false;
    bool readFailureLogged = false;
    std::optional<double> nextRetry;
    // Where the game's store leaves what the file refused until the end, for the next start.
    std::filesystem::path keptFile;
    bool keptFileRead = false;

    Impl(std::string displayName, const std::string& sqliteName, int flags, bool keep)
        : name(std::move(displayName)),
          keepFailedWrites(keep),
          writable((flags & SQLITE_OPEN_READONLY) == 0) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(sqliteName.c_str(), &raw, flags, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) {
            throw OpenFailure(name + ": cannot open the settings file: " +
                                  (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)),
                              false);
        }
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), kLockWaitMs);
        // Checked before anything is written, so a damaged file is set aside exactly as it was.
        CheckIntact();
        const bool hasTable = CheckTableShape();
        if (!writable && !hasTable) throw OpenFailure(SetupContext() + ": it has no prefs table", false);
        if (writable) {
            // WAL lets the author tool read while the game writes. The mode it answers is not
            // checked: on a file system without WAL the store still works in the default mode.
            Exec("PRAGMA journal_mode=WAL");
            Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, value)");
        }
        select = Prepare("SELECT kind, value FROM prefs WHERE key = ?1");
        upsert = Prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
        remove = Prepare("DELETE FROM prefs WHERE key = ?1");
        removeAll = Prepare("DELETE FROM prefs");
        list = Prepare("SELECT key, kind, value FROM prefs ORDER BY key");
        // From here on the game's frames never wait for a lock.
        if (keepFailedWrites) sqlite3_busy_timeout(db.get(), 0);
    }

    std::string SetupContext() const { return name + ": not a usable settings file"; }
    std::string ReadContext(const std::string& key) const {
        return name + ": cannot read key " + Quoted(key);
    }
    std::string WriteContext(const std::string& key) const {
        return name + ": cannot write key " + Quoted(key);
    }

    [[noreturn]] void Fail(const std::string& context, int rc) const {
        throw StoreError(context, db.get(), rc);
    }
    [[noreturn]] void FailSetup(int rc) const {
        throw OpenFailure(SetupContext() + ": " + sqlite3_errmsg(db.get()), IsDamage(rc));
    }

    void Exec(const char* sql) {
        const int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) FailSetup(rc);
    }

    StatementPtr Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        StatementPtr owned(statement);
        if (rc != SQLITE_OK) FailSetup(rc);
        return owned;
    }

    // The store is tiny, so a full check of its pages costs nothing worth noticing at start-up.
    void CheckIntact() {
        StatementPtr check = Prepare("PRAGMA quick_check");
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) FailSetup(rc);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        std::string answer = text ? text : "";
        std::replace(answer.begin(), answer.end(), '\n', ' ');
        if (answer != "ok")
            throw OpenFailure(SetupContext() + ": the file is corrupt (" + answer + ")", true);
    }

    // Every write replaces the row of its key; a table whose key is not the primary key would
    // gain a row per write instead and give back an old value after a restart.
    // Returns whether the table exists.
    bool CheckTableShape() {
        StatementPtr columns = Prepare("PRAGMA table_info(prefs)");
        bool key = false, kind = false, value = false, otherKey = false, any = false;
        int rc;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            any = true;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
            const std::string column = text ? text : "";
            const bool primary = sqlite3_column_int(columns.get(), 5) != 0;
            if (column == "key") {
                key = primary;
            } else {
                otherKey = otherKey || primary;
                kind = kind || column == "kind";
                value = value || column == "value";
            }
        }
        if (rc != SQLITE_DONE) FailSetup(rc);
        if (!any) return false;
        if (!key || otherKey || !kind || !value) {
            throw OpenFailure(
                SetupContext() + ": its prefs table is not (key TEXT PRIMARY KEY, kind INTEGER, value)",
                true);
        }
        return true;
    }

    // Looks up one key in the file; onRow sees the row (column 0 kind, column 1 value) when the
    // key exists. Returns whether it exists. The game's store reads a failing file as empty and
    // says so once.
    template <class OnRow>
    bool Find(const std::string& key, OnRow onRow) {
        try {
            StatementUse use(select);
            if (!use.BindKey(key)) Fail(ReadContext(key), SQLITE_NOMEM);
            const int rc = sqlite3_step(use.get());
            if (rc == SQLITE_DONE) return false;
            if (rc != SQLITE_ROW) Fail(ReadContext(key), rc);
            onRow(use.get());
            return true;
        } catch (const StoreError& error) {
            if (!keepFailedWrites) throw;
            if (!readFailureLogged) {
                Log::Error(std::string(error.what()) +
                           "; the game uses the default values of what it cannot read");
                readFailureLogged = true;
            }
            return false;
        }
    }

    // What memory says about a key when it holds a change the file has not taken: the value, or
    // an empty one for a deleted key. Null when the file decides.
    const std::optional<Value>* Kept(const std::string& key) const {
        static const std::optional<Value> deleted;
        const auto found = pending.find(key);
        if (found != pending.end()) return &found->second;
        return pendingDeleteAll ? &deleted : nullptr;
    }

    // Runs one statement as its own transaction (or as part of a tool's batch); bind fills the
    // parameters after the key.
    template <class Bind>
    void Write(const std::string& context, const StatementPtr& statement, const std::string* key, Bind bind) {
        Transaction transaction(db.get(), context);
        Step(context, statement, key, bind);
        transaction.Commit();
    }

    template <class Bind>
    void Step(const std::string& context, const StatementPtr& statement, const std::string* key, Bind bind) {
        StatementUse use(statement);
        if ((key && !use.BindKey(*key)) || !bind(use.get())) Fail(context, SQLITE_MISUSE);
        const int rc = sqlite3_step(use.get());
        if (rc != SQLITE_DONE) Fail(context, rc);
    }

    static bool BindValue(sqlite3_stmt* statement, const Value& value) {
        if (sqlite3_bind_int(statement, 2, static_cast<int>(value.kind)) != SQLITE_OK) return false;
        if (value.kind == Kind::Int)
            return sqlite3_bind_int64(statement, 3, static_cast<std::int64_t>(value.number)) == SQLITE_OK;
        return sqlite3_bind_double(statement, 3, value.number) == SQLITE_OK;
    }

    // A change: written at once by a tool's store; kept and handed to the file by the game's.
    void Change(const std::string& key, const std::optional<Value>& value) {
        if (!keepFailedWrites) {
            if (value) {
                Write(WriteContext(key), upsert, &key, [&](sqlite3_stmt* s) { return BindValue(s, *value); });
            } else {
                Write(name + ": cannot delete key " + Quoted(key), remove, &key,
                      [](sqlite3_stmt*) { return true; });
            }
            return;
        }
        pending[key] = value;
        lossLogged = false;
        WriteKeptUnlessFailing(&key);
    }

    bool HasKept() const { return !pending.empty() || pendingDeleteAll; }

    // A file that refused the last write is left alone until the next retry.
    void WriteKeptUnlessFailing(const std::string* trigger) {
        if (!writeFailing) WriteKept(trigger);
    }

    // Writes everything kept in one transaction, so values changed together land together.
    // Returns whether nothing is kept any more. The first failure in a row is logged.
    bool WriteKept(const std::string* trigger) {
        if (!HasKept()) return true;
        if (!db || !writable) return false;
        const std::string context =
            trigger ? WriteContext(*trigger) : name + ": cannot write the values kept in memory";
        try {
            Transaction transaction(db.get(), context);
            if (pendingDeleteAll) Step(context, removeAll, nullptr, [](sqlite3_stmt*) { return true; });
            for (const auto& [key, value] : pending) {
                if (value) {
                    Step(context, upsert, &key, [&](sqlite3_stmt* s) { return BindValue(s, *value); });
                } else {
                    Step(context, remove, &key, [](sqlite3_stmt*) { return true; });
                }
            }
            transaction.Commit();
        } catch (const StoreError& error) {
            if (!writeFailing) {
                Log::Error(
                    context + ": " + Explain(error) +
                    "; the game keeps its values in memory and writes them when the file accepts writes "
                    "again");
                writeFailing = true;
            }
            return false;
        }
        pending.clear();
        pendingDeleteAll = false;
        nextRetry.reset();
        if (keptFileRead) {
            std::error_code ignored;
            std::filesystem::remove(keptFile, ignored);
            keptFileRead = false;
        }
        if (writeFailing) {
            Log::Info(name + ": the values kept in memory are written");
            writeFailing = false;
        }
        return true;
    }

    // One line per change: "set", kind, value, key; "delete", key; or "delete-all". Keys are
    // percent-escaped so that any byte survives.
    std::string KeptText() const {
        std::string text = std::string(kKeptHeader) + "\n";
        if (pendingDeleteAll) text += "delete-all\n";
        for (const auto& [key, value] : pending) {
            if (!value) {
                text += "delete\t" + EscapeKey(key) + "\n";
                continue;
            }
            char number[64];
            const auto end = std::to_chars(number, number + sizeof number, value->number).ptr;
            text += "set\t" + std::to_string(static_cast<int>(value->kind)) + "\t" +
                    std::string(number, end) + "\t" + EscapeKey(key) + "\n";
        }
        return text;
    }

    // Takes over what the last run could not write; the file goes once the store has it.
    // A store that only reads it (one in memory) leaves the file in place.
    void ReadKeptFile(const std::function<void(LogLevel, const std::string&)>& report, bool takeOver) {
        std::optional<std::string> text;
        try {
            text = Files::ReadAll(keptFile);
        } catch (const std::runtime_error& error) {
            report(LogLevel::Error,
                   std::string(error.what()) + "; the values it keeps from an earlier run are not used");
            return;
        }
        if (!text) return;
        if (text->compare(0, kKeptHeader.size() + 1, std::string(kKeptHeader) + "\n") != 0) {
            report(LogLevel::Warning, keptFile.string() + ": not a file of kept settings values; left alone");
            return;
        }
        std::size_t count = 0;
        std::size_t start = kKeptHeader.size() + 1;
        while (start < text->size()) {
            std::size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            const std::string line = text->substr(start, end - start);
            start = end + 1;
            std::vector<std::string> fields;
            for (std::size_t from = 0;;) {
                const std::size_t tab = line.find('\t', from);
                fields.push_back(
                    line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
                if (tab == std::string::npos) break;
                from = tab + 1;
            }
            const auto key = fields.size() >= 2 ? UnescapeKey(fields.back()) : std::nullopt;
            double number = 0;
            if (fields.size() == 1 && fields[0] == "delete-all") {
                pending.clear();
                pendingDeleteAll = true;
            } else if (fields.size() == 2 && fields[0] == "delete" && key) {
                pending[*key] = std::nullopt;
            } else if (fields.size() == 4 && fields[0] == "set" && key &&
                       (fields[1] == "0" || fields[1] == "1") &&
                       std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), number).ec ==
                           std::errc()) {
                pending[*key] = Value{fields[1] == "0" ? Kind::Int : Kind::Float, number};
            } else {
                report(LogLevel::Warning,
                       keptFile.string() + ": line \"" + line + "\" is not a kept value; skipped");
                continue;
            }
            ++count;
        }
        keptFileRead = takeOver;
        report(LogLevel::Info, name + ": " + std::to_string(count) +
                                   " values the last run could not store are read from \"" +
                                   keptFile.string() + "\"");
        WriteKept(nullptr);
    }

    std::string KeptKeys() const {
        std::string keys;
        if (pendingDeleteAll) keys = "(deleting every key)";
        for (const auto& [key, value] : pending) keys += (keys.empty() ? "" : ", ") + Quoted(key);
        return keys;
    }
};

Settings::Settings(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Settings::~Settings() {
    // A store that has already set its values aside at shutdown does not wait for the file again.
    if (impl_ && impl_->keepFailedWrites && !impl_->lossLogged) Flush();
}

std::unique_ptr<Settings> Settings::Open(const std::filesystem::path& file) {
    if (file.empty()) throw std::runtime_error("settings: the settings file name is empty");
    return std::unique_ptr<Settings>(new Settings(std::make_unique<Impl>(
        file.string(), SqliteName(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false)));
}

namespace {
std::string DamagedLine(const std::runtime_error& failure, const std::filesystem::path& aside) {
    return std::string(failure.what()) + "; it is renamed aside to \"" + aside.string() +
           "\" and a fresh settings file takes its place";
}
}  // namespace

std::unique_ptr<Settings> Settings::OpenOrReplace(const std::filesystem::path& file) {
    try {
        return Open(file);
    } catch (const OpenFailure& failure) {
        if (!failure.damaged) throw;
        const std::filesystem::path aside = Files::RenameAside(file, kCompanions);
        Log::Error(DamagedLine(failure, aside));
        return Open(file);
    }
}

std::filesystem::path Settings::KeptFile(const std::filesystem::path& file) {
    std::filesystem::path kept = file;
    kept += ".kept";
    return kept;
}

std::vector<std::pair<std::string, std::filesystem::path>> Settings::OwnFiles(
    const std::filesystem::path& file) {
    return {{"the settings store", file},
            {"the settings store's journal", file.string() + "-wal"},
            {"the settings store's index", file.string() + "-shm"},
            {"the settings values kept for the next start", KeptFile(file)}};
}

std::unique_ptr<Settings> Settings::OpenForGame(const std::filesystem::path& file,
                                                std::vector<Notice>* notices) {
    const auto report = [&](LogLevel level, const std::string& text) {
        if (notices) {
            notices->push_back({level, text});
        } else {
            Log::Write(level, text);
        }
    };
    const std::string name = file.empty() ? std::string("settings") : file.string();
    const auto inMemory = [&] {
        auto store = std::unique_ptr<Settings>(new Settings(std::make_unique<Impl>(
            name, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, true)));
        if (!file.empty()) {
            // Only read: an in-memory store must not take the file's values over and drop them.
            store->impl_->keptFile = KeptFile(file);
            store->impl_->ReadKeptFile(report, false);
        }
        return store;
    };
    // Whatever the store turns out to be, what the last run could not write is taken over.
    const auto withKept = [&](std::unique_ptr<Settings> store) {
        store->impl_->keptFile = KeptFile(file);
        store->impl_->ReadKeptFile(report, true);
        return store;
    };
    const auto open = [&](const std::string& sqliteName, int flags) {
        return withKept(
            std::unique_ptr<Settings>(new Settings(std::make_unique<Impl>(name, sqliteName, flags, true))));
    };
    if (file.empty()) {
        report(LogLevel::Error,
               "settings: the settings file name is empty; the game keeps its values in memory only");
        return inMemory();
    }
    const int readWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    try {
        return open(SqliteName(file), readWrite);
    } catch (const OpenFailure& failure) {
        if (failure.damaged) {
            std::filesystem::path aside;
            try {
                aside = Files::RenameAside(file, kCompanions);
            } catch (const std::runtime_error& error) {
                report(LogLevel::Error, std::string(failure.what()) + "; " + error.what() +
                                            ": the game keeps its values in memory only");
                return inMemory();
            }
            report(LogLevel::Error, DamagedLine(failure, aside));
            try {
                return open(SqliteName(file), readWrite);
            } catch (const std::runtime_error& error) {
                report(LogLevel::Error,
                       std::string(error.what()) + ": the game keeps its values in memory only");
                return inMemory();
            }
        }
        // A healthy file that cannot be written (a read-only folder or disk): read what it holds
        // and keep every change in memory. Without its WAL index SQLite reads a WAL file only as
        // immutable, which sees what the last clean shutdown left in the main file.
        for (const char* query : {"mode=ro", "immutable=1"}) {
            try {
                auto store = open(FileUri(file, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
                report(LogLevel::Error, name + ": the settings file cannot be written (" +
                                            WhyNotWritable(file, failure.what()) +
                                            "): the game runs with the stored values and keeps every change "
                                            "in memory; progress made in this run is not stored");
                return store;
            } catch (const OpenFailure&) {
            }
        }
        report(LogLevel::Error,
               std::string(failure.what()) +
                   ": the game starts from the default values and keeps them in memory only");
        return inMemory();
    }
}

std::unique_ptr<Settings> Settings::OpenInMemory() {
    return std::unique_ptr<Settings>(new Settings(std::make_unique<Impl>(
        "in-memory settings", ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY,
        false)));
}

Settings& Settings::Active() {
    if (Settings* installed = activeSettings.load()) return *installed;
    static const std::unique_ptr<Settings> standIn = OpenInMemory();
    return *standIn;
}

void Settings::SetActive(Settings* settings) {
    activeSettings.store(settings);
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    if (const std::optional<Value>* kept = impl_->Kept(key)) {
        return *kept && (*kept)->kind == Kind::Int ? static_cast<int>((*kept)->number) : defaultValue;
    }
    int result = defaultValue;
    impl_->Find(key, [&](sqlite3_stmt* row) { result = DecodeInt(row, 0).value_or(defaultValue); });
    return result;
}

float Settings::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    if (const std::optional<Value>* kept = impl_->Kept(key)) {
        return *kept && (*kept)->kind == Kind::Float ? static_cast<float>((*kept)->number) : defaultValue;
    }
    float result = defaultValue;
    impl_->Find(key, [&](sqlite3_stmt* row) { result = DecodeFloat(row, 0).value_or(defaultValue); });
    return result;
}

void Settings::SetInt(const std::string& key, int value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(key, Value{Kind::Int, static_cast<double>(value)});
}

void Settings::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(key, Value{Kind::Float, static_cast<double>(value)});
}

bool Settings::HasKey(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    if (const std::optional<Value>* kept = impl_->Kept(key)) return kept->has_value();
    return impl_->Find(key, [](sqlite3_stmt*) {});
}

void Settings::DeleteKey(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Change(key, std::nullopt);
}

void Settings::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->keepFailedWrites) {
        impl_->Write(impl_->name + ": cannot delete all keys", impl_->removeAll, nullptr,
                     [](sqlite3_stmt*) { return true; });
        return;
    }
    impl_->pending.clear();
    impl_->pendingDeleteAll = true;
    impl_->lossLogged = false;
    impl_->WriteKeptUnlessFailing(nullptr);
}

std::vector<Settings::Entry> Settings::Entries() const {
    std::lock_guard lock(impl_->mutex);
    std::map<std::string, Entry> entries;
    const auto add = [&](std::string key, const std::optional<int>& asInt,
                         const std::optional<float>& asFloat) {
        // Rows the getters would not return (hand-edited kinds or types) are left out likewise.
        if (asInt) {
            entries[key] = {key, Kind::Int, std::to_string(*asInt)};
        } else if (asFloat) {
            entries[key] = {key, Kind::Float, FormatFloat(*asFloat)};
        }
    };
    if (!impl_->pendingDeleteAll) {
        try {
            StatementUse use(impl_->list);
            int rc;
            while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
                sqlite3_stmt* row = use.get();
                const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
                std::string key =
                    keyText ? std::string(keyText, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)))
                            : std::string();
                add(std::move(key), DecodeInt(row, 1), DecodeFloat(row, 1));
            }
            if (rc != SQLITE_DONE) impl_->Fail(impl_->name + ": cannot list the stored keys", rc);
        } catch (const StoreError& error) {
            if (!impl_->keepFailedWrites) throw;
            Log::Error(std::string(error.what()) + "; the list shows the values kept in memory only");
        }
    }
    for (const auto& [key, value] : impl_->pending) {
        if (!value) {
            entries.erase(key);
        } else if (value->kind == Kind::Int) {
            add(key, static_cast<int>(value->number), std::nullopt);
        } else {
            add(key, std::nullopt, static_cast<float>(value->number));
        }
    }
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (auto& [key, entry] : entries) sorted.push_back(std::move(entry));
    return sorted;
}

Settings::Batch Settings::Begin() {
    return Batch(*this);
}

std::size_t Settings::PendingCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pending.size() + (impl_->pendingDeleteAll ? 1 : 0);
}

void Settings::RetryPending(double now) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->HasKept() || !impl_->writable) return;
    // The first call after a failure only starts the count, so the file gets a rest first.
    if (!impl_->nextRetry) impl_->nextRetry = now + kRetrySeconds;
    if (now < *impl_->nextRetry) return;
    impl_->nextRetry = now + kRetrySeconds;
    impl_->WriteKept(nullptr);
}

bool Settings::Flush(int lockWaitMs) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->HasKept()) return true;
    if (impl_->db && impl_->writable) {
        sqlite3_busy_timeout(impl_->db.get(), lockWaitMs);
        const bool written = impl_->WriteKept(nullptr);
        sqlite3_busy_timeout(impl_->db.get(), 0);
        if (written) return true;
    }
    if (impl_->lossLogged) return false;
    impl_->lossLogged = true;
    std::string why = "no file is set aside for them";
    if (!impl_->keptFile.empty()) {
        try {
            Files::WriteAtomically(impl_->keptFile, impl_->KeptText());
            impl_->keptFileRead = false;  // it now holds this run's values, not the last run's
            Log::Error(impl_->name + ": " + impl_->KeptKeys() + " could not be written; they are kept in \"" +
                       impl_->keptFile.string() + "\" and written to the store at the next start");
            return false;
        } catch (const std::runtime_error& error) {
            why = error.what();
        }
    }
    Log::Error(impl_->name + ": " + impl_->KeptKeys() + " could not be written and are lost (" + why + ")");
    return false;
}

Settings::Batch::Batch(Settings& settings) : settings_(&settings) {
    Impl& impl = *settings.impl_;
    if (impl.keepFailedWrites) return;
    impl.mutex.lock();
    const int rc = sqlite3_exec(impl.db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const StoreError error(impl.name + ": cannot begin a batch of writes", impl.db.get(), rc);
        impl.mutex.unlock();
        throw error;
    }
    holdsTransaction_ = true;
}

Settings::Batch::Batch(Batch&& other) noexcept
    : settings_(other.settings_),
      writes_(std::move(other.writes_)),
      holdsTransaction_(other.holdsTransaction_),
      done_(other.done_) {
    other.holdsTransaction_ = false;
    other.done_ = true;
}

Settings::Batch::~Batch() {
    if (!holdsTransaction_) return;
    Impl& impl = *settings_->impl_;
    if (!done_ && sqlite3_get_autocommit(impl.db.get()) == 0) {
        sqlite3_exec(impl.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    impl.mutex.unlock();
}

void Settings::Batch::SetInt(const std::string& key, int value) {
    Set(key, Kind::Int, static_cast<double>(value));
}

void Settings::Batch::SetFloat(const std::string& key, float value) {
    Set(key, Kind::Float, static_cast<double>(value));
}

void Settings::Batch::Set(const std::string& key, Kind kind, double value) {
    if (done_) throw std::logic_error("settings: a write to a batch that has ended");
    if (holdsTransaction_) {
        std::lock_guard lock(settings_->impl_->mutex);
        settings_->impl_->Change(key, Value{kind, value});
    } else {
        writes_.push_back({key, kind, value});
    }
}

void Settings::Batch::Commit() {
    if (done_) throw std::logic_error("settings: a batch committed twice");
    Impl& impl = *settings_->impl_;
    if (holdsTransaction_) {
        const int rc = sqlite3_exec(impl.db.get(), "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw StoreError(impl.name + ": cannot commit a batch of writes", impl.db.get(), rc);
        done_ = true;
        impl.mutex.unlock();
        holdsTransaction_ = false;
        return;
    }
    std::lock_guard lock(impl.mutex);
    done_ = true;
    if (writes_.empty()) return;
    for (const Write& write : writes_) impl.pending[write.key] = Value{write.kind, write.value};
    impl.lossLogged = false;
    impl.WriteKeptUnlessFailing(&writes_.front().key);
}
