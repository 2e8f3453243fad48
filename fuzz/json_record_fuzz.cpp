// Feeds arbitrary bytes to the JSON readers: the first byte chooses the one reader the rest goes to
// (the parser, a record, the {"Items":[...]} helper of records or of numbers), so that each execution
// reads once. Besides never crashing or throwing, whatever reads without error must write text that
// reads back to the same text: otherwise saving data the backend sent would change it.
#include "engine/JsonHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_records {

enum class Kind : std::int16_t { None, Fire, Ice };

struct Part {
    float scale = 1.0f;
    std::vector<int> values;
};
RECORD_JSON(Part, scale, values)

struct Sample {
    std::string name;
    Kind kind = Kind::None;
    unsigned count = 0;
    double ratio = 0.0;
    float speed = 0.5f;
    bool active = false;
    Part part;
    std::vector<Part> parts;
    std::vector<Kind> kinds;
    engine::Json extra;
};
RECORD_JSON(Sample, name, kind, count, ratio, speed, active, part, parts, kinds, extra)

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Writing wraps a bare array in {"Items":...}, one level deeper than what was read.
bool TooDeep(const std::string& error) {
    return error.find("nested deeper") != std::string::npos;
}

template <class T> void CheckHelper(std::string_view text) {
    const auto items = engine::JsonHelper::FromJson<T>(text);
    if (!items.ok())
        return;
    const std::string written = engine::JsonHelper::ToJson(items.value());
    const auto again = engine::JsonHelper::FromJson<T>(written);
    Check(again.ok() || TooDeep(again.error()));
    if (again.ok())
        Check(engine::JsonHelper::ToJson(again.value()) == written);
}

void CheckJson(std::string_view text) {
    if (const auto json = engine::ParseJson(text); json.ok()) {
        const auto again = engine::ParseJson(engine::DumpJson(json.value()));
        Check(again.ok() && again.value() == json.value());
    }
}

void CheckRecord(std::string_view text) {
    if (const auto sample = engine::ReadRecord<Sample>(text); sample.ok()) {
        const std::string written = engine::WriteRecord(sample.value());
        const auto again = engine::ReadRecord<Sample>(written);
        Check(again.ok() && engine::WriteRecord(again.value()) == written);
    }
}

using Checker = void (*)(std::string_view);
constexpr Checker kChecks[] = {&CheckJson, &CheckRecord, &CheckHelper<Sample>, &CheckHelper<int>};

} // namespace fuzz_records

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_records;
    if (size == 0)
        return 0;
    kChecks[data[0] % std::size(kChecks)](
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
