// HTTP requests and the device's network: a phone without one fails every
// request at once, before any name is looked up or any socket opened.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/NSURLConnection.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "systemconfiguration/SCNetworkReachability.h"

namespace {

// A listening socket on 127.0.0.1 that counts the connections it accepts and
// answers each with an empty 204 once the request head has come.
class CountingListener {
public:
    // The port is left at 0 for the system to pick a free one, which getsockname then reads back,
    // so parallel runs don't collide.
    CountingListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The chain stops at the first failure and leaves port at 0, which tests check before
        // using the listener.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        // Started last, once the socket is ready, as the thread uses it at once.
        thread = std::thread([this] { serve(); });
    }
    ~CountingListener() {
        // Wakes the accept below.
        ::shutdown(fd, SHUT_RDWR);
        // The thread is joined before the descriptor is closed; otherwise its accept could act on
        // a number already reused for something else.
        thread.join();
        ::close(fd);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/version.txt"; }
    // Atomic, because the listener's thread counts while the test's thread reads.
    int accepted() const { return acceptedCount.load(); }

    int port = 0;

private:
    void serve() {
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            // A failed accept ends the thread; the destructor's shutdown brings this about.
            if (client < 0)
                return;
            // Counted before the answer goes out, so a client that has its response finds itself
            // already in the count.
            ++acceptedCount;
            std::string head;
            char buffer[1024];
            // The head may arrive in pieces, so the blank line is searched for in all that has
            // been gathered, and an end split across two reads is still found.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                // A closed or failed connection ends the reading, and the answer is still tried.
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(n));
            }
            // A 204 has no body, and closing after it lets each request bring its own connection.
            const std::string answer = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int fd = -1;
    std::atomic<int> acceptedCount{0};
    std::thread thread;
};

// Wraps the given keys in a minimal property list, so a case spells out only what differs.
std::string reachabilityFile(const char* body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>") + body +
           "</dict></plist>";
}

// What a transfer reported, in order: "send", "response 204", "finish" or "finish -1009".
struct Heard {
    std::vector<std::string> events;
    std::optional<NSError> error;
    bool finished = false;

    // The callbacks hold a pointer to this object, so it must outlive the transfer.
    NSURLConnection::Events listen() {
        NSURLConnection::Events e;
        e.willSendRequest = [this](const std::string&, const HTTPHeaderFields&) { events.push_back("send"); };
        e.didReceiveResponse = [this](const NSHTTPURLResponse& r) {
            events.push_back("response " + std::to_string(r.statusCode));
        };
        e.didFinish = [this](const std::optional<NSError>& failure) {
            events.push_back(failure ? "finish " + std::to_string(failure->code) : "finish");
            error = failure;
            // Set after the event and the error are stored, so whoever waits on it finds both in
            // place.
            finished = true;
        };
        return e;
    }
};

class NetworkTest : public MainLoopTest {
protected:
    void TearDown() override {
        // Worker threads may still be ending after their last callback. They must be gone before
        // the base class resets the loop.
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
        MainLoopTest::TearDown();
    }
    TempRoot root;
};

TEST_F(NetworkTest, WithoutANetworkEveryRequestFailsAtOnceAndConnectsNowhere) {
    const std::vector<std::string> offline = {"finish -1009"};
    const std::vector<std::string> online = {"send", "response 204", "finish"};
    struct Case {
        const char* name;
        // Both a missing file and one that can't be parsed count as no network.
        std::optional<std::string> reachability;  // the file's bytes; none: no file
        bool hostName;                            // a name that needs a look-up instead of the listener
        std::vector<std::string> heard;
        int connections;
    };
    const Case cases[] = {
        {"no reachability file", std::nullopt, false, offline, 0},
        {"not reachable", reachabilityFile("<key>Reachable</key><false/><key>IsWWAN</key><true/>"), false, offline, 0},
        {"an unreadable file", std::string("not a property list"), false, offline, 0},
        {"a host name without a network", std::nullopt, true, offline, 0},
        {"reachable", reachabilityFile("<key>Reachable</key><true/>"), false, online, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one root, so the file of the case before is removed; removing one that
        // isn't there is no error.
        std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath));
        if (c.reachability) {
            ASSERT_TRUE(root.write(SCNetworkReachability::kSettingsPath, *c.reachability));
        }
        NSURLRequest request;
        for (bool onWorker : {false, true}) {
            SCOPED_TRACE(onWorker ? "on a worker" : "on the calling thread");
            // Each run gets a new listener, so its count starts at 0.
            CountingListener listener;
            ASSERT_NE(listener.port, 0);
            // Names under .invalid are reserved and never resolve, so this row asks for the
            // offline error where a look-up could only fail in its own way.
            request.URL = c.hostName ? "http://updates.velqo.invalid/version.txt" : listener.url();
            Heard heard;
            if (onWorker) {
                NSURLConnection::start(request, heard.listen());
                // A started transfer reports through the loop, which has to run until the end is
                // heard. The direct call below needs no wait: its events are read as soon as it
                // returns.
                loop().runUntil([&] { return heard.finished; });
            } else {
                NSURLConnection::perform(request, heard.listen());
            }
            // Offline, the end is the only event: not even "send" comes before it.
            EXPECT_EQ(heard.events, c.heard);
            if (!c.connections) {
                ASSERT_TRUE(heard.error);
                EXPECT_EQ(heard.error->domain, "NSURLErrorDomain");
                EXPECT_EQ(heard.error->userInfo["NSLocalizedDescription"], "The Internet connection appears to be offline.");
            }
            // The listener is up in the offline cases too, so a count of 0 there shows that
            // nothing connected to it.
            EXPECT_EQ(listener.accepted(), c.connections);
        }
    }
}

}  // namespace
