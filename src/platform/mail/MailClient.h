#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::mail {

// A file sent with a mail; read by the transport when it sends, so it must stay until the answer.
struct MailAttachment {
    std::filesystem::path path;
    std::string fileName; // the name the receiver sees
    std::string contentType = "text/plain; charset=utf-8";
};

struct MailMessage {
    std::string from; // a bare address: name@host
    std::vector<std::string> to;
    std::string subject;
    std::string body; // plain UTF-8 text; line breaks may be "\n"
    std::vector<MailAttachment> attachments;
};

// Where and as whom a mail goes. The password is a secret: nothing here logs it.
struct MailServer {
    std::string host;
    int port = 587;
    std::string username;
    std::string password;
    // PEM file of the certificates trusted for the server; empty: the system's trust store. The server's
    // certificate and name are always checked, and the connection must switch to TLS (STARTTLS) before
    // the credentials go.
    std::string caFile;
    double timeoutSeconds = 30;
};

struct MailResult {
    std::string error; // empty when the server took the mail
    bool ok() const { return error.empty(); }
};

// Sends mail over SMTP. Every send answers exactly once, on the main thread, never inside Send; a
// refused one too. A client destroyed with sends pending drops their answers.
class MailClient {
public:
    virtual ~MailClient() = default;
    virtual void Send(MailServer server, MailMessage message,
                      std::function<void(const MailResult&)> onDone) = 0;
};

// Why this mail may not go (no host, a port out of range, an address that is not one, a line break in a
// header); empty when it may. Guards the headers against injection by whatever text a caller passes.
std::string RefusalOf(const MailServer& server, const MailMessage& message);

// The mail client of the current run (set by the composition root; null when none).
MailClient* CurrentMail();
void SetCurrentMail(MailClient* client);

} // namespace platform::mail
