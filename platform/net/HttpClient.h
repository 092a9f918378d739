#pragma once

#include <cstddef>
#include <memory>
#include <string>

// One request as the game hands it over; the client keeps its own copy of every field.
struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    std::string body;         // POST only
    std::string contentType;  // POST only
    long timeoutMs = 5000;

    static HttpRequest Get(std::string url, long timeoutMs = 5000);
    static HttpRequest PostForm(std::string url, std::string formBody, long timeoutMs = 5000);
};

// The outcome of a request, filled in on the main thread when the client is polled.
struct HttpResult {
    enum class Kind { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
    Kind kind = Kind::InProgress;
    long status = 0;    // the HTTP status, 0 when none was received
    std::string body;   // at most kMaxBody bytes
    std::string error;  // empty on success

    bool done() const { return kind != Kind::InProgress; }
    bool succeeded() const { return kind == Kind::Success; }
};

// A request in flight: the caller holds it and reads the result once it is done. Dropping the
// handle early is allowed; the transfer then finishes (or times out) unseen.
using HttpTransfer = std::shared_ptr<const HttpResult>;

// The game's HTTP client. Send never blocks; Poll, called once a frame from the frame loop,
// advances every transfer without waiting and fills in the results of those that ended.
class HttpClient {
public:
    // An answer longer than this is not read further: the request fails as a data error.
    static constexpr std::size_t kMaxBody = 1 << 20;

    virtual ~HttpClient() = default;
    virtual HttpTransfer Send(const HttpRequest& request) = 0;
    virtual void Poll() = 0;
    virtual std::size_t inFlight() const = 0;
    // Waits up to `ms` for network activity, then polls: for the end of a run that still has
    // transfers in flight, and for tests, never for a frame.
    virtual void WaitAndPoll(int ms) = 0;

    // The client of the run. Until one is installed a null client stands in: every request fails
    // at once with a connection error saying that this run has no network.
    static HttpClient& Current();
    static void SetCurrent(std::unique_ptr<HttpClient> client);
    // libcurl's multi interface.
    static std::unique_ptr<HttpClient> CreateCurl();
};
