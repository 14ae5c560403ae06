// The PostgreSQL store: a pool of connections, one per operation in flight. A commit returns once the
// server has it on disk (synchronous_commit as the server is configured: on by default). Several board
// processes can share one database: the migrations take an advisory lock, seeds and runs are claimed
// by the database's own constraints.
#include <pqxx/pqxx>

#include <mutex>
#include <type_traits>

#include "board/store.h"

namespace Board {

namespace {

constexpr const char* RunColumns =
    "id, seed, game, character_index, score, hits, play_time, name, game_version, created_at, hidden";

Run ReadRun(const pqxx::row& row)
{
    Run run;
    run.id = row[0].as<long long>();
    run.seed = static_cast<std::uint32_t>(row[1].as<long long>());
    run.game = row[2].as<int>();
    run.character = row[3].as<int>();
    run.score = row[4].as<int>();
    run.hits = row[5].as<int>();
    run.playTime = row[6].as<int>();
    run.name = row[7].as<std::string>();
    run.gameVersion = row[8].as<std::string>();
    run.createdAt = row[9].as<long long>();
    run.hidden = row[10].as<int>() != 0;
    return run;
}

class PostgresStore : public Store {
public:
    explicit PostgresStore(const std::string& address) : address(address)
    {
        Use([](pqxx::connection& c) {
            pqxx::work tx(c);
            // One process migrates at a time; the others wait here and then find nothing to do.
            tx.exec("SELECT pg_advisory_xact_lock(7412093)");
            tx.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT "
                    "NULL)");
            const long long version =
                tx.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<long long>();
            if (version > static_cast<long long>(Migrations.size()))
                throw StoreError("the database's schema (version " + std::to_string(version) +
                                 ") is newer than this server knows");
            for (std::size_t i = static_cast<std::size_t>(version); i < Migrations.size(); ++i) {
                tx.exec(Migrations[i].postgres);
                tx.exec_params("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, "
                               "EXTRACT(EPOCH FROM now())::BIGINT)",
                               static_cast<long long>(i + 1));
            }
            tx.commit();
            return 0;
        });
    }

    int SchemaVersion() override
    {
        return Use([](pqxx::connection& c) {
            pqxx::read_transaction tx(c);
            return tx.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
        });
    }

    bool InsertSeed(std::uint32_t seed, long long issuedAt, long long expiresAt) override
    {
        return Use([&](pqxx::connection& c) {
            pqxx::work tx(c);
            const auto r = tx.exec_params("INSERT INTO seeds (seed, issued_at, expires_at) VALUES ($1, $2, $3) "
                                          "ON CONFLICT DO NOTHING",
                                          static_cast<long long>(seed), issuedAt, expiresAt);
            tx.commit();
            return r.affected_rows() == 1;
        });
    }

    std::optional<long long> SeedExpiry(std::uint32_t seed) override
    {
        return Use([&](pqxx::connection& c) -> std::optional<long long> {
            pqxx::read_transaction tx(c);
            const auto r = tx.exec_params("SELECT expires_at FROM seeds WHERE seed = $1", static_cast<long long>(seed));
            if (r.empty())
                return std::nullopt;
            return r[0][0].as<long long>();
        });
    }

    void ForgetSeeds(long long expiredBefore) override
    {
        Use([&](pqxx::connection& c) {
            pqxx::work tx(c);
            tx.exec_params("DELETE FROM seeds WHERE expires_at < $1 AND seed NOT IN (SELECT seed FROM runs)",
                           expiredBefore);
            tx.commit();
            return 0;
        });
    }

    bool HasRun(std::uint32_t seed, int game) override
    {
        return Use([&](pqxx::connection& c) {
            pqxx::read_transaction tx(c);
            return !tx.exec_params("SELECT 1 FROM runs WHERE seed = $1 AND game = $2", static_cast<long long>(seed),
                                   game)
                        .empty();
        });
    }

    bool InsertRun(Run& run, const std::string& recording) override
    {
        return Use([&](pqxx::connection& c) {
            pqxx::work tx(c);
            const auto r = tx.exec_params(
                "INSERT INTO runs (seed, game, character_index, score, hits, play_time, name, game_version, recording, "
                "created_at, hidden) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, 0) "
                "ON CONFLICT (seed, game) DO NOTHING RETURNING id",
                static_cast<long long>(run.seed), run.game, run.character, run.score, run.hits, run.playTime, run.name,
                run.gameVersion, recording, run.createdAt);
            if (r.empty())
                return false;
            run.id = r[0][0].as<long long>();
            tx.commit();
            return true;
        });
    }

    std::vector<Run> Top(int character, int limit) override
    {
        return Use([&](pqxx::connection& c) {
            pqxx::read_transaction tx(c);
            const auto r = tx.exec_params(std::string("SELECT ") + RunColumns +
                                              " FROM runs WHERE character_index = $1 AND hidden = 0 "
                                              "ORDER BY score DESC, id LIMIT $2",
                                          character, limit);
            std::vector<Run> runs;
            for (const auto& row : r)
                runs.push_back(ReadRun(row));
            return runs;
        });
    }

    std::optional<Run> Find(long long id) override
    {
        return Use([&](pqxx::connection& c) -> std::optional<Run> {
            pqxx::read_transaction tx(c);
            const auto r = tx.exec_params(std::string("SELECT ") + RunColumns + " FROM runs WHERE id = $1", id);
            if (r.empty())
                return std::nullopt;
            return ReadRun(r[0]);
        });
    }

    std::optional<std::string> Recording(long long id) override
    {
        return Use([&](pqxx::connection& c) -> std::optional<std::string> {
            pqxx::read_transaction tx(c);
            const auto r = tx.exec_params("SELECT recording FROM runs WHERE id = $1 AND hidden = 0", id);
            if (r.empty())
                return std::nullopt;
            return r[0][0].as<std::string>();
        });
    }

    bool Hide(long long id) override
    {
        return Use([&](pqxx::connection& c) {
            pqxx::work tx(c);
            const auto r = tx.exec_params("UPDATE runs SET hidden = 1 WHERE id = $1", id);
            tx.commit();
            return r.affected_rows() == 1;
        });
    }

private:
    // Runs `work` on a pooled connection. A connection that broke is dropped; the failure is reported
    // (a lost connection during a commit leaves the outcome unknown, so nothing is retried blindly).
    template <typename Work>
    std::invoke_result_t<Work, pqxx::connection&> Use(Work work)
    {
        std::unique_ptr<pqxx::connection> c;
        {
            std::lock_guard lock(poolLock);
            if (!pool.empty()) {
                c = std::move(pool.back());
                pool.pop_back();
            }
        }
        try {
            if (!c || !c->is_open())
                c = std::make_unique<pqxx::connection>(address);
            auto result = work(*c);
            std::lock_guard lock(poolLock);
            if (pool.size() < 32)
                pool.push_back(std::move(c));
            return result;
        } catch (const StoreError&) {
            throw;
        } catch (const pqxx::broken_connection& e) {
            throw StoreError(std::string("postgresql: connection lost: ") + e.what());
        } catch (const std::exception& e) {
            // An SQL failure leaves the connection usable (its transaction was rolled back).
            if (c && c->is_open()) {
                std::lock_guard lock(poolLock);
                if (pool.size() < 32)
                    pool.push_back(std::move(c));
            }
            throw StoreError(std::string("postgresql: ") + e.what());
        }
    }

    std::string address;
    std::mutex poolLock;
    std::vector<std::unique_ptr<pqxx::connection>> pool;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& address)
{
    return std::make_unique<PostgresStore>(address);
}

} // namespace Board
