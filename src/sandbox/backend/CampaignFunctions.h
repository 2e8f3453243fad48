#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy scripts of the player's campaign, kept in the read-only data "Campaign" as
// {"Chapters":[{"name":"Chapter1","tasks":3,...,"completed":false,"started":false,"progress":0},...]}.
// The chapters come from the content section "campaign" ({"Chapters":[{"name":..,"tasks":N,...}]}, N >= 1;
// other members of a chapter, such as its "reward" table, are copied as they are).
//
// "CreateCampaign" (no argument) writes the document when the player has none and answers true; a player
//   who has one keeps it and gets false.
// "StartChapter" (the JSON text of a protocol::ChapterBody with an empty progress) marks the chapter
//   started; refused for an unknown chapter, a completed one, or one with an earlier chapter still
//   open. Starting a started chapter changes nothing. Answers the chapter.
// "UpdateCampaign" (a ChapterBody with progress "1") counts one finished task of a started chapter; the
//   chapter is completed once its tasks are all done. Refused for a chapter not started or completed.
//   Answers the chapter.
// Refusals are script errors and change nothing; so are a malformed argument, a missing campaign and
// content without a usable "campaign" section.
constexpr std::string_view kCreateCampaign = "CreateCampaign";
constexpr std::string_view kStartChapter = "StartChapter";
constexpr std::string_view kUpdateCampaign = "UpdateCampaign";
constexpr std::string_view kCampaignKey = "Campaign";

void RegisterCampaignFunctions(SandboxBackend& backend);

} // namespace sandbox
