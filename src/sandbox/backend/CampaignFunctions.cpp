/*
 * Runs a player's campaign as a single JSON document in the read-only data, changed by three
 * scripts. Creation copies the chapters out of the content and adds the state members; starting
 * and updating then work on that stored copy alone, so later content changes do not reach a
 * campaign already created. Each script reads the document, changes it in memory and writes it
 * back as its last step before answering. A refusal or a failed reward returns before that write,
 * which leaves the stored campaign as it was.
 */
#include "sandbox/backend/CampaignFunctions.h"

#include "protocol/CloudBodies.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/RewardGrant.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

// The two codes tell apart script errors caused by the caller's argument from those caused by the
// content.
constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidContent = "InvalidContent";
constexpr std::size_t kMaxTasks = 1000;

// The fresh document of the content's chapters, or why there is none.
// The member of an object, or null when it has none (a const object's operator[] must not be used for
// a key that may be missing).
const Json& MemberOf(const Json& object, const char* member) {
    // Static because a reference to it is returned. Being null, it fails the callers' type tests,
    // so nested lookups can be chained without a check between them. A found member is returned by
    // reference too, so the object must outlive the result.
    static const Json kNone;
    if (!object.is_object())
        return kNone;
    const auto found = object.find(member);
    return found == object.end() ? kNone : *found;
}

// The fresh document of the content's chapters, or why there is none.
engine::Result<Json> NewCampaign(const Json& content) {
    const Json& listed = MemberOf(MemberOf(content, "campaign"), "Chapters");
    if (!listed.is_array() || listed.empty())
        return engine::Error{"the content has no \"campaign\" section with chapters"};
    Json chapters = Json::array();
    std::set<std::string> names;
    for (const Json& chapter : listed) {
        const Json& name = MemberOf(chapter, "name");
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            return engine::Error{"a campaign chapter has no name"};
        // The scripts find a chapter by its name and stop at the first match, so a second chapter
        // of the same name could not be reached.
        if (!names.insert(name.get<std::string>()).second)
            return engine::Error{"the campaign chapter " + name.get<std::string>() + " is listed twice"};
        const Json& tasks = MemberOf(chapter, "tasks");
        if (!tasks.is_array() || tasks.size() > kMaxTasks)
            return engine::Error{"the campaign chapter " + name.get<std::string>() +
                                 " needs a list of 0 to 1000 tasks"};
        for (const Json& task : tasks)
            if (!task.is_object())
                return engine::Error{"a task of the campaign chapter " + name.get<std::string>() +
                                     " is not a record"};
        // The whole chapter is copied first and the state set afterwards, so a "completed",
        // "started" or "progress" written in the content is overwritten and the player starts from
        // zero.
        Json entry = chapter;
        entry["completed"] = false;
        entry["started"] = false;
        entry["progress"] = 0;
        chapters.push_back(std::move(entry));
    }
    return Json{{"Chapters", std::move(chapters)}};
}

// The permission travels with the document so that a rewrite keeps the one stored rather than
// setting it anew.
struct Campaign {
    Json document;
    std::string permission;
};

std::optional<Campaign> ReadCampaign(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kCampaignKey);
    if (!stored)
        return std::nullopt;
    auto document = engine::ParseJson(stored->Value);
    // The object test must come first, because a text key works only on an object. On this
    // non-const document a missing "Chapters" is added as null, which then fails the array test. A
    // document rejected here counts as absent, so CreateCampaign writes a new one over it.
    if (!document || !document->is_object() || !(*document)["Chapters"].is_array())
        return std::nullopt; // only these scripts write it; anything else counts as none
    return Campaign{std::move(document).value(), stored->Permission};
}

void WriteCampaign(FunctionContext& context, const Campaign& campaign) {
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kCampaignKey,
                          engine::DumpJson(campaign.document), campaign.permission, context.now);
}

// A missing member or one that is not a boolean reads as false.
bool Flag(const Json& chapter, const char* member) {
    const auto found = chapter.find(member);
    return found != chapter.end() && found->is_boolean() && found->get<bool>();
}

// A missing member or one that is not a whole number reads as 0, so counting begins at 1.
std::int64_t Number(const Json& chapter, const char* member) {
    const auto found = chapter.find(member);
    return found != chapter.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

std::int64_t TaskCount(const Json& chapter) {
    const auto found = chapter.find("tasks");
    return found != chapter.end() && found->is_array() ? static_cast<std::int64_t>(found->size()) : 0;
}

// Marks the chapter completed and pays its reward, once: a completed chapter is never completed again.
// None when done; else the error of the grant, and the caller writes nothing.
std::optional<FunctionOutcome> Complete(FunctionContext& context, Json& chapter) {
    const auto reward = chapter.find("reward");
    // The reward is granted before the flag is set, so a refused grant leaves the chapter open and
    // the player can try again. A chapter without a "reward" is simply marked. The callers make
    // sure beforehand that it is not completed yet.
    if (reward != chapter.end())
        if (auto refused = GrantRewards(context, *reward))
            return refused;
    chapter["completed"] = true;
    return std::nullopt;
}

// A script error, for arguments and content that break the contract; Refused instead gives an
// ordinary answer for the player to read. The text reads like "CreateCampaign: it takes no
// argument".
FunctionOutcome Refuse(const char* error, std::string_view function, const std::string& reason) {
    return FunctionOutcome::Fail(error, std::string(function) + ": " + reason);
}

// What the player is told: the refusal's text, then the chapter it is about.
FunctionOutcome Refused(std::string_view message, const std::string& chapter = {}) {
    return ResponseRefusal(chapter.empty() ? std::string(message) : std::string(message) + ": " + chapter);
}

// The chapter body of the argument, with the progress the script expects.
engine::Result<protocol::ChapterBody> BodyOf(const FunctionContext& context, std::string_view progress) {
    // The steps go from the record to its fields, so the error names the first thing wrong: an
    // unreadable argument, then a missing name, then the wrong progress. StartChapter expects an
    // empty progress and UpdateCampaign expects "1".
    auto record = context.ArgumentRecord();
    if (!record)
        return engine::Error{record.error()};
    auto body = engine::ReadRecord<protocol::ChapterBody>(*record);
    if (!body)
        return engine::Error{body.error()};
    if (body->name.empty())
        return engine::Error{"the chapter's name is missing"};
    if (body->progress != progress)
        return engine::Error{"the progress must be \"" + std::string(progress) + "\", not \"" +
                             body->progress + "\""};
    return body;
}

FunctionOutcome CreateCampaign(const SandboxBackend& backend, FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return Refuse(kInvalidArgument, kCreateCampaign, "it takes no argument");
    // Checked before the content is read, so a player who has a campaign gets false even when the
    // content is unusable.
    if (ReadCampaign(context))
        return FunctionOutcome::Value(false);
    auto document = NewCampaign(backend.content());
    if (!document)
        return Refuse(kInvalidContent, kCreateCampaign, document.error());
    WriteCampaign(context, Campaign{std::move(document).value(), "Private"});
    return FunctionOutcome::Value(true);
}

FunctionOutcome StartChapter(FunctionContext& context) {
    auto body = BodyOf(context, "");
    if (!body)
        return Refuse(kInvalidArgument, kStartChapter, body.error());
    auto campaign = ReadCampaign(context);
    if (!campaign)
        return Refused(kNoCampaign);
    Json& chapters = campaign->document["Chapters"];
    const auto found = std::find_if(chapters.begin(), chapters.end(), [&](const Json& chapter) {
        return chapter.is_object() && chapter.value("name", std::string()) == body->name;
    });
    if (found == chapters.end())
        return Refused(kChapterNotFound, body->name);
    // Chapters open strictly in document order. With Chapter1 completed and Chapter2 still open, a
    // request for Chapter3 is refused and the answer names Chapter2.
    for (auto earlier = chapters.begin(); earlier != found; ++earlier)
        if (!Flag(*earlier, "completed"))
            return Refused(kChapterLocked, earlier->value("name", std::string()));
    Json& chapter = *found;
    if (Flag(chapter, "completed"))
        return Refused(kChapterCompleted, body->name);
    // A repeated start skips the write and the reward and answers the chapter as it stands,
    // progress included.
    if (!Flag(chapter, "started")) {
        chapter["started"] = true;
        // A chapter without tasks is done as soon as it starts.
        if (TaskCount(chapter) == 0)
            if (auto refused = Complete(context, chapter))
                return *refused;
        WriteCampaign(context, *campaign);
    }
    return FunctionOutcome::Value(chapter);
}

FunctionOutcome UpdateCampaign(FunctionContext& context) {
    auto body = BodyOf(context, "1");
    if (!body)
        return Refuse(kInvalidArgument, kUpdateCampaign, body.error());
    auto campaign = ReadCampaign(context);
    if (!campaign)
        return Refused(kNoCampaign);
    for (Json& chapter : campaign->document["Chapters"]) {
        if (!chapter.is_object() || chapter.value("name", std::string()) != body->name)
            continue;
        if (Flag(chapter, "completed"))
            return Refused(kChapterCompleted, body->name);
        if (!Flag(chapter, "started"))
            return Refused(kChapterNotStarted, body->name);
        // With 3 tasks and progress 2, this call makes it 3, which reaches the count and completes
        // the chapter; from progress 1 it only becomes 2. Earlier chapters need no test here,
        // since StartChapter let this one start only after they were completed.
        const std::int64_t progress = Number(chapter, "progress") + 1;
        chapter["progress"] = progress;
        if (progress >= TaskCount(chapter))
            if (auto refused = Complete(context, chapter))
                return *refused;
        // Saves the progress, the completion or both at once. A refused reward has returned above,
        // so the task just counted is not stored and the same call can be repeated.
        WriteCampaign(context, *campaign);
        return FunctionOutcome::Value(chapter);
    }
    return Refused(kChapterNotFound, body->name);
}

} // namespace

void RegisterCampaignFunctions(SandboxBackend& backend) {
    // This script alone needs the backend, for its content, which is looked up at each call and
    // not copied at registration.
    backend.RegisterCloudScript(std::string(kCreateCampaign), [&backend](FunctionContext& context) {
        return CreateCampaign(backend, context);
    });
    backend.RegisterCloudScript(std::string(kStartChapter), &StartChapter);
    backend.RegisterCloudScript(std::string(kUpdateCampaign), &UpdateCampaign);
}

} // namespace sandbox
