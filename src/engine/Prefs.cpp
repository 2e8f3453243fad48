/*
 * Serves typed settings from an in-memory map and mirrors changes to a SQLite table as they are
 * made. The constructor opens the file, prepares the statements and loads the rows; afterwards
 * getters read only the map, while setters and deletes change it first and then write. A failed
 * write sets stale_, and Save, which the destructor also calls, then rewrites the table from the
 * map. With no database handle, after a failed open or for an empty or ":memory:" path, the map
 * alone keeps working.
 */
#include "engine/Prefs.h"

#include "engine/Log.h"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Indexed by the alternative of Prefs::Value, so a row's kind names the type it was written with.
constexpr std::array<std::string_view, 3> kKindNames = {"int", "float", "string"};

// The value column has no declared type, so SQLite converts nothing on insertion: numbers stay
// INTEGER and strings stay TEXT, which Load checks.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs ("
                                     "name TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)";

// The view points into memory owned by SQLite and lasts only until the statement is stepped, reset
// or finalized or the column is converted, so callers copy what they keep. A NULL column gives an
// empty view.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string_view(text, std::size_t(size)) : std::string_view();
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A non-null pointer even for "" so that an empty value is an empty TEXT, not NULL.
    sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

// Null both for a missing key and for a value of another type, so GetInt on a key stored as a
// string returns the default.
template <class T, class Cache> const T* Lookup(const Cache& cache, std::string_view key) {
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
}

} // namespace

// sqlite3_close_v2 accepts a connection that still has statements and finishes closing after the
// last is finalized, so the destruction order of the members does not matter.
void Prefs::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void Prefs::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    if (path_.empty() || path_ == ":memory:")
        return;
    // Open sets this once the rows are in the cache, so a reason returned with it set means that
    // reading worked and writing does not.
    bool loaded = false;
    if (const auto reason = Open(loaded)) {
        if (loaded)
            Log::Error("preferences in {} cannot be written ({}): kept in memory for this run; the file is "
                       "left as it is",
                       path_, *reason);
        else
            Log::Error("preferences could not be read from {} ({}): kept in memory for this run; the file is "
                       "left as it is",
                       path_, *reason);
        // Leaves cache_ as it is and makes later changes memory-only, since Store, the deletes and
        // Save all check db_ before writing.
        Close();
    }
}

Prefs::~Prefs() {
    // Retries whatever an earlier write failed to store; with stale_ unset it does nothing.
    Save();
}

// Returns why the file cannot be used, or nullopt on success. On failure the handle may still be
// open, and the caller closes it.
std::optional<std::string> Prefs::Open(bool& loaded) {
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    std::error_code error;
    // A bare file name has an empty parent path and needs no folder.
    if (!parent.empty() && !std::filesystem::is_directory(parent, error)) {
        std::filesystem::create_directories(parent, error);
        if (error)
            return "cannot create the folder " + parent.string() + ": " + error.message();
    }

    sqlite3* raw = nullptr;
    // No URI flag, so every path is a plain file name.
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw); // sqlite hands back a handle to close even when opening fails
    // SQLite gives a null handle when it cannot allocate one; then only the result code can
    // describe the error.
    if (rc != SQLITE_OK)
        return raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_extended_result_codes(db_.get(), 1);

    const auto exec = [this](const char* sql) -> std::optional<std::string> {
        char* message = nullptr;
        if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK)
            return std::nullopt;
        // Copied into a string because the next line frees SQLite's buffer.
        std::string reason = message ? message : sqlite3_errmsg(db_.get());
        sqlite3_free(message);
        return reason;
    };
    // Full sync makes each autocommit write survive a power cut, not only a crash of the game.
    if (auto reason = exec("PRAGMA synchronous = FULL"))
        return reason;
    if (auto reason = exec(kCreateTable))
        return reason;
    // These come after the table is created, because SQLite resolves table names when it compiles
    // a statement.
    if (!Prepare(upsert_, "INSERT OR REPLACE INTO prefs (name, kind, value) VALUES (?1, ?2, ?3)") ||
        !Prepare(deleteOne_, "DELETE FROM prefs WHERE name = ?1") ||
        !Prepare(deleteAll_, "DELETE FROM prefs") || !Load())
        return sqlite3_errmsg(db_.get());
    loaded = true;

    // A file we may read but not write still gives the player's settings for this session.
    if (sqlite3_db_readonly(db_.get(), "main") == 1)
        return "the file is read-only";
    return std::nullopt;
}

bool Prefs::Prepare(Statement& statement, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_.get(), sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement.reset(raw);
    return rc == SQLITE_OK;
}

bool Prefs::Load() {
    Statement select;
    if (!Prepare(select, "SELECT name, kind, value FROM prefs"))
        return false;

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const std::string_view name = ColumnText(select.get(), 0);
        const std::string_view kind = ColumnText(select.get(), 1);
        // The storage type is read before the value, because fetching a value as another type may
        // convert it.
        const int storage = sqlite3_column_type(select.get(), 2);
        // Only an INTEGER is read as one, so a TEXT value is never converted in place.
        const sqlite3_int64 number = storage == SQLITE_INTEGER ? sqlite3_column_int64(select.get(), 2) : 0;

        // Rows the store never writes (edited by hand, or by a later version) are skipped, not fatal.
        if (kind == kKindNames[0] && storage == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            // An "int" row holding 3000000000 fails the range test above and ends in the warning
            // instead of wrapping to a negative number.
            cache_.insert_or_assign(std::string(name), Value(int(number)));
        } else if (kind == kKindNames[1] && storage == SQLITE_INTEGER && number >= 0 &&
                   number <= std::numeric_limits<std::uint32_t>::max()) {
            // Floats are stored as their 32 bits in an integer: 1.0f is 1065353216 (0x3F800000)
            // and comes back bit for bit.
            cache_.insert_or_assign(std::string(name), Value(std::bit_cast<float>(std::uint32_t(number))));
        } else if (kind == kKindNames[2] && storage == SQLITE_TEXT) {
            cache_.insert_or_assign(std::string(name), Value(std::string(ColumnText(select.get(), 2))));
        } else {
            Log::Warning("Prefs: skipping the unreadable entry \"{}\" of kind \"{}\" in {}", name, kind,
                         path_);
        }
    }
    // The loop also ends on an error, such as a locked or damaged file; only SQLITE_DONE means
    // that all rows were seen.
    return rc == SQLITE_DONE;
}

// Finalizes the statements before their connection. stale_ is cleared too, as no table is left to
// bring up to date.
void Prefs::Close() {
    deleteAll_.reset();
    deleteOne_.reset();
    upsert_.reset();
    db_.reset();
    stale_ = false;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Lookup<int>(cache_, key);
    return value ? *value : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Lookup<float>(cache_, key);
    return value ? *value : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Lookup<std::string>(cache_, key);
    return value ? *value : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) {
    Store(key, Value(value));
}

void Prefs::SetFloat(std::string_view key, float value) {
    Store(key, Value(value));
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Store(key, Value(std::string(value)));
}

bool Prefs::HasKey(std::string_view key) const {
    return cache_.find(key) != cache_.end();
}

void Prefs::Store(std::string_view key, Value value) {
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    // The cache already holds the value, so getters return it even when the write fails; stale_
    // then marks the table as behind until Save rewrites it.
    if (db_ && !WriteRow(it->first, it->second))
        stale_ = true;
}

void Prefs::DeleteKey(std::string_view key) {
    if (auto it = cache_.find(key); it != cache_.end())
        cache_.erase(it);
    if (!db_)
        return;
    // Runs even when the cache had no such key, so a row that Load skipped as unreadable is
    // deleted as well.
    BindText(deleteOne_.get(), 1, key);
    if (!Run(deleteOne_.get(), "delete an entry"))
        stale_ = true;
}

void Prefs::DeleteAll() {
    cache_.clear();
    if (db_ && !Run(deleteAll_.get(), "delete all entries"))
        stale_ = true;
}

// stale_ stays set when the rewrite fails, so a later Save tries again.
void Prefs::Save() {
    if (db_ && stale_ && Rewrite())
        stale_ = false;
}

bool Prefs::WriteRow(std::string_view key, const Value& value) {
    sqlite3_stmt* statement = upsert_.get();
    BindText(statement, 1, key);
    BindText(statement, 2, kKindNames[value.index()]);
    if (const int* number = std::get_if<int>(&value))
        sqlite3_bind_int64(statement, 3, *number);
    else if (const float* real = std::get_if<float>(&value))
        // The bit pattern, because SQLite turns a NaN REAL into NULL and may store whole REALs as integers.
        sqlite3_bind_int64(statement, 3, std::bit_cast<std::uint32_t>(*real));
    else
        BindText(statement, 3, std::get<std::string>(value));
    return Run(statement, "save an entry");
}

bool Prefs::Run(sqlite3_stmt* statement, std::string_view what) {
    const int rc = sqlite3_step(statement);
    // Read the message before the reset, which may replace it.
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.get());
    // The reset makes the statement ready for its next use. Bindings survive a reset, so they are
    // cleared separately and no value leaks into a later run.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) {
        Log::Error("Prefs: cannot {} in {}: {}", what, path_, message);
        return false;
    }
    return true;
}

// Unlike the lambda in Open, this logs the failure itself and returns only whether the SQL ran.
bool Prefs::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    Log::Error("Prefs: cannot use {}: {}", path_, message ? message : sqlite3_errmsg(db_.get()));
    sqlite3_free(message);
    return false;
}

// BEGIN IMMEDIATE takes the write lock at once, so a conflict with another writer shows up before
// a row is touched.
bool Prefs::Rewrite() {
    // One transaction, so the file holds either its old rows or exactly the cache, never a mix.
    bool ok = Exec("BEGIN IMMEDIATE") && Run(deleteAll_.get(), "clear the entries");
    // The first failed row ends the loop and, through ok, skips the COMMIT.
    for (auto it = cache_.begin(); ok && it != cache_.end(); ++it)
        ok = WriteRow(it->first, it->second);
    ok = ok && Exec("COMMIT");
    // Autocommit is off only inside a transaction. After a failed BEGIN, or an error on which
    // SQLite rolled back by itself, it is on and there is nothing to undo.
    if (!ok && sqlite3_get_autocommit(db_.get()) == 0)
        Exec("ROLLBACK");
    return ok;
}

} // namespace engine
