/*
 * Holds a connection to a fixed script of inputs, read from the sandbox content together with its
 * layout. The constructor checks both and keeps either the whole battle or just the reason it was
 * refused. Fits decides whether a request gets this battle, Begin puts a connection at the first
 * input, and Take compares each attempt with the input that comes next. Scripted inputs and client
 * commands both become TutorialInput to make that comparison possible.
 */
#include "sandbox/gameserver/TutorialBattle.h"

#include "engine/Log.h"
#include "protocol/NetworkAgentCommands.h"
#include "sandbox/gameserver/BattleSetup.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <utility>

namespace sandbox::gameserver {

using engine::Json;
using platform::netlib::ConnectionId;
using Commands = protocol::NetworkAgentCommands;
using Kind = TutorialInput::Kind;

namespace {

constexpr std::array<std::pair<Kind, std::string_view>, 4> kKindNames{
    {{Kind::Click, "click"},
     {Kind::EndTurn, "endTurn"},
     {Kind::HighlightSkill, "highlightSkill"},
     {Kind::ActivateSkill, "activateSkill"}}};

std::optional<std::int32_t> IntegerOf(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    // Read as 64 bits first, so that 2147483648 is turned away here instead of being cut to a
    // negative 32-bit value.
    const auto value = found->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Why the layout cannot carry the path; empty when it can.
std::string LayoutProblem(const protocol::LevelDetails& layout) {
    if (layout.gameMode != protocol::GameMode::Tutorial)
        return fmt::format("its layout is of game mode {}", static_cast<int>(layout.gameMode));
    const BattleBoard board(BattleSetup::Rows(layout), BattleSetup::Columns(layout));
    const auto sensible = [](std::int32_t side) { return side >= 1 && side <= BattleSetup::kMaxBoardSide; };
    if (!sensible(board.rows()) || !sensible(board.columns()))
        return fmt::format("its board is {} by {} cells", board.rows(), board.columns());
    if (layout.alliedTeam.empty() || layout.enemyTeam.empty())
        return "a team of its layout is empty";
    for (const auto* team : {&layout.alliedTeam, &layout.enemyTeam})
        for (const protocol::LevelCharacterData& unit : *team) {
            // A position's x is the row and its y the column. Fractions are cut toward zero, so
            // (2.7, 1.2) stands on row 2, column 1.
            const BoardCell cell{static_cast<std::int32_t>(std::trunc(unit.position.x)),
                                 static_cast<std::int32_t>(std::trunc(unit.position.y))};
            if (!board.Contains(cell))
                return fmt::format("{} stands off the board", unit.name.value_or("a unit"));
        }
    return {};
}

std::optional<TutorialInput> ReadInput(const Json& entry, const BattleBoard& board) {
    if (!entry.is_object() || !entry.contains("input") || !entry["input"].is_string())
        return std::nullopt;
    const std::string name = entry["input"].get<std::string>();
    for (const auto& [kind, text] : kKindNames) {
        if (name != text)
            continue;
        TutorialInput input{kind, {}};
        // Only a click carries a cell. The other kinds keep the default one, as TutorialInput::Of
        // does too, so the cell cannot set two such inputs apart in Take.
        if (kind != Kind::Click)
            return input;
        const auto row = IntegerOf(entry, "row");
        const auto column = IntegerOf(entry, "column");
        if (!row || !column || !board.Contains({*row, *column}))
            return std::nullopt;
        input.cell = {*row, *column};
        return input;
    }
    return std::nullopt;
}

} // namespace

std::string TutorialInput::ToString() const {
    for (const auto& [each, text] : kKindNames)
        if (each == kind)
            return kind == Kind::Click ? fmt::format("{}({},{})", text, cell.row, cell.column)
                                       : std::string(text);
    return "unknown";
}

// Picks the kind by the command's hash. Arguments matter only for a cell click, which needs
// exactly two integers, row then column; any other command gives nothing.
std::optional<TutorialInput> TutorialInput::Of(std::uint16_t hash, const Json& arguments) {
    if (hash == Commands::kServerEndTurn.hash)
        return TutorialInput{Kind::EndTurn, {}};
    if (hash == Commands::kServerHighlightSkill.hash)
        return TutorialInput{Kind::HighlightSkill, {}};
    if (hash == Commands::kServerActivateSkill.hash)
        return TutorialInput{Kind::ActivateSkill, {}};
    if (hash != Commands::kServerCellClicked.hash || !arguments.is_array() || arguments.size() != 2 ||
        !arguments[0].is_number_integer() || !arguments[1].is_number_integer())
        return std::nullopt;
    return TutorialInput{Kind::Click, {arguments[0].get<std::int32_t>(), arguments[1].get<std::int32_t>()}};
}

TutorialBattle::TutorialBattle(const Json& content) {
    // Drops whatever was read so far, so a failure at a late input leaves no half script behind,
    // only the reason that Fits logs.
    const auto fail = [this](std::string why) {
        problem_ = std::move(why);
        layout_.reset();
        inputs_.clear();
    };
    const Json* section = nullptr;
    // When the content is no object, content.end() takes the place of the search result, so one
    // comparison covers that case and a missing section.
    if (const auto tutorial = content.is_object() ? content.find(kSection) : content.end();
        tutorial != content.end() && tutorial->is_object())
        if (const auto entry = tutorial->find(kEntry); entry != tutorial->end())
            section = &*entry;
    if (!section) {
        fail("the sandbox content has no \"tutorialBattle\" in its section \"tutorial\"");
        return;
    }
    if (!section->is_object() || !section->contains("layout") || !section->contains("inputs")) {
        fail("\"tutorialBattle\" is not an object with a layout and inputs");
        return;
    }
    auto layout = engine::ReadRecord<protocol::LevelDetails>((*section)["layout"]);
    if (!layout) {
        fail(fmt::format("its layout does not read: {}", layout.error()));
        return;
    }
    // Has to pass before the board below is built, as the clicks are checked against these sizes.
    if (std::string why = LayoutProblem(*layout); !why.empty()) {
        fail(std::move(why));
        return;
    }
    const Json& inputs = (*section)["inputs"];
    if (!inputs.is_array() || inputs.empty()) {
        fail("its inputs are not a list of inputs");
        return;
    }
    const BattleBoard board(BattleSetup::Rows(*layout), BattleSetup::Columns(*layout));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto input = ReadInput(inputs[i], board);
        if (!input) {
            fail(fmt::format("input {} ({}) is not a known input on the board", i + 1,
                             engine::DumpJson(inputs[i])));
            return;
        }
        inputs_.push_back(*input);
    }
    // Set last, once every input has been read, so a layout here comes with a complete script of
    // at least one input.
    layout_ = std::move(layout).value();
}

// The mode is tested first so that other modes log nothing, and usable() before layout_ is read,
// because fail leaves it empty.
bool TutorialBattle::Fits(const protocol::GameServerRequest& request) const {
    if (request.gameMode != protocol::GameMode::Tutorial)
        return false;
    if (!usable()) {
        engine::Log::Error("Game server: the tutorial battle cannot be played ({}); the Tutorial battle "
                           "plays by the usual rules",
                           problem_);
        return false;
    }
    if (request.level != layout_->level) {
        engine::Log::Message("Game server: level {} of the Tutorial is not the tutorial battle's ({}); it "
                             "plays by the usual rules",
                             request.level, layout_->level);
        return false;
    }
    return true;
}

void TutorialBattle::Begin(ConnectionId connection) {
    // Beginning again on the same connection starts the script over.
    progress_[connection] = 0;
}

bool TutorialBattle::Plays(ConnectionId connection) const {
    return progress_.contains(connection);
}

std::size_t TutorialBattle::Progress(ConnectionId connection) const {
    const auto found = progress_.find(connection);
    // 0 can mean not begun or nothing taken yet; Plays tells the two apart.
    return found == progress_.end() ? 0 : found->second;
}

bool TutorialBattle::Take(ConnectionId connection, const TutorialInput& attempt, bool onSkillCell) {
    const auto found = progress_.find(connection);
    // The script binds only connections that have begun it, and only up to its last input; after
    // that each attempt passes.
    if (found == progress_.end() || found->second >= inputs_.size())
        return true;
    const TutorialInput& next = inputs_[found->second];
    // A scripted skill activation may also arrive as a click, if the caller says the cell is a
    // skill cell. The reverse does not hold: a scripted click needs that very click.
    const bool casts = next.kind == Kind::ActivateSkill && attempt.kind == Kind::Click && onSkillCell;
    if (attempt != next && !casts) {
        engine::Log::Warning("Game server refused {} of connection {}: the tutorial expects {}",
                             attempt.ToString(), connection, next.ToString());
        return false;
    }
    // Only an accepted attempt moves on; after a refusal the same input is still expected. With
    // three inputs, progress stops at 3.
    ++found->second;
    return true;
}

} // namespace sandbox::gameserver
