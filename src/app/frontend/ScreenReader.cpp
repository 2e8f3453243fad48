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
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <type_traits>

namespace frontend {

using engine::Object;

// Decided once per component class.
enum class ComponentKind : std::uint8_t {
    Other,
    Board, // the battle's game controller: the board is drawn in its place
    Text,
    Skin, // what a model wears
    Image,
    AnimatedImage,
    Button,
    Toggle,
    Slider,
    Dropdown,
    Input,
    CanvasGroup,
    Canvas,
    Unit, // drawn with the board, not as loose bars and names
};

namespace {

using Kind = ComponentKind;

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

// In the order the reader tells them apart: a class that is two of these is the first.
Kind Classify(const engine::Component& component) {
    const engine::ComponentType& type = component.type();
    if (type.Is<game::GameController>(component))
        return Kind::Board;
    if (type.Is<engine::Text>(component))
        return Kind::Text;
    if (type.Is<game::UnitSkin>(component))
        return Kind::Skin;
    if (type.Is<engine::Image>(component))
        return Kind::Image;
    if (type.Is<engine::AnimatedImage>(component))
        return Kind::AnimatedImage;
    if (type.Is<engine::Button>(component))
        return Kind::Button;
    if (type.Is<engine::Toggle>(component))
        return Kind::Toggle;
    if (type.Is<engine::Slider>(component))
        return Kind::Slider;
    if (type.Is<engine::Dropdown>(component))
        return Kind::Dropdown;
    if (type.Is<engine::InputField>(component))
        return Kind::Input;
    if (type.Is<engine::CanvasGroup>(component))
        return Kind::CanvasGroup;
    if (type.Is<engine::Canvas>(component))
        return Kind::Canvas;
    if (type.Is<game::UnitView>(component))
        return Kind::Unit;
    return Kind::Other;
}

// The kind of each component class, by its id (nothing for a class not met yet).
Kind KindOf(const engine::Component& component) {
    static std::vector<std::optional<Kind>> kinds;
    const std::uint32_t id = component.type().id();
    if (id >= kinds.size())
        kinds.resize(id + 1);
    if (!kinds[id])
        kinds[id] = Classify(component);
    return *kinds[id];
}

bool IsItem(Kind kind) {
    return kind == Kind::Button || kind == Kind::Toggle || kind == Kind::Slider || kind == Kind::Dropdown ||
           kind == Kind::Input;
}

template <class T> const T& As(const engine::Component& component) {
    return static_cast<const T&>(component);
}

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
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const engine::Component& component = object.component(i);
        if (IsItem(KindOf(component)) && !component.IsDestroyed())
            return true;
    }
    return false;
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
const engine::Text* ShownText(const Object& object) {
    if (!object.activeInHierarchy() || !engine::GroupsVisible(object) || IsLabel(object))
        return nullptr;
    const auto* text = object.GetComponent<engine::Text>();
    return text && text->enabled() && !text->text.empty() ? text : nullptr;
}

// The text of the sibling right after object, if it shows one.
const engine::Text* NextSiblingText(const Object& object) {
    const Object* parent = object.parent();
    if (!parent)
        return nullptr;
    for (std::size_t i = 0; i + 1 < parent->childCount(); ++i)
        if (&parent->child(i) == &object)
            return ShownText(parent->child(i + 1));
    return nullptr;
}

// The name a number goes by when no text names it: its object's, or its parent's for a plain "Text".
std::string NameOf(const Object& object) {
    if (object.name() == "Text" && object.parent())
        return object.parent()->name();
    return object.name();
}

// Whether a live, enabled canvas group on object hides it and what lies below it.
bool HiddenByGroup(const engine::CanvasGroup& group) {
    return !group.IsDestroyed() && group.enabled() && !(group.alpha > 0);
}

} // namespace

// The watched fields as bytes, one value after another: written once after a reading, then compared
// in place at each check, which stops at the first difference.
class WatchedState {
public:
    static WatchedState Writing(std::string& state) { return WatchedState(&state, nullptr); }
    static WatchedState Checking(const std::string& state) { return WatchedState(nullptr, &state); }

    // Nothing more to compare: a difference was found.
    bool differs() const { return differs_; }
    // Checked to the end with no difference.
    bool same() const { return !differs_ && kept_ && at_ == kept_->size(); }

    void Bytes(const void* bytes, std::size_t size) {
        if (written_) {
            written_->append(static_cast<const char*>(bytes), size);
            return;
        }
        if (differs_ || kept_->size() - at_ < size || std::memcmp(kept_->data() + at_, bytes, size) != 0) {
            differs_ = true;
            return;
        }
        at_ += size;
    }
    template <class T> void Value(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    void Text(const std::string& text) {
        Value(text.size());
        Bytes(text.data(), text.size());
    }

private:
    WatchedState(std::string* written, const std::string* kept) : written_(written), kept_(kept) {}

    std::string* written_;
    const std::string* kept_;
    std::size_t at_ = 0;
    bool differs_ = false;
};

// Reads one screen; with a watch, notes what it read.
class ScreenReading {
public:
    explicit ScreenReading(ScreenWatch* watch) : watch_(watch) {}

    Screen Read(engine::Engine& engine) {
        if (watch_)
            watch_->Start(engine);
        auto& scenes = engine.scenes();
        std::vector<Layer> layers;
        auto addScene = [&](const engine::Scene& scene, std::size_t sceneIndex) {
            for (std::size_t i = 0; i < scene.rootCount(); ++i) {
                Object& root = scene.root(i);
                const auto* canvas = root.GetComponent<engine::Canvas>();
                if (canvas)
                    Watch(*canvas, Kind::Canvas);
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
        if (watch_)
            watch_->Finish();
        return std::move(screen_);
    }

private:
    // Objects are visited from the roots down, so the canvas groups above an object have been passed
    // (and would have stopped the walk) before it is reached: only its own groups are checked here.
    void Visit(Object& object) {
        if (!object.activeInHierarchy())
            return;
        bool hidden = false;
        bool unit = false;
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            const engine::Component& component = object.component(i);
            const Kind kind = KindOf(component);
            if (kind == Kind::CanvasGroup) {
                Watch(component, kind);
                hidden = hidden || HiddenByGroup(As<engine::CanvasGroup>(component));
            } else if (kind == Kind::Unit) {
                unit = true;
            }
        }
        if (hidden || unit)
            return;
        for (std::size_t i = 0; i < object.componentCount(); ++i)
            Describe(object, object.component(i));
        for (std::size_t i = 0; i < object.childCount(); ++i)
            Visit(object.child(i));
    }

    void Describe(Object& object, engine::Component& component) {
        const Kind kind = KindOf(component);
        if (kind == Kind::Other || kind == Kind::CanvasGroup || kind == Kind::Canvas)
            return;
        auto& behaviour = static_cast<engine::Behaviour&>(component);
        // A widget whose component is switched off is still drawn; it only takes no taps (IsInteractable).
        if (!behaviour.enabled() && !IsItem(kind))
            return;
        Watch(component, kind);
        switch (kind) {
        case Kind::Board: {
            const std::string board = ReadBoard();
            if (!board.empty())
                AddLines(board.substr(0, board.size() - 1));
            break;
        }
        case Kind::Text: {
            const auto& text = As<engine::Text>(component);
            if (!text.text.empty() && !IsLabel(object) && !joined_.count(&text))
                AddText(object, text.text);
            break;
        }
        case Kind::Skin: {
            const auto& skin = As<game::UnitSkin>(component);
            std::string worn;
            for (const std::string* look : {&skin.WornWeapon(), &skin.WornSkin(), &skin.WornChroma()})
                if (!look->empty())
                    worn += (worn.empty() ? "" : ", ") + *look;
            lines_.push_back({object.name() + " wears " + (worn.empty() ? "its own look" : worn)});
            break;
        }
        case Kind::Image: {
            const auto& image = As<engine::Image>(component);
            if (image.fullScreen && image.raycastTarget)
                for (Item& item : screen_.items)
                    item.blocked = true;
            if (image.type == engine::Image::Type::Filled)
                lines_.push_back(
                    {fmt::format("{}: {}%", object.name(), std::lround(image.fillAmount * 100))});
            else if (image.runtimeSprite && image.runtimeSprite->texture)
                lines_.push_back(
                    {fmt::format("{}: {}", object.name(), image.runtimeSprite->texture->description)});
            else if (image.described && !image.sprite.empty())
                lines_.push_back({fmt::format("{}: {}", object.name(), image.sprite)});
            break;
        }
        case Kind::AnimatedImage: {
            // A still surface is scenery, like a plain image; an animation playing is content.
            const auto& player = As<engine::AnimatedImage>(component);
            if (player.playing)
                lines_.push_back({fmt::format("{}: playing {}", object.name(), player.address)});
            break;
        }
        case Kind::Button: {
            const auto& button = As<engine::Button>(component);
            AddItem(ItemKind::Button, behaviour, object, button.IsInteractable(), "");
            break;
        }
        case Kind::Toggle: {
            const auto& toggle = As<engine::Toggle>(component);
            AddItem(ItemKind::Toggle, behaviour, object, toggle.IsInteractable(),
                    toggle.isOn() ? "[x] " : "[ ] ");
            break;
        }
        case Kind::Slider: {
            const auto& slider = As<engine::Slider>(component);
            AddItem(ItemKind::Slider, behaviour, object, slider.IsInteractable(), "",
                    fmt::format(" <{}> ({}..{})", Value(slider.value()), Value(slider.minValue),
                                Value(slider.maxValue)));
            break;
        }
        case Kind::Dropdown: {
            const auto& dropdown = As<engine::Dropdown>(component);
            std::string options;
            for (const auto& option : dropdown.options)
                options += (options.empty() ? "" : " | ") + option.text;
            AddItem(ItemKind::Dropdown, behaviour, object, dropdown.IsInteractable(), "",
                    fmt::format(": {} ({})", dropdown.captionText(), options));
            break;
        }
        case Kind::Input: {
            const auto& input = As<engine::InputField>(component);
            const std::string shown =
                input.text().empty()
                    ? "(" + (input.placeholder.empty() ? std::string("empty") : input.placeholder) + ")"
                    : "\"" + input.displayedText() + "\"";
            AddItem(ItemKind::Input, behaviour, object, input.IsInteractable(), "", ": " + shown);
            break;
        }
        case Kind::Other:
        case Kind::CanvasGroup:
        case Kind::Canvas:
        case Kind::Unit:
            break;
        }
    }

    void AddItem(ItemKind kind, engine::Behaviour& widget, const Object& object, bool interactable,
                 const std::string& prefix, const std::string& suffix = {}) {
        // The label may come from a child the walk does not reach (one switched off).
        if (const engine::Text* label = engine::LabelTextOf(object))
            Watch(*label, Kind::Text);
        Item item;
        item.number = static_cast<int>(screen_.items.size()) + 1;
        item.kind = kind;
        item.widget = engine::Handle<engine::Behaviour>(&widget);
        item.label = engine::LabelOf(object);
        item.interactable = interactable;
        lines_.push_back({prefix + item.label, static_cast<int>(screen_.items.size()), suffix});
        screen_.items.push_back(std::move(item));
    }

    // A caption ("Latency:") takes the text after it onto its line; a number takes the one or two words
    // before it as its label ("HP: 300"), else the name of its object ("Gold: 1000").
    void AddText(const Object& object, const std::string& text) {
        const engine::Text* next = NextSiblingText(object);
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

    void Watch(const engine::Component& component, Kind kind) {
        if (watch_)
            watch_->Add(component, kind);
    }

    ScreenWatch* watch_;
    Screen screen_;
    std::set<const engine::Text*> joined_; // printed on the line of the text before them
    std::vector<Line> lines_;              // of the layer being read
    std::vector<Line> printed_;            // of every layer so far
};

void ScreenWatch::Start(engine::Engine& engine) {
    read_ = false;
    changeCount_ = engine.changeCount();
    watched_.clear();
}

void ScreenWatch::Finish() {
    state_.clear();
    WatchedState state = WatchedState::Writing(state_);
    Write(state);
    read_ = true;
}

bool ScreenWatch::Unchanged(engine::Engine& engine) {
    // With the count unchanged no object or component went away, so every one watched is still there.
    if (!read_ || engine.changeCount() != changeCount_)
        return false;
    WatchedState state = WatchedState::Checking(state_);
    Write(state);
    return state.same();
}

// The fields of each watched component that the screen's text depends on and that the game may write
// without a setter; what setters change steps the count as well.
void ScreenWatch::Write(WatchedState& state) const {
    for (const Watched& watched : watched_) {
        if (state.differs())
            return;
        const engine::Component& component = *watched.component;
        switch (watched.kind) {
        case Kind::Board:
            state.Text(ReadBoard());
            break;
        case Kind::Text:
            state.Text(As<engine::Text>(component).text);
            break;
        case Kind::Skin: {
            const auto& skin = As<game::UnitSkin>(component);
            state.Text(skin.WornWeapon());
            state.Text(skin.WornSkin());
            state.Text(skin.WornChroma());
            break;
        }
        case Kind::Image: {
            const auto& image = As<engine::Image>(component);
            state.Value(image.fullScreen);
            state.Value(image.raycastTarget);
            state.Value(image.type);
            state.Value(image.fillAmount);
            state.Value(image.described);
            state.Text(image.sprite);
            state.Value(image.runtimeSprite.get());
            break;
        }
        case Kind::AnimatedImage: {
            const auto& player = As<engine::AnimatedImage>(component);
            state.Value(player.playing);
            state.Text(player.address);
            break;
        }
        case Kind::Button:
            state.Value(As<engine::Button>(component).interactable);
            break;
        case Kind::Toggle:
            state.Value(As<engine::Toggle>(component).interactable);
            state.Value(As<engine::Toggle>(component).isOn());
            break;
        case Kind::Slider: {
            const auto& slider = As<engine::Slider>(component);
            state.Value(slider.interactable);
            state.Value(slider.value());
            state.Value(slider.minValue);
            state.Value(slider.maxValue);
            break;
        }
        case Kind::Dropdown: {
            const auto& dropdown = As<engine::Dropdown>(component);
            state.Value(dropdown.interactable);
            state.Text(dropdown.captionText());
            state.Value(dropdown.options.size());
            for (const auto& option : dropdown.options)
                state.Text(option.text);
            break;
        }
        case Kind::Input: {
            const auto& input = As<engine::InputField>(component);
            state.Value(input.interactable);
            state.Value(input.contentType());
            state.Text(input.text());
            state.Text(input.placeholder);
            break;
        }
        case Kind::CanvasGroup: {
            const auto& group = As<engine::CanvasGroup>(component);
            state.Value(group.alpha);
            state.Value(group.interactable);
            break;
        }
        case Kind::Canvas:
            state.Value(As<engine::Canvas>(component).sortingOrder);
            break;
        case Kind::Other:
        case Kind::Unit:
            break;
        }
    }
}

Screen ReadScreen(engine::Engine& engine, ScreenWatch* watch) {
    return ScreenReading(watch).Read(engine);
}

} // namespace frontend
