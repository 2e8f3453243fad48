#pragma once

#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Handle.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

#include <string>
#include <vector>

namespace engine {

class Object;

// Helpers that keep scene builders short. Each makes a child of parent named name. A widget with a
// label keeps it in a child "Label" with a Text (a button: in a child "Text").

// An object with an Image backdrop; fullScreen marks it as covering the whole screen.
Object& MakePanel(Object& parent, std::string name, bool fullScreen = true);
Text& MakeText(Object& parent, std::string name, std::string text);
Button& MakeButton(Object& parent, std::string name, std::string label);
InputField& MakeInput(Object& parent, std::string name, std::string placeholder,
                      InputField::ContentType contentType = InputField::ContentType::Standard);
Toggle& MakeToggle(Object& parent, std::string name, std::string label, bool isOn);
Slider& MakeSlider(Object& parent, std::string name, std::string label, float min, float max, float value);
Dropdown& MakeDropdown(Object& parent, std::string name, std::string label, std::vector<std::string> options);
Image& MakeImage(Object& parent, std::string name, std::string sprite);
// A Filled image showing fill (clamped to 0..1).
Image& MakeBar(Object& parent, std::string name, float fill);

// A widget's label: the text of its child "Label", else of its child "Text", else its object name.
std::string LabelOf(const Object& widget);
// The Text the label comes from, if one does.
const Text* LabelTextOf(const Object& widget);

// Writes through a widget reference that may have gone (a destroyed widget is left alone).
void Show(const Handle<Object>& object, bool active);
// The button's whole object.
void Show(const Handle<Button>& button, bool active);
void Write(const Handle<Text>& label, std::string text);
void Fill(const Handle<Image>& image, float amount);
void Picture(const Handle<Image>& image, std::string sprite);
// Destroys every child of parent (at the end of the frame).
void DestroyChildren(const Handle<Object>& parent);

} // namespace engine
