#pragma once
// What the social library's tests share: a fresh device root with a
// network, the main run loop on the manual clock, an in-memory keychain, and
// a loopback HTTP server that records every request it answers.

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RunLoop.h"
#include "platform/TempRoot.h"
#include "security/SecKeychain.h"
#include "support/NetworkReachable.h"

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;  // query and form body, decoded
    std::map<std::string, std::string> headers;
    std::string body;

    std::string param(const std::string& name) const {
        auto it = params.find(name);
        return it == params.end() ? std::string("<absent>") : it->second;
    }
    bool has(const std::string& name) const { return params.count(name) > 0; }
};

// A cpp-httplib server on 127.0.0.1 and an ephemeral port, started by the
// constructor and stopped by the destructor. Every request gets the answer
// of `respond` (200 "{}" by default).
class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
    };
    using Responder = std::function<Answer(const SeenRequest&)>;

    explicit LoopbackServer(Responder responder = nullptr) : responder(std::move(responder)) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            SeenRequest seen{req.method, req.path, {}, {}, req.body};
            for (const auto& [k, v] : req.params)
                seen.params.emplace(k, v);
            for (const auto& [k, v] : req.headers)
                seen.headers[k] = v;
            Answer answer;
            {
                std::lock_guard lock(mutex);
                seenRequests.push_back(seen);
                if (this->responder)
                    answer = this->responder(seen);
            }
            res.status = answer.status;
            for (const auto& [k, v] : answer.headers)
                res.set_header(k, v);
            res.set_content(answer.body, answer.contentType);
        };
        server.Get(".*", handle);
        server.Post(".*", handle);
        server.Delete(".*", handle);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~LoopbackServer() {
        // The socket listens from bind on; wait for the accept loop so stop reaches it.
        while (!server.is_running())
            std::this_thread::yield();
        server.stop();
        thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<SeenRequest> requests() const {
        std::lock_guard lock(mutex);
        return seenRequests;
    }
    void setResponder(Responder r) {
        std::lock_guard lock(mutex);
        responder = std::move(r);
    }

    int port = 0;

private:
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    Responder responder;
    std::vector<SeenRequest> seenRequests;
};

// A port on 127.0.0.1 where nothing listens: bound once, never listened on,
// then closed.
inline int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop().bindToCurrentThread();
        loop().resetForTesting();
        loop().useManualClock(1700000000);
        SecKeychain::useMemoryStore();
        ASSERT_TRUE(setNetworkReachable(root));
    }
    void TearDown() override {
        // Let worker threads post what they still have, then drop it.
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
        loop().resetForTesting();
    }

    static RunLoop& loop() { return RunLoop::main(); }
    // Runs the loop until `done`; a run with nothing left that could end it
    // returns, so a test never hangs on a callback that never comes.
    static void runUntil(const std::function<bool()>& done) { loop().runUntil(done); }

    TempRoot root;
};
