#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A small SMTP submission server on a free loopback port, on its own thread, for tests of the mail
// client: EHLO, STARTTLS (OpenSSL, with a throwaway self-signed certificate for 127.0.0.1 and
// "localhost" made at start), AUTH PLAIN and LOGIN (only after STARTTLS, as real servers do), MAIL FROM,
// RCPT TO, DATA, RSET, NOOP, QUIT. One session at a time; every read has a deadline and the server
// stops promptly, so a test never hangs on it.
class LocalSmtpServer {
public:
    struct Options {
        std::string username = "reports@orrindale.test";
        std::string password = "correct horse battery";
    };
    struct Mail {
        std::string from;
        std::vector<std::string> to;
        std::string authenticatedAs;
        bool overTls = false;
        std::string data; // the message as sent, dot-stuffing undone, CRLF line ends
    };
    struct Part {
        std::string headers; // the part's header block
        std::string content; // decoded (quoted-printable or base64)
    };

    LocalSmtpServer();
    explicit LocalSmtpServer(Options options);
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    // False, with nothing listening, when no port, key or certificate could be had.
    bool Start();
    int port() const { return port_; }
    // The PEM file of the server's certificate: the one CA a client must trust to reach it.
    const std::filesystem::path& caFile() const { return caFile_; }
    // A certificate for the same names that the server does not hold: trusting it alone must fail.
    const std::filesystem::path& otherCaFile() const { return otherCaFile_; }

    std::vector<Mail> mails() const;
    // Sessions whose TLS handshake failed.
    int failedHandshakes() const { return failedHandshakes_.load(); }

    // The value of a header of a message or part (unfolded), empty when absent.
    static std::string HeaderOf(const std::string& headers, const std::string& name);
    // The parts of a multipart message, their contents decoded; the whole body as one part otherwise.
    static std::vector<Part> PartsOf(const std::string& data);

private:
    struct Tls;
    class Session;
    void Serve();

    Options options_;
    std::unique_ptr<Tls> tls_;
    std::filesystem::path folder_;
    std::filesystem::path caFile_;
    std::filesystem::path otherCaFile_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> failedHandshakes_{0};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
};

} // namespace testing_support
