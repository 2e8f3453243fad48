/*
 * Decides whether a mail may be handed to a transport and keeps the pointer to the current mail
 * client. RefusalOf tests the server, the addresses and the header texts in turn and returns the
 * first reason it finds. The pointer behind CurrentMail is separate from these checks and does not
 * own the client.
 */
#include "platform/mail/MailClient.h"

#include "engine/Statics.h"

#include <algorithm>
#include <cctype>

namespace platform::mail {

namespace {

engine::Static<MailClient*> current{nullptr};

bool HasLineBreak(const std::string& text) {
    // The literal passed to find_first_of ends at its NUL, so '\0' needs a search of its own.
    return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos;
}

// A plain address, name@host, with nothing that would break out of "<...>" on the SMTP command line.
bool IsAddress(const std::string& address) {
    // Exactly one '@' with text on both sides: "@host", "name@" and "a@b@c" all fail.
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    return std::none_of(address.begin(), address.end(), [](unsigned char c) {
        return c <= ' ' || c >= 0x7F || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '\\';
    });
}

// Without ':', '/' and '@' the text cannot add a port, path or user to a URL; an IPv6 literal is
// refused as well.
bool IsHost(const std::string& host) {
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
}

} // namespace

std::string RefusalOf(const MailServer& server, const MailMessage& message) {
    if (!IsHost(server.host))
        return "the mail host is not a host name or address";
    if (server.port < 1 || server.port > 65535)
        return "the mail port " + std::to_string(server.port) + " is out of range";
    if (!IsAddress(message.from))
        return "the sender is not a mail address";
    if (message.to.empty())
        return "the mail has no recipient";
    for (const auto& to : message.to)
        if (!IsAddress(to))
            return "a recipient is not a mail address";
    if (HasLineBreak(message.subject))
        return "the subject holds a line break";
    for (const auto& attachment : message.attachments)
        if (HasLineBreak(attachment.fileName) || HasLineBreak(attachment.contentType) ||
            attachment.fileName.find('"') != std::string::npos)
            return "an attachment's name or type holds a line break or a quote";
    return {};
}

MailClient* CurrentMail() {
    return *current;
}

void SetCurrentMail(MailClient* client) {
    *current = client;
}

} // namespace platform::mail
