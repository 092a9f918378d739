#pragma once

#include <functional>
#include <vector>

// A parameterless multicast callback. Subscribers get a token to unsubscribe with; a callback
// may subscribe or unsubscribe while the event runs.
class PauseEvent {
public:
    using Token = unsigned;

    Token Add(std::function<void()> callback);
    void Remove(Token token);
    void Invoke() const;
    size_t size() const { return subscribers_.size(); }

private:
    struct Subscriber {
        Token token;
        std::function<void()> callback;
    };
    std::vector<Subscriber> subscribers_;
    Token nextToken_ = 1;
};
