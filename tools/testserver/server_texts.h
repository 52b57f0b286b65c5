#pragma once

#include <QString>

struct ServerReply;
struct ServerRequest;

// The server's own words in the client's language: the program names its
// interface language in the "Clang" header ("zh" for Chinese); every other
// language gets the English texts. Lists (asset types, banks, book types)
// ask chinese() and build their names in it; refusals go through
// localizeRefusal(), which puts the message of an English refusal into the
// client's language where the server knows it.
class ServerTexts {
public:
    static bool chinese(const ServerRequest& request);
    // A message in Chinese: whole known texts, and texts made of known
    // sentences joined by ". " ("Wrong account or password. Too many wrong
    // passwords. Please try again in 30 seconds"). A sentence it does not
    // know stays as it is.
    static QString toChinese(const QString& english);
    // Rewrites the "em" of a refused envelope for a Chinese client; other
    // replies and languages are left alone.
    static void localizeRefusal(ServerReply& reply, const ServerRequest& request);
};
