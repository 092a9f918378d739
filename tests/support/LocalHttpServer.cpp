/*
 * Serves HTTP on a loopback socket, polling in 20 ms steps so that the waiting loops notice
 * stopping_ soon. The constructor binds, listens and starts Serve on its own thread; Serve gives
 * each accepted connection a worker that runs Handle, which reads one request, records it under
 * the mutex, asks the handler and replies. The handler runs on those workers without the lock, so
 * several calls may overlap. The destructor sets the flag and joins all threads.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// name must be lower case, since it is matched against a lowered copy; the value comes from the
// original head and keeps its case. The line break in the key stops "content-length" from matching
// inside "x-content-length".
std::string HeaderValue(const std::string& head, const std::string& name) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string key = "\r\n" + name + ":";
    const size_t at = lower.find(key);
    if (at == std::string::npos) return {};
    size_t begin = at + key.size();
    while (begin < head.size() && head[begin] == ' ') ++begin;
    // The last header has no line break after it, because the head was cut there. find then gives
    // npos, and the huge count makes substr run to the end.
    return head.substr(begin, head.find("\r\n", begin) - begin);
}
}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("test server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0)
        throw std::runtime_error("test server: cannot listen");
    // Port 0 let the system choose, so the real number is read back here for baseUrl.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    stopping_ = true;
    // Serve's thread goes first because it alone adds to workers_; only then can the list be
    // walked. The listener is closed last, since Serve polls it.
    thread_.join();
    for (std::thread& worker : workers_) worker.join();
    close(listener_);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LocalHttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LocalHttpServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        workers_.emplace_back([this, connection] {
            Handle(connection);
            close(connection);
        });
    }
}

void LocalHttpServer::Handle(int connection) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t bodyLength = 0;
    // Returns false when the client closes, the read fails or the server stops; Handle then gives
    // up without a reply.
    const auto readMore = [&] {
        pollfd waiting{connection, POLLIN, 0};
        while (!stopping_)
            if (poll(&waiting, 1, 20) > 0) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) return false;
                data.append(buffer, static_cast<size_t>(got));
                return true;
            }
        return false;
    };
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore()) return;
    const std::string head = data.substr(0, headEnd);
    const std::string length = HeaderValue(head, "content-length");
    if (!length.empty()) bodyLength = std::stoul(length);
    // The 4 is the length of the blank-line marker: with headEnd 50 and a length of 10, reading
    // goes on until 64 bytes are there. Part of the body may have arrived with the head.
    while (data.size() < headEnd + 4 + bodyLength)
        if (!readMore()) return;

    Request request;
    const size_t space = head.find(' ');
    request.method = head.substr(0, space);
    // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1 = 6
    // characters from position 4.
    request.target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    request.contentType = HeaderValue(head, "content-type");
    request.body = data.substr(headEnd + 4, bodyLength);
    {
        // Recorded before the handler runs, so requests answered late or not at all are counted
        // too.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const std::optional<Answer> answer = handler_(request);
    // True means the time ran out with the client still connected and the server running. MSG_PEEK
    // leaves the bytes in place, and a result of 0 or less means that the connection closed or
    // failed.
    const auto stillWaiting = [&](double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            pollfd waiting{connection, POLLIN, 0};
            if (poll(&waiting, 1, 20) > 0 && recv(connection, buffer, sizeof buffer, MSG_PEEK) <= 0)
                return false;
        }
        return !stopping_;
    };
    if (!answer) {
        stillWaiting(1e9);
        return;
    }
    if (answer->delaySeconds > 0.0 && !stillWaiting(answer->delaySeconds)) return;
    const std::string reply =
        "HTTP/1.1 " + std::to_string(answer->status) + " " + Reason(answer->status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(answer->body.size()) +
        "\r\nConnection: close\r\n\r\n" + answer->body;
    size_t sent = 0;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL turns a client's hang-up into an error return, where SIGPIPE would end the
        // test program. send may take only part of the data, hence the loop.
        const ssize_t wrote = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) return;
        sent += static_cast<size_t>(wrote);
    }
}
