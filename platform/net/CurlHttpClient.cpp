/*
 * Carries out HTTP requests through libcurl's multi interface, without a thread of its own. Send
 * sets up an easy handle, adds it to the multi handle and returns a shared result that is still in
 * progress; Poll drives the transfers, during which Receive collects the answers, and Finish turns
 * each ended one into its final result. transfers_ owns a transfer from Send until Poll erases it,
 * while the caller's share of the result lives on. A request that cannot be set up comes back as a
 * result that has already failed.
 */
#include <curl/curl.h>

#include <csignal>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "platform/net/HttpClient.h"

namespace {
// One transfer: the easy handle with everything it points at, which must outlive it.
struct CurlTransfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string body;
    std::string received;
    bool tooLong = false;
    char errorText[CURL_ERROR_SIZE] = {};
    std::shared_ptr<HttpResult> result = std::make_shared<HttpResult>();

    // The easy handle goes first because it still points at the header list. The other members are
    // destroyed after this body, so the post body and the error buffer outlive the handle too.
    ~CurlTransfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<CurlTransfer*>(user);
    const size_t bytes = size * count;
    // Tested before appending, so received never exceeds the limit: exactly 1048576 bytes pass,
    // one more ends the transfer. The flag lets Finish tell this case from other write errors.
    if (transfer.received.size() + bytes > HttpClient::kMaxBody) {
        transfer.tooLong = true;
        return 0;  // ends the transfer with a write error
    }
    transfer.received.append(data, bytes);
    return bytes;
}

void InitCurlOnce() {
    static std::once_flag once;
    // If the initialisation throws, the flag stays unset and the next client tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be initialised");
        // A server closing the connection early must not end the game.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient() {
        InitCurlOnce();
        multi_ = curl_multi_init();
        if (!multi_) throw std::runtime_error("libcurl: no multi handle");
    }
    ~CurlHttpClient() override {
        // Whoever still holds a transfer sees it end rather than wait for ever.
        for (auto& [easy, transfer] : transfers_) {
            // Handles leave the multi handle before transfers_.clear() cleans them up, and the
            // multi handle itself goes last.
            curl_multi_remove_handle(multi_, easy);
            transfer->result->kind = HttpResult::Kind::ConnectionError;
            transfer->result->error = transfer->url + ": the run ended before the answer came";
        }
        transfers_.clear();
        curl_multi_cleanup(multi_);
    }
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpTransfer Send(const HttpRequest& request) override {
        // On the heap because libcurl keeps raw pointers to it and its buffers; moving the
        // unique_ptr into the map leaves those addresses valid.
        auto transfer = std::make_unique<CurlTransfer>();
        transfer->url = request.url;
        transfer->body = request.body;
        CURL* easy = curl_easy_init();
        if (!easy) return Failed(*transfer, HttpResult::Kind::ConnectionError, "libcurl: no easy handle");
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
        // Other schemes that libcurl may support, such as file, are refused.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Limits the whole transfer, connecting included; running out of time ends as a
        // ConnectionError.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
        // Keeps libcurl from using signals for timeouts. It then no longer ignores SIGPIPE by
        // itself, which is why InitCurlOnce does so for the process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Receive);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (request.method == HttpRequest::Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy this body, so it points at the transfer's own string. The
            // explicit size lets the body hold zero bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer->body.size()));
            if (!request.contentType.empty()) {
                const std::string header = "Content-Type: " + request.contentType;
                transfer->headers = curl_slist_append(nullptr, header.c_str());
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
            }
        }
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
            return Failed(*transfer, HttpResult::Kind::ConnectionError,
                          "libcurl: the request cannot be added");
        // Taken before the move below, which leaves transfer empty.
        HttpTransfer handle = transfer->result;
        transfers_.emplace(easy, std::move(transfer));
        return handle;
    }

    void Poll() override {
        if (transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            // Copied now, since the message does not survive curl_multi_remove_handle.
            const CURLcode code = message->data.result;
            auto found = transfers_.find(easy);
            if (found == transfers_.end()) continue;
            Finish(*found->second, code);
            // Must come before the erase, which destroys the transfer and cleans up its easy
            // handle.
            curl_multi_remove_handle(multi_, easy);
            transfers_.erase(found);
        }
    }

    std::size_t inFlight() const override { return transfers_.size(); }

    void WaitAndPoll(int ms) override {
        // With nothing in flight, curl_multi_poll would sit out the whole wait.
        if (transfers_.empty()) return;
        curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
        Poll();
    }

private:
    static HttpTransfer Failed(CurlTransfer& transfer, HttpResult::Kind kind, std::string error) {
        transfer.result->kind = kind;
        transfer.result->error = std::move(error);
        return transfer.result;
    }

    static void Finish(CurlTransfer& transfer, CURLcode code) {
        HttpResult& result = *transfer.result;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
        result.body = std::move(transfer.received);
        // The order matters: an overlong answer also arrives with a code other than CURLE_OK, and
        // would otherwise be reported as a connection error.
        if (transfer.tooLong) {
            result.kind = HttpResult::Kind::DataProcessingError;
            result.error = transfer.url + ": the answer is longer than " + std::to_string(kMaxBody) +
                           " bytes and was not read further";
        } else if (code != CURLE_OK) {
            result.kind = HttpResult::Kind::ConnectionError;
            // The error buffer can be empty, in which case the general text for the code is used.
            const std::string text = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
            result.error = transfer.url + ": " + text;
        } else if (status >= 400) {
            result.kind = HttpResult::Kind::ProtocolError;
            result.error = transfer.url + ": HTTP error " + std::to_string(status);
        } else {
            result.kind = HttpResult::Kind::Success;
        }
    }

    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<CurlTransfer>> transfers_;
};
}  // namespace

std::unique_ptr<HttpClient> HttpClient::CreateCurl() {
    return std::make_unique<CurlHttpClient>();
}
