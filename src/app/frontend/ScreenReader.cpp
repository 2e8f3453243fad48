#include "app/frontend/ScreenReader.h"

#include "app/frontend/BoardReader.h"
#include "battle/GameController.h"
#include "battle/UnitSkin.h"
#include "battle/UnitView.h"
#include "engine/AnimatedImage.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace frontend {

using engine::Object;

namespace {

// A printed line: a text, or the line of an item whose blocked mark is known only at the end.
struct Line {
    std::string text;
    int item = -1;
    std::string suffix;
    bool title = false;
};

struct Layer {
    const engine::Scene* scene;
    Object* root;
    int sortingOrder;
    std::size_t sceneIndex;
    std::size_t rootIndex;
};

std::string SceneTitle(const engine::Scene& scene, const Object& root, bool active) {
    if (scene.isPersistent())
        return "overlay " + root.name();
    return active ? scene.name() : "panel " + scene.name();
}

std::string Value(float value) {
    if (std::fabs(value - std::round(value)) < 1e-4f)
        return fmt::format("{}", static_cast<long>(std::lround(value)));
    return fmt::format("{:.2f}", value);
}

bool HasWidget(const Object& object) {
    return object.GetComponent<engine::Button>() || object.GetComponent<engine::Toggle>() ||
           object.GetComponent<engine::Slider>() || object.GetComponent<engine::Dropdown>() ||
           object.GetComponent<engine::InputField>();
}

// A Text that only labels its parent widget is printed on the widget's line.
bool IsLabel(const Object& object) {
    return (object.name() == "Label" || object.name() == "Text") && object.parent() &&
           HasWidget(*object.parent());
}

// A number as the screen shows one ("1000", "30/30", "-5"): digits and no letter.
bool IsValue(const std::string& text) {
    bool digit = false;
    for (unsigned char c : text) {
        if (std::isalpha(c) || c >= 0x80 || c == '\n')
            return false;
        digit = digit || std::isdigit(c);
    }
    return digit;
}

// What can name a number printed after it: one or two words, no digit.
bool IsWordLabel(const std::string& text) {
    if (text.empty() || text.back() == ':' || text.front() == ' ' || text.back() == ' ')
        return false;
    int spaces = 0;
    for (unsigned char c : text) {
        if (std::isdigit(c) || c == '\n')
            return false;
        spaces += c == ' ';
    }
    return spaces <= 1;
}

// The text an object shows: an enabled Text with something in it, on a visible object, that is not the
// label of a widget.
engine::Text* ShownText(Object& object) {
    if (!object.activeInHierarchy() || !engine::GroupsVisible(object) || IsLabel(object))
        return nullptr;
    auto* text = object.GetComponent<engine::Text>();
    return text && text->enabled() && !text->text.empty() ? text : nullptr;
}

// The text of the sibling right after object, if it shows one.
engine::Text* NextSiblingText(const Object& object) {
    const Object* parent = object.parent();
    if (!parent)
        return nullptr;
    for (std::size_t i = 0; i + 1 < parent->childCount(); ++i)
        if (&parent->child(i) == &object)
            return ShownText(const_cast<Object&>(parent->child(i + 1)));
    return nullptr;
}

// The name a number goes by when no text names it: its object's, or its parent's for a plain "Text".
std::string NameOf(const Object& object) {
    if (object.name() == "Text" && object.parent())
        return object.parent()->name();
    return object.name();
}

class Reader {
public:
    Screen Read(engine::Engine& engine) {
        auto& scenes = engine.scenes();
        std::vector<Layer> layers;
        auto addScene = [&](const engine::Scene& scene, std::size_t sceneIndex) {
            for (std::size_t i = 0; i < scene.rootCount(); ++i) {
                Object& root = scene.root(i);
                const auto* canvas = root.GetComponent<engine::Canvas>();
                layers.push_back({&scene, &root, canvas ? canvas->sortingOrder : 0, sceneIndex, i});
            }
        };
        // The active scene first, then the panels in load order, then what persists across scenes.
        addScene(scenes.activeScene(), 0);
        std::size_t index = 1;
        for (std::size_t i = 0; i < scenes.sceneCount(); ++i)
            if (&scenes.sceneAt(i) != &scenes.activeScene())
                addScene(scenes.sceneAt(i), index++);
        addScene(scenes.persistentScene(), index);
        std::stable_sort(layers.begin(), layers.end(),
                         [](const Layer& a, const Layer& b) { return a.sortingOrder < b.sortingOrder; });

        std::string title;
        for (const Layer& layer : layers) {
            lines_.clear();
            Visit(*layer.root);
            if (lines_.empty())
                continue;
            const std::string layerTitle =
                SceneTitle(*layer.scene, *layer.root, layer.scene == &scenes.activeScene());
            if (layerTitle != title) {
                title = layerTitle;
                printed_.push_back({fmt::format("== {} ==", title), -1, {}, true});
            }
            for (Line& line : lines_)
                printed_.push_back(std::move(line));
        }
        for (const Line& line : printed_) {
            if (line.item < 0) {
                screen_.text += (line.title ? "" : "  ") + line.text + "\n";
                continue;
            }
            const Item& item = screen_.items[line.item];
            screen_.text += fmt::format("  [{}] {}{}{}{}\n", item.number, item.blocked ? "(blocked) " : "",
                                        line.text, line.suffix, item.interactable ? "" : " (off)");
        }
        return std::move(screen_);
    }

private:
    void Visit(Object& object) {
        if (!object.activeInHierarchy() || !engine::GroupsVisible(object))
            return;
        // Units are drawn with the board, not as loose bars and names.
        if (object.GetComponent<game::UnitView>())
            return;
        for (std::size_t i = 0; i < object.componentCount(); ++i)
            Describe(object, object.component(i));
        for (std::size_t i = 0; i < object.childCount(); ++i)
            Visit(object.child(i));
    }

    void Describe(Object& object, engine::Component& component) {
        auto* behaviour = dynamic_cast<engine::Behaviour*>(&component);
        if (!behaviour || !behaviour->enabled())
            return;
        if (dynamic_cast<game::GameController*>(behaviour)) {
            const std::string board = ReadBoard();
            if (!board.empty())
                AddLines(board.substr(0, board.size() - 1));
        } else if (auto* text = dynamic_cast<engine::Text*>(behaviour)) {
            if (!text->text.empty() && !IsLabel(object) && !joined_.count(text))
                AddText(object, text->text);
        } else if (auto* skin = dynamic_cast<game::UnitSkin*>(behaviour)) {
            std::string worn;
            for (const std::string* look : {&skin->WornWeapon(), &skin->WornSkin(), &skin->WornChroma()})
                if (!look->empty())
                    worn += (worn.empty() ? "" : ", ") + *look;
            lines_.push_back({object.name() + " wears " + (worn.empty() ? "its own look" : worn)});
        } else if (auto* image = dynamic_cast<engine::Image*>(behaviour)) {
            if (image->fullScreen && image->raycastTarget)
                for (Item& item : screen_.items)
                    item.blocked = true;
            if (image->type == engine::Image::Type::Filled)
                lines_.push_back(
                    {fmt::format("{}: {}%", object.name(), std::lround(image->fillAmount * 100))});
            else if (image->described && !image->sprite.empty())
                lines_.push_back({fmt::format("{}: {}", object.name(), image->sprite)});
        } else if (auto* player = dynamic_cast<engine::AnimatedImage*>(behaviour)) {
            // A still surface is scenery, like a plain image; an animation playing is content.
            if (player->playing)
                lines_.push_back({fmt::format("{}: playing {}", object.name(), player->address)});
        } else if (auto* button = dynamic_cast<engine::Button*>(behaviour)) {
            AddItem(ItemKind::Button, *behaviour, engine::LabelOf(object), button->IsInteractable(), "");
        } else if (auto* toggle = dynamic_cast<engine::Toggle*>(behaviour)) {
            AddItem(ItemKind::Toggle, *behaviour, engine::LabelOf(object), toggle->IsInteractable(),
                    toggle->isOn() ? "[x] " : "[ ] ");
        } else if (auto* slider = dynamic_cast<engine::Slider*>(behaviour)) {
            AddItem(ItemKind::Slider, *behaviour, engine::LabelOf(object), slider->IsInteractable(), "",
                    fmt::format(" <{}> ({}..{})", Value(slider->value()), Value(slider->minValue),
                                Value(slider->maxValue)));
        } else if (auto* dropdown = dynamic_cast<engine::Dropdown*>(behaviour)) {
            std::string options;
            for (const auto& option : dropdown->options)
                options += (options.empty() ? "" : " | ") + option.text;
            AddItem(ItemKind::Dropdown, *behaviour, engine::LabelOf(object), dropdown->IsInteractable(), "",
                    fmt::format(": {} ({})", dropdown->captionText(), options));
        } else if (auto* input = dynamic_cast<engine::InputField*>(behaviour)) {
            const std::string shown =
                input->text().empty()
                    ? "(" + (input->placeholder.empty() ? std::string("empty") : input->placeholder) + ")"
                    : "\"" + input->displayedText() + "\"";
            AddItem(ItemKind::Input, *behaviour, engine::LabelOf(object), input->IsInteractable(), "",
                    ": " + shown);
        }
    }

    void AddItem(ItemKind kind, engine::Behaviour& widget, std::string label, bool interactable,
                 const std::string& prefix, const std::string& suffix = {}) {
        Item item;
        item.number = static_cast<int>(screen_.items.size()) + 1;
        item.kind = kind;
        item.widget = engine::Handle<engine::Behaviour>(&widget);
        item.label = std::move(label);
        item.interactable = interactable;
        lines_.push_back({prefix + item.label, static_cast<int>(screen_.items.size()), suffix});
        screen_.items.push_back(std::move(item));
    }

    // A caption ("Latency:") takes the text after it onto its line; a number takes the one or two words
    // before it as its label ("HP: 300"), else the name of its object ("Gold: 1000").
    void AddText(Object& object, const std::string& text) {
        engine::Text* next = NextSiblingText(object);
        if (text.back() == ':' && next && next->text.find('\n') == std::string::npos) {
            joined_.insert(next);
            lines_.push_back({text + " " + next->text});
        } else if (IsWordLabel(text) && next && IsValue(next->text)) {
            joined_.insert(next);
            lines_.push_back({text + ": " + next->text});
        } else if (IsValue(text)) {
            lines_.push_back({NameOf(object) + ": " + text});
        } else {
            AddLines(text);
        }
    }

    void AddLines(const std::string& text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const auto end = text.find('\n', start);
            lines_.push_back(
                {text.substr(start, end == std::string::npos ? std::string::npos : end - start)});
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    Screen screen_;
    std::set<const engine::Text*> joined_; // printed on the line of the text before them
    std::vector<Line> lines_;              // of the layer being read
    std::vector<Line> printed_;            // of every layer so far
};

} // namespace

Screen ReadScreen(engine::Engine& engine) {
    return Reader().Read(engine);
}

} // namespace frontend
