// The chat rows' translation, part of ChatController.
#include "community/ChatController.h"

#include "core/Settings.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Url.h"
#include "platform/http/HttpClient.h"

namespace game {

namespace {

using engine::Handle;
using engine::Log;

constexpr const char* kTranslationFailed = "Something went wrong with translation!";
constexpr double kTranslationTimeoutSeconds = 15;
// A reply longer than 256 * 1024 = 262144 bytes goes past the limit passed with the request.
constexpr std::size_t kMostTranslationBytes = 256 * 1024;

// The reply holds the translation in segments: [[["segment", "source", ...], ...], ...]. Every segment
// (or only the first) joined; an error when the reply is not of that shape.
engine::Result<std::string> ReadTranslation(const std::string& body, bool firstOnly) {
    // With [[["Hallo ","Hello "],["Welt","world"]]] the result is "Hallo Welt", or "Hallo " when
    // firstOnly is set. A list with no segments gives an empty translation, not an error.
    auto reply = engine::ParseJson(body);
    if (!reply)
        return engine::Error{"the reply is not JSON: " + reply.error()};
    // The order matters: the reply must be known to be a non-empty array before its element 0 is
    // looked at.
    if (!reply->is_array() || reply->empty() || !(*reply)[0].is_array())
        return engine::Error{"the reply holds no list of segments"};
    std::string translation;
    for (const auto& segment : (*reply)[0]) {
        // One bad segment fails the whole reply, so the text joined so far is dropped instead of
        // being shown as a half translation.
        if (!segment.is_array() || segment.empty() || !segment[0].is_string())
            return engine::Error{"a segment of the reply holds no text"};
        translation += segment[0].get<std::string>();
        if (firstOnly)
            break;
    }
    return translation;
}

// Asks the translation service; onText runs with the translation, failures are logged with prefix.
void Request(const std::string& sourceLang, const std::string& targetLang, const std::string& text,
             bool firstOnly, const std::string& failurePrefix,
             std::function<void(const std::string&)> onText) {
    // Without a client the error is logged and onText does not run, so the caller's text widget
    // keeps what it shows.
    platform::http::HttpClient* http = platform::http::CurrentHttp();
    if (!http) {
        Log::Error("{}no HTTP client in this run", failurePrefix);
        return;
    }
    platform::http::HttpRequest request;
    // The languages and the text are escaped one by one, so an & inside a chat message stays part
    // of q and does not start a new parameter.
    request.url = Settings::Current().translationEndpoint +
                  "/translate_a/single?client=gtx&sl=" + engine::EscapeURL(sourceLang) +
                  "&tl=" + engine::EscapeURL(targetLang) + "&dt=t&q=" + engine::EscapeURL(text);
    platform::http::HttpOptions options;
    options.timeoutSeconds = kTranslationTimeoutSeconds;
    options.maxResponseBytes = kMostTranslationBytes;
    // The handler owns copies of the prefix and the flag and takes over onText, so it does not
    // depend on the caller's strings still existing when the reply comes.
    http->Send(
        std::move(request), options,
        [firstOnly, failurePrefix, onText = std::move(onText)](const platform::http::HttpResponse& response) {
            if (!response.ok()) {
                // An empty error means a reply came with a bad status, logged for example as
                // "status 404"; otherwise the client's own error text is logged.
                Log::Error("{}{}", failurePrefix,
                           response.error.empty() ? "status " + std::to_string(response.status)
                                                  : response.error);
                return;
            }
            auto translation = ReadTranslation(response.body, firstOnly);
            if (!translation) {
                Log::Error("{}{}", failurePrefix, translation.error());
                return;
            }
            onText(translation.value());
        });
}

} // namespace

void ChatController::TranslateMessage(const std::string& message, Handle<engine::Text> outputText) {
    const std::string language = engine::Engine::Current().localization().currentLanguageCode();
    // By language and text: after a change of language a text is translated anew.
    const auto key = std::make_pair(language, message);
    // A known translation is written at once and no request is sent.
    if (auto known = knowenTranslation.find(key); known != knowenTranslation.end()) {
        if (engine::Text* output = outputText.Get())
            output->text = known->second;
        return;
    }
    // The source language is left to the service with "auto", and the segments are joined, since a
    // message can come back split into several.
    Request("auto", language, message, false, std::string(kTranslationFailed) + "\n",
            [self = Handle<ChatController>(this), key, outputText](const std::string& translation) {
                // The widget and the controller are checked apart: a row removed while the request
                // was under way still leaves its translation in the cache for the next row with
                // that text. If two requests for the same key overlap, emplace keeps the first
                // result.
                if (engine::Text* output = outputText.Get())
                    output->text = translation;
                if (ChatController* chat = self.Get())
                    chat->knowenTranslation.emplace(key, translation);
            });
}

void ChatController::Process(const std::string& sourceLang, const std::string& targetLang,
                             const std::string& sourceText, Handle<engine::Text> outputText) {
    // Unlike TranslateMessage, this takes the first segment alone and neither reads nor fills the
    // cache.
    Request(sourceLang, targetLang, sourceText, true, std::string(kTranslationFailed) + " ",
            [outputText](const std::string& translation) {
                if (engine::Text* output = outputText.Get())
                    output->text = translation;
            });
}

} // namespace game
