/*
 * Keeps the schema as an ordered list of SQL pairs and picks the database backend from the
 * address's prefix. The two texts of a migration must describe the same tables; here they differ
 * only in how runs.id is numbered. UNIQUE (seed, game) still decides when two submissions of one
 * game both pass HasRun before either is inserted.
 */
#include "board/store.h"

namespace Board {

// Changing the schema: add a migration at the end; never edit one that has shipped.
const std::vector<Migration> Migrations = {
    // 1: seeds issued and runs kept.
    {R"(
CREATE TABLE seeds (
  seed BIGINT PRIMARY KEY,
  issued_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE TABLE runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  seed BIGINT NOT NULL,
  game INTEGER NOT NULL,
  character_index INTEGER NOT NULL,
  score INTEGER NOT NULL,
  hits INTEGER NOT NULL,
  play_time INTEGER NOT NULL,
  name TEXT NOT NULL,
  game_version TEXT NOT NULL,
  recording TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0,
  UNIQUE (seed, game)
);
CREATE INDEX runs_top ON runs (character_index, hidden, score DESC, id);
)",
     R"(
CREATE TABLE seeds (
  seed BIGINT PRIMARY KEY,
  issued_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE TABLE runs (
  id BIGSERIAL PRIMARY KEY,
  seed BIGINT NOT NULL,
  game INTEGER NOT NULL,
  character_index INTEGER NOT NULL,
  score INTEGER NOT NULL,
  hits INTEGER NOT NULL,
  play_time INTEGER NOT NULL,
  name TEXT NOT NULL,
  game_version TEXT NOT NULL,
  recording TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0,
  UNIQUE (seed, game)
);
CREATE INDEX runs_top ON runs (character_index, hidden, score DESC, id);
)"},
};

// Catches nothing, so a StoreError from either opener reaches the caller; Serve prints it and
// returns 1.
std::unique_ptr<Store> OpenStore(const std::string& address)
{
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0)
        return OpenPostgresStore(address);
    // Any other text is taken as a file path, such as the default "mimi-board.sqlite".
    return OpenSqliteStore(address);
}

} // namespace Board
