#pragma once
// The result of reading a value from untrusted text: the value, or why there is none.
#include <optional>
#include <string>
#include <utility>

namespace Quarn::Vexil::Tollaro {

template <class T>
struct Parsed {
    std::optional<T> mValue;
    std::string mError; // empty when mValue holds

    bool Ok() const { return mValue.has_value(); }

    static Parsed Success(T value) { return Parsed{std::move(value), {}}; }
    static Parsed Failure(std::string why) { return Parsed{std::nullopt, std::move(why)}; }
};

} // namespace Quarn::Vexil::Tollaro
