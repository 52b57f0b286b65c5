/*
 * Turns a JSON object into a Script, or into none with a reason for the first problem found. The
 * path and the optional limits are read first, then the four kinds of answer, which exclude one
 * another. Values are tested for their type before they are read, since get throws on a wrong one.
 * Unknown keys are looked for last. error is written without a null check, and only on failure.
 */
#include "script.h"

std::optional<Script> Script::fromJson(const nlohmann::ordered_json& json, QString* error) {
    auto fail = [error](const char* why) -> std::optional<Script> {
        *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (!json.is_object()) return fail("a script is a JSON object");
    Script script;
    if (!json.contains("path") || !json["path"].is_string() || json["path"].get<std::string>().empty())
        return fail("\"path\" must be a non-empty text");
    script.path = QString::fromStdString(json["path"].get<std::string>());
    // Drops one leading slash, so "/common/ping" and "common/ping" name the same path.
    if (script.path.startsWith(QLatin1Char('/'))) script.path.remove(0, 1);

    if (json.contains("delay_ms")) {
        const auto& delay = json["delay_ms"];
        if (!delay.is_number_integer() || delay.get<qint64>() < 0 || delay.get<qint64>() > 600000)
            return fail("\"delay_ms\" must be an integer from 0 to 600000");
        script.delayMs = delay.get<qint64>();
    }
    if (json.contains("times")) {
        const auto& times = json["times"];
        if (!times.is_number_integer() || times.get<qint64>() < 1 || times.get<qint64>() > 1000000)
            return fail("\"times\" must be a positive integer");
        script.times = static_cast<int>(times.get<qint64>());
    }

    // Counts the answer kinds given. Each block below overwrites script.kind, so a script with two
    // of them is only caught by the count after the last block.
    int kinds = 0;
    if (json.contains("ec")) {
        ++kinds;
        if (!json["ec"].is_number_integer()) return fail("\"ec\" must be an integer");
        script.kind = Kind::Envelope;
        script.ec = json["ec"].get<int>();
        // A null "em" is the same as none: script.em stays empty.
        if (json.contains("em") && !json["em"].is_null()) {
            if (!json["em"].is_string()) return fail("\"em\" must be a text or null");
            script.em = QString::fromStdString(json["em"].get<std::string>());
        }
        if (json.contains("data")) script.data = json["data"];
    } else if (json.contains("em") || json.contains("data")) {
        return fail("\"em\" and \"data\" go with \"ec\"");
    }
    if (json.contains("raw_body")) {
        ++kinds;
        if (!json["raw_body"].is_string()) return fail("\"raw_body\" must be a text");
        script.kind = Kind::RawBody;
        script.rawBody = QByteArray::fromStdString(json["raw_body"].get<std::string>());
    }
    if (json.contains("http_status")) {
        ++kinds;
        const auto& status = json["http_status"];
        if (!status.is_number_integer() || status.get<int>() < 100 || status.get<int>() > 599)
            return fail("\"http_status\" must be an integer from 100 to 599");
        script.kind = Kind::HttpStatus;
        script.httpStatus = status.get<int>();
    }
    if (json.contains("drop")) {
        ++kinds;
        // Only the JSON value true passes; false, 1 and "true" are refused.
        if (json["drop"] != true) return fail("\"drop\" must be true");
        script.kind = Kind::Drop;
    }
    if (kinds > 1) return fail("give only one of ec, raw_body, http_status and drop");
    // A script with just a delay keeps Kind::Pass, while one with only "path" and "times" would
    // change nothing and is refused.
    if (kinds == 0 && !json.contains("delay_ms")) return fail("a script needs delay_ms, ec, raw_body, http_status or drop");

    static const char* const known[] = {"path", "delay_ms", "times", "ec", "em", "data", "raw_body", "http_status", "drop"};
    // Catches misspelt keys, which would otherwise be ignored without a word: "delayms" beside a
    // valid "ec" is named in the error.
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool isKnown = false;
        for (const char* name : known) isKnown = isKnown || it.key() == name;
        if (!isKnown) {
            *error = QStringLiteral("unknown script key \"%1\"").arg(QString::fromStdString(it.key()));
            return std::nullopt;
        }
    }
    return script;
}
