// The block URL connection: expected lengths, progress, collecting, and a
// real exchange with a loopback server.
#include <gtest/gtest.h>

#include "AsyncURLConnection.h"
#include "SocialTestSupport.h"
#include "foundation/NSLog.h"

// Exercises a URL connection in two ways: by calling its steps directly, which gives exact control
// over pieces and order, and by real exchanges over loopback while the main loop runs. The blocks
// capture the tests' locals by reference, so each test runs the loop until the connection has
// reported before those locals go away. Counters check that a completion arrives once, whichever
// way the end was reached.
class SocialAsyncConnectionTest : public SocialTest {};

namespace {

NSURLRequest requestFor(const std::string& url) {
    NSURLRequest request;
    request.URL = url;
    return request;
}

// No server accepts connections on this port, so a request ends quickly with an error and without
// any data.
std::string closedURL() { return "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/"; }

}  // namespace

TEST_F(SocialAsyncConnectionTest, ExpectedLengthAndProgress) {
    struct Case {
        const char* name;
        HTTPHeaderFields fields;
        int64_t expected;
        // One value per piece: with 2000 bytes expected, 250 / 2000 = 0.125 and 500 / 2000 = 0.25.
        std::vector<float> progress;  // after two pieces of 250 bytes
    };
    // The total after the slash in Content-Range goes before Content-Length, which counts just the
    // part being sent (100 of 2000). Without a usable length the expected size is -1 and the
    // progress stays 0, so nothing is divided by zero or by a negative number.
    const Case cases[] = {
        {"range", {{"Content-Range", "bytes 0-99/2000"}, {"Content-Length", "100"}}, 2000, {0.125f, 0.25f}},
        {"length", {{"Content-Length", "500"}}, 500, {0.5f, 1.0f}},
        {"neither", {}, -1, {0, 0}},
        {"length 0 is unknown", {{"Content-Length", "0"}}, -1, {0, 0}},
        {"negative length is unknown", {{"Content-Length", "-5"}}, -1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto connection = make<AsyncURLConnection>();
        std::vector<float> seen;
        // Nothing listens there; only the steps are driven here.
        bool completed = false;
        connection->initWithRequest(
            requestFor(closedURL()), nullptr, nullptr,
            [&](const auto&, const auto&, const auto&) { completed = true; },
            [&](const std::string&, float progress) { seen.push_back(progress); });
        // The real attempt must have failed and reported before the steps are driven, or its
        // reports could mix with them.
        runUntil([&] { return completed; });
        connection->didReceiveResponse(NSHTTPURLResponse{"u", 200, c.fields});
        EXPECT_EQ(connection->expectedBytes(), c.expected);
        connection->didReceiveData(std::string(250, 'a'));
        connection->didReceiveData(std::string(250, 'b'));
        // An exact comparison works here, since these fractions have exact float values.
        EXPECT_EQ(seen, c.progress);
        EXPECT_EQ(connection->bytesReceived(), 500);
    }
}

TEST_F(SocialAsyncConnectionTest, CollectingCanBeSwitched) {
    // The connection's own reports wait on the main queue; the steps are
    // driven before them, so the end seen here is the driven one.
    auto connection = make<AsyncURLConnection>();
    std::optional<std::string> body;
    int completions = 0;
    connection->initWithRequest(requestFor(closedURL()), nullptr,
                                nullptr, [&](const auto& b, const auto&, const auto&) {
                                    body = b;
                                    ++completions;
                                },
                                nullptr);
    EXPECT_TRUE(connection->collectData());
    connection->setCollectData(false);
    EXPECT_FALSE(connection->collectData());
    // Dropped from the body but still counted: 4 bytes of "lost" and 4 of "kept" make the 8
    // received.
    connection->didReceiveData("lost");
    connection->setCollectData(true);
    connection->didReceiveData("kept");
    connection->didFinish(std::nullopt);
    EXPECT_EQ(body, "kept");
    EXPECT_EQ(connection->bytesReceived(), 8);

    connection->setCollectData(false);
    // First the worker thread has to end, then the main queue is emptied. Only then has the
    // connection's own failure had its chance to complete a second time, and the count must still
    // be 1.
    runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
    loop().runUntilIdle();
    EXPECT_EQ(completions, 1);
}

TEST_F(SocialAsyncConnectionTest, ExchangeWithARedirection) {
    // "/old" answers with a body of its own, so the check for 300 letters also shows that the
    // redirection's body does not get into the result.
    LoopbackServer server([](const SeenRequest& r) {
        if (r.path == "/old")
            return LoopbackServer::Answer{302, "moved", "text/plain", {{"Location", "/new"}}};
        return LoopbackServer::Answer{200, std::string(300, 'z'), "text/plain", {}};
    });
    NSURLRequest request = requestFor(server.url() + "/old");
    request.setValue("Bearer SECRET-TOKEN", "Authorization");
    request.setValue("Basic PROXY-SECRET", "Proxy-Authorization");
    request.setValue("sid=COOKIE-SECRET", "Cookie");
    request.setValue("a", "X-Plain");
    int started = 0;
    std::optional<std::string> body;
    std::optional<NSHTTPURLResponse> response;
    std::optional<NSError> error;
    int completions = 0;
    NSLogCapture log;
    auto connection = AsyncURLConnection::request(
        request, [](NSURLRequest& r) { r.setValue("1", "X-Modified"); }, [&](Object* nothing) {
            EXPECT_EQ(nothing, nullptr);
            ++started;
        },
        [&](const auto& b, const auto& r, const auto& e) {
            body = b;
            response = r;
            error = e;
            ++completions;
        });
    // Stays the address first asked for, even after the redirection.
    EXPECT_EQ(connection->stringURLRequest(), server.url() + "/old");
    runUntil([&] { return completions > 0; });
    EXPECT_EQ(completions, 1);
    // The start block runs twice, once for "/old" and once for "/new", while the completion runs
    // once.
    EXPECT_EQ(started, 2);
    EXPECT_FALSE(error);
    EXPECT_EQ(body, std::string(300, 'z'));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(connection->expectedBytes(), 300);
    EXPECT_FLOAT_EQ(connection->progressValue(), 1.0f);
    EXPECT_FALSE(log.contains("SECRET-TOKEN"));
    EXPECT_FALSE(log.contains("PROXY-SECRET"));
    EXPECT_FALSE(log.contains("COOKIE-SECRET"));
    // The header is still named in the log and just its value is replaced. The plain header below
    // appears in full, which proves that the log lines checked for secrets were written at all.
    EXPECT_TRUE(log.contains("Proxy-Authorization: (left out)"));
    EXPECT_TRUE(log.contains("X-Plain: a"));
    // The first request already carries the header, so the block that modifies it ran before
    // anything was sent.
    EXPECT_EQ(server.requests().front().headers.at("X-Modified"), "1");
}

TEST_F(SocialAsyncConnectionTest, AFailedConnectionCompletesOnceWithTheError) {
    std::optional<NSError> error;
    int completions = 0;
    auto connection = AsyncURLConnection::request(
        requestFor(closedURL()), nullptr,
        [&](const auto&, const auto&, const auto& e) {
            error = e;
            ++completions;
        });
    runUntil([&] { return completions > 0; });
    // Gives a second completion the chance to arrive before the count is checked.
    loop().runUntilIdle();
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(error);
    // NSURLErrorCannotConnectToHost, the code for a refused connection.
    EXPECT_EQ(error->code, -1004);
}
