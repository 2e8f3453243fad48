#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A tiny HTTP/1.1 server on a free loopback port, on its own thread, for tests of the HTTP client. Each
// path has a fixed response; a held path never answers (a slow peer), until the server stops. Every
// request it reads is kept for the test to inspect.
class LocalHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool hold = false;        // never answer
        bool unannounced = false; // no Content-Length: the body ends when the connection closes
    };
    struct Received {
        std::string method;
        std::string path;
        std::string headers; // the raw header block
        std::string body;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Before any request is sent. Unknown paths answer 404 "not found".
    void Route(const std::string& path, Route route);
    // False, with nothing listening, when no port could be taken.
    bool Start();
    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    std::vector<Received> received() const;

private:
    void Serve();

    std::map<std::string, struct Route> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
};

} // namespace testing_support
