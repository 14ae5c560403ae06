#include "board/server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "board/answer_cache.h"
#include "board/player_name.h"
#include "board/recording_check.h"
#include "board/store.h"
#include "framework/application.h"

namespace Board {

namespace {

using nlohmann::json;

constexpr int CharacterCount = 2;
const char* const CharacterNames[CharacterCount] = {"toki", "sylphie"};
constexpr int MaxTop = 100;
constexpr int DefaultTop = 10;
constexpr int MaxGameIndex = 10000;
// How long the top list and a run are kept in memory before the database is asked again (each process
// forgets its copies at once when it stores or hides a run itself; other processes sharing the
// database within this time).
constexpr auto TopCacheTime = std::chrono::seconds(1);
// Runs kept in memory at once (a few hundred bytes each); more are forgotten.
constexpr std::size_t RunCacheSize = 8192;

long long Now() { return static_cast<long long>(std::time(nullptr)); }

std::string IsoDate(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

void SendJson(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    // Replaced invalid UTF-8 cannot occur (names and recordings are checked), but the dump never throws.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& reason, const std::string& message)
{
    res.set_header("Cache-Control", "no-store");
    SendJson(res, status, {{"error", reason}, {"message", message}});
}

// A made answer; "304 Not Modified" (no body) when the client holds the same one already.
void SendAnswer(const httplib::Request& req, httplib::Response& res, const Answer& answer, const char* cacheControl)
{
    res.set_header("Cache-Control", cacheControl);
    res.set_header("ETag", answer.etag);
    if (EtagMatches(req.get_header_value("If-None-Match"), answer.etag)) {
        res.status = 304;
        return;
    }
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
}

json RunJson(const Run& run)
{
    return {{"id", run.id},
            {"name", run.name},
            {"character", run.character},
            {"characterName", CharacterNames[run.character >= 0 && run.character < CharacterCount ? run.character : 0]},
            {"score", run.score},
            {"hits", run.hits},
            {"time", run.playTime},
            {"date", IsoDate(run.createdAt)},
            {"gameVersion", run.gameVersion},
            {"recording", "/api/runs/" + std::to_string(run.id) + "/recording"}};
}

// Constant-time comparison: the time taken does not tell how much of a guess was right.
bool SameSecret(const std::string& given, const std::string& secret)
{
    unsigned char difference = given.size() == secret.size() ? 0 : 1;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i % (secret.empty() ? 1 : secret.size())]);
    return difference == 0 && !secret.empty();
}

// Per client address: a bucket of `burst` tokens refilled at `perMinute`.
class RateLimit {
public:
    RateLimit(double perMinute, double burst) : perSecond(perMinute / 60), burst(burst) {}

    bool Take(const std::string& client)
    {
        const double now = Seconds();
        std::lock_guard lock(mutex);
        if (buckets.size() > 100000)
            Prune(now);
        auto [it, fresh] = buckets.try_emplace(client, Bucket{burst, now});
        Bucket& b = it->second;
        b.tokens = std::min(burst, b.tokens + (now - b.at) * perSecond);
        b.at = now;
        if (b.tokens < 1)
            return false;
        b.tokens -= 1;
        return true;
    }

private:
    struct Bucket {
        double tokens;
        double at;
    };
    static double Seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // Buckets that are full again are the same as no bucket.
    void Prune(double now)
    {
        for (auto it = buckets.begin(); it != buckets.end();) {
            if (it->second.tokens + (now - it->second.at) * perSecond >= burst)
                it = buckets.erase(it);
            else
                ++it;
        }
    }
    double perSecond;
    double burst;
    std::mutex mutex;
    std::map<std::string, Bucket> buckets;
};

// At most `count` replays at once; a submission waits a while for its turn.
class Slots {
public:
    explicit Slots(int count) : free(count) {}
    bool Acquire(std::chrono::seconds wait)
    {
        std::unique_lock lock(mutex);
        if (!freed.wait_for(lock, wait, [&] { return free > 0; }))
            return false;
        --free;
        return true;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex);
            ++free;
        }
        freed.notify_one();
    }

private:
    int free;
    std::mutex mutex;
    std::condition_variable freed;
};

// httplib listens with a tiny backlog; many readers connecting at once would wait a second each for a
// retried handshake. The listening socket is reachable from a subclass only.
class HttpServer : public httplib::Server {
public:
    void WidenBacklog()
    {
        const int fd = svr_sock_;
        if (fd >= 0)
            ::listen(fd, 1024);
    }
};

class Board {
public:
    Board(const Settings& settings, std::unique_ptr<Store> store)
        : settings(settings), store(std::move(store)), submitLimit(settings.submitPerMinute, settings.submitBurst),
          seedLimit(settings.seedPerMinute, settings.seedBurst),
          slots(settings.verifiers > 0 ? settings.verifiers
                                       : std::max(1, static_cast<int>(std::thread::hardware_concurrency())))
    {}

    void Install(HttpServer& http)
    {
        http.Get("/api/board", [this](const httplib::Request&, httplib::Response& res) { Info(res); });
        // The site holds a file at this address, a static host's "no board"; the site's files are served
        // before the routes, so the board answers here first.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.method != "GET" || req.path != "/api/board")
                return httplib::Server::HandlerResponse::Unhandled;
            Info(res);
            return httplib::Server::HandlerResponse::Handled;
        });
        http.Post("/api/seed", [this](const httplib::Request& req, httplib::Response& res) { IssueSeed(req, res); });
        http.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
        http.Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) { Top(req, res); });
        http.Get(R"(/api/runs/(\d{1,18}))",
                 [this](const httplib::Request& req, httplib::Response& res) { FindRun(req, res); });
        http.Get(R"(/api/runs/(\d{1,18})/recording)",
                 [this](const httplib::Request& req, httplib::Response& res) { RunRecording(req, res); });
        http.Post(R"(/api/runs/(\d{1,18})/hide)",
                  [this](const httplib::Request& req, httplib::Response& res) { HideRun(req, res); });
    }

private:
    std::string Client(const httplib::Request& req) const
    {
        if (settings.behindProxy) {
            // The proxy appends the address it saw; whatever the client sent comes before it.
            const std::string forwarded = req.get_header_value("X-Forwarded-For");
            const auto comma = forwarded.rfind(',');
            std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
            while (!last.empty() && last.front() == ' ')
                last.erase(0, 1);
            if (!last.empty())
                return last;
        }
        return req.remote_addr;
    }

    void Info(httplib::Response& res)
    {
        json characters = json::array();
        for (int i = 0; i < CharacterCount; ++i)
            characters.push_back({{"character", i}, {"characterName", CharacterNames[i]}});
        res.set_header("Cache-Control", "public, max-age=60");
        SendJson(res, 200,
                 {{"board", "mimi-board"},
                  {"gameVersion", Framework::GameVersion},
                  {"characters", characters},
                  {"maxNameCharacters", MaxNameCharacters},
                  {"seedLifetime", settings.seedLifetime}});
    }

    void IssueSeed(const httplib::Request& req, httplib::Response& res)
    {
        if (!seedLimit.Take(Client(req)))
            return Refuse(res, 429, "rate-limited", "too many seeds asked for from this address; try again later");
        const long long now = Now();
        const long long expires = now + settings.seedLifetime;
        ForgetOldSeeds(now);
        static thread_local std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 16; ++attempt) {
            const auto seed = static_cast<std::uint32_t>(random());
            if (store->InsertSeed(seed, now, expires)) {
                res.set_header("Cache-Control", "no-store");
                SendJson(res, 201,
                         {{"seed", seed}, {"expires", IsoDate(expires)}, {"expiresIn", settings.seedLifetime}});
                return;
            }
        }
        Refuse(res, 503, "busy", "no free seed found; try again");
    }

    // Seeds that expired a day ago and made no run are forgotten, at most every ten minutes.
    void ForgetOldSeeds(long long now)
    {
        long long last = lastForget.load();
        if (now - last < 600 || !lastForget.compare_exchange_strong(last, now))
            return;
        store->ForgetSeeds(now - 86400);
    }

    void Submit(const httplib::Request& req, httplib::Response& res)
    {
        if (!submitLimit.Take(Client(req)))
            return Refuse(res, 429, "rate-limited", "too many runs sent from this address; try again later");
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return Refuse(res, 400, "bad-request", "the request is not a JSON object");
        if (!body.contains("recording") || !body["recording"].is_string())
            return Refuse(res, 400, "bad-request", "\"recording\" (the recording's text) is missing");
        if (!body.contains("name") || !body["name"].is_string())
            return Refuse(res, 400, "bad-request", "\"name\" is missing");
        int game = 0;
        if (body.contains("game")) {
            if (!body["game"].is_number_integer() || body["game"].get<long long>() < 0 ||
                body["game"].get<long long>() > MaxGameIndex)
                return Refuse(res, 400, "bad-request", "\"game\" is the game's number in the recording, from 0");
            game = body["game"].get<int>();
        }
        for (const char* claim : {"score", "hits", "time"}) {
            if (body.contains(claim) && !body[claim].is_number_integer())
                return Refuse(res, 400, "bad-request", std::string("\"") + claim + "\" must be a whole number");
        }
        std::string name;
        std::string why;
        if (!CleanPlayerName(body["name"].get<std::string>(), name, why))
            return Refuse(res, 422, "name", why);
        const std::string& recording = body["recording"].get_ref<const std::string&>();

        RecordingFacts facts;
        if (const Refusal refusal =
                CheckRecording(recording, Framework::GameVersion, settings.verifier.maxFrames, facts))
            return Refuse(res, 422, refusal.reason, refusal.message);
        const auto expiry = store->SeedExpiry(facts.seed);
        if (!expiry)
            return Refuse(res, 422, "seed-unknown", "the board never issued this recording's seed");
        if (Now() > *expiry)
            return Refuse(res, 422, "seed-expired", "this recording's seed expired at " + IsoDate(*expiry));

        // Checked again when the run is stored; asked here so a resent run costs no replay.
        if (store->HasRun(facts.seed, game))
            return Refuse(res, 409, "reused", "this game of this recording is already on the board");

        GameResult result;
        if (!slots.Acquire(std::chrono::seconds(settings.queueSeconds))) {
            res.set_header("Retry-After", "5");
            return Refuse(res, 503, "busy", "every verifier is busy; try again in a few seconds");
        }
        const Refusal refusal = VerifyGame(settings.verifier, recording, game, result);
        slots.Release();
        if (refusal)
            return Refuse(res, 422, refusal.reason, refusal.message);
        if (result.character < 0 || result.character >= CharacterCount)
            return Refuse(res, 422, "verifier-failed", "the replay names no known character");
        // What the page says it saw must be what the replay reached.
        const std::pair<const char*, int> reached[] = {
            {"score", result.score}, {"hits", result.hits}, {"time", result.playTime}};
        for (const auto& [claim, value] : reached) {
            if (body.contains(claim) && body[claim].get<long long>() != value)
                return Refuse(res, 422, "claim-mismatch",
                              std::string("the ") + claim + " sent (" + std::to_string(body[claim].get<long long>()) +
                                  ") is not the one the replay reaches (" + std::to_string(value) + ")");
        }

        Run run;
        run.seed = facts.seed;
        run.game = game;
        run.character = result.character;
        run.score = result.score;
        run.hits = result.hits;
        run.playTime = result.playTime;
        run.name = name;
        run.gameVersion = Framework::GameVersion;
        run.createdAt = Now();
        if (!store->InsertRun(run, recording))
            return Refuse(res, 409, "reused", "this game of this recording is already on the board");
        TopChanged();
        res.set_header("Cache-Control", "no-store");
        res.set_header("Location", "/api/runs/" + std::to_string(run.id));
        json answer = RunJson(run);
        answer["accepted"] = true;
        SendJson(res, 201, answer);
    }

    void Top(const httplib::Request& req, httplib::Response& res)
    {
        int limit = DefaultTop;
        if (req.has_param("limit")) {
            const std::string text = req.get_param_value("limit");
            if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(text) < 1 || std::stoi(text) > MaxTop)
                return Refuse(res, 400, "bad-request", "\"limit\" is a number from 1 to " + std::to_string(MaxTop));
            limit = std::stoi(text);
        }
        int only = -1;
        if (req.has_param("character")) {
            const std::string text = req.get_param_value("character");
            if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + CharacterCount)
                return Refuse(res, 400, "bad-request", "\"character\" is 0 or 1");
            only = text[0] - '0';
        }
        const int key = (only + 1) * (MaxTop + 1) + limit;
        SendAnswer(req, res, *topAnswers.Get(key, [&] { return TopAnswer(key); }), "public, max-age=5");
    }

    // The answer for one character (or both: -1) and limit, by its key (only + 1) * (MaxTop + 1) + limit.
    Answer TopAnswer(long long key)
    {
        const int only = static_cast<int>(key / (MaxTop + 1)) - 1;
        const int limit = static_cast<int>(key % (MaxTop + 1));
        json characters = json::array();
        for (int c = 0; c < CharacterCount; ++c) {
            if (only >= 0 && c != only)
                continue;
            const std::vector<Run> runs = CachedTop(c);
            json list = json::array();
            for (std::size_t i = 0; i < runs.size() && static_cast<int>(i) < limit; ++i)
                list.push_back(RunJson(runs[i]));
            characters.push_back({{"character", c}, {"characterName", CharacterNames[c]}, {"runs", list}});
        }
        return MakeAnswer(200, json{{"characters", characters}}.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    std::vector<Run> CachedTop(int character)
    {
        const auto now = std::chrono::steady_clock::now();
        long long generation = 0;
        {
            std::lock_guard lock(topLock);
            generation = topGeneration;
            const TopEntry& entry = top[character];
            if (entry.valid && entry.generation == generation && now - entry.at < TopCacheTime)
                return entry.runs;
        }
        std::vector<Run> runs = store->Top(character, MaxTop);
        std::lock_guard lock(topLock);
        top[character] = {true, now, generation, runs};
        return runs;
    }

    // After a change this process made: the top lists being read are made again before the change is
    // answered, so whoever made it sees it; meanwhile readers are served the lists from before.
    void TopChanged()
    {
        {
            std::lock_guard lock(topLock);
            ++topGeneration;
        }
        try {
            topAnswers.Remake([this](long long key) { return TopAnswer(key); });
        } catch (const std::exception& e) {
            // The lists are forgotten instead (the next reader asks); the change itself is stored.
            std::fprintf(stderr, "mimi-board: %s\n", e.what());
        }
    }

    void FindRun(const httplib::Request& req, httplib::Response& res)
    {
        const long long id = std::stoll(req.matches[1].str());
        const auto answer = runAnswers.Get(id, [&] {
            const auto run = store->Find(id);
            if (!run || run->hidden)
                return Answer{404, "", ""};
            return MakeAnswer(200, RunJson(*run).dump(-1, ' ', false, json::error_handler_t::replace));
        });
        if (answer->status != 200)
            return Refuse(res, 404, "not-found", "there is no such run on the board");
        SendAnswer(req, res, *answer, "public, max-age=60");
    }

    void RunRecording(const httplib::Request& req, httplib::Response& res)
    {
        const long long id = std::stoll(req.matches[1].str());
        const auto recording = store->Recording(id);
        if (!recording)
            return Refuse(res, 404, "not-found", "there is no such run on the board");
        // A run's recording never changes once it is on the board.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        res.set_header("Content-Disposition", "attachment; filename=\"mimi-run-" + std::to_string(id) + ".rec\"");
        res.status = 200;
        res.set_content(*recording, "text/plain; charset=utf-8");
    }

    void HideRun(const httplib::Request& req, httplib::Response& res)
    {
        if (settings.operatorToken.empty())
            return Refuse(res, 403, "no-operator", "this board has no operator token configured");
        const std::string header = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        const std::string given = header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : "";
        if (!SameSecret(given, settings.operatorToken))
            return Refuse(res, 403, "forbidden", "the operator token is missing or wrong");
        const long long id = std::stoll(req.matches[1].str());
        if (!store->Hide(id))
            return Refuse(res, 404, "not-found", "there is no such run on the board");
        TopChanged();
        runAnswers.Forget();
        res.set_header("Cache-Control", "no-store");
        SendJson(res, 200, {{"id", id}, {"hidden", true}});
    }

    struct TopEntry {
        bool valid = false;
        std::chrono::steady_clock::time_point at;
        long long generation = 0;
        std::vector<Run> runs;
    };

    const Settings& settings;
    std::unique_ptr<Store> store;
    RateLimit submitLimit;
    RateLimit seedLimit;
    Slots slots;
    std::atomic<long long> lastForget{0};

    std::mutex topLock;
    TopEntry top[CharacterCount];
    long long topGeneration = 0;                        // counts the changes this process made to the board
    AnswerCache topAnswers{TopCacheTime, 1024};         // by character and limit
    AnswerCache runAnswers{TopCacheTime, RunCacheSize}; // by id
};

void AddMimeTypes(httplib::Server& http)
{
    // clang-format off
    const char* const types[][2] = {
        {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
        {"json", "application/json"}, {"webmanifest", "application/manifest+json"},
        {"wasm", "application/wasm"}, {"data", "application/octet-stream"},
        {"png", "image/png"}, {"svg", "image/svg+xml"}, {"ico", "image/x-icon"},
        {"ogg", "audio/ogg"}, {"opus", "audio/ogg"}, {"m4a", "audio/mp4"}, {"wav", "audio/wav"},
        {"mid", "audio/midi"}, {"gz", "application/gzip"},
        {"txt", "text/plain; charset=utf-8"}, {"rec", "text/plain; charset=utf-8"},
    };
    // clang-format on
    for (const auto& type : types)
        http.set_file_extension_and_mimetype_mapping(type[0], type[1]);
}

} // namespace

int Serve(const Settings& settings)
{
    // SIGINT and SIGTERM are waited for by one thread; every other thread (httplib's too) keeps them
    // blocked. A verifier that dies must not take the server with a SIGPIPE on its pipe.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    try {
        store = OpenStore(settings.database);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mimi-board: %s\n", e.what());
        return 1;
    }
    Board board(settings, std::move(store));
    HttpServer http;
    const std::size_t threads = static_cast<std::size_t>(settings.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(settings.maxBody);
    http.set_read_timeout(settings.readTimeout, 0);
    http.set_write_timeout(settings.readTimeout, 0);
    http.set_keep_alive_timeout(5);
    // A connection holds a thread while it is open (the library's model): with as many threads as open
    // connections, none waits. It gives its thread up after 1000 requests, so more connections than
    // threads still take turns; a reconnection costs a reader a few milliseconds, so not much oftener.
    http.set_keep_alive_max_count(1000);
    http.set_tcp_nodelay(true);
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    // A 304 has no body and no length of its own: the library's "Content-Length: 0" would be wrong.
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 304)
            res.headers.erase("Content-Length");
    });
    board.Install(http);
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The API always answers JSON; a file the site lacks keeps its plain 404.
        if (req.path.rfind("/api/", 0) == 0 && res.body.empty()) {
            const std::string reason = res.status == 413   ? "too-large"
                                       : res.status == 404 ? "not-found"
                                                           : "bad-request";
            const std::string message = res.status == 413   ? "the request is larger than this board takes"
                                        : res.status == 404 ? "no such address on this board"
                                                            : "the request was refused";
            res.set_header("Cache-Control", "no-store");
            res.set_content(json{{"error", reason}, {"message", message}}.dump(), "application/json");
        }
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown";
        bool storeError = false;
        try {
            std::rethrow_exception(error);
        } catch (const StoreError& e) {
            what = e.what();
            storeError = true;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        std::fprintf(stderr, "mimi-board: %s\n", what.c_str());
        res.status = storeError ? 503 : 500;
        res.set_header("Cache-Control", "no-store");
        res.set_content(json{{"error", storeError ? "database" : "internal"},
                             {"message", storeError ? "the database is not answering; try again" : "internal error"}}
                            .dump(),
                        "application/json");
    });
    if (!settings.site.empty()) {
        AddMimeTypes(http);
        if (!http.set_mount_point("/", settings.site)) {
            std::fprintf(stderr, "mimi-board: %s is not a folder\n", settings.site.c_str());
            return 1;
        }
    }

    int port = settings.port;
    if (port == 0)
        port = http.bind_to_any_port(settings.address);
    else if (!http.bind_to_port(settings.address, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "mimi-board: cannot listen on %s port %d\n", settings.address.c_str(), settings.port);
        return 1;
    }
    http.WidenBacklog();

    std::thread stopper([&http, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        http.stop();
    });
    const bool ipv6 = settings.address.find(':') != std::string::npos;
    std::printf("mimi-board: listening on http://%s%s%s:%d/\n", ipv6 ? "[" : "", settings.address.c_str(),
                ipv6 ? "]" : "", port);
    std::fflush(stdout);
    const bool ok = http.listen_after_bind();
    // However listening ended, the waiting thread is woken to end too (a signal it has already taken
    // leaves this one pending, blocked everywhere, until the process ends).
    kill(getpid(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}

} // namespace Board
