#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 at a free port, on its own thread, for tests of the
// game's HTTP client against a real socket. Each request is recorded and answered by the
// handler; an answer of nullopt keeps the connection open without a word until the server
// stops (a server that never answers).
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;  // path and query as sent
        std::string contentType;
        std::string body;
    };
    struct Answer {
        int status = 200;
        std::string body;
        double delaySeconds = 0.0;  // waits this long before answering
    };
    using Handler = std::function<std::optional<Answer>(const Request&)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() const;
    size_t requestCount() const;

private:
    void Serve();
    void Handle(int connection);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<std::thread> workers_;
    std::thread thread_;
};
