/*
 * Answers HTTP requests from a table of fixed responses, using one thread that polls the listener
 * and its open connections. Start takes a port and launches Serve, which gathers each connection's
 * bytes until Parse finds a whole request, records it, then replies and closes or holds the
 * connection open. The thread reads routes_ without a lock, so routes must be in place before
 * requests arrive; received_ is shared with the test under mutex_. The destructor sets stop_ and
 * joins the thread.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

namespace {

// An fd of -1 marks a connection already closed, to be removed at the end of the pass. A held one
// is still read, so its hang-up is noticed, but it is never answered.
struct Connection {
    int fd = -1;
    std::string input;
    bool held = false;
};

void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// The request in input once it is complete (headers and the body they announce).
bool Parse(const std::string& input, LocalHttpServer::Received& request) {
    const auto end = input.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    request.headers = input.substr(0, end);
    // Stays 0 when no length is announced, so such a request is complete at its blank line.
    std::size_t length = 0;
    for (std::string_view key : {"Content-Length:", "content-length:"})
        if (const auto at = request.headers.find(key); at != std::string::npos)
            length = std::strtoul(request.headers.c_str() + at + key.size(), nullptr, 10);
    if (input.size() < end + 4 + length)
        return false;
    request.body = input.substr(end + 4, length);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET" and the path "/a".
    // A query string stays in the path and so takes part in the route lookup.
    const auto space = request.headers.find(' ');
    const auto space2 = request.headers.find(' ', space + 1);
    request.method = request.headers.substr(0, space);
    request.path = request.headers.substr(space + 1, space2 - space - 1);
    return true;
}

} // namespace

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer() {
    // Serve polls the listener, so the thread is joined before the listener is closed; Serve
    // itself closes the connections it still holds.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void LocalHttpServer::Route(const std::string& path, struct Route route) {
    routes_[path] = std::move(route);
}

bool LocalHttpServer::Start() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back for Url.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LocalHttpServer::Received> LocalHttpServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void LocalHttpServer::Serve() {
    std::vector<Connection> connections;
    while (!stop_) {
        // Slot 0 is the listener and slot i belongs to connections[i - 1]. A connection accepted
        // in this pass goes to the end without a slot, so the pairing holds and it is first polled
        // in the next pass.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const Connection& connection : connections)
            fds.push_back({connection.fd, POLLIN, 0});
        // The 20 ms timeout bounds how long an idle server takes to notice stop_.
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd >= 0)
                connections.push_back(Connection{fd});
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            Connection& connection = connections[i - 1];
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(connection.fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                ::close(connection.fd);
                // Only marked here; erasing at once would shift the connections still to be
                // matched with their slots.
                connection.fd = -1;
                continue;
            }
            connection.input.append(buffer, static_cast<std::size_t>(n));
            Received request;
            if (connection.held || !Parse(connection.input, request))
                continue;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(request);
            }
            const auto found = routes_.find(request.path);
            struct Route route;
            if (found != routes_.end()) {
                route = found->second;
            } else {
                route.status = 404;
                route.body = "not found";
            }
            if (route.hold) {
                connection.held = true;
                continue;
            }
            std::string response = "HTTP/1.1 " + std::to_string(route.status) + " Status\r\n";
            if (!route.unannounced)
                response += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
            response += "Connection: close\r\n";
            for (const auto& [name, value] : route.headers)
                response += name + ": " + value + "\r\n";
            response += "\r\n" + route.body;
            SendAll(connection.fd, response);
            ::close(connection.fd);
            connection.fd = -1;
        }
        std::erase_if(connections, [](const Connection& connection) { return connection.fd < 0; });
    }
    for (const Connection& connection : connections)
        ::close(connection.fd);
}

} // namespace testing_support
