/*
 * Plays an SMTP server on loopback that demands TLS and a login before it takes mail, and keeps
 * what it receives for a test to inspect. Start makes two self-signed certificates, presents the
 * first and launches Serve, which runs one Session at a time on the server's thread. A Session
 * reads commands and answers them through ReadLine and Write, which switch to TLS once ssl_ is
 * set. Finished mails go into mails_ under mutex_, and HeaderOf and PartsOf take their text apart
 * afterwards.
 */
#include "support/LocalSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxLine = 64 * 1024;
constexpr std::size_t kMaxData = 8 * 1024 * 1024;
// Covers the whole session from its construction, not each command. Sessions run one after
// another, so a silent client would otherwise keep the next one waiting.
constexpr auto kSessionLimit = std::chrono::seconds(10);

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Collects 6 bits per character and emits a byte whenever 8 are there. For "TQ==" the values 19
// and 16 make 1232, and 1232 >> 4 is 77, 'M'; the 4 bits left over are dropped.
std::string DecodeBase64(const std::string& text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        if (value < 0)
            continue; // padding and line breaks
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::string DecodeQuotedPrintable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (text.compare(i + 1, 2, "\r\n") == 0) {
            i += 2; // a soft line break
        } else if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // "=C3" becomes the single byte 0xC3; the two digits are skipped here and the '=' by
            // the loop.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // An '=' that starts neither a line break nor two hex digits is kept as it is.
            out += text[i];
        }
    }
    return out;
}

// "<address>" (with any parameters after it) to the address.
std::string Bracketed(const std::string& argument) {
    const auto open = argument.find('<');
    // The search for '>' starts at the '<', so "FROM:<x> SIZE=10" yields "x". Without a complete
    // pair the result is empty.
    const auto close = argument.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return {};
    return argument.substr(open + 1, close - open - 1);
}

EVP_PKEY* NewKey() {
    return EVP_EC_gen("P-256");
}

// Passes the certificate as both issuer and subject, since it signs itself. The "hash" value is
// computed from its public key, so the key must be set before this runs. X509_add_ext stores a
// copy, which is why the extension is freed here in either case.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A self-signed certificate for the loopback names, good from an hour ago for a day.
X509* NewCertificate(EVP_PKEY* key, long serial) {
    X509* cert = X509_new();
    if (!cert)
        return nullptr;
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // CA:TRUE lets the same certificate act as the client's trust root, and the alternative names
    // cover a connection by host name as well as by IP address.
    const bool extended = AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
                          AddExtension(cert, NID_subject_key_identifier, "hash") &&
                          AddExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Signing comes last because the signature covers the fields and extensions set above. On
    // failure the half-made certificate is freed and the caller gets null.
    if (!extended || X509_sign(cert, key, EVP_sha256()) == 0) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

bool WritePem(X509* cert, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = PEM_write_X509(file, cert) == 1;
    // fclose comes first in the condition so the file is closed even after a failed write, and an
    // error while flushing counts as a failure too.
    return std::fclose(file) == 0 && written;
}

} // namespace

// Owns the TLS context, which stays null until Start has made its certificates. As a member it is
// freed after the server's destructor body has joined the thread that uses it.
struct LocalSmtpServer::Tls {
    SSL_CTX* context = nullptr;
    ~Tls() {
        if (context)
            SSL_CTX_free(context);
    }
};

// One client's conversation, from the greeting until QUIT, a failed read or write, or the time
// limit. It owns the TLS state but not the descriptor, which Serve closes afterwards.
class LocalSmtpServer::Session {
public:
    Session(LocalSmtpServer& server, int fd)
        : server_(server), fd_(fd), deadline_(Clock::now() + kSessionLimit) {
        // Bounds the reads inside a TLS record or handshake too, where poll cannot help.
        timeval limit{2, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ~Session() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        // OpenSSL's error queue belongs to the thread, and the next session runs on the same one.
        // Leftover errors could make its SSL_get_error report a failure that is not its own.
        ERR_clear_error();
    }

    void Run() {
        if (!Write("220 localhost ESMTP orrindale-test\r\n"))
            return;
        // Built up over several commands: AUTH fills in the name, MAIL the sender, RCPT the
        // recipients and DATA the text.
        Mail mail;
        bool authenticated = false;
        std::string line;
        while (ReadLine(line)) {
            // Without a space, npos makes substr return the whole line, so a bare "QUIT" is its
            // own verb with an empty argument.
            const auto space = line.find(' ');
            const std::string verb = Upper(line.substr(0, space));
            const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
            bool written = true;
            if (verb == "EHLO") {
                // Offers what the current state permits: STARTTLS before the handshake, AUTH only
                // after it.
                written =
                    Write(std::string("250-localhost\r\n") +
                          (ssl_ ? "250-AUTH PLAIN LOGIN\r\n" : "250-STARTTLS\r\n") + "250 8BITMIME\r\n");
            } else if (verb == "HELO") {
                written = Write("250 localhost\r\n");
            } else if (verb == "STARTTLS") {
                if (ssl_) {
                    written = Write("503 5.5.1 TLS already active\r\n");
                } else {
                    // The 220 reply must leave in plain text before StartTls sets ssl_, because
                    // the client begins its handshake only after reading it.
                    if (!Write("220 2.0.0 Ready to start TLS\r\n") || !StartTls())
                        return;
                    authenticated = false;
                    mail = {};
                }
            } else if (verb == "AUTH") {
                if (!ssl_) {
                    written =
                        Write("538 5.7.11 Encryption required for requested authentication mechanism\r\n");
                } else {
                    std::string user;
                    // False means the conversation is over. Wrong credentials return true with an
                    // empty user, so the client gets the 535 and may try again; a login that was
                    // valid before is dropped.
                    if (!Authenticate(argument, user))
                        return;
                    authenticated = !user.empty();
                    mail.authenticatedAs = user;
                    written = Write(authenticated ? "235 2.7.0 Authentication successful\r\n"
                                                  : "535 5.7.8 Authentication credentials invalid\r\n");
                }
            } else if (verb == "MAIL") {
                if (!authenticated) {
                    written = Write("530 5.7.0 Authentication required\r\n");
                } else {
                    // A new MAIL starts from an empty mail, but the login lasts for the
                    // connection, so its name is carried over.
                    const std::string user = mail.authenticatedAs;
                    mail = {};
                    mail.authenticatedAs = user;
                    mail.overTls = ssl_ != nullptr;
                    mail.from = Bracketed(argument);
                    written = Write("250 2.1.0 OK\r\n");
                }
            } else if (verb == "RCPT") {
                if (mail.from.empty()) {
                    written = Write("503 5.5.1 MAIL first\r\n");
                } else {
                    mail.to.push_back(Bracketed(argument));
                    written = Write("250 2.1.5 OK\r\n");
                }
            } else if (verb == "DATA") {
                if (mail.to.empty()) {
                    written = Write("503 5.5.1 RCPT first\r\n");
                } else {
                    if (!Write("354 End data with <CR><LF>.<CR><LF>\r\n") || !ReadData(mail.data))
                        return;
                    {
                        // The test reads mails_ from another thread. Storing the mail before the
                        // 250 reply means a client that has seen the reply can rely on finding it
                        // in mails().
                        std::lock_guard lock(server_.mutex_);
                        server_.mails_.push_back(mail);
                    }
                    // With the sender empty, RCPT and then DATA are refused until a new MAIL,
                    // which also empties the text of this one.
                    mail.to.clear();
                    mail.from.clear();
                    written = Write("250 2.0.0 OK queued\r\n");
                }
            } else if (verb == "RSET") {
                mail.from.clear();
                mail.to.clear();
                written = Write("250 2.0.0 OK\r\n");
            } else if (verb == "NOOP") {
                written = Write("250 2.0.0 OK\r\n");
            } else if (verb == "QUIT") {
                Write("221 2.0.0 Bye\r\n");
                return;
            } else {
                written = Write("502 5.5.2 Command not recognized\r\n");
            }
            if (!written)
                return;
        }
    }

private:
    // Reads the mechanism's exchange; user is the authenticated name, empty for wrong credentials. False
    // when the session ended.
    bool Authenticate(const std::string& argument, std::string& user) {
        const auto space = argument.find(' ');
        const std::string mechanism = Upper(argument.substr(0, space));
        std::string initial = space == std::string::npos ? std::string() : argument.substr(space + 1);
        std::string name;
        std::string password;
        if (mechanism == "PLAIN") {
            // The client may put its response on the AUTH line or wait for an empty 334 prompt;
            // both are accepted.
            if (initial.empty() && (!Write("334 \r\n") || !ReadLine(initial)))
                return false;
            const std::string decoded = DecodeBase64(initial);
            // The text is an optional identity, a null, the name, a null and the password. For
            // "\0ann\0pw" the nulls are at 0 and 4, giving "ann" and "pw". With fewer than two
            // nulls, name and password stay empty.
            const auto first = decoded.find('\0');
            const auto second = first == std::string::npos ? first : decoded.find('\0', first + 1);
            if (second != std::string::npos) {
                name = decoded.substr(first + 1, second - first - 1);
                password = decoded.substr(second + 1);
            }
        } else if (mechanism == "LOGIN") {
            if (initial.empty() && (!Write("334 VXNlcm5hbWU6\r\n") || !ReadLine(initial)))
                return false;
            std::string secret;
            if (!Write("334 UGFzc3dvcmQ6\r\n") || !ReadLine(secret))
                return false;
            name = DecodeBase64(initial);
            password = DecodeBase64(secret);
        } else {
            // The "&& false" sends the reply and still reports the session as ended, so an unknown
            // mechanism closes the connection.
            return Write("504 5.5.4 Unrecognized authentication type\r\n") && false;
        }
        const bool valid = name == server_.options_.username && password == server_.options_.password;
        user = valid ? name : std::string();
        return true;
    }

    bool StartTls() {
        buffer_.clear(); // anything sent before the handshake is not to be trusted after it
        ssl_ = SSL_new(server_.tls_->context);
        // A client that breaks off the handshake, for instance because it rejects the certificate,
        // is counted here. ssl_ stays set after a failure and is freed by the destructor.
        if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1 || SSL_accept(ssl_) != 1) {
            ++server_.failedHandshakes_;
            return false;
        }
        return true;
    }

    bool ReadData(std::string& data) {
        std::string line;
        while (ReadLine(line)) {
            // The end mark is tested before the dot is removed. A text line that starts with a dot
            // arrives with one more in front, so ".." is stored as "." and does not end the mail.
            if (line == ".")
                return true;
            if (!line.empty() && line[0] == '.')
                line.erase(0, 1);
            // ReadLine strips the line ending, so it is put back; the header and part searches
            // later depend on it.
            data += line + "\r\n";
            if (data.size() > kMaxData)
                return false;
        }
        return false;
    }

    // One read may bring several lines or part of one. The rest stays in buffer_ for the next
    // call, and the size limit applies only while no complete line is there.
    bool ReadLine(std::string& line) {
        for (;;) {
            if (const auto end = buffer_.find("\r\n"); end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            if (buffer_.size() > kMaxLine || !Fill())
                return false;
        }
    }

    // Waits in steps of 50 ms so that stop_ and the deadline are noticed even when the client
    // sends nothing.
    bool Fill() {
        for (;;) {
            if (server_.stop_.load() || Clock::now() > deadline_)
                return false;
            // Bytes OpenSSL has already decrypted no longer show on the socket, so poll would wait
            // for data that is already here.
            if (ssl_ && SSL_pending(ssl_) > 0)
                break;
            pollfd ready{fd_, POLLIN, 0};
            const int polled = poll(&ready, 1, 50);
            if (polled < 0)
                return false;
            if (polled > 0)
                break;
        }
        char chunk[4096];
        const int read =
            ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : static_cast<int>(recv(fd_, chunk, sizeof chunk, 0));
        // Under TLS, WANT_READ only means that no full record has arrived yet: true with nothing
        // added makes ReadLine try again. Other failures and a closed connection end the session.
        if (read <= 0)
            return ssl_ && SSL_get_error(ssl_, read) == SSL_ERROR_WANT_READ;
        buffer_.append(chunk, static_cast<std::size_t>(read));
        return true;
    }

    bool Write(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const int wrote =
                ssl_ ? SSL_write(ssl_, text.data() + sent, static_cast<int>(text.size() - sent))
                     : static_cast<int>(send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL));
            if (wrote <= 0)
                return false;
            sent += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    LocalSmtpServer& server_;
    int fd_;
    Clock::time_point deadline_;
    // Null until STARTTLS; reading and writing choose between plain and TLS by it.
    SSL* ssl_ = nullptr;
    std::string buffer_;
};

LocalSmtpServer::LocalSmtpServer() : LocalSmtpServer(Options{}) {}

LocalSmtpServer::LocalSmtpServer(Options options)
    : options_(std::move(options)), tls_(std::make_unique<Tls>()) {}

// The thread is joined before its listener is closed and the certificate files are removed. The
// error_code overload keeps a failed removal from throwing out of the destructor.
LocalSmtpServer::~LocalSmtpServer() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
    if (!folder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
}

bool LocalSmtpServer::Start() {
    std::random_device random;
    // The process id and a random number keep test runs at the same time out of each other's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("orrindale-smtp-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error)
        return false;
    // The first file holds the certificate the server presents. The second is just as valid but
    // belongs to a key the server never uses, so a client that trusts only that one has to refuse
    // the connection.
    caFile_ = folder_ / "server.pem";
    otherCaFile_ = folder_ / "other.pem";

    EVP_PKEY* key = NewKey();
    EVP_PKEY* otherKey = NewKey();
    X509* cert = key ? NewCertificate(key, 1) : nullptr;
    X509* other = otherKey ? NewCertificate(otherKey, 2) : nullptr;
    bool ready = cert && other && WritePem(cert, caFile_) && WritePem(other, otherCaFile_);
    if (ready) {
        tls_->context = SSL_CTX_new(TLS_server_method());
        ready = tls_->context && SSL_CTX_use_certificate(tls_->context, cert) == 1 &&
                SSL_CTX_use_PrivateKey(tls_->context, key) == 1 &&
                SSL_CTX_check_private_key(tls_->context) == 1;
    }
    // The context holds its own references to the certificate and key, so the local ones are
    // released on success and failure alike. These functions accept null, which covers a step that
    // failed early.
    X509_free(cert);
    X509_free(other);
    EVP_PKEY_free(key);
    EVP_PKEY_free(otherKey);
    if (!ready)
        return false;

    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the context, listener and port_ are set, because the new thread uses the
    // first two at once.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void LocalSmtpServer::Serve() {
    while (!stop_.load()) {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0)
            continue;
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0)
            continue;
        // The temporary Session is destroyed at the end of this statement, so its TLS shutdown is
        // still sent before the descriptor is closed below.
        Session(*this, fd).Run();
        close(fd);
    }
}

std::vector<LocalSmtpServer::Mail> LocalSmtpServer::mails() const {
    std::lock_guard lock(mutex_);
    return mails_;
}

// Returns the first header of that name, ignoring case, with its folded lines joined: "Subject: a"
// followed by the line " b" gives "a b". A missing or blank header gives an empty string.
std::string LocalSmtpServer::HeaderOf(const std::string& headers, const std::string& name) {
    const std::string wanted = Lower(name) + ":";
    std::string value;
    bool inside = false;
    std::size_t start = 0;
    while (start < headers.size()) {
        auto end = headers.find("\r\n", start);
        // A last line without a line ending is still read; start then lies past the end and the
        // loop stops.
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(start, end - start);
        start = end + 2;
        if (line.empty())
            break; // the end of the header block
        if (inside && (line[0] == ' ' || line[0] == '\t')) {
            value += line;
            continue;
        }
        if (inside)
            break;
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            inside = true;
            value = line.substr(wanted.size());
        }
    }
    const auto first = value.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : value.substr(first);
}

// Splits one level only: a multipart inside a part stays whole as that part's content. A message
// without a boundary comes back as a single part.
std::vector<LocalSmtpServer::Part> LocalSmtpServer::PartsOf(const std::string& data) {
    auto split = [](const std::string& text) {
        const auto gap = text.find("\r\n\r\n");
        if (gap == std::string::npos)
            return Part{text, {}};
        // The headers keep their last line ending, and the blank line belongs to neither side.
        return Part{text.substr(0, gap + 2), text.substr(gap + 4)};
    };
    auto decoded = [](Part part) {
        const std::string encoding = Lower(HeaderOf(part.headers, "Content-Transfer-Encoding"));
        if (encoding == "base64")
            part.content = DecodeBase64(part.content);
        else if (encoding == "quoted-printable")
            part.content = DecodeQuotedPrintable(part.content);
        return part;
    };
    const Part message = split(data);
    const std::string type = HeaderOf(message.headers, "Content-Type");
    const auto at = type.find("boundary=");
    if (at == std::string::npos)
        return {decoded(message)};
    // 9 is the length of "boundary=". From boundary="b1"; x=y the cut at ';' and the removed
    // quotes leave b1, and the delimiter is --b1.
    std::string boundary = type.substr(at + 9);
    boundary = boundary.substr(0, boundary.find(';'));
    boundary.erase(std::remove(boundary.begin(), boundary.end(), '"'), boundary.end());
    const std::string delimiter = "--" + boundary;
    std::vector<Part> parts;
    auto start = message.content.find(delimiter);
    while (start != std::string::npos) {
        start += delimiter.size();
        // The delimiter followed by "--" closes the message; what comes after it is ignored.
        if (message.content.compare(start, 2, "--") == 0)
            break;
        start = message.content.find("\r\n", start);
        if (start == std::string::npos)
            break;
        start += 2;
        // The line break before a delimiter belongs to the delimiter, so it is not part of the
        // content. A part with no delimiter after it is left out.
        const auto end = message.content.find("\r\n" + delimiter, start);
        if (end == std::string::npos)
            break;
        parts.push_back(decoded(split(message.content.substr(start, end - start))));
        // Skips just that line break, so the next round starts exactly on the delimiter found
        // here.
        start = end + 2;
    }
    return parts;
}

} // namespace testing_support
