#pragma once

#include "engine/Json.h"

#include <functional>
#include <map>
#include <string>

namespace game {

// Plain HTTP requests to REST endpoints outside the game backend, the answer read as JSON. The options
// are fixed here: 10 s per try; up to 3 retries 2 s apart (on the engine's real clock) after network
// errors only, never after an HTTP error status; an HTTP error status is a failure. Callbacks run on the
// main thread, from the current HTTP client. Requests are logged without headers, query or form values,
// which may carry keys: the log is mailed to support.
class RequestHandler {
public:
    using Fields = std::map<std::string, std::string>;
    using SuccessAction = std::function<void(const engine::Json&)>;
    using FailedAction = std::function<void(const std::string&)>;

    static constexpr double kTimeoutSeconds = 10;
    static constexpr long kMaxRedirects = 32;
    static constexpr int kRetries = 3;
    static constexpr double kRetryDelaySeconds = 2;

    // Sends body as JSON ("application/json"), with param as the query.
    static void RequestAPIBody(const std::string& url, const std::string& method, const Fields& headers,
                               const Fields& param, const engine::Json& body, SuccessAction successAction,
                               FailedAction failedAction);
    // A record with its JSON conversion (RECORD_JSON) as the body.
    template <class Record>
    static void RequestAPIBody(const std::string& url, const std::string& method, const Fields& headers,
                               const Fields& param, const Record& body, SuccessAction successAction,
                               FailedAction failedAction) {
        RequestAPIBody(url, method, headers, param, engine::ToJsonValue(body), std::move(successAction),
                       std::move(failedAction));
    }
    // Sends smipleForm as "application/x-www-form-urlencoded", with no query.
    static void RequestAPIForm(const std::string& url, const std::string& method, const Fields& headers,
                               const Fields& smipleForm, SuccessAction successAction,
                               FailedAction failedAction);
};

} // namespace game
