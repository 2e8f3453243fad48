#pragma once

#include "engine/Json.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/GameServerRecords.h"
#include "protocol/LevelDetails.h"
#include "sandbox/gameserver/BattleBoard.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox::gameserver {

// One player input of the first battle's path: a click on a board cell, or a button.
struct TutorialInput {
    enum class Kind { Click, EndTurn, HighlightSkill, ActivateSkill };

    Kind kind = Kind::Click;
    BoardCell cell; // a click's only
    bool operator==(const TutorialInput&) const = default;

    // "click(3,0)", "endTurn", "highlightSkill", "activateSkill".
    std::string ToString() const;
    // The input a turn command stands for: ServerCellClicked (row, column), ServerEndTurn,
    // ServerHighlightSkill, ServerActivateSkill; none for other commands and a click without its cell.
    static std::optional<TutorialInput> Of(std::uint16_t hash, const engine::Json& arguments);
};

// A new player's first battle: the tutorial's fixed board, played along one fixed path of inputs, because
// the client lays its scripted dialogue over that board, opening each part on a battle event and
// narrowing the server's highlights to one cell by their count. Read from the entry "tutorialBattle" of
// the sandbox content's section "tutorial" (assets/sandbox/tutorial.json):
//
//     {"tutorialBattle": {"layout": {...protocol::LevelDetails, as the title data "Stages" entries...},
//                         "inputs": [{"input": "click", "row": 3, "column": 0}, {"input": "endTurn"},
//                                    {"input": "highlightSkill"}, {"input": "activateSkill"}, ...]}}
//
// The whole section or nothing: a layout that does not read, a board of no sensible size, an empty team,
// an empty path or an input that does not read (unknown kind, a click off the board) leaves it unusable,
// and a Tutorial battle then plays by the rules' usual ways (logged when such a battle opens).
//
// Per connection it keeps how far the player is along the path. Owned by BattleRules; main thread only.
class TutorialBattle {
public:
    static constexpr std::string_view kSection = "tutorial";
    static constexpr std::string_view kEntry = "tutorialBattle";

    explicit TutorialBattle(const engine::Json& content);

    bool usable() const { return layout_.has_value(); }
    // Why the section is not usable; empty when it is.
    const std::string& problem() const { return problem_; }
    // Only when usable.
    const protocol::LevelDetails& layout() const { return *layout_; }
    const std::vector<TutorialInput>& inputs() const { return inputs_; }

    // Whether a battle of this request plays the tutorial: game mode Tutorial at the layout's level, with
    // the section usable. A Tutorial battle that does not is logged with the reason.
    bool Fits(const protocol::GameServerRequest& request) const;

    // The connection's player starts the path anew.
    void Begin(platform::netlib::ConnectionId connection);
    bool Plays(platform::netlib::ConnectionId connection) const;
    void Forget(platform::netlib::ConnectionId connection) { progress_.erase(connection); }
    void Clear() { progress_.clear(); }
    // How many inputs of the path the connection's player has played.
    std::size_t Progress(platform::netlib::ConnectionId connection) const;

    // True, and the path one step further, when the attempt is the path's next input; a click on a cell
    // the server marked Skill (onSkillCell) also stands for activateSkill. Else false with a logged
    // warning. Once the path is done (and for a connection not on it) every input is let through.
    bool Take(platform::netlib::ConnectionId connection, const TutorialInput& attempt, bool onSkillCell);

private:
    std::optional<protocol::LevelDetails> layout_;
    std::vector<TutorialInput> inputs_;
    std::string problem_;
    std::map<platform::netlib::ConnectionId, std::size_t> progress_;
};

} // namespace sandbox::gameserver
