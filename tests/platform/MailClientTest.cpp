/*
 * Checks the validation that runs on a mail before it is sent: RefusalOf returns an empty string
 * for an acceptable server and message, and otherwise a text naming the offending part. No mail
 * leaves and no connection is needed.
 */
#include "platform/mail/MailClient.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::mail;

TEST(MailClientTest, RefusesWhatWouldBreakTheSmtpCommandsOrTheHeaders) {
    const MailServer server{.host = "smtp.example.org", .port = 587};
    const MailMessage good{.from = "a@example.org", .to = {"s@example.org"}, .subject = "P1 Logs"};
    // Establishes that the baseline passes, so that each refusal below is due to the one thing
    // changed.
    EXPECT_EQ(RefusalOf(server, good), "");

    struct Case {
        const char* name;
        MailServer server;
        MailMessage message;
        const char* refusal;
    };
    // Copies the good message and changes the copy, which leaves the baseline intact for the next
    // case.
    auto with = [&](auto change) {
        MailMessage message = good;
        change(message);
        return message;
    };
    // Port 65536 is one above the largest TCP port. The line breaks matter because SMTP commands
    // and mail headers end at one: the text after it in the subject would become a Bcc header of
    // its own.
    const Case cases[] = {
        {"no host", {.host = ""}, good, "host"},
        {"a host with a path", {.host = "smtp.example.org/x"}, good, "host"},
        {"port zero", {.host = "h", .port = 0}, good, "port"},
        {"port too high", {.host = "h", .port = 65536}, good, "port"},
        {"sender without @", server, with([](MailMessage& m) { m.from = "nobody"; }), "sender"},
        {"sender breaking out of <>", server, with([](MailMessage& m) { m.from = "a@b> RCPT TO:<c@d"; }),
         "sender"},
        {"no recipient", server, with([](MailMessage& m) { m.to.clear(); }), "recipient"},
        {"recipient with a line break", server, with([](MailMessage& m) { m.to = {"s@x\r\nDATA"}; }),
         "recipient"},
        {"subject with a header after it", server,
         with([](MailMessage& m) { m.subject = "P1\r\nBcc: all@example.org"; }), "subject"},
        {"attachment name with a quote", server,
         with([](MailMessage& m) { m.attachments = {{.path = "/tmp/a", .fileName = "a\".txt"}}; }),
         "attachment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks only for the name of the offending part, so the wording of a refusal may change
        // freely.
        EXPECT_NE(RefusalOf(c.server, c.message).find(c.refusal), std::string::npos)
            << RefusalOf(c.server, c.message);
    }
}

} // namespace
