#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's local preferences ("Privacy", "username", "SoundSetting", ...), kept in an SQLite file.
//
// Reads come from an in-memory cache, so they never touch the disk. Each Set/Delete writes through
// to the file at once in its own autocommit transaction, so a value is on disk when the call returns.
// A write that fails (the file is locked by another process, the disk is full) is logged and the
// cached value stays; Save, and the destructor, then rewrite the whole table from the cache, so the
// player loses nothing that the cache still holds.
//
// Each key has the type it was last written with; a getter of another type sees the default.
// Booleans are ints 1 and 0, as the game writes them.
//
// When the file cannot be opened or is not a database, the store logs one error naming the file and
// the cause and runs in memory only, leaving the file untouched, so the game still starts; a file it may
// read but not write gives its values for the session the same way. Use from one thread only.
class Prefs {
public:
    // An empty path or ":memory:" gives an in-memory store, for tests. Otherwise the file at path is
    // opened or created, with any missing parent directories.
    explicit Prefs(std::string path);
    ~Prefs();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    Prefs(Prefs&&) = delete;
    Prefs& operator=(Prefs&&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes are already on disk when they return; Save only retries the ones that failed.
    void Save();

    // False for an in-memory store, including one that stands in for a file that could not be opened.
    bool durable() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    using Value = std::variant<int, float, std::string>;

    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // Why the file cannot serve, or nothing; loaded tells whether its values were read all the same.
    std::optional<std::string> Open(bool& loaded);
    bool Load();
    bool Prepare(Statement& statement, std::string_view sql);
    void Close();
    void Store(std::string_view key, Value value);
    bool WriteRow(std::string_view key, const Value& value);
    bool Run(sqlite3_stmt* statement, std::string_view what);
    bool Exec(const char* sql);
    bool Rewrite();

    std::string path_;
    std::map<std::string, Value, std::less<>> cache_;
    // Set when a write to the file failed, so the file no longer matches the cache.
    bool stale_ = false;

    // Statements are declared after the connection so that they are finalized before it closes.
    std::unique_ptr<sqlite3, DbCloser> db_;
    Statement upsert_;
    Statement deleteOne_;
    Statement deleteAll_;
};

} // namespace engine
