#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

// The one router of the links the application shows: web addresses open in
// the system browser; internal links ("ztgoto://<any host>/<action>?...")
// and bare action names ("open_budget") open the page they name.
class GotoHandler {
public:
    static const QString kScheme;  // "ztgoto"

    // False for no link. A web link (http or https) opens in the browser and
    // gives true at once; an internal link or a plain action runs its
    // action. A link that is not a valid address opens nothing and gives
    // false, without a toast.
    static bool openGoto(QWidget* context, const std::optional<QString>& link);

    // Runs the action of an internal link, or `plainPath` when no link is
    // given; whether the action is known and handled.
    static bool _goto(QWidget* context, const std::optional<QUrl>& uri, const QString& plainPath = QString());

    // The action an internal link names: its path with every "/" removed.
    static QString actionOf(const QUrl& uri);

    // The internal link that shows `url` with `title` ("open_txc"); both
    // values are percent-encoded into the query.
    static QString buildGotoUrl(const QString& url, const QString& title);
};
