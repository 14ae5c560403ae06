// Where the board keeps its seeds and runs: an SQLite file (the default) or a PostgreSQL database
// (a postgresql:// address), the same schema on both, brought up to date by numbered migrations when
// the store is opened. Every statement is parameterised. Each operation is one transaction; a run is
// reported inserted only once its transaction is committed (and so on disk).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Board {

struct Run {
    long long id = 0;
    std::uint32_t seed = 0;
    int game = 0; // which game of its recording, from 0
    int character = 0;
    int score = 0;
    int hits = 0;
    int playTime = 0; // frames
    std::string name;
    std::string gameVersion;
    long long createdAt = 0; // seconds since 1970
    bool hidden = false;
};

// A failure of the database itself (not a refused run): the request fails with 503.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;
    // The schema version after opening (the number of the last migration applied).
    virtual int SchemaVersion() = 0;
    // False when the seed is already on record.
    virtual bool InsertSeed(std::uint32_t seed, long long issuedAt, long long expiresAt) = 0;
    // When the seed expires, or nothing if the board never issued it.
    virtual std::optional<long long> SeedExpiry(std::uint32_t seed) = 0;
    // Forgets expired seeds that no run was made from, so their numbers can be issued again.
    virtual void ForgetSeeds(long long expiredBefore) = 0;
    // Whether that game of that seed is on the board already (hidden or not).
    virtual bool HasRun(std::uint32_t seed, int game) = 0;
    // Stores the run and its recording and sets run.id; false when that game of that seed is already on
    // the board.
    virtual bool InsertRun(Run& run, const std::string& recording) = 0;
    // The best runs of a character that are not hidden: highest score first, the earlier run first
    // on a tie.
    virtual std::vector<Run> Top(int character, int limit) = 0;
    virtual std::optional<Run> Find(long long id) = 0;
    virtual std::optional<std::string> Recording(long long id) = 0;
    // False when there is no such run.
    virtual bool Hide(long long id) = 0;
};

// Opens (creating it if needed) the database at `address`: a postgresql:// or postgres:// address, or
// the path of an SQLite file. Throws StoreError when it cannot.
std::unique_ptr<Store> OpenStore(const std::string& address);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& address);

// The schema's migrations, in order: migration N is entry N-1. Each names its SQL for both databases.
struct Migration {
    const char* sqlite;
    const char* postgres;
};
extern const std::vector<Migration> Migrations;

} // namespace Board
