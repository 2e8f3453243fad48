/*
 * Converts catalog and store items between JSON and their records, and custom data between pairs
 * and text. Reading goes through a Reader that checks types and ranges, carries on after a problem
 * and keeps the first message; the read methods test it at the end, so an entry is accepted whole
 * or refused with one reason. Writing leaves out optional parts that are not set, which keeps them
 * unset when the JSON is read again. Nothing is shared between calls.
 */
#include "sandbox/backend/CatalogRecords.h"

#include <limits>
#include <optional>

namespace sandbox {

using engine::Json;
using platform::backend::CatalogItemBundleInfo;
using platform::backend::CatalogItemConsumableInfo;

namespace {

// Reads members of one object and keeps the first problem, so a bad entry is named once and whole.
class Reader {
public:
    // Holds a reference, so the JSON must outlive the reader. A value that is not an object is
    // reported at once as "expected an object"; Find then answers null for it, so the later reads
    // do nothing.
    explicit Reader(const Json& json) : json_(json) {
        if (!json.is_object())
            Fail("", "an object");
    }

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // Null means the member is missing. A member written as null is still found, and it is up to
    // the caller whether that is accepted: Text and Flag report it as a wrong type.
    const Json* Find(const char* member) const {
        if (!json_.is_object())
            return nullptr;
        const auto found = json_.find(member);
        return found == json_.end() ? nullptr : &*found;
    }

    // A missing member is no error and leaves the target at its default.
    void Text(const char* member, std::string& target) {
        if (const Json* value = Find(member)) {
            if (value->is_string())
                target = value->get<std::string>();
            else
                Fail(member, "a text");
        }
    }

    void Flag(const char* member, bool& target) {
        if (const Json* value = Find(member)) {
            if (value->is_boolean())
                target = value->get<bool>();
            else
                Fail(member, "true or false");
        }
    }

    template <class Int> std::optional<Int> Number(const Json& value, const std::string& where) {
        using Limits = std::numeric_limits<Int>;
        // Non-negative and negative numbers may be stored as different JSON kinds, so each is
        // compared in its own 64-bit type before the cast narrows it. For a 32-bit unsigned
        // target, 4294967295 passes, 4294967296 fails in the first branch and -1 in the second.
        // Fractions, even 3.0, match neither branch and fail too.
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max()))
                return static_cast<Int>(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            const auto number = value.get<std::int64_t>();
            if (number >= static_cast<std::int64_t>(Limits::min()) &&
                number <= static_cast<std::int64_t>(Limits::max()))
                return static_cast<Int>(number);
        }
        // The wording names 32-bit ranges, so another integer width would need its own text.
        Fail(where, Limits::min() < 0 ? "a 32-bit whole number" : "a whole number from 0 to 4294967295");
        return std::nullopt;
    }

    template <class Int>
    void OptionalNumber(const Json& object, const char* member, std::optional<Int>& target) {
        // A missing member leaves the target untouched, while a bad one empties it and records the
        // problem. The object test is left to the caller.
        const auto found = object.find(member);
        if (found != object.end())
            target = Number<Int>(*found, member);
    }

    // {"GD": 100, ...} in written order.
    template <class Int>
    std::vector<std::pair<std::string, Int>> Amounts(const char* member, const Json& value) {
        std::vector<std::pair<std::string, Int>> amounts;
        if (!value.is_object()) {
            Fail(member, "an object of currency code to amount");
            return amounts;
        }
        // A bad amount is skipped and reported under its full path, such as
        // "VirtualCurrencyPrices.GD". The shortened list does not get out, because the recorded
        // error refuses the whole item.
        for (auto it = value.begin(); it != value.end(); ++it)
            if (const auto amount = Number<Int>(it.value(), std::string(member) + "." + it.key()))
                amounts.emplace_back(it.key(), *amount);
        return amounts;
    }

    // Later problems are dropped once one is recorded, so callers may report freely and go on. A
    // member gives a text like "Tags" must be an array of texts; an empty member name stands for
    // the entry itself.
    void Fail(const std::string& member, const char* expected) {
        if (error_.empty())
            error_ = member.empty() ? std::string("expected ") + expected
                                    : "\"" + member + "\" must be " + expected;
    }

private:
    const Json& json_;
    // Empty means no problem so far, which is what ok() tests.
    std::string error_;
};

} // namespace

engine::Result<CatalogRecords::CatalogItem>
CatalogRecords::ReadCatalogItem(const Json& json, const std::string& catalogVersion) {
    Reader reader(json);
    CatalogItem item;
    // The version comes from the caller; one written inside the entry is not read.
    item.CatalogVersion = catalogVersion;
    reader.Text("ItemId", item.ItemId);
    reader.Text("ItemClass", item.ItemClass);
    reader.Text("DisplayName", item.DisplayName);
    reader.Text("Description", item.Description);
    reader.Text("ItemImageUrl", item.ItemImageUrl);
    if (const Json* prices = reader.Find("VirtualCurrencyPrices"))
        item.VirtualCurrencyPrices = reader.Amounts<std::uint32_t>("VirtualCurrencyPrices", *prices);
    // The record keeps custom data as text. A text is taken as it is, null becomes empty, and
    // anything else, such as an object, is stored as its JSON text.
    if (const Json* custom = reader.Find("CustomData"))
        item.CustomData = custom->is_string() ? custom->get<std::string>()
                          : custom->is_null() ? std::string()
                                              : engine::DumpJson(*custom);
    if (const Json* tags = reader.Find("Tags")) {
        if (!tags->is_array())
            reader.Fail("Tags", "an array of texts");
        else
            for (const Json& tag : *tags)
                if (tag.is_string())
                    item.Tags.push_back(tag.get<std::string>());
                else
                    reader.Fail("Tags", "an array of texts");
    }
    if (const Json* bundle = reader.Find("Bundle")) {
        CatalogItemBundleInfo info;
        if (!bundle->is_object()) {
            reader.Fail("Bundle", "an object");
        } else {
            if (const auto items = bundle->find("BundledItems"); items != bundle->end()) {
                if (!items->is_array())
                    reader.Fail("Bundle.BundledItems", "an array of item ids");
                else
                    for (const Json& id : *items)
                        if (id.is_string())
                            info.BundledItems.push_back(id.get<std::string>());
                        else
                            reader.Fail("Bundle.BundledItems", "an array of item ids");
            }
            if (const auto currencies = bundle->find("BundledVirtualCurrencies"); currencies != bundle->end())
                info.BundledVirtualCurrencies =
                    reader.Amounts<std::int32_t>("Bundle.BundledVirtualCurrencies", *currencies);
        }
        // Set even after a failure, which is harmless because the error check at the end discards
        // the item. An empty object gives a bundle with nothing in it, which differs from having
        // no bundle.
        item.Bundle = std::move(info);
    }
    if (const Json* consumable = reader.Find("Consumable")) {
        CatalogItemConsumableInfo info;
        if (!consumable->is_object()) {
            reader.Fail("Consumable", "an object");
        } else {
            reader.OptionalNumber(*consumable, "UsageCount", info.UsageCount);
            reader.OptionalNumber(*consumable, "UsagePeriod", info.UsagePeriod);
            // Either member may be missing, but one that is given must be at least 1: a UsageCount
            // of 0 is refused, not read as unlimited.
            if ((info.UsageCount && *info.UsageCount <= 0) || (info.UsagePeriod && *info.UsagePeriod <= 0))
                reader.Fail("Consumable", "positive counts and periods");
        }
        item.Consumable = info;
    }
    if (const Json* container = reader.Find("Container")) {
        platform::backend::CatalogItemContainerInfo info;
        // With a container that is not an object, end() only fills the variable; the test below
        // looks at the type first and reports it. Unlike a bundle, a container must list at least
        // one id, and an empty id is refused.
        const auto contents = container->is_object() ? container->find("ItemContents") : container->end();
        if (!container->is_object() || contents == container->end() || !contents->is_array() ||
            contents->empty())
            reader.Fail("Container", "an object with a non-empty array ItemContents of item ids");
        else
            for (const Json& id : *contents)
                if (id.is_string() && !id.get<std::string>().empty())
                    info.ItemContents.push_back(id.get<std::string>());
                else
                    reader.Fail("Container.ItemContents", "an array of item ids");
        item.Container = std::move(info);
    }
    reader.Flag("IsStackable", item.IsStackable);
    reader.Flag("IsTradable", item.IsTradable);
    // Catches a missing ItemId as well as an empty one, since Text leaves the field empty when the
    // member is absent.
    if (reader.ok() && item.ItemId.empty())
        reader.Fail("ItemId", "a non-empty text");
    if (!reader.ok())
        return engine::Error{reader.error()};
    return item;
}

Json CatalogRecords::WritePrices(const Prices& prices) {
    // Begins as an object and not as a null value, so an item without prices is written as {} and
    // can be read back as an empty list.
    Json json = Json::object();
    for (const auto& [code, amount] : prices)
        json[code] = amount;
    return json;
}

// ReadCatalogItem accepts the result, provided the item has an id and its parts keep the limits
// checked there. The version is written too, but a reader must pass it in again.
Json CatalogRecords::WriteCatalogItem(const CatalogItem& item) {
    Json json = {{"ItemId", item.ItemId},
                 {"ItemClass", item.ItemClass},
                 {"CatalogVersion", item.CatalogVersion},
                 {"DisplayName", item.DisplayName},
                 {"Description", item.Description},
                 {"ItemImageUrl", item.ItemImageUrl},
                 {"VirtualCurrencyPrices", WritePrices(item.VirtualCurrencyPrices)},
                 {"CustomData", item.CustomData},
                 {"Tags", item.Tags}};
    if (item.Bundle) {
        Json currencies = Json::object();
        for (const auto& [code, amount] : item.Bundle->BundledVirtualCurrencies)
            currencies[code] = amount;
        json["Bundle"] = {{"BundledItems", item.Bundle->BundledItems},
                          {"BundledVirtualCurrencies", std::move(currencies)}};
    }
    if (item.Consumable) {
        // Also starts as an object, so a consumable with neither count nor period still reads back
        // as a consumable.
        Json consumable = Json::object();
        if (item.Consumable->UsageCount)
            consumable["UsageCount"] = *item.Consumable->UsageCount;
        if (item.Consumable->UsagePeriod)
            consumable["UsagePeriod"] = *item.Consumable->UsagePeriod;
        json["Consumable"] = std::move(consumable);
    }
    if (item.Container)
        json["Container"] = {{"ItemContents", item.Container->ItemContents}};
    json["IsStackable"] = item.IsStackable;
    json["IsTradable"] = item.IsTradable;
    return json;
}

engine::Result<CatalogRecords::StoreItem> CatalogRecords::ReadStoreItem(const Json& json, bool& pricesGiven) {
    Reader reader(json);
    StoreItem item;
    reader.Text("ItemId", item.ItemId);
    const Json* prices = reader.Find("VirtualCurrencyPrices");
    // Tells missing prices from an empty {}, since both leave the item's price list empty. It is
    // set whether or not the entry turns out valid.
    pricesGiven = prices != nullptr;
    if (prices)
        item.VirtualCurrencyPrices = reader.Amounts<std::uint32_t>("VirtualCurrencyPrices", *prices);
    // Kept as the JSON value it is, whereas a catalog item turns its custom data into text.
    if (const Json* custom = reader.Find("CustomData"))
        item.CustomData = *custom;
    if (const Json* position = reader.Find("DisplayPosition"))
        item.DisplayPosition = reader.Number<std::uint32_t>(*position, "DisplayPosition");
    if (reader.ok() && item.ItemId.empty())
        reader.Fail("ItemId", "a non-empty text");
    if (!reader.ok())
        return engine::Error{reader.error()};
    return item;
}

Json CatalogRecords::WriteStoreItem(const StoreItem& item) {
    Json json = {{"ItemId", item.ItemId}, {"VirtualCurrencyPrices", WritePrices(item.VirtualCurrencyPrices)}};
    if (item.CustomData)
        json["CustomData"] = *item.CustomData;
    // Tests whether a position is set, not its value, so position 0 is written as well.
    if (item.DisplayPosition)
        json["DisplayPosition"] = *item.DisplayPosition;
    return json;
}

std::string CatalogRecords::CustomDataText(const CustomData& data) {
    // No data gives an empty text rather than "{}", and CustomDataFrom turns that back into no
    // data.
    if (data.empty())
        return {};
    Json json = Json::object();
    for (const auto& [key, value] : data)
        json[key] = value;
    return engine::DumpJson(json);
}

CatalogRecords::CustomData CatalogRecords::CustomDataFrom(const std::string& text) {
    CustomData data;
    if (text.empty())
        return data;
    const auto json = engine::ParseJson(text);
    // Text that is not a JSON object gives no data instead of an error, so callers cannot tell it
    // from empty data.
    if (!json || !json->is_object())
        return data;
    // Values that are not texts are left out without notice: {"a":"x","b":3} gives just the pair a
    // and x.
    for (auto it = json->begin(); it != json->end(); ++it)
        if (it.value().is_string())
            data.emplace_back(it.key(), it.value().get<std::string>());
    return data;
}

} // namespace sandbox
