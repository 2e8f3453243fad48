#pragma once

#include "engine/Selectable.h"
#include "engine/UiEvent.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// A text entry. Texts are UTF-8; limits and masks count characters, not bytes.
class InputField : public Selectable {
public:
    enum class ContentType { Standard, Password, IntegerNumber, EmailAddress };

    std::string placeholder;
    // At most this many characters; 0 for no limit. Applies to texts set from then on.
    int characterLimit = 0;

    // Raised once when the text changed, with the new text.
    UiEvent<const std::string&> onValueChanged;
    // Raised by Submit, with the text.
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Keeps what the content type allows (for IntegerNumber: digits and a leading '-'), then cuts to
    // characterLimit.
    void SetText(std::string text) { Set(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

    ContentType contentType() const { return contentType_; }
    // A password field may be switched to clear text and back at run time; the text is kept as it is.
    void SetContentType(ContentType type) { contentType_ = type; }

    // What the screen shows: one '*' per character for a password, else the text.
    std::string displayedText() const;

    // Ends the edit: raises onEndEdit with the text.
    void Submit();
    // What the front end's `type` command does: SetText, then Submit. Returns false, doing nothing, when
    // the field is not interactable.
    bool Type(std::string text);

private:
    void Set(std::string text, bool notify);
    std::string Filter(std::string text) const;

    std::string text_;
    ContentType contentType_ = ContentType::Standard;
};

// The number of UTF-8 characters in text (bytes that do not continue a sequence).
std::size_t Utf8Length(std::string_view text);
// The first count UTF-8 characters of text.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

} // namespace engine
