/*
 * Checks requests before they are sent, shortens addresses for the log and holds the run's current
 * HTTP client. RefusalOf passes the address through LoggableUrl before quoting it, so its messages
 * can be logged too.
 */
#include "platform/http/HttpClient.h"

#include "engine/Statics.h"

#include <algorithm>
#include <cctype>

namespace platform::http {

namespace {

engine::Static<HttpClient*> current{nullptr};

bool IsSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

} // namespace

std::string LoggableUrl(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const auto scheme = shown.find("://");
    const auto start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto end = shown.find('/', start);
    const auto at = shown.substr(0, end).rfind('@');
    if (at != std::string::npos && at >= start)
        shown.erase(start, at + 1 - start);
    return shown;
}

std::string RefusalOf(const HttpRequest& request, const HttpOptions& options) {
    const std::string& url = request.url;
    const std::string shown = LoggableUrl(url); // refusals are logged
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])) ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeCharacter))
        return "the address \"" + shown + "\" has no scheme";
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(options.allowedSchemes.begin(), options.allowedSchemes.end(), scheme) ==
        options.allowedSchemes.end())
        return "the scheme \"" + scheme + "\" is not allowed";
    if (url.compare(colon, 3, "://") != 0)
        return "the address \"" + shown + "\" has no host";
    std::string authority = url.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    if (authority.empty())
        return "the address \"" + shown + "\" has no host";
    // A bracketed IPv6 host contains colons, so it ends at the bracket: "[::1]:8080" gives
    // "[::1]", while "host:80" gives "host". Without a closing bracket, npos + 1 wraps to 0 and
    // the host comes out empty, hence refused.
    std::string host = authority[0] == '[' ? authority.substr(0, authority.find(']') + 1)
                                           : authority.substr(0, authority.find(':'));
    if (host.empty() || host == "[]")
        return "the address \"" + shown + "\" has no host";
    // Digits, spaces and hyphens fail as well, since only upper-case letters pass.
    if (std::any_of(request.method.begin(), request.method.end(),
                    [](unsigned char c) { return !std::isupper(c); }) ||
        request.method.empty())
        return "the method \"" + request.method + "\" is not an upper-case token";
    return {};
}

HttpClient* CurrentHttp() {
    return *current;
}

void SetCurrentHttp(HttpClient* client) {
    *current = client;
}

} // namespace platform::http
