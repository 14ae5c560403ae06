// The SQLite store: one file in WAL mode with synchronous=FULL, so a commit is on disk before it
// returns and readers never wait for the writer. One connection writes (behind a lock); reads take
// connections of their own from a small pool.
#include <sqlite3.h>

#include <mutex>

#include "board/store.h"

namespace Board {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, long long value)
    {
        sqlite3_bind_int64(statement, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& value)
    {
        sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row; throws on failure. A constraint failure is SQLITE_CONSTRAINT in *code.
    bool Step(int* code = nullptr)
    {
        const int result = sqlite3_step(statement);
        if (code)
            *code = result;
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE || (code && (result & 0xff) == SQLITE_CONSTRAINT))
            return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    long long Int(int column) { return sqlite3_column_int64(statement, column); }
    std::string Text(int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
    }

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StoreError("sqlite: " + text);
    }
}

sqlite3* Open(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

constexpr const char* RunColumns =
    "id, seed, game, character_index, score, hits, play_time, name, game_version, created_at, hidden";

Run ReadRun(Statement& s)
{
    Run run;
    run.id = s.Int(0);
    run.seed = static_cast<std::uint32_t>(s.Int(1));
    run.game = static_cast<int>(s.Int(2));
    run.character = static_cast<int>(s.Int(3));
    run.score = static_cast<int>(s.Int(4));
    run.hits = static_cast<int>(s.Int(5));
    run.playTime = static_cast<int>(s.Int(6));
    run.name = s.Text(7);
    run.gameVersion = s.Text(8);
    run.createdAt = s.Int(9);
    run.hidden = s.Int(10) != 0;
    return run;
}

class SqliteStore : public Store {
public:
    explicit SqliteStore(const std::string& path) : path(path), writer(Open(path)) { Migrate(); }
    ~SqliteStore() override
    {
        sqlite3_close(writer);
        for (sqlite3* db : readers)
            sqlite3_close(db);
    }

    int SchemaVersion() override
    {
        Reader r(*this);
        Statement s(r.db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        s.Step();
        return static_cast<int>(s.Int(0));
    }

    bool InsertSeed(std::uint32_t seed, long long issuedAt, long long expiresAt) override
    {
        std::lock_guard lock(writeLock);
        Statement s(writer, "INSERT INTO seeds (seed, issued_at, expires_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
        s.Bind(1, seed).Bind(2, issuedAt).Bind(3, expiresAt).Step();
        return sqlite3_changes(writer) == 1;
    }

    std::optional<long long> SeedExpiry(std::uint32_t seed) override
    {
        Reader r(*this);
        Statement s(r.db, "SELECT expires_at FROM seeds WHERE seed = ?");
        s.Bind(1, seed);
        if (!s.Step())
            return std::nullopt;
        return s.Int(0);
    }

    void ForgetSeeds(long long expiredBefore) override
    {
        std::lock_guard lock(writeLock);
        Statement s(writer, "DELETE FROM seeds WHERE expires_at < ? AND seed NOT IN (SELECT seed FROM runs)");
        s.Bind(1, expiredBefore).Step();
    }

    bool HasRun(std::uint32_t seed, int game) override
    {
        Reader r(*this);
        Statement s(r.db, "SELECT 1 FROM runs WHERE seed = ? AND game = ?");
        s.Bind(1, seed).Bind(2, game);
        return s.Step();
    }

    bool InsertRun(Run& run, const std::string& recording) override
    {
        std::lock_guard lock(writeLock);
        Statement s(writer, "INSERT INTO runs (seed, game, character_index, score, hits, play_time, name, "
                            "game_version, recording, created_at, hidden) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) "
                            "RETURNING id");
        s.Bind(1, run.seed).Bind(2, run.game).Bind(3, run.character).Bind(4, run.score).Bind(5, run.hits);
        s.Bind(6, run.playTime).Bind(7, run.name).Bind(8, run.gameVersion).Bind(9, recording).Bind(10, run.createdAt);
        int code = 0;
        if (!s.Step(&code)) {
            if ((code & 0xff) == SQLITE_CONSTRAINT)
                return false;
            throw StoreError("sqlite: the run was not stored");
        }
        run.id = s.Int(0);
        // The statement ends (and with it the implicit transaction commits, synchronously) here.
        if (s.Step())
            throw StoreError("sqlite: more than one row inserted");
        return true;
    }

    std::vector<Run> Top(int character, int limit) override
    {
        Reader r(*this);
        Statement s(r.db, (std::string("SELECT ") + RunColumns +
                           " FROM runs WHERE character_index = ? AND hidden = 0 ORDER BY score DESC, id LIMIT ?")
                              .c_str());
        s.Bind(1, character).Bind(2, limit);
        std::vector<Run> runs;
        while (s.Step())
            runs.push_back(ReadRun(s));
        return runs;
    }

    std::optional<Run> Find(long long id) override
    {
        Reader r(*this);
        Statement s(r.db, (std::string("SELECT ") + RunColumns + " FROM runs WHERE id = ?").c_str());
        s.Bind(1, id);
        if (!s.Step())
            return std::nullopt;
        return ReadRun(s);
    }

    std::optional<std::string> Recording(long long id) override
    {
        Reader r(*this);
        Statement s(r.db, "SELECT recording FROM runs WHERE id = ? AND hidden = 0");
        s.Bind(1, id);
        if (!s.Step())
            return std::nullopt;
        return s.Text(0);
    }

    bool Hide(long long id) override
    {
        std::lock_guard lock(writeLock);
        Statement s(writer, "UPDATE runs SET hidden = 1 WHERE id = ?");
        s.Bind(1, id).Step();
        return sqlite3_changes(writer) == 1;
    }

private:
    // A read connection borrowed from the pool for one operation.
    struct Reader {
        explicit Reader(SqliteStore& store) : store(store)
        {
            {
                std::lock_guard lock(store.poolLock);
                if (!store.readers.empty()) {
                    db = store.readers.back();
                    store.readers.pop_back();
                }
            }
            if (!db)
                db = Open(store.path);
        }
        ~Reader()
        {
            std::lock_guard lock(store.poolLock);
            if (store.readers.size() < 64)
                store.readers.push_back(db);
            else
                sqlite3_close(db);
        }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        SqliteStore& store;
        sqlite3* db = nullptr;
    };

    void Migrate()
    {
        std::lock_guard lock(writeLock);
        Exec(writer, "BEGIN IMMEDIATE");
        try {
            Exec(writer, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT "
                         "NOT NULL)");
            long long version = 0;
            {
                Statement current(writer, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
                current.Step();
                version = current.Int(0);
            }
            if (version > static_cast<long long>(Migrations.size()))
                throw StoreError("the database's schema (version " + std::to_string(version) +
                                 ") is newer than this server knows");
            for (std::size_t i = static_cast<std::size_t>(version); i < Migrations.size(); ++i) {
                Exec(writer, Migrations[i].sqlite);
                Statement mark(writer, "INSERT INTO schema_migrations (version, applied_at) VALUES (?, "
                                       "CAST(strftime('%s', 'now') AS INTEGER))");
                mark.Bind(1, static_cast<long long>(i + 1)).Step();
            }
            Exec(writer, "COMMIT");
        } catch (...) {
            sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::string path;
    sqlite3* writer;
    std::mutex writeLock;
    std::mutex poolLock;
    std::vector<sqlite3*> readers;
};

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

} // namespace Board
