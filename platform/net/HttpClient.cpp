/*
 * Builds the two kinds of request and gives access to the client of the run. Current falls back on
 * a client whose Send returns a result that has already failed, so callers need no separate path
 * for a run without a network. Its inFlight is 0, and its polls return at once because nothing is
 * ever pending.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/InstalledService.h"

namespace {
// The stand-in of a run without a client: nothing leaves the machine.
class NullHttpClient : public HttpClient {
public:
    HttpTransfer Send(const HttpRequest&) override {
        auto result = std::make_shared<HttpResult>();
        result->kind = HttpResult::Kind::ConnectionError;
        result->error = "this run has no network client";
        return result;
    }
    void Poll() override {}
    std::size_t inFlight() const override { return 0; }
    void WaitAndPoll(int) override {}
};

}  // namespace

HttpRequest HttpRequest::Get(std::string url, long timeoutMs) {
    // The method stays at its default, Get, and body and contentType stay empty.
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutMs = timeoutMs;
    return request;
}

HttpRequest HttpRequest::PostForm(std::string url, std::string formBody, long timeoutMs) {
    HttpRequest request;
    request.method = Method::Post;
    request.url = std::move(url);
    // Expected to be encoded already, as HttpForm::Encode does; it is not escaped here.
    request.body = std::move(formBody);
    request.contentType = "application/x-www-form-urlencoded";
    request.timeoutMs = timeoutMs;
    return request;
}

HttpClient& HttpClient::Current() {
    return InstalledOr<HttpClient, NullHttpClient>();
}

void HttpClient::SetCurrent(std::unique_ptr<HttpClient> client) {
    InstalledService<HttpClient>() = std::move(client);
}
