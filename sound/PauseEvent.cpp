/*
 * Keeps callbacks in the order they were added and runs them in that order.
 */
#include "sound/PauseEvent.h"

#include <algorithm>
#include <utility>

PauseEvent::Token PauseEvent::Add(std::function<void()> callback) {
    Token token = nextToken_++;
    subscribers_.push_back({token, std::move(callback)});
    return token;
}

void PauseEvent::Remove(Token token) {
    std::erase_if(subscribers_, [token](const Subscriber& s) { return s.token == token; });
}

void PauseEvent::Invoke() const {
    // An Add or Remove would invalidate a loop over subscribers_; a callback removed meanwhile
    // still runs this round.
    std::vector<Subscriber> snapshot = subscribers_;
    for (const Subscriber& s : snapshot) s.callback();
}
