/*
 * New text reaches the field through Set, which filters it, ignores it if nothing changed, stores
 * it and only then notifies. Submit raises onEndEdit separately, and Type runs both in turn.
 */
#include "engine/InputField.h"

#include "engine/Changes.h"

namespace engine {

namespace {
bool ContinuesSequence(char byte) {
    // Continuation bytes look like 10xxxxxx: in "é" (C3 A9), A9 masks to 0x80 but C3 to 0xC0.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text)
        count += ContinuesSequence(byte) ? 0 : 1;
    return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ContinuesSequence(text[i]))
            continue;
        // Stops where the next character starts, so the last one kept stays whole: "éa" with count
        // 1 is cut at byte 2.
        if (seen == count)
            return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::string InputField::Filter(std::string text) const {
    if (contentType_ == ContentType::IntegerNumber) {
        // As if typed one character at a time: a '-' is taken only as the first character.
        std::string kept;
        for (char c : text)
            if ((c >= '0' && c <= '9') || (c == '-' && kept.empty()))
                kept.push_back(c);
        text = std::move(kept);
    }
    // Checked after the digit filter, so dropped characters use up no room: "a12" with limit 2
    // keeps "12".
    if (characterLimit > 0 && Utf8Length(text) > static_cast<std::size_t>(characterLimit))
        text = std::string(Utf8Prefix(text, static_cast<std::size_t>(characterLimit)));
    return text;
}

void InputField::Set(std::string text, bool notify) {
    text = Filter(std::move(text));
    // Compares the filtered text: "12x" over "12" in an integer field raises nothing.
    if (text == text_)
        return;
    text_ = std::move(text);
    NoteChange();
    if (!notify)
        return;
    // A copy: a listener that sets the text again must not change what the later listeners are given.
    const std::string value = text_;
    onValueChanged.Invoke(value);
}

void InputField::Submit() {
    const std::string value = text_;
    onEndEdit.Invoke(value);
}

std::string InputField::displayedText() const {
    if (contentType_ == ContentType::Password)
        return std::string(Utf8Length(text_), '*');
    return text_;
}

bool InputField::Type(std::string text) {
    if (!IsInteractable())
        return false;
    // Unchanged text skips onValueChanged, but Submit still raises onEndEdit.
    SetText(std::move(text));
    Submit();
    return true;
}

} // namespace engine
