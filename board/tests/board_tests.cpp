// The board, tested from outside: a real mimi-board process answering HTTP, on an SQLite file or on a
// PostgreSQL server this test starts (--database sqlite|postgres), with recordings made by mimi-trace
// from scripted games. Player names are checked on their own.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board/answer_cache.h"
#include "board/player_name.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string databaseKind = "sqlite";
std::string postgresDir; // the test's PostgreSQL server, when it has one
fs::path workDir;        // everything this run writes
int databaseCounter = 0;

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// Runs a shell command; its standard output, and its status in *status.
std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string PostgresScript() { return std::string(MIMI_SOURCE_DIR) + "/board/tests/postgres.sh"; }

// A fresh, empty database of the kind under test.
std::string NewDatabase()
{
    const std::string name = "run" + std::to_string(++databaseCounter);
    if (databaseKind == "sqlite")
        return (workDir / (name + ".sqlite")).string();
    std::string address = Shell("bash " + Quote(PostgresScript()) + " createdb " + Quote(postgresDir) + " " + name);
    while (!address.empty() && address.back() == '\n')
        address.pop_back();
    return address;
}

// One game of a recording, as mimi-trace's event log tells it.
struct Game {
    int score = -1;
    int hits = -1;
    int time = -1;
    int lives = -1;
};

struct Recording {
    std::string text;
    std::vector<Game> games;
};

// Plays `input` with mimi-trace from the build folder and records it.
Recording Record(std::uint32_t seed, const std::string& input, int frames)
{
    static std::atomic<int> counter{0};
    const fs::path base = workDir / ("rec" + std::to_string(++counter));
    WriteFile(base.string() + ".input", input);
    const std::string command = "cd " + Quote(MIMI_BUILD_DIR) + " && " + Quote(MIMI_TRACE_BIN) + " --seed " +
                                std::to_string(seed) + " --frames " + std::to_string(frames) + " --input " +
                                Quote(base.string() + ".input") + " --record " + Quote(base.string() + ".rec") +
                                " --events " + Quote(base.string() + ".events") + " > /dev/null";
    int status = -1;
    Shell(command, &status);
    EXPECT_EQ(status, 0) << command;
    Recording recording;
    recording.text = ReadFile(base.string() + ".rec");
    std::istringstream events(ReadFile(base.string() + ".events"));
    std::string line;
    while (std::getline(events, line)) {
        Game game;
        if (std::sscanf(line.c_str(), "%*d GamePlay: score %d hits %d lives %d time %d", &game.score, &game.hits,
                        &game.lives, &game.time) == 4)
            recording.games.push_back(game);
    }
    return recording;
}

// Scripted games. The title's menu is passed with Z; with nobody playing, the lives run out within
// about two thousand frames.
const std::string Idle = "32 Z\n33\n35 Z\n36\n";
// The first character swinging all the time: it scores, and lasts longer.
std::string Swinging()
{
    std::string input = Idle;
    for (int frame = 60; frame < 9000; frame += 20)
        input += std::to_string(frame) + " X\n" + std::to_string(frame + 2) + "\n";
    return input;
}
// Two games: the first character left alone, back to the title with C after the game over, then the
// second character (Down on the menu) left alone.
const std::string TwoGames = Idle + "4000 C\n4001\n4060 Down\n4061\n4063 Z\n4064\n";

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A running mimi-board.
class BoardProcess {
public:
    BoardProcess(const std::string& database, std::vector<std::string> options = {},
                 std::vector<std::string> environment = {})
        : database(database), options(std::move(options)), environment(std::move(environment))
    {
        Start();
    }
    ~BoardProcess() { Stop(); }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    void Start()
    {
        std::vector<std::string> args = {MIMI_BOARD_BIN,
                                         "--port",
                                         "0",
                                         "--database",
                                         database,
                                         "--resources",
                                         std::string(MIMI_BUILD_DIR) + "/Resource"};
        args.insert(args.end(), options.begin(), options.end());
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            for (const std::string& variable : environment)
                putenv(const_cast<char*>(variable.c_str()));
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        // The first line names the port.
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        ASSERT_NE(colon, std::string::npos) << "mimi-board did not start: " << line;
        port = std::atoi(line.c_str() + colon + 1);
        ASSERT_GT(port, 0) << line;
    }

    void Stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    void KillNow()
    {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    bool Alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    httplib::Client Client() const
    {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(120, 0);
        client.set_write_timeout(30, 0);
        return client;
    }

    std::uint32_t Seed()
    {
        auto res = Client().Post("/api/seed", "", "application/json");
        EXPECT_TRUE(res);
        if (!res)
            return 0;
        EXPECT_EQ(res->status, 201) << res->body;
        return json::parse(res->body).at("seed").get<std::uint32_t>();
    }

    struct Answer {
        int status = 0;
        json body;
        std::string text;
        httplib::Headers headers;
        std::string Header(const char* name) const
        {
            const auto it = headers.find(name);
            return it == headers.end() ? "" : it->second;
        }
    };

    Answer Get(const std::string& path, const httplib::Headers& headers = {}) const
    {
        return Wrap(Client().Get(path.c_str(), headers));
    }
    Answer Post(const std::string& path, const std::string& body, httplib::Headers headers = {}) const
    {
        return Wrap(Client().Post(path.c_str(), headers, body, "application/json"));
    }
    Answer Submit(const json& body) const { return Post("/api/runs", body.dump()); }
    // A run whose recording is any bytes at all, written into the JSON as they are (only quotes,
    // backslashes and control characters escaped), as a hostile client could send it.
    Answer SubmitRaw(const std::string& recording) const
    {
        std::string body = "{\"name\": \"tester\", \"game\": 0, \"recording\": \"";
        for (unsigned char c : recording) {
            char escaped[8];
            if (c == '"' || c == '\\' || c < 0x20) {
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                body += escaped;
            } else {
                body += static_cast<char>(c);
            }
        }
        return Post("/api/runs", body + "\"}");
    }

    int port = 0;

private:
    static Answer Wrap(const httplib::Result& res)
    {
        Answer answer;
        if (!res)
            return answer;
        answer.status = res->status;
        answer.text = res->body;
        answer.headers = res->headers;
        answer.body = json::parse(res->body, nullptr, false);
        return answer;
    }

    pid_t pid = -1;
    std::string database;
    std::vector<std::string> options;
    std::vector<std::string> environment;
};

json Body(const Recording& recording, const std::string& name = "tester", int game = 0)
{
    return {{"recording", recording.text}, {"name", name}, {"game", game}};
}

// ---------------------------------------------------------------------------------------------------------
// Names.

TEST(Names, TrimmedAndCheckedByCodePoint)
{
    // clang-format off
    const struct { const char* raw; const char* clean; } cases[] = {
        {"mimi", "mimi"},
        {"  spaced out  ", "spaced out"},
        {"名前テスト", "名前テスト"},
        {"Ärger-Öl, l'été!", "Ärger-Öl, l'été!"},
        {"1234567890123456", "1234567890123456"},          // 16 characters
        {"ああああああああああああああああ", "ああああああああああああああああ"},  // 16 characters of 3 bytes
        {"x", "x"},
        {"🎄 snow", "🎄 snow"},
        {"12345678901234567", nullptr},                    // 17
        {"", nullptr},
        {"    ", nullptr},
        {"tab\there", nullptr},
        {"line\nbreak", nullptr},
        {"bell\x07", nullptr},
        {"del\x7f", nullptr},
        {"c1\xc2\x85", nullptr},                           // U+0085 next line
        {"evil\xe2\x80\xae" "txt", nullptr},               // U+202E right-to-left override
        {"zero\xe2\x80\x8bwidth", nullptr},                // U+200B
        {"join\xe2\x80\x8d", nullptr},                     // U+200D
        {"\xef\xbb\xbf" "bom", nullptr},                   // U+FEFF
        {"soft\xc2\xad", nullptr},                         // U+00AD
        {"sep\xe2\x80\xa8", nullptr},                      // U+2028
        {"nbsp\xc2\xa0", nullptr},                         // U+00A0
        {"tag\xf3\xa0\x80\x81", nullptr},                  // U+E0001
        {"\xe3\x85\xa4", nullptr},                         // U+3164 Hangul filler alone
        {"cut\xe3\x81", nullptr},                          // a sequence cut short
        {"over\xc0\xaf", nullptr},                         // an overlong '/'
        {"sur\xed\xa0\x80", nullptr},                      // a surrogate
        {"big\xf4\x90\x80\x80", nullptr},                  // past U+10FFFF
        {"nul\0x", nullptr},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string name;
        std::string why;
        const std::string raw = std::strcmp(c.raw, "nul") == 0 ? std::string("nul\0x", 5) : std::string(c.raw);
        const bool ok = Board::CleanPlayerName(raw, name, why);
        if (c.clean) {
            EXPECT_TRUE(ok) << c.raw << ": " << why;
            EXPECT_EQ(name, c.clean);
        } else {
            EXPECT_FALSE(ok) << c.raw << " taken as \"" << name << "\"";
            EXPECT_FALSE(why.empty());
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Answers made once and served many times.

TEST(Answers, EntityTagMatchesIfNoneMatch)
{
    const std::string tag = Board::MakeAnswer(200, "{\"a\":1}").etag;
    ASSERT_EQ(tag.size(), 18u);
    EXPECT_NE(tag, Board::MakeAnswer(200, "{\"a\":2}").etag);
    // clang-format off
    const struct { std::string header; bool matches; } cases[] = {
        {tag, true}, {"W/" + tag, true}, {"\"x\", " + tag, true}, {"\"x\"," + tag + " ,\"y\"", true},
        {"*", true}, {"  " + tag + "  ", true},
        {"", false}, {"\"x\"", false}, {tag.substr(1, 16), false}, {tag.substr(0, 17) + "0\"", false},
        {tag + "x", false}, {",", false}, {"W/", false},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(Board::EtagMatches(c.header, tag), c.matches) << c.header;
}

TEST(Answers, KeptUntilOldOrForgottenAndMadeOnceAtATime)
{
    using namespace std::chrono_literals;
    std::atomic<int> made{0};
    const auto make = [&](int status) {
        return [&made, status] {
            const int number = ++made;
            std::this_thread::sleep_for(20ms); // long enough for every reader to arrive meanwhile
            return Board::MakeAnswer(status, "made " + std::to_string(number));
        };
    };
    // Eight readers at once; what each was served.
    const auto readers = [&](Board::AnswerCache& cache) {
        std::mutex lock;
        std::vector<std::string> seen;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                const std::string body = cache.Get(3, make(200))->body;
                std::lock_guard guard(lock);
                seen.push_back(body);
            });
        }
        for (auto& thread : threads)
            thread.join();
        return seen;
    };

    Board::AnswerCache cache(60s, 4);
    EXPECT_EQ(cache.Get(1, make(200))->body, "made 1");
    EXPECT_EQ(cache.Get(1, make(200))->body, "made 1");
    cache.Forget();
    EXPECT_EQ(cache.Get(1, make(200))->body, "made 2");
    // A refusal is not kept.
    EXPECT_EQ(cache.Get(2, make(404))->status, 404);
    EXPECT_EQ(cache.Get(2, make(404))->body, "made 4");
    // It holds no more than its capacity: after ten other keys the first is made again.
    for (int key = 10; key < 20; ++key)
        cache.Get(key, make(200));
    const int filled = made.load();
    cache.Get(10, make(200));
    EXPECT_EQ(made.load(), filled + 1);
    // After Forget() (or at first) every reader waits for the one answer being made.
    cache.Forget();
    const int before = made.load();
    for (const std::string& body : readers(cache))
        EXPECT_EQ(body, "made " + std::to_string(before + 1));
    EXPECT_EQ(made.load(), before + 1);

    // Once an answer is old, one reader makes the next while the others are served the old one.
    Board::AnswerCache young(1s, 4);
    const std::string first = young.Get(3, make(200))->body;
    std::this_thread::sleep_for(1050ms);
    const std::vector<std::string> seen = readers(young);
    const std::string second = "made " + std::to_string(made.load());
    EXPECT_NE(second, first);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), first) + std::count(seen.begin(), seen.end(), second), 8);
    EXPECT_EQ(young.Get(3, make(200))->body, second);
}

TEST(Answers, RemadeAfterAChangeAllAtOnce)
{
    using namespace std::chrono_literals;
    Board::AnswerCache cache(60s, 16);
    int made = 0;
    const auto make = [&made](const std::string& body) {
        return [&made, body] {
            ++made;
            return Board::MakeAnswer(200, body);
        };
    };
    std::vector<long long> remade;
    const auto remake = [&remade](long long key) {
        remade.push_back(key);
        return Board::MakeAnswer(200, "new " + std::to_string(key));
    };
    cache.Get(1, make("one"));
    cache.Get(2, make("two"));
    cache.Remake(remake);
    std::sort(remade.begin(), remade.end());
    EXPECT_EQ(remade, (std::vector<long long>{1, 2}));
    EXPECT_EQ(cache.Get(1, make("x"))->body, "new 1");
    EXPECT_EQ(cache.Get(2, make("x"))->body, "new 2");
    EXPECT_EQ(made, 2);
    // What was forgotten is not made again.
    cache.Forget();
    remade.clear();
    cache.Remake(remake);
    EXPECT_TRUE(remade.empty());
    EXPECT_EQ(cache.Get(1, make("three"))->body, "three");
    // A failure forgets everything and is passed on.
    EXPECT_THROW(cache.Remake([](long long) -> Board::Answer { throw std::runtime_error("no database"); }),
                 std::runtime_error);
    EXPECT_EQ(cache.Get(1, make("four"))->body, "four");
}

// ---------------------------------------------------------------------------------------------------------
// The server.

TEST(Server, TakesAGameOverAndServesItBack)
{
    BoardProcess board(NewDatabase());
    const auto info = board.Get("/api/board");
    ASSERT_EQ(info.status, 200);
    EXPECT_EQ(info.body.at("gameVersion"), "1.0.0");

    const Recording swing = Record(board.Seed(), Swinging(), 9000);
    ASSERT_EQ(swing.games.size(), 1u);
    ASSERT_EQ(swing.games[0].lives, 0) << "the scripted game must end in a game over";
    json body = Body(swing, "  Player One ");
    body["score"] = swing.games[0].score;
    body["hits"] = swing.games[0].hits;
    body["time"] = swing.games[0].time;
    const auto accepted = board.Submit(body);
    ASSERT_EQ(accepted.status, 201) << accepted.text;
    EXPECT_EQ(accepted.body.at("score"), swing.games[0].score);
    EXPECT_EQ(accepted.body.at("hits"), swing.games[0].hits);
    EXPECT_EQ(accepted.body.at("time"), swing.games[0].time);
    EXPECT_EQ(accepted.body.at("character"), 0);
    EXPECT_EQ(accepted.body.at("name"), "Player One");
    const long long id = accepted.body.at("id");

    const auto run = board.Get("/api/runs/" + std::to_string(id));
    ASSERT_EQ(run.status, 200);
    EXPECT_EQ(run.body.at("score"), swing.games[0].score);
    EXPECT_EQ(run.body.at("name"), "Player One");
    EXPECT_NE(run.Header("Cache-Control").find("max-age"), std::string::npos);
    // Asked again with its entity tag: 304, no body and no length (it would have to be the 200's).
    const auto again = board.Get("/api/runs/" + std::to_string(id), {{"If-None-Match", run.Header("ETag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.text.empty());
    EXPECT_EQ(again.Header("Content-Length"), "");
    EXPECT_EQ(again.Header("ETag"), run.Header("ETag"));
    const auto oneRun = board.Get("/api/top?character=0&limit=5");
    ASSERT_FALSE(oneRun.Header("ETag").empty());
    EXPECT_EQ(board.Get("/api/top?character=0&limit=5", {{"If-None-Match", oneRun.Header("ETag")}}).status, 304);

    const auto recording = board.Get("/api/runs/" + std::to_string(id) + "/recording");
    ASSERT_EQ(recording.status, 200);
    EXPECT_EQ(recording.text, swing.text);
    EXPECT_NE(recording.Header("Cache-Control").find("immutable"), std::string::npos);

    // A second run, whose name needs escaping: it comes back as the same text, and the list is in
    // order of score (the earlier run first on a tie).
    const Recording idle = Record(board.Seed(), Idle, 6000);
    ASSERT_EQ(idle.games.size(), 1u);
    const std::string tricky = "<b>\"x\"</b>\\";
    const auto second = board.Submit(Body(idle, tricky));
    ASSERT_EQ(second.status, 201);

    // The list the client holds is out of date at once: the whole new one comes.
    const auto top = board.Get("/api/top?character=0&limit=5", {{"If-None-Match", oneRun.Header("ETag")}});
    ASSERT_EQ(top.status, 200) << top.text;
    EXPECT_NE(top.Header("ETag"), oneRun.Header("ETag"));
    EXPECT_NE(top.Header("Cache-Control").find("max-age"), std::string::npos);
    const json& runs = top.body.at("characters").at(0).at("runs");
    ASSERT_EQ(runs.size(), 2u);
    const bool swingFirst = swing.games[0].score >= idle.games[0].score;
    EXPECT_EQ(runs[0].at("id"), swingFirst ? id : second.body.at("id").get<long long>());
    EXPECT_EQ(runs[swingFirst ? 1 : 0].at("name"), tricky);
    EXPECT_GE(runs[0].at("score").get<int>(), runs[1].at("score").get<int>());
    EXPECT_EQ(board.Get("/api/top").body.at("characters").size(), 2u);
    EXPECT_TRUE(board.Get("/api/top?character=1").body.at("characters").at(0).at("runs").empty());

    // clang-format off
    const struct { const char* path; int status; } misses[] = {
        {"/api/runs/999999", 404}, {"/api/runs/999999/recording", 404}, {"/api/nothing", 404},
        {"/api/top?limit=0", 400}, {"/api/top?limit=1000", 400}, {"/api/top?character=2", 400},
        {"/api/top?limit=-1", 400},
    };
    // clang-format on
    for (const auto& miss : misses) {
        const auto answer = board.Get(miss.path);
        EXPECT_EQ(answer.status, miss.status) << miss.path;
        EXPECT_TRUE(answer.body.contains("error")) << miss.path << ": " << answer.text;
    }
}

TEST(Server, EachGameOfARecordingOnceWithItsCharacter)
{
    BoardProcess board(NewDatabase());
    const Recording two = Record(board.Seed(), TwoGames, 8000);
    ASSERT_EQ(two.games.size(), 2u);
    ASSERT_EQ(two.games[1].lives, 0);

    const auto second = board.Submit(Body(two, "second", 1));
    ASSERT_EQ(second.status, 201) << second.text;
    EXPECT_EQ(second.body.at("character"), 1);
    EXPECT_EQ(second.body.at("score"), two.games[1].score);
    EXPECT_EQ(second.body.at("time"), two.games[1].time);
    const auto first = board.Submit(Body(two, "first", 0));
    ASSERT_EQ(first.status, 201) << first.text;
    EXPECT_EQ(first.body.at("character"), 0);
    EXPECT_EQ(first.body.at("time"), two.games[0].time);

    for (int game : {0, 1}) {
        const auto again = board.Submit(Body(two, "again", game));
        EXPECT_EQ(again.status, 409) << again.text;
        EXPECT_EQ(again.body.value("error", ""), "reused");
    }
    const auto third = board.Submit(Body(two, "third", 2));
    EXPECT_EQ(third.status, 422);
    EXPECT_EQ(third.body.value("error", ""), "no-such-game");
    EXPECT_EQ(board.Get("/api/top?character=1").body.at("characters").at(0).at("runs").size(), 1u);
}

TEST(Server, ForgedAndBrokenRunsAreRefusedWithTheirReason)
{
    BoardProcess board(NewDatabase(), {"--max-frames", "100000", "--max-body", "65536", "--submit-rate", "1048576",
                                       "--submit-burst", "1048576"});
    const std::uint32_t seed = board.Seed();
    const Recording idle = Record(seed, Idle, 6000);
    ASSERT_EQ(idle.games.size(), 1u);
    ASSERT_EQ(idle.games[0].lives, 0);
    const Recording unfinished = Record(seed, Idle, 500);
    const Recording script = {Idle, {}};
    const std::string& text = idle.text;
    const auto withText = [&](const std::string& recording) { return Body({recording, {}}); };
    const auto claiming = [&](const char* claim, int delta) {
        json body = Body(idle);
        body[claim] = (std::string(claim) == "score"  ? idle.games[0].score
                       : std::string(claim) == "hits" ? idle.games[0].hits
                                                      : idle.games[0].time) +
                      delta;
        return body;
    };
    std::string unknownSeed =
        Replace(text, "seed " + std::to_string(seed), "seed " + std::to_string(seed ^ 0x5a5a5a5a));
    std::string bigName(200, 'n');

    // clang-format off
    const struct { const char* what; json body; int status; const char* reason; } cases[] = {
        {"a score claimed higher",     claiming("score", 100),                          422, "claim-mismatch"},
        {"hits claimed higher",        claiming("hits", 1),                             422, "claim-mismatch"},
        {"a longer play time claimed", claiming("time", 60),                            422, "claim-mismatch"},
        {"a seed never issued",        withText(unknownSeed),                           422, "seed-unknown"},
        {"another version",            withText(Replace(text, "game 1.0.0", "game 1.0.1")), 422, "version"},
        {"Invincibility",              withText(Replace(text, "Invincibility 0", "Invincibility 1")), 422, "setting"},
        {"HalfDraw",                   withText(Replace(text, "HalfDraw 0", "HalfDraw 1")), 422, "setting"},
        {"SmallWindow",                withText(Replace(text, "SmallWindow 0", "SmallWindow 1")), 422, "setting"},
        {"a game that never ends",     Body(unfinished),                                422, "not-over"},
        {"a game not in it",           Body(idle, "x", 1),                              422, "no-such-game"},
        {"cut in the middle of a line", withText(text.substr(0, text.size() - 3)),      422, "broken"},
        {"an input script",            withText(script.text),                           422, "broken"},
        {"a NUL byte",                 withText(Replace(text, "# A game", std::string("#\0 game", 7))), 422, "broken"},
        {"an empty recording",         withText(""),                                    422, "broken"},
        {"too long",                   withText(Replace(text, "end 6000", "end 2000000")), 422, "too-long"},
        {"no name",                    Body(idle, "   "),                               422, "name"},
        {"a name too long",            Body(idle, bigName),                             422, "name"},
        {"a name with a bidi override", Body(idle, "a\xe2\x80\xae" "b"),                   422, "name"},
        {"no recording",               json{{"name", "x"}},                             400, "bad-request"},
        {"a recording that is a number", json{{"name", "x"}, {"recording", 5}},         400, "bad-request"},
        {"a negative game",            Body(idle, "x", -1),                             400, "bad-request"},
        {"a score claim as text",      json{{"name", "x"}, {"recording", text}, {"score", "9"}}, 400, "bad-request"},
        {"not an object",              json::array({1, 2}),                             400, "bad-request"},
        {"a body over the limit",      withText(text + std::string(70000, '#') + "\n"), 413, "too-large"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto answer = board.Submit(c.body);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.text;
        EXPECT_EQ(answer.body.value("error", ""), c.reason) << c.what << ": " << answer.text;
        EXPECT_FALSE(answer.body.value("message", "").empty()) << c.what;
    }
    const auto notJson = board.Post("/api/runs", "{\"name\": ");
    EXPECT_EQ(notJson.status, 400);
    // JSON is UTF-8: a recording with a broken sequence does not get past the request's parser.
    const auto brokenUtf8 = board.SubmitRaw(Replace(text, "# A game", "# \xff game"));
    EXPECT_EQ(brokenUtf8.status, 400) << brokenUtf8.text;
    EXPECT_EQ(board.SubmitRaw(Replace(text, "# A game", "# \x01 game")).body.value("error", ""), "broken");
    // None of them took the game: the honest run still goes on the board.
    EXPECT_EQ(board.Submit(Body(idle)).status, 201);
    EXPECT_TRUE(board.Get("/api/top?character=1").body.at("characters").at(0).at("runs").empty());
}

TEST(Server, ButtonsEditedToEndLowerStoreTheReplaysScore)
{
    BoardProcess board(NewDatabase());
    // Some seeds score with nobody playing; a few are tried for one where the swings made a difference.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const std::uint32_t seed = board.Seed();
        const Recording swing = Record(seed, Swinging(), 9000);
        // The same header with the buttons of an idle game: what a forger who edited the swinging
        // game's buttons would send.
        const Recording idle = Record(seed, Idle, 6000);
        ASSERT_EQ(swing.games.size(), 1u);
        ASSERT_EQ(idle.games.size(), 1u);
        if (swing.games[0].score <= idle.games[0].score)
            continue;
        const std::string header = swing.text.substr(0, swing.text.find("\n32 "));
        const std::string edited = header + idle.text.substr(idle.text.find("\n32 "));
        json claimed = Body({edited, {}});
        claimed["score"] = swing.games[0].score;
        const auto refused = board.Submit(claimed);
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.body.value("error", ""), "claim-mismatch");
        const auto stored = board.Submit(Body({edited, {}}));
        ASSERT_EQ(stored.status, 201) << stored.text;
        EXPECT_EQ(stored.body.at("score"), idle.games[0].score);
        EXPECT_NE(stored.body.at("score"), swing.games[0].score);
        return;
    }
    FAIL() << "no seed gave the swinging game a higher score";
}

TEST(Server, ExpiredSeedIsRefused)
{
    BoardProcess board(NewDatabase(), {"--seed-lifetime", "1"});
    const Recording idle = Record(board.Seed(), Idle, 6000);
    // Whole seconds: the seed's last second must be over.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const auto answer = board.Submit(Body(idle));
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body.value("error", ""), "seed-expired");
}

TEST(Server, OperatorHidesARunWithTheToken)
{
    const std::string token = "a-long-operator-token-0123456789";
    BoardProcess board(NewDatabase(), {}, {"MIMI_BOARD_OPERATOR_TOKEN=" + token});
    const Recording idle = Record(board.Seed(), Idle, 6000);
    const auto accepted = board.Submit(Body(idle));
    ASSERT_EQ(accepted.status, 201);
    const std::string id = std::to_string(accepted.body.at("id").get<long long>());
    const std::string hide = "/api/runs/" + id + "/hide";

    // clang-format off
    const struct { const char* what; httplib::Headers headers; int status; } attempts[] = {
        {"no token",         {},                                                          403},
        {"a wrong token",    {{"Authorization", "Bearer a-long-operator-token-0123456788"}}, 403},
        {"a prefix of it",   {{"Authorization", "Bearer a-long-operator-token"}},         403},
        {"not a bearer",     {{"Authorization", token}},                                  403},
    };
    // clang-format on
    for (const auto& attempt : attempts)
        EXPECT_EQ(board.Post(hide, "", attempt.headers).status, attempt.status) << attempt.what;
    EXPECT_EQ(board.Get("/api/runs/" + id).status, 200);

    const httplib::Headers right = {{"Authorization", "Bearer " + token}};
    EXPECT_EQ(board.Post(hide, "", right).status, 200);
    EXPECT_EQ(board.Post("/api/runs/999999/hide", "", right).status, 404);
    EXPECT_EQ(board.Get("/api/runs/" + id).status, 404);
    EXPECT_EQ(board.Get("/api/runs/" + id + "/recording").status, 404);
    EXPECT_TRUE(board.Get("/api/top").body.at("characters").at(0).at("runs").empty());

    // Without a token configured, nobody can hide anything.
    BoardProcess plain(NewDatabase());
    const auto refused = plain.Post("/api/runs/1/hide", "", {{"Authorization", "Bearer "}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body.value("error", ""), "no-operator");
}

// The fuzz corpus's hostile input scripts and recordings, and some made here, sent as runs (with an
// issued seed where they name one, so they reach the replay): each is refused, and the board answers on.
TEST(Server, HostileRecordingsNeverTakeItDown)
{
    BoardProcess board(NewDatabase(),
                       {"--submit-rate", "1048576", "--submit-burst", "1048576", "--max-frames", "200000"});
    std::vector<std::string> inputs;
    for (const auto& entry : fs::directory_iterator(fs::path(MIMI_SOURCE_DIR) / "fuzz/regressions/input_script"))
        inputs.push_back(ReadFile(entry.path()));
    const Recording idle = Record(board.Seed(), Idle, 6000);
    const std::string header = idle.text.substr(0, idle.text.find("\n32 ") + 1);
    // clang-format off
    const std::string bodies[] = {
        "2147483647 Z\n",                               // frames at the top of int
        "0\n40 Escape\nend 100\n",                      // leaves before a game
        "reached 199999\n",                             // nothing but waiting
        "36\n" + std::string(100000, '\n'),             // blank lines
        "end 0\n",                                      // over before it starts
        "36 Up Down Left Right Z X C A S D Q W\nend 199000\n",  // every button held for a long time
        "100 Button9\n",                                // no such button
        "5 Z\n4\n",                                     // frames going back
        "-1\n",
        "99999999999999999999 Z\n",
    };
    // clang-format on
    for (const std::string& rest : bodies)
        inputs.push_back(header + rest);
    inputs.push_back(std::string(5000, '\xff'));
    inputs.push_back("mimi-recording 2\n");
    inputs.push_back("mimi-recording 1\nseed 1\nseed 2\n");
    for (const std::string& input : inputs) {
        const auto answer = board.SubmitRaw(input);
        EXPECT_GE(answer.status, 400) << answer.text;
        EXPECT_LT(answer.status, 500) << answer.text;
        EXPECT_TRUE(answer.body.contains("error")) << answer.text;
        ASSERT_TRUE(board.Alive());
    }
    EXPECT_EQ(board.Get("/api/board").status, 200);
    EXPECT_EQ(board.Submit(Body(idle)).status, 201);
}

// A verifier that hangs, crashes, answers nonsense or eats memory is a refused run, and the board
// answers on. The board is given stand-ins for its verifier. The one that eats memory asks for it all
// at once: one that grows a little at a time (tail /dev/zero) can run out of its second of processor
// time first on a busy machine.
TEST(Server, VerifierFailuresAreRefusedRuns)
{
    // clang-format off
    const struct { const char* what; const char* script; const char* reason; } verifiers[] = {
        {"a hang",       "exec sleep 600\n",                          "verifier-timeout"},
        {"a crash",      "kill -SEGV $$\n",                           "verifier-failed"},
        {"nonsense",     "echo game x y z\n",                         "verifier-failed"},
        {"no character", "echo game 7 100 1 100 0 1\n",               "verifier-failed"},
        {"memory",       "exec dd if=/dev/zero of=/dev/null bs=128M count=1\n", "verifier-failed"},
        {"processor time", "while :; do :; done\n",                   "verifier-timeout"},
    };
    // clang-format on
    const std::string database = NewDatabase();
    for (const auto& v : verifiers) {
        const fs::path program = workDir / "verifier.sh";
        WriteFile(program, std::string("#!/bin/sh\ncat > /dev/null\n") + v.script);
        fs::permissions(program, fs::perms::owner_all);
        BoardProcess board(database, {"--verifier", program.string(), "--verify-timeout", "3", "--verify-cpu", "1",
                                      "--verify-memory", "64", "--submit-rate", "1000"});
        const Recording idle = Record(board.Seed(), Idle, 6000);
        const auto answer = board.Submit(Body(idle));
        EXPECT_EQ(answer.status, 422) << v.what << ": " << answer.text;
        EXPECT_EQ(answer.body.value("error", ""), v.reason) << v.what << ": " << answer.text;
        EXPECT_TRUE(board.Alive()) << v.what;
        EXPECT_EQ(board.Get("/api/board").status, 200) << v.what;
    }
}

TEST(Server, SubmissionsAreLimitedPerAddress)
{
    BoardProcess board(NewDatabase(), {"--submit-rate", "1"});
    int limited = 0;
    // A burst of ten goes through (refused for what they are); the next ones wait their turn.
    for (int i = 0; i < 12; ++i) {
        const auto answer = board.Post("/api/runs", "{}");
        if (answer.status == 429) {
            EXPECT_EQ(answer.body.value("error", ""), "rate-limited");
            ++limited;
        } else {
            EXPECT_EQ(answer.status, 400);
        }
    }
    EXPECT_GE(limited, 1);
    EXPECT_LE(limited, 2);
}

TEST(Server, ServesTheSiteAndNothingOutsideIt)
{
    const fs::path site = workDir / "site";
    fs::create_directories(site / "sub");
    WriteFile(site / "index.html", "<!doctype html><title>mimi</title>");
    WriteFile(site / "mimi.wasm", std::string("\0asm\1\0\0\0", 8));
    WriteFile(site / "sub" / "mimi.js", "let x = 1;");
    WriteFile(workDir / "secret.txt", "not for the web");
    BoardProcess board(NewDatabase(), {"--site", site.string()});

    // clang-format off
    const struct { const char* path; int status; const char* type; } files[] = {
        {"/",               200, "text/html"},
        {"/index.html",     200, "text/html"},
        {"/mimi.wasm",      200, "application/wasm"},
        {"/sub/mimi.js",    200, "text/javascript"},
        {"/missing.png",    404, nullptr},
    };
    // clang-format on
    for (const auto& f : files) {
        const auto answer = board.Get(f.path);
        EXPECT_EQ(answer.status, f.status) << f.path;
        if (f.type) {
            EXPECT_EQ(answer.Header("Content-Type").rfind(f.type, 0), 0u)
                << f.path << ": " << answer.Header("Content-Type");
        }
    }
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt", "/..%2fsecret.txt",
                             "/sub/%2e%2e/%2e%2e/secret.txt"}) {
        const auto answer = board.Get(path);
        EXPECT_NE(answer.status, 200) << path;
        EXPECT_EQ(answer.text.find("not for the web"), std::string::npos) << path;
    }
    EXPECT_EQ(board.Get("/api/board").status, 200);
}

// A client that sends half a request and then nothing is cut off after the read timeout, and holds
// nobody else up meanwhile.
TEST(Server, SlowClientIsTimedOut)
{
    BoardProcess board(NewDatabase(), {"--timeout", "1"});
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(board.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const char partial[] = "GET /api/board HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(send(fd, partial, sizeof partial - 1, 0), static_cast<ssize_t>(sizeof partial - 1));
    EXPECT_EQ(board.Get("/api/board").status, 200);
    // The server gives up on it and closes the connection, instead of waiting forever.
    timeval wait{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    char buffer[512];
    ssize_t got = 0;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(got, 0) << "the connection was left open";
    EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
    close(fd);
    EXPECT_TRUE(board.Alive());
}

// ---------------------------------------------------------------------------------------------------------
// kill -9 in the middle of a burst of submissions: every run answered "accepted" is there after a restart,
// whole, and nothing else is half there.

TEST(Kill, EveryAcknowledgedRunSurvives)
{
    const std::string database = NewDatabase();
    auto board = std::make_unique<BoardProcess>(
        database, std::vector<std::string>{"--submit-rate", "1048576", "--submit-burst", "1048576"});
    constexpr int Runs = 16;
    struct Sent {
        Recording recording;
        long long id = 0; // set when the board acknowledged it
    };
    std::vector<Sent> sent(Runs);
    for (Sent& s : sent) {
        s.recording = Record(board->Seed(), Idle, 6000);
        ASSERT_EQ(s.recording.games.size(), 1u);
        ASSERT_EQ(s.recording.games[0].lives, 0);
    }

    std::atomic<int> next{0};
    std::atomic<int> acknowledged{0};
    std::mutex lock;
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&] {
            httplib::Client client = board->Client();
            for (int i = next++; i < Runs; i = next++) {
                const auto res = client.Post("/api/runs", Body(sent[static_cast<std::size_t>(i)].recording).dump(),
                                             "application/json");
                if (res && res->status == 201) {
                    std::lock_guard guard(lock);
                    sent[static_cast<std::size_t>(i)].id = json::parse(res->body).at("id").get<long long>();
                    ++acknowledged;
                }
            }
        });
    }
    // Killed once a third are in: some acknowledged, some being replayed, some being written.
    while (acknowledged < Runs / 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    board->KillNow();
    for (std::thread& t : clients)
        t.join();
    ASSERT_LT(acknowledged.load(), Runs) << "the kill came after every run was in";

    if (databaseKind == "postgres") {
        // The database goes down hard as well, with the board's commits in its log only.
        int status = -1;
        Shell("bash " + Quote(PostgresScript()) + " crash " + Quote(postgresDir), &status);
        ASSERT_EQ(status, 0);
        Shell("bash " + Quote(PostgresScript()) + " restart " + Quote(postgresDir), &status);
        ASSERT_EQ(status, 0);
    }
    board = std::make_unique<BoardProcess>(
        database, std::vector<std::string>{"--submit-rate", "1048576", "--submit-burst", "1048576"});
    int present = 0;
    for (const Sent& s : sent) {
        if (s.id == 0)
            continue;
        const auto run = board->Get("/api/runs/" + std::to_string(s.id));
        ASSERT_EQ(run.status, 200) << "acknowledged run " << s.id << " is lost";
        EXPECT_EQ(run.body.at("score"), s.recording.games[0].score);
        EXPECT_EQ(run.body.at("time"), s.recording.games[0].time);
        EXPECT_EQ(board->Get("/api/runs/" + std::to_string(s.id) + "/recording").text, s.recording.text);
        ++present;
    }
    EXPECT_EQ(present, acknowledged.load());
    // Every run on the board (acknowledged or committed just before the kill) is one that was sent, whole.
    const auto top = board->Get("/api/top?character=0&limit=100");
    ASSERT_EQ(top.status, 200);
    const json& runs = top.body.at("characters").at(0).at("runs");
    EXPECT_GE(static_cast<int>(runs.size()), acknowledged.load());
    for (const json& run : runs) {
        const std::string text = board->Get(run.at("recording").get<std::string>()).text;
        bool known = false;
        for (const Sent& s : sent)
            known = known || (s.recording.text == text && s.recording.games[0].time == run.at("time"));
        EXPECT_TRUE(known) << "run " << run.at("id") << " is not one that was sent";
    }
    // The board takes runs again after the restart; one already on it stays refused.
    for (const Sent& s : sent) {
        const auto again = board->Submit(Body(s.recording));
        EXPECT_EQ(again.status, s.id ? 409 : again.status) << again.text;
        EXPECT_TRUE(again.status == 201 || again.status == 409) << again.text;
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--database"))
            databaseKind = argv[i + 1];
    }
    char pattern[] = "/tmp/mimi-board-test.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    workDir = pattern;
#if defined(__SANITIZE_ADDRESS__)
    // The database code is the same on both; under the sanitizers SQLite alone keeps the run short
    // (the plain build runs PostgreSQL).
    if (databaseKind == "postgres") {
        std::printf("PostgreSQL runs in the plain build only: skipped\n");
        return 77;
    }
#endif
    if (databaseKind == "postgres") {
        postgresDir = (workDir.string() + "-pg");
        int status = -1;
        const std::string output = Shell("bash " + Quote(PostgresScript()) + " start " + Quote(postgresDir), &status);
        if (status == 77) {
            fs::remove_all(workDir);
            std::printf("PostgreSQL is not installed: skipped\n");
            return 77;
        }
        if (status != 0) {
            std::fprintf(stderr, "cannot start PostgreSQL (%s)\n", output.c_str());
            Shell("cat " + Quote(postgresDir + "/log") + " >&2");
            Shell("bash " + Quote(PostgresScript()) + " stop " + Quote(postgresDir));
            fs::remove_all(workDir);
            return 1;
        }
    }
    const int result = RUN_ALL_TESTS();
    if (!postgresDir.empty())
        Shell("bash " + Quote(PostgresScript()) + " stop " + Quote(postgresDir));
    fs::remove_all(workDir);
    return result;
}
