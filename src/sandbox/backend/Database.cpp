/*
 * Wraps one SQLite connection and, outside destructors, turns its errors into StoreError. A query
 * goes through Prepare, which lends out a cached statement or makes a one-off one; the Statement
 * then binds, steps and reads columns, and its destructor gives the cached one back. Statements
 * point into the cache and a Transaction refers to its Database, so both must end before the
 * Database does.
 */
#include "sandbox/backend/Database.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace sandbox {

Database::Database(const std::string& path) : path_(path), inMemory_(path.empty() || path == ":memory:") {
    if (!inMemory_) {
        const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
        std::error_code error;
        // A bare file name such as "save.db" has no parent and needs no folder. A folder that
        // already exists is not an error here: error stays clear.
        if (!parent.empty())
            std::filesystem::create_directories(parent, error);
        if (error)
            throw StoreError("cannot create the folder " + parent.string() + ": " + error.message());
    }
    // No URI flag, so every path is a plain file name.
    const int rc = sqlite3_open_v2(inMemory_ ? ":memory:" : path_.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is copied first, because its memory belongs to the connection.
    if (rc != SQLITE_OK) {
        const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path_ + ": " + reason);
    }
    try {
        // SQLite opens a file it may not write read-only, and would then refuse every write of the
        // backend one by one: refused here instead, before anything touches the file.
        if (!inMemory_ && sqlite3_db_readonly(db_, "main") == 1)
            throw StoreError("the file is read-only");
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
        // SQLite keeps this setting per connection, not in the file, so it has to be made at each
        // open.
        Exec("PRAGMA foreign_keys = ON");
        if (!inMemory_) {
            // WAL lets one process read while another writes; NORMAL sync keeps every committed
            // transaction across a crash of either process.
            Exec("PRAGMA journal_mode = WAL");
            Exec("PRAGMA synchronous = NORMAL");
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

// Statements are finalized before the close; sqlite3_close_v2 would otherwise keep the connection
// alive for as long as one of them remained.
Database::~Database() {
    for (auto& [sql, cached] : cache_)
        sqlite3_finalize(cached.statement);
    sqlite3_close_v2(db_);
}

// Reads the connection's latest error, so it must be called right after the failing call, before
// another SQLite call replaces the message.
void Database::Fail(std::string_view what) const {
    throw StoreError(std::string(what) + " on " + (inMemory_ ? std::string(":memory:") : path_) + ": " +
                     sqlite3_errmsg(db_));
}

void Database::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StoreError(reason + " (" + sql + ")");
    }
}

// Three outcomes: a free cached statement is marked busy and lent out, an unknown text is compiled
// and cached, and a text whose cached statement is in use is compiled again as a one-off with no
// cache entry. The last case lets a loop over rows run the same SQL inside itself without
// resetting the outer cursor.
Database::Statement Database::Prepare(std::string_view sql) {
    auto found = cache_.find(sql);
    if (found != cache_.end() && !found->second.busy) {
        found->second.busy = true;
        return Statement(*this, found->second.statement, &found->second);
    }
    sqlite3_stmt* raw = nullptr;
    const unsigned flags = found == cache_.end() ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr) != SQLITE_OK)
        Fail("cannot prepare \"" + std::string(sql) + "\"");
    if (found != cache_.end())
        return Statement(*this, raw, nullptr);
    // The Statement keeps a pointer to this entry; std::map never moves its nodes, so later
    // insertions leave it valid.
    auto [it, inserted] = cache_.emplace(std::string(sql), CachedStatement{raw, true});
    return Statement(*this, raw, &it->second);
}

Database::Statement::Statement(Database& database, sqlite3_stmt* statement, CachedStatement* cached)
    : database_(&database), statement_(statement), cached_(cached) {}

// The source is left without a statement, so its destructor does nothing and the cached entry is
// released once.
Database::Statement::Statement(Statement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)),
      cached_(std::exchange(other.cached_, nullptr)) {}

Database::Statement::~Statement() {
    if (!statement_)
        return;
    // The reset ends the read a half-stepped query would keep open, and clearing the bindings
    // stops old values from reaching the next use. The busy flag drops last, when the statement is
    // ready to lend again.
    if (cached_) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        cached_->busy = false;
    } else {
        sqlite3_finalize(statement_);
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may be gone before Step runs.
void Database::Statement::BindText(int index, std::string_view text) {
    // A non-null pointer even for "" so that an empty value is an empty TEXT, not NULL.
    if (sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        database_->Fail("cannot bind a text");
}

void Database::Statement::BindInt(int index, std::int64_t number) {
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK)
        database_->Fail("cannot bind a number");
}

void Database::Statement::BindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        database_->Fail("cannot bind a null");
}

bool Database::Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    database_->Fail("cannot run \"" + std::string(sqlite3_sql(statement_)) + "\"");
}

void Database::Statement::Run() {
    while (Step()) {
    }
}

// The text is fetched before its size, because fetching may convert the column and change the byte
// count. NULL reads as an empty string; IsNull tells the two apart.
std::string Database::Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t Database::Statement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

// Ask before Text or Int reads the same column: a conversion leaves the reported type undefined.
bool Database::Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Autocommit is off while a transaction is open. A joining object stays a non-owner, so its Commit
// and its destructor do nothing, and work done under it stands or falls with the outer
// transaction.
Database::Transaction::Transaction(Database& database) : database_(database) {
    if (sqlite3_get_autocommit(database_.db_) == 0)
        return; // joins the transaction already open
    // IMMEDIATE takes the write lock at the start, so two processes never deadlock on an upgrade.
    database_.Exec("BEGIN IMMEDIATE");
    owner_ = true;
}

// The result of the rollback is ignored, since a destructor must not throw.
Database::Transaction::~Transaction() {
    if (owner_ && !done_)
        sqlite3_exec(database_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// done_ is set after COMMIT has succeeded; when COMMIT throws, the destructor still rolls back.
void Database::Transaction::Commit() {
    if (!owner_ || done_)
        return;
    database_.Exec("COMMIT");
    done_ = true;
}

} // namespace sandbox
