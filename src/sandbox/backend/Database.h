#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace sandbox {

// A failure of the sandbox's SQLite file (locked beyond the busy timeout, disk full, corrupt). Thrown
// only inside the sandbox: SandboxBackend catches it at the edge of each operation and answers with a
// refusal, so it never reaches a caller.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sandbox's SQLite connection. A file is opened in WAL mode with a busy timeout, so that two client
// processes can share one sandbox: each operation is one short transaction and waits for the other's.
// Every value goes in through bound parameters. Prepared statements are cached by their text and live
// as long as the connection. One thread only (the main thread).
class Database {
public:
    class Statement;
    class Transaction;

    static constexpr int kBusyTimeoutMilliseconds = 5000;

    // An empty path or ":memory:" keeps the database in memory. Missing parent folders are created.
    // Throws StoreError when the file cannot be opened or set up, or may only be read (before touching it).
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL without parameters (schema, pragmas).
    void Exec(const char* sql);
    // The statement of sql with args bound to ?1, ?2, ... (texts, integers, std::nullopt for NULL).
    template <class... Args> Statement Query(std::string_view sql, const Args&... args);

    bool inMemory() const { return inMemory_; }
    const std::string& path() const { return path_; }

private:
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool busy = false; // a Statement holds it; a nested use of the same text gets its own
    };

    Statement Prepare(std::string_view sql);
    [[noreturn]] void Fail(std::string_view what) const;

    std::string path_;
    bool inMemory_ = false;
    sqlite3* db_ = nullptr;
    std::map<std::string, CachedStatement, std::less<>> cache_;
};

// One use of a prepared statement: bind, step, read columns. Reset when it goes out of scope.
class Database::Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    void BindText(int index, std::string_view text);
    void BindInt(int index, std::int64_t number);
    void BindNull(int index);
    template <class T> void Bind(int index, const T& value);

    // True when a row is ready to read, false when the statement has finished.
    bool Step();
    // Steps to the end (for statements that return no rows).
    void Run();

    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    friend class Database;
    Statement(Database& database, sqlite3_stmt* statement, CachedStatement* cached);

    Database* database_;
    sqlite3_stmt* statement_;
    CachedStatement* cached_; // null: a one-off statement, finalized here
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless Commit was called. Inside another transaction it joins
// that one and leaves the decision to it.
class Database::Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& database_;
    bool owner_ = false;
    bool done_ = false;
};

template <class T> void Database::Statement::Bind(int index, const T& value) {
    if constexpr (std::is_same_v<T, std::nullopt_t>) {
        BindNull(index);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value)
            BindText(index, *value);
        else
            BindNull(index);
    } else if constexpr (std::is_same_v<T, bool>) {
        BindInt(index, value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
        BindInt(index, static_cast<std::int64_t>(value));
    } else {
        BindText(index, std::string_view(value));
    }
}

template <class... Args> Database::Statement Database::Query(std::string_view sql, const Args&... args) {
    Statement statement = Prepare(sql);
    int index = 0;
    (statement.Bind(++index, args), ...);
    return statement;
}

} // namespace sandbox
