/*
 * Exchanges a text code for one currency amount or one catalogue item, at most once per player.
 * RedeemCode parses the argument, finds the code in the backend's content and checks the player's
 * internal data for an earlier redemption; Grant then changes the inventory and builds the reply.
 * The marker is written only after a grant without error, so a code that failed through bad
 * content can be tried again.
 */
#include "sandbox/backend/RedeemFunctions.h"

#include "protocol/CloudBodies.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <limits>
#include <string>

namespace sandbox {

namespace {

using engine::Json;
using protocol::ResultBody;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidContent = "InvalidContent";

// The client reads the reply from a string holding the record's text, as the hosted service sends.
FunctionOutcome Answer(const ResultBody& body) {
    // Wraps the text in a JSON string value; passing the parsed record instead would give the
    // client an object where it expects text.
    return FunctionOutcome::Value(Json(engine::WriteRecord(body)));
}

// A refusal is still a successful outcome: the error flag sits inside the body, so outcome.error()
// is not set.
FunctionOutcome Refusal(std::string_view message) {
    ResultBody body;
    body.error = true;
    body.errorMessage = std::string(message);
    return Answer(body);
}

// For faults in the title's content rather than the player's input; unlike Refusal it sets the
// outcome's error, which RedeemCode tests before marking the code.
FunctionOutcome BadContent(const std::string& code, const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidContent,
                                 std::string(kRedeemCode) + ": the code " + code + " " + reason);
}

// A missing member and one that is not a string both give an empty text, so callers need a single
// test.
std::string Text(const Json& grant, const char* member) {
    const auto found = grant.find(member);
    return found != grant.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A currency takes precedence: a record naming both a currency and an item grants only the
// currency. Failures must leave through BadContent, since a Refusal would look like success to
// RedeemCode and use up the code.
FunctionOutcome Grant(FunctionContext& context, const std::string& code, const Json& grant) {
    PlayerInventoryStore inventory = context.inventory();
    ResultBody body;
    if (const std::string currency = Text(grant, "currency"); !currency.empty()) {
        const auto amount = grant.find("amount");
        // Checked as 64 bits before narrowing: 1 and 2147483647 pass, while 0, 2.5 and 2147483648
        // are rejected.
        if (amount == grant.end() || !amount->is_number_integer() || amount->get<std::int64_t>() < 1 ||
            amount->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return BadContent(code, "needs a positive whole amount");
        // Can still fail with a valid amount, when the title lacks the currency or the balance
        // would pass its maximum.
        const auto added = inventory.AddCurrency(currency, amount->get<std::int32_t>());
        if (!added.ok())
            return BadContent(code, "cannot grant " + currency + ": " + added.error().message);
        body.message = {currency, amount->get<std::int32_t>(), Text(grant, "itemName")};
        if (body.message.itemName.empty())
            body.message.itemName = currency;
        return Answer(body);
    }
    const std::string catalog = Text(grant, "catalog");
    const std::string itemId = Text(grant, "itemId");
    if (catalog.empty() || itemId.empty())
        return BadContent(code, "grants neither a currency nor a catalogue item");
    const auto granted = inventory.GrantItem(catalog, itemId);
    if (!granted.ok())
        return BadContent(code, "cannot grant " + itemId + ": " + granted.error().message);
    body.message = {itemId, 1, Text(grant, "itemName")};
    // The name shown is the code's own itemName, then the catalogue's display name, then the item
    // id.
    if (body.message.itemName.empty())
        body.message.itemName = granted.value().DisplayName.empty() ? itemId : granted.value().DisplayName;
    return Answer(body);
}

FunctionOutcome RedeemCode(const SandboxBackend& backend, FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kRedeemCode) + ": " + record.error());
    auto body = engine::ReadRecord<protocol::CodeBody>(*record);
    if (!body)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kRedeemCode) + ": " + body.error());
    const std::string& code = body->redeemCode;
    const Json& content = backend.content();
    const auto codes = content.find("redeemCodes");
    // The code must match a key exactly, including case: "welcome500" does not find "WELCOME500".
    if (code.empty() || codes == content.end() || !codes->is_object() || !codes->contains(code))
        return Refusal(kUnknownCode);
    const Json& grant = (*codes)[code];
    if (!grant.is_object())
        return BadContent(code, "is not a record");
    const std::string key = std::string(kRedeemedKeyPrefix) + code;
    // Any stored value means redeemed; the time written below is not read here.
    if (context.store.GetValue(context.playFabId, DataKind::Internal, key))
        return Refusal(kCodeUsed);
    FunctionOutcome outcome = Grant(context, code, grant);
    if (!outcome.error())
        context.store.SetData(context.playFabId, DataKind::Internal, key,
                              std::to_string(SandboxStore::ToMilliseconds(context.now)), "Private",
                              context.now);
    return outcome;
}

} // namespace

void RegisterRedeemFunctions(SandboxBackend& backend) {
    // The lambda keeps a reference, so the backend must stay in place while the function can be
    // called. Content is fetched through it on each call.
    backend.RegisterCloudScript(std::string(kRedeemCode), [&backend](FunctionContext& context) {
        return RedeemCode(backend, context);
    });
}

} // namespace sandbox
