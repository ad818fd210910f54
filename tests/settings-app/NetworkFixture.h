#pragma once
// The settings app with a network: a loopback HTTP server that counts its
// hits and can hold an answer half-sent, the bundle's server settings
// pointed at it, reachability on, a key pair of the test's own for update
// packages, and small real packages built with dpkg-deb.

#include <httplib.h>
#include <sodium.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "MGAsynImageView.h"
#include "MGTableTabViewController.h"
#include "MainController.h"
#include "PackageUpdateSheet.h"
#include "SettingsAppFixture.h"
#include "socializer/SocialTestSupport.h"
#include "support/NetworkReachable.h"
#include "support/RunCommand.h"

// A cpp-httplib server on 127.0.0.1 and an ephemeral port, started by the
// constructor and stopped by the destructor. Each path answers its route
// (404 for none); a route may send its body without a length (chunked) and
// may stop after some bytes until release().
class CountingServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        bool announceLength = true;
        // Bytes sent before the answer waits for release(); npos: no wait.
        size_t holdAfter = std::string::npos;
    };

    CountingServer() {
        server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Route route;
            {
                std::lock_guard lock(mutex);
                ++hitCount[request.path];
                hit.notify_all();
                auto it = routes.find(request.path);
                if (it == routes.end()) {
                    response.status = 404;
                    response.set_content("not here", "text/plain");
                    return;
                }
                route = it->second;
            }
            response.status = route.status;
            if (route.announceLength && route.holdAfter == std::string::npos) {
                response.set_content(route.body, "application/octet-stream");
                return;
            }
            auto provider = [this, route](size_t offset, httplib::DataSink& sink) {
                if (offset == 0 && route.holdAfter != std::string::npos) {
                    sink.write(route.body.data(), route.holdAfter);
                    std::unique_lock lock(mutex);
                    released.wait(lock, [this] { return isReleased; });
                    lock.unlock();
                    sink.write(route.body.data() + route.holdAfter, route.body.size() - route.holdAfter);
                } else {
                    sink.write(route.body.data(), route.body.size());
                }
                // Only an answer without a length is ended by the provider.
                if (!route.announceLength)
                    sink.done();
                return true;
            };
            if (route.announceLength)
                response.set_content_provider(route.body.size(), "application/octet-stream",
                                              [provider](size_t offset, size_t, httplib::DataSink& sink) {
                                                  return provider(offset, sink);
                                              });
            else
                response.set_chunked_content_provider("application/octet-stream", provider);
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~CountingServer() {
        release();
        while (!server.is_running())
            std::this_thread::yield();
        server.stop();
        thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    void route(const std::string& path, Route answer) {
        std::lock_guard lock(mutex);
        // A new held answer waits for a release of its own.
        if (answer.holdAfter != std::string::npos)
            isReleased = false;
        routes[path] = std::move(answer);
    }
    int hits(const std::string& path) const {
        std::lock_guard lock(mutex);
        auto it = hitCount.find(path);
        return it == hitCount.end() ? 0 : it->second;
    }
    // Blocks until the path has had `count` requests (a worker's request,
    // which no run of the main loop would show).
    void waitForHits(const std::string& path, int count) {
        std::unique_lock lock(mutex);
        hit.wait(lock, [&] { return hitCount[path] >= count; });
    }
    // Lets every held answer go on.
    void release() {
        {
            std::lock_guard lock(mutex);
            isReleased = true;
        }
        released.notify_all();
    }

    int port = 0;

private:
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::condition_variable hit;
    bool isReleased = false;
    std::map<std::string, Route> routes;
    std::map<std::string, int> hitCount;
};

// A signing key pair made for one test.
struct TestKeys {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    TestKeys() {
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(publicKey, secretKey);
    }
    std::string publicHex() const {
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
        return hex;
    }
    std::string sign(const std::string& bytes) const {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secretKey);
        return signature;
    }
};

// A real .deb: the control file's Package and Version fields and files
// (device path -> text), built with dpkg-deb --build in a folder of its own.
inline std::string buildPackage(const std::string& packageName, const std::map<std::string, std::string>& files,
                                const std::string& version = "6.12") {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velqo-deb-XXXXXX";
    const std::string folder = ::mkdtemp(pattern.data());
    const std::filesystem::path tree = folder + "/tree";
    std::filesystem::create_directories(tree / "DEBIAN");
    {
        std::ofstream control(tree / "DEBIAN" / "control");
        control << "Package: " << packageName << "\nVersion: " << version << "\nArchitecture: all\n"
                << "Maintainer: Velqo <dev@example.invalid>\nDescription: keypad search\n";
    }
    for (const auto& [path, text] : files) {
        const std::filesystem::path file = tree / path.substr(1);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    const std::string deb = folder + "/package.deb";
    int status = -1;
    runCommand("dpkg-deb --root-owner-group --build " + shellQuoted(tree.string()) + " " + shellQuoted(deb), &status);
    std::ifstream in(deb, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status == 0 ? bytes : std::string();
}

class NetworkSettingsTest : public SettingsAppTest {
protected:
    CountingServer server;
    TestKeys keys;

    void SetUp() override {
        SettingsAppTest::SetUp();
        ASSERT_TRUE(setNetworkReachable(root));
        pointBundleAt(server.url());
        PackageUpdateSheet::setPublicKey(keys.publicHex());
        MGAsynImageView::emptyCacheForTesting();
        installPlugin();
    }

    void TearDown() override {
        server.release();
        // What the workers still post is dropped with the loop.
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
        MGAsynImageView::emptyCacheForTesting();
        PackageUpdateSheet::setPublicKey("");
        SettingsAppTest::TearDown();
    }

    // The bundle's update and More Apps servers set to the address.
    void pointBundleAt(const std::string& address) {
        const std::string info = "/Applications/VelqoDialer.app/Info.plist";
        std::optional<PlistValue> plist = PropertyList::readFile(info);
        PlistDictionary values = plist && plist->dictionary() ? *plist->dictionary() : PlistDictionary{};
        values[MainController::kUpdateServerKey] = PlistValue(address);
        values[MGTableTabViewController::kFeedServerKey] = PlistValue(address);
        ASSERT_TRUE(PropertyList::writeFile(info, PlistValue(values), PropertyList::Format::Xml));
        NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/VelqoDialer.app"));
    }

    // Runs the loop until the condition holds or nothing is left that could change it.
    void runUntil(const std::function<bool()>& done) { loop().runUntil(done); }
    void settle() {
        loop().runUntil([] { return RunLoop::main().liveThreadCount() == 0; });
        loop().runUntilIdle();
    }
};
