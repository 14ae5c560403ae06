// Answers to the board's most read requests (the top lists, single runs), made once and served to
// every reader until they are a little old: the body as sent, and its entity tag.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Board {

struct Answer {
    int status = 200;
    std::string body; // JSON
    std::string etag; // a strong entity tag of the body, quoted
};

// An answer with its entity tag filled in.
Answer MakeAnswer(int status, std::string body);

// Whether an If-None-Match header's value names this entity tag (or is "*").
bool EtagMatches(const std::string& ifNoneMatch, const std::string& etag);

// Answers by key, each kept for at most maxAge and forgotten at once by Forget() (a change this
// process made). Only answers with status 200 are kept. When one is too old, a single thread makes it
// again while the others go on serving the old one; when there is none (or Forget() dropped it), they
// wait for that thread rather than all asking the database at once.
class AnswerCache {
public:
    AnswerCache(std::chrono::steady_clock::duration maxAge, std::size_t capacity) : maxAge(maxAge), capacity(capacity)
    {}

    std::shared_ptr<const Answer> Get(long long key, const std::function<Answer()>& make);
    void Forget();
    // After a change: makes again each answer that is still current and puts them all in place at
    // once (the others are forgotten). Until then readers are served the answers from before the
    // change, instead of waiting for them to be made. If make throws, everything is forgotten and
    // the exception passed on.
    void Remake(const std::function<Answer(long long key)>& make);

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point at;
        long long generation = 0;
        std::shared_ptr<const Answer> answer;
    };
    // The entry for key if it is of this generation and younger than maxAge (else null); its answer,
    // current or not, in stale if it is of this generation. Called with mutex held.
    std::shared_ptr<const Answer> Fresh(long long key, Clock::time_point now, std::shared_ptr<const Answer>* stale);

    const Clock::duration maxAge;
    const std::size_t capacity;
    std::mutex mutex; // guards what follows, held only to look up and store
    long long generation = 0;
    std::unordered_map<long long, Entry> entries;
    std::mutex making; // held by the thread making an answer
};

} // namespace Board
