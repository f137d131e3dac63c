#include "ClientMessage.h"

namespace server {

namespace {

using nlohmann::json;

// The library's own tree builder, stopped at the first error or at the nesting limit. Errors come
// here instead of being thrown: numbers beyond a double's range, bad UTF-8 and the like.
class LimitedBuilder {
public:
    LimitedBuilder(json& out, int maxDepth) : mDom(out, false), mMaxDepth(maxDepth) {}

    bool null() { return mDom.null(); }
    bool boolean(bool v) { return mDom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return mDom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return mDom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return mDom.number_float(v, s); }
    bool string(json::string_t& v) { return mDom.string(v); }
    bool binary(json::binary_t& v) { return mDom.binary(v); }
    bool start_object(std::size_t n) { return Enter() && mDom.start_object(n); }
    bool key(json::string_t& k) { return mDom.key(k); }
    bool end_object() {
        --mDepth;
        return mDom.end_object();
    }
    bool start_array(std::size_t n) { return Enter() && mDom.start_array(n); }
    bool end_array() {
        --mDepth;
        return mDom.end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        mError = "malformed JSON at byte " + std::to_string(position);
        // 406 is a number out of range: say so, it is the one a sender may not see for itself.
        if (e.id == 406) mError += " (number out of range)";
        return false;
    }

    std::string mError;

private:
    bool Enter() {
        if (++mDepth <= mMaxDepth) return true;
        mError = "nested deeper than " + std::to_string(mMaxDepth);
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> mDom;
    int mMaxDepth;
    int mDepth = 0;
};

} // namespace

ParsedMessage ParseClientMessage(std::string_view text, int maxDepth) {
    ParsedMessage r;
    json j;
    LimitedBuilder builder(j, maxDepth);
    bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) {
        r.mError = builder.mError.empty() ? "malformed JSON" : builder.mError;
        return r;
    }
    if (!j.is_object()) {
        r.mError = "a message is a JSON object";
        return r;
    }
    r.mJson = std::move(j);
    return r;
}

} // namespace server
