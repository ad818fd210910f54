/*
 * Runs an HTTP request through NSURLConnection and turns its events into the caller's closures,
 * while keeping the body, byte count and progress. The request overloads all end in
 * initWithRequest, which resets the state, wires the events to the member functions and starts the
 * connection. From there control comes back through willSendRequest, didReceiveResponse,
 * didReceiveData and didFinish. The response step must precede the data step, because it sets the
 * expected length that progress is divided by and empties the body buffer.
 */
#include "AsyncURLConnection.h"

#include <cstdlib>
#include <strings.h>

#include "foundation/NSLog.h"
#include "net/NSURLConnection.h"

Ref<AsyncURLConnection> AsyncURLConnection::request(NSURLRequest request, Started started, Complete complete) {
    return AsyncURLConnection::request(std::move(request), nullptr, std::move(started), std::move(complete), nullptr);
}

Ref<AsyncURLConnection> AsyncURLConnection::request(NSURLRequest request, ModifyRequest modify, Started started,
                                                    Complete complete) {
    return AsyncURLConnection::request(std::move(request), std::move(modify), std::move(started), std::move(complete),
                                       nullptr);
}

// The two four-argument overloads are told apart by position: the three-argument completion
// closure comes third here and fourth in the overload above.
Ref<AsyncURLConnection> AsyncURLConnection::request(NSURLRequest request, Started started, Complete complete,
                                                    DataReceived dataReceived) {
    return AsyncURLConnection::request(std::move(request), nullptr, std::move(started), std::move(complete),
                                       std::move(dataReceived));
}

Ref<AsyncURLConnection> AsyncURLConnection::request(NSURLRequest request, ModifyRequest modify, Started started,
                                                    Complete complete, DataReceived dataReceived) {
    auto connection = make<AsyncURLConnection>();
    connection->initWithRequest(std::move(request), std::move(modify), std::move(started), std::move(complete),
                                std::move(dataReceived));
    return connection;
}

void AsyncURLConnection::initWithRequest(NSURLRequest request, ModifyRequest modify, Started started,
                                         Complete complete, DataReceived received) {
    // Recorded before modify runs, so stringURLRequest keeps the URL the caller passed even when
    // modify replaces it.
    _stringURLRequest = request.URL;
    if (modify)
        modify(request);
    // An engaged but empty string means the body is being collected; a disengaged optional means
    // it is not.
    dataReceived = std::string();
    _startedBlock = std::move(started);
    _completeBlock = std::move(complete);
    _dataReceivedBlock = std::move(received);
    _bytesReceived = 0;
    _progressValue = 0;
    // Each event closure holds this counted reference, so the connection lives as long as the
    // closures do, even if the caller drops the returned Ref.
    Ref<AsyncURLConnection> self(this);
    NSURLConnection::Events events;
    events.willSendRequest = [self](const std::string& url, const HTTPHeaderFields& fields) {
        self->willSendRequest(url, fields);
    };
    events.didReceiveResponse = [self](const NSHTTPURLResponse& response) { self->didReceiveResponse(response); };
    events.didReceiveData = [self](std::string_view piece) { self->didReceiveData(std::string(piece)); };
    events.didFinish = [self](const std::optional<NSError>& error) { self->didFinish(error); };
    NSURLConnection::start(request, std::move(events));
}

// Turning collection on again discards what was gathered so far. With it off, pieces still reach
// the data closure and the byte count, but completion receives no body.
void AsyncURLConnection::setCollectData(bool collect) {
    if (collect)
        dataReceived = std::string();
    else
        dataReceived.reset();
}

void AsyncURLConnection::willSendRequest(const std::string&, const HTTPHeaderFields& fields) {
    std::string line = "AsyncURLConnection request header fields:";
    for (const auto& [name, value] : fields) {
        // Header names are case-insensitive, so "authorization" must match as well; otherwise its
        // value would reach the log.
        const bool secret = strcasecmp(name.c_str(), "Authorization") == 0 ||
                            strcasecmp(name.c_str(), "Proxy-Authorization") == 0 ||
                            strcasecmp(name.c_str(), "Cookie") == 0;
        line += " " + name + ": " + (secret ? std::string("(left out)") : value) + ";";
    }
    NSLog(line);
    if (_startedBlock)
        _startedBlock(nullptr);
}

void AsyncURLConnection::didReceiveResponse(const NSHTTPURLResponse& response) {
    _response = response;
    auto lengthOf = [](const std::string& text) { return static_cast<int64_t>(std::strtod(text.c_str(), nullptr)); };
    int64_t expected = -1;
    if (auto range = response.valueForHTTPHeaderField("Content-Range")) {
        const auto slash = range->find('/');
        if (slash != std::string::npos)
            expected = lengthOf(range->substr(slash + 1));
    } else if (auto length = response.valueForHTTPHeaderField("Content-Length")) {
        expected = lengthOf(*length);
    }
    if (response.valueForHTTPHeaderField("Transfer-Encoding") == std::optional<std::string>("Identity"))
        expected = _bytesReceived;
    _expectedBytes = expected > 0 ? expected : -1;
    if (dataReceived)
        dataReceived->clear();
}

void AsyncURLConnection::didReceiveData(const std::string& piece) {
    if (dataReceived)
        dataReceived->append(piece);
    _bytesReceived += static_cast<int64_t>(piece.size());
    // With 2000 bytes expected, a first piece of 500 gives 0.25 and a further 1500 gives 1.0. The
    // check also keeps the division away from the unknown length of -1.
    if (_expectedBytes > 0)
        _progressValue = static_cast<float>(static_cast<double>(_bytesReceived) / static_cast<double>(_expectedBytes));
    if (_dataReceivedBlock)
        _dataReceivedBlock(piece, _progressValue);
}

void AsyncURLConnection::didFinish(const std::optional<NSError>& error) {
    // The closure is moved out and the member cleared before the call, so completion runs at most
    // once and whatever it captured is released when this function returns.
    Complete complete = std::move(_completeBlock);
    _completeBlock = nullptr;
    if (complete)
        complete(dataReceived, _response, error);
}
