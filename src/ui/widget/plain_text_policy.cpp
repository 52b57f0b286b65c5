/*
 * Filters the events of the whole application to keep label and tooltip text from being read as
 * markup. Labels are switched when they are polished, tooltips whenever they change, and both
 * events still go on to their widgets.
 */
#include "ui/widget/plain_text_policy.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>

namespace {

// The tooltip the policy wrote, so that its own change is not escaped again.
constexpr const char* kEscapedToolTip = "zeltoEscapedToolTip";

// Becomes null by itself when the application deletes the policy it owns, so install() can then
// work again for a new one.
QPointer<PlainTextPolicy>& installed() {
    static QPointer<PlainTextPolicy> policy;
    return policy;
}

}  // namespace

void PlainTextPolicy::install() {
    if (installed() || !qApp) return;
    auto* policy = new PlainTextPolicy(qApp);
    qApp->installEventFilter(policy);
    installed() = policy;
}

bool PlainTextPolicy::isInstalled() { return !installed().isNull(); }

QString PlainTextPolicy::toolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString PlainTextPolicy::buttonText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool PlainTextPolicy::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish: {
        // Qt's tooltip window is a label too: what it shows is decided by
        // the tooltip texts below.
        auto* label = qobject_cast<QLabel*>(watched);
        // Only labels still on AutoText are switched, so a format chosen before polishing stays.
        if (label && label->textFormat() == Qt::AutoText && !label->inherits("QTipLabel"))
            label->setTextFormat(Qt::PlainText);
        break;
    }
    case QEvent::ToolTipChange: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->property(kRichToolTip).toBool()) break;
        const QString text = widget->toolTip();
        if (text.isEmpty() || text == widget->property(kEscapedToolTip).toString()) break;
        const QString shown = toolTip(text);
        if (shown == text) break;
        // Must be stored before setToolTip, which sends another ToolTipChange at once. That nested
        // call finds the text equal to the property and stops; otherwise the escaped paragraph,
        // itself rich text, would be escaped again and again.
        widget->setProperty(kEscapedToolTip, shown);
        widget->setToolTip(shown);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
