#include "platform/settings/Settings.h"

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// Long enough to ride out the author tool writing while the game runs, short enough that a stuck
// lock shows up as an error instead of a frozen game.
constexpr int kBusyTimeoutMs = 2000;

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
// the start, so a busy file fails here (after the busy timeout) rather than halfway through.
class Transaction {
public:
    Transaction(sqlite3* db, const std::string& context) : db_(db), context_(context) {
        Exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!committed_ && sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        Exec("COMMIT");
        committed_ = true;
    }

private:
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(context_ + ": " + sqlite3_errmsg(db_));
        }
    }

    sqlite3* db_;
    const std::string& context_;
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

}  // namespace

struct Settings::Impl {
    const std::string name;  // how messages name the store
    DatabasePtr db;
    std::mutex mutex;
    StatementPtr select;
    StatementPtr upsert;
    StatementPtr remove;
    StatementPtr removeAll;
    StatementPtr list;

    Impl(std::string displayName, const std::string& sqliteName) : name(std::move(displayName)) {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(sqliteName.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) {
            throw std::runtime_error(name + ": cannot open the settings file: " +
                                     (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
        }
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
        // WAL lets the author tool read while the game writes. The mode it answers is not checked:
        // on a file system without WAL the store still works in the default mode.
        Exec("PRAGMA journal_mode=WAL");
        Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, value)");
        select = Prepare("SELECT kind, value FROM prefs WHERE key = ?1");
        upsert = Prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
        remove = Prepare("DELETE FROM prefs WHERE key = ?1");
        removeAll = Prepare("DELETE FROM prefs");
        list = Prepare("SELECT key, kind, value FROM prefs ORDER BY key");
    }

    [[noreturn]] void Fail(const std::string& context) const {
        throw std::runtime_error(context + ": " + sqlite3_errmsg(db.get()));
    }

    std::string SetupContext() const { return name + ": not a usable settings file"; }
    std::string ReadContext(const std::string& key) const {
        return name + ": cannot read key " + Quoted(key);
    }
    std::string WriteContext(const std::string& key) const {
        return name + ": cannot write key " + Quoted(key);
    }

    void Exec(const char* sql) {
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(SetupContext());
    }

    StatementPtr Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        StatementPtr owned(statement);
        if (rc != SQLITE_OK) Fail(SetupContext());
        return owned;
    }

    // Looks up one key; onRow sees the row (column 0 kind, column 1 value) when the key exists.
    // Returns whether it exists.
    template <class OnRow>
    bool Find(const std::string& key, OnRow onRow) {
        StatementUse use(select);
        if (!use.BindKey(key)) Fail(ReadContext(key));
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) Fail(ReadContext(key));
        onRow(use.get());
        return true;
    }

    // Runs one statement as its own transaction; bind fills the parameters after the key.
    template <class Bind>
    void Write(const std::string& context, const StatementPtr& statement, const std::string* key, Bind bind) {
        Transaction transaction(db.get(), context);
        {
            StatementUse use(statement);
            if ((key && !use.BindKey(*key)) || !bind(use.get())) Fail(context);
            if (sqlite3_step(use.get()) != SQLITE_DONE) Fail(context);
        }
        transaction.Commit();
    }
};

Settings::Settings(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Settings::~Settings() = default;

std::unique_ptr<Settings> Settings::Open(const std::filesystem::path& file) {
    if (file.empty()) throw std::runtime_error("settings: the settings file name is empty");
    // A relative name is anchored to the working folder so that ":memory:" or "file:..." stay
    // ordinary file names instead of SQLite's special ones.
    const std::filesystem::path sqliteName = file.is_relative() ? std::filesystem::path(".") / file : file;
    return std::unique_ptr<Settings>(
        new Settings(std::make_unique<Impl>(file.string(), sqliteName.string())));
}

std::unique_ptr<Settings> Settings::OpenInMemory() {
    return std::unique_ptr<Settings>(new Settings(std::make_unique<Impl>("in-memory settings", ":memory:")));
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
    int result = defaultValue;
    impl_->Find(key, [&](sqlite3_stmt* row) { result = DecodeInt(row, 0).value_or(defaultValue); });
    return result;
}

float Settings::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    float result = defaultValue;
    impl_->Find(key, [&](sqlite3_stmt* row) { result = DecodeFloat(row, 0).value_or(defaultValue); });
    return result;
}

void Settings::SetInt(const std::string& key, int value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Write(impl_->WriteContext(key), impl_->upsert, &key, [&](sqlite3_stmt* statement) {
        return sqlite3_bind_int(statement, 2, static_cast<int>(Kind::Int)) == SQLITE_OK &&
               sqlite3_bind_int64(statement, 3, value) == SQLITE_OK;
    });
}

void Settings::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(impl_->mutex);
    impl_->Write(impl_->WriteContext(key), impl_->upsert, &key, [&](sqlite3_stmt* statement) {
        return sqlite3_bind_int(statement, 2, static_cast<int>(Kind::Float)) == SQLITE_OK &&
               sqlite3_bind_double(statement, 3, static_cast<double>(value)) == SQLITE_OK;
    });
}

bool Settings::HasKey(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->Find(key, [](sqlite3_stmt*) {});
}

void Settings::DeleteKey(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    impl_->Write(impl_->name + ": cannot delete key " + Quoted(key), impl_->remove, &key,
                 [](sqlite3_stmt*) { return true; });
}

void Settings::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    impl_->Write(impl_->name + ": cannot delete all keys", impl_->removeAll, nullptr,
                 [](sqlite3_stmt*) { return true; });
}

std::vector<Settings::Entry> Settings::Entries() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Entry> entries;
    StatementUse use(impl_->list);
    int rc;
    while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = use.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        std::string key = keyText
                              ? std::string(keyText, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)))
                              : std::string();
        // Rows the getters would not return (hand-edited kinds or types) are left out likewise.
        if (const auto asInt = DecodeInt(row, 1)) {
            entries.push_back({std::move(key), Kind::Int, std::to_string(*asInt)});
        } else if (const auto asFloat = DecodeFloat(row, 1)) {
            entries.push_back({std::move(key), Kind::Float, FormatFloat(*asFloat)});
        }
    }
    if (rc != SQLITE_DONE) impl_->Fail(impl_->name + ": cannot list the stored keys");
    return entries;
}
