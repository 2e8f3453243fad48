#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy scripts of the player's campaign, kept in the read-only data "Campaign" as
// {"Chapters":[{"name":"Chapter1","tasks":[...],...,"completed":false,"started":false,"progress":0},...]}.
// The chapters come from the content section "campaign" ({"Chapters":[{"name":..,"tasks":[task, ...]}]},
// 0 to 1000 task records; other members of a chapter, such as its "reward" table, are copied as they are).
// A chapter is completed when progress reaches the number of its tasks; its reward is then paid once, by
// the rule of the mission claims (a currency to its balance, "Item" to the inventory, another code is a
// picture only).
//
// "CreateCampaign" (no argument) writes the document when the player has none and answers true; a player
//   who has one keeps it and gets false.
// "StartChapter" (the JSON text of a protocol::ChapterBody with an empty progress) marks the chapter
//   started; refused for a player without a campaign (kNoCampaign), an unknown chapter
//   (kChapterNotFound), one with an earlier chapter still open (kChapterLocked, naming that earlier
//   chapter) or a completed one (kChapterCompleted). Starting a started chapter changes nothing.
//   Answers the chapter.
// "UpdateCampaign" (a ChapterBody with progress "1") counts one finished task of a started chapter; the
//   chapter is completed once its tasks are all done. Refused without a campaign, for an unknown chapter,
//   one not started (kChapterNotStarted) or completed. Answers the chapter.
// A refusal is the JSON text of a protocol::ResponseBody {error true, errorMessage: the text, ": " and
// the chapter it is about} and changes nothing. A malformed argument and content without a usable
// "campaign" section are script errors, which change nothing either.
constexpr std::string_view kCreateCampaign = "CreateCampaign";
constexpr std::string_view kStartChapter = "StartChapter";
constexpr std::string_view kUpdateCampaign = "UpdateCampaign";
constexpr std::string_view kCampaignKey = "Campaign";
constexpr std::string_view kNoCampaign = "The campaign has not been created";
constexpr std::string_view kChapterNotFound = "There is no such chapter";
constexpr std::string_view kChapterLocked = "Finish the chapter before this one first";
constexpr std::string_view kChapterNotStarted = "The chapter has not been started";
constexpr std::string_view kChapterCompleted = "The chapter is completed";

void RegisterCampaignFunctions(SandboxBackend& backend);

} // namespace sandbox
