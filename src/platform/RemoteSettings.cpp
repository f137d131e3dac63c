/*
 * Turns the text of a settings document into a key-to-string map, or into an error message at the
 * first thing that does not fit.
 */
#include "platform/RemoteSettings.h"

#include "platform/Json.h"

namespace platform {

SettingsDocument ParseSettingsDocument(const std::string& text) {
    SettingsDocument doc;
    json::ParseResult parsed = json::Parse(text);
    if (!parsed.Ok()) {
        doc.mError = "not JSON: " + parsed.mError.mMessage;
        return doc;
    }
    if (!parsed.mValue->IsObject()) {
        doc.mError = "not a JSON object";
        return doc;
    }
    for (const auto& [key, value] : parsed.mValue->Members()) {
        if (!value.IsString()) {
            doc.mError = "the value of \"" + key + "\" is not a string";
            return doc;
        }
        // mOk stays false until the loop ends, so a refused document may still hold the pairs read
        // before the bad one.
        doc.mValues[key] = value.AsString();
    }
    doc.mOk = true;
    return doc;
}

} // namespace platform
