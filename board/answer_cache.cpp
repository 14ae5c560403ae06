/*
 * Keeps finished answers in memory by key and works out the entity tags that readers send back to
 * ask whether their copy is current. Get looks a key up through Fresh and calls make when nothing
 * usable is held, while Remake rebuilds the current keys in one go and Forget drops them by
 * raising the generation. Two locks split the work: making is held through the slow calls to make,
 * mutex for the map and the generation. Where both are held, making is taken first.
 */
#include "board/answer_cache.h"

#include <cstdint>
#include <cstdio>

namespace Board {

Answer MakeAnswer(int status, std::string body)
{
    // FNV-1a, 64 bits: the tag only has to change when the body does.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : body)
        hash = (hash ^ c) * 1099511628211ULL;
    // Two quotes, 16 hex digits and the terminator take 19 bytes, so the tag fits.
    char tag[24];
    std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return {status, std::move(body), tag};
}

bool EtagMatches(const std::string& ifNoneMatch, const std::string& etag)
{
    // A list of tags, each perhaps weak (W/"..."): the weak comparison is the one for If-None-Match.
    std::size_t at = 0;
    // For the header "a", W/"b" the first pass has end 3 and compares the 3 characters at 0; the
    // second starts at 4, skips the space and W/ to reach 7, and compares "b".
    while (at < ifNoneMatch.size()) {
        std::size_t end = ifNoneMatch.find(',', at);
        if (end == std::string::npos)
            end = ifNoneMatch.size();
        std::size_t first = ifNoneMatch.find_first_not_of(" \t", at);
        // With a comma at position 0, end - 1 wraps round and searches the whole string; the test
        // first < end then rejects the empty item.
        std::size_t last = ifNoneMatch.find_last_not_of(" \t", end - 1);
        if (first != std::string::npos && first < end && last != std::string::npos && last >= first) {
            if (ifNoneMatch.compare(first, 2, "W/") == 0)
                first += 2;
            const std::size_t length = last + 1 - first;
            if (ifNoneMatch.compare(first, length, "*") == 0 || ifNoneMatch.compare(first, length, etag) == 0)
                return true;
        }
        at = end + 1;
    }
    return false;
}

std::shared_ptr<const Answer> AnswerCache::Fresh(long long key, Clock::time_point now,
                                                 std::shared_ptr<const Answer>* stale)
{
    const auto it = entries.find(key);
    // Entries of an older generation are not even offered as stale, so after Forget readers wait
    // for a new answer.
    if (it == entries.end() || it->second.generation != generation)
        return nullptr;
    if (now - it->second.at < maxAge)
        return it->second.answer;
    if (stale)
        *stale = it->second.answer;
    return nullptr;
}

std::shared_ptr<const Answer> AnswerCache::Get(long long key, const std::function<Answer()>& make)
{
    std::shared_ptr<const Answer> stale;
    {
        std::lock_guard lock(mutex);
        if (auto answer = Fresh(key, Clock::now(), &stale))
            return answer;
    }
    std::unique_lock makingLock(making, std::defer_lock);
    if (stale) {
        // Another thread holds making, so the old answer is served without waiting.
        if (!makingLock.try_lock())
            return stale;
    } else {
        makingLock.lock();
    }
    Clock::time_point at;
    long long madeFor = 0;
    {
        std::lock_guard lock(mutex);
        // The time is taken before make runs, so an answer's age includes the time spent making
        // it.
        at = Clock::now();
        // Made by another thread while this one waited?
        if (auto answer = Fresh(key, at, nullptr))
            return answer;
        madeFor = generation;
    }
    auto answer = std::make_shared<const Answer>(make());
    if (answer->status != 200)
        return answer;
    std::lock_guard lock(mutex);
    // Outdated entries go first; if all are current, the whole map is emptied to stay within
    // capacity.
    if (entries.size() >= capacity) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.generation != generation || at - it->second.at >= maxAge)
                it = entries.erase(it);
            else
                ++it;
        }
        if (entries.size() >= capacity)
            entries.clear();
    }
    // A change made meanwhile leaves this answer behind at once (its generation is older).
    entries[key] = {at, madeFor, answer};
    return answer;
}

void AnswerCache::Remake(const std::function<Answer(long long key)>& make)
{
    std::lock_guard makingLock(making);
    const Clock::time_point at = Clock::now();
    std::vector<long long> keys;
    {
        std::lock_guard lock(mutex);
        for (const auto& [key, entry] : entries) {
            if (entry.generation == generation && at - entry.at < maxAge)
                keys.push_back(key);
        }
    }
    std::vector<std::pair<long long, std::shared_ptr<const Answer>>> made;
    try {
        for (const long long key : keys)
            made.emplace_back(key, std::make_shared<const Answer>(make(key)));
    } catch (...) {
        // The old answers predate the change, so they must not be served on after a failure.
        Forget();
        throw;
    }
    std::lock_guard lock(mutex);
    ++generation;
    entries.clear();
    for (auto& [key, answer] : made) {
        if (answer->status == 200)
            entries[key] = {at, generation, std::move(answer)};
    }
}

void AnswerCache::Forget()
{
    std::lock_guard lock(mutex);
    // The entries stay in the map, but Fresh refuses them from here on.
    ++generation;
}

} // namespace Board
