/*
 * Builds ready-made widgets as children of a parent object and later reads or changes them through
 * handles. Each builder adds one child, puts the component on it, fills in its fields and returns
 * a reference to the component or the object. The writing helpers look their handle up on each
 * call and do nothing once its target has gone, so a screen needs no checks of its own. Labels sit
 * on a child object, and the label readers find them again by the child names the builders used.
 */
#include "engine/UiBuild.h"

#include "engine/Object.h"

#include <utility>

namespace engine {

namespace {

void AddLabel(Object& widget, std::string childName, std::string label) {
    widget.AddChild(std::move(childName)).AddComponent<Text>().text = std::move(label);
}

// A destroyed child can stay in the list until the end of the frame, so it is passed over, and a
// replacement of the same name built in that frame is found instead. A child with the right name
// but no Text does not end the search. Null means no match.
const Text* ChildText(const Object& widget, std::string_view childName) {
    // Only a direct child: a label deeper down belongs to another widget.
    for (std::size_t i = 0; i < widget.childCount(); ++i)
        if (const Object& child = widget.child(i); child.name() == childName && !child.IsDestroying())
            if (const Text* text = child.GetComponent<Text>())
                return text;
    return nullptr;
}

} // namespace

Object& MakePanel(Object& parent, std::string name, bool fullScreen) {
    Object& panel = parent.AddChild(std::move(name));
    panel.AddComponent<Image>().fullScreen = fullScreen;
    return panel;
}

Text& MakeText(Object& parent, std::string name, std::string text) {
    Text& added = parent.AddChild(std::move(name)).AddComponent<Text>();
    added.text = std::move(text);
    return added;
}

Button& MakeButton(Object& parent, std::string name, std::string label) {
    Object& object = parent.AddChild(std::move(name));
    Button& button = object.AddComponent<Button>();
    AddLabel(object, "Text", std::move(label));
    return button;
}

InputField& MakeInput(Object& parent, std::string name, std::string placeholder,
                      InputField::ContentType contentType) {
    InputField& input = parent.AddChild(std::move(name)).AddComponent<InputField>();
    input.placeholder = std::move(placeholder);
    input.SetContentType(contentType);
    return input;
}

Toggle& MakeToggle(Object& parent, std::string name, std::string label, bool isOn) {
    Object& object = parent.AddChild(std::move(name));
    Toggle& toggle = object.AddComponent<Toggle>();
    toggle.SetIsOnWithoutNotify(isOn);
    AddLabel(object, "Label", std::move(label));
    return toggle;
}

Slider& MakeSlider(Object& parent, std::string name, std::string label, float min, float max, float value) {
    Object& object = parent.AddChild(std::move(name));
    Slider& slider = object.AddComponent<Slider>();
    // The range goes in before the value, so the slider takes its value with its real limits in
    // place, not its defaults.
    slider.minValue = min;
    slider.maxValue = max;
    slider.SetValueWithoutNotify(value);
    AddLabel(object, "Label", std::move(label));
    return slider;
}

Dropdown& MakeDropdown(Object& parent, std::string name, std::string label,
                       std::vector<std::string> options) {
    Object& object = parent.AddChild(std::move(name));
    Dropdown& dropdown = object.AddComponent<Dropdown>();
    dropdown.AddOptions(std::move(options));
    AddLabel(object, "Label", std::move(label));
    return dropdown;
}

Image& MakeImage(Object& parent, std::string name, std::string sprite) {
    Image& image = parent.AddChild(std::move(name)).AddComponent<Image>();
    image.sprite = std::move(sprite);
    return image;
}

Image& MakeBar(Object& parent, std::string name, float fill) {
    Image& bar = parent.AddChild(std::move(name)).AddComponent<Image>();
    bar.type = Image::Type::Filled;
    bar.SetFillAmount(fill);
    return bar;
}

// A button made here has only a "Text" child, so it is found on the second look; a widget with
// both gives "Label".
const Text* LabelTextOf(const Object& widget) {
    if (const Text* label = ChildText(widget, "Label"))
        return label;
    return ChildText(widget, "Text");
}

// The object name stands in only when no Text is found: a label whose text is empty gives an empty
// string.
std::string LabelOf(const Object& widget) {
    const Text* label = LabelTextOf(widget);
    return label ? label->text : widget.name();
}

void Show(const Handle<Object>& object, bool active) {
    if (Object* target = object.Get())
        target->SetActive(active);
}

void Show(const Handle<Button>& button, bool active) {
    if (Button* target = button.Get())
        target->gameObject().SetActive(active);
}

void Write(const Handle<Text>& label, std::string text) {
    if (Text* target = label.Get())
        target->text = std::move(text);
}

void Fill(const Handle<Image>& image, float amount) {
    if (Image* target = image.Get())
        target->SetFillAmount(amount);
}

void Picture(const Handle<Image>& image, std::string sprite) {
    if (Image* target = image.Get())
        target->sprite = std::move(sprite);
}

// Counting upwards works because Destroy leaves the child list as it is until the end of the
// frame. If children left at once, the next one would slide into index i and the loop would step
// over it.
void DestroyChildren(const Handle<Object>& parent) {
    if (Object* target = parent.Get())
        for (std::size_t i = 0; i < target->childCount(); ++i)
            Destroy(target->child(i));
}

} // namespace engine
