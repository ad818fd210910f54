#pragma once
// A URL connection that reports through closures on the main thread: before
// each request goes out (the first and each redirection), for every piece
// of the answer with a progress fraction, and once at the end with the
// collected body, the response and the error.
//
// The expected length comes from "Content-Range" (the number after "/"),
// else "Content-Length"; a length of 0 or less, or none, is unknown (-1) and
// progress then stays 0. Bytes are counted in 64 bits. The request's header
// fields are logged without the values of authorization and cookie fields.
// TLS peers are always verified; a peer that fails ends the connection with
// the error.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/NSError.h"
#include "net/NSURLRequest.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class AsyncURLConnection : public Object {
    OBJECT_CLASS(AsyncURLConnection, Object)
public:
    using ModifyRequest = std::function<void(NSURLRequest& request)>;
    using Started = std::function<void(Object* nothing)>;
    using Complete = std::function<void(const std::optional<std::string>& body,
                                        const std::optional<NSHTTPURLResponse>& response,
                                        const std::optional<NSError>& error)>;
    using DataReceived = std::function<void(const std::string& piece, float progress)>;

    static Ref<AsyncURLConnection> request(NSURLRequest request, Started started, Complete complete);
    static Ref<AsyncURLConnection> request(NSURLRequest request, ModifyRequest modify, Started started,
                                           Complete complete);
    static Ref<AsyncURLConnection> request(NSURLRequest request, Started started, Complete complete,
                                           DataReceived dataReceived);
    static Ref<AsyncURLConnection> request(NSURLRequest request, ModifyRequest modify, Started started,
                                           Complete complete, DataReceived dataReceived);

    // Records the URL, lets `modify` change the request, then starts it.
    void initWithRequest(NSURLRequest request, ModifyRequest modify, Started started, Complete complete,
                         DataReceived dataReceived);

    void setCollectData(bool collect);
    bool collectData() const { return dataReceived.has_value(); }
    const std::optional<NSHTTPURLResponse>& response() const { return _response; }
    const std::string& stringURLRequest() const { return _stringURLRequest; }
    int64_t bytesReceived() const { return _bytesReceived; }
    float progressValue() const { return _progressValue; }
    int64_t expectedBytes() const { return _expectedBytes; }

    // The steps of the connection, in the order they happen.
    void willSendRequest(const std::string& url, const HTTPHeaderFields& fields);
    void didReceiveResponse(const NSHTTPURLResponse& response);
    void didReceiveData(const std::string& piece);
    void didFinish(const std::optional<NSError>& error);

private:
    std::optional<std::string> dataReceived;
    Started _startedBlock;
    Complete _completeBlock;
    DataReceived _dataReceivedBlock;
    int64_t _bytesReceived = 0;
    float _progressValue = 0;
    int64_t _expectedBytes = -1;
    std::optional<NSHTTPURLResponse> _response;
    std::string _stringURLRequest;
};
