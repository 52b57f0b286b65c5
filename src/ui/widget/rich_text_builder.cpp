/*
 * Splits a marked message into parts and shows them as one rich text label. parts() does the
 * splitting, and build() turns the list into HTML again for each theme, since sizes and colours
 * are written into the markup. A clickable mark becomes a link that carries its index in the list,
 * and the click handler uses that index to find the key and its action. Both callbacks hold their
 * own copies of the same list, so the indexes agree.
 */
#include "ui/widget/rich_text_builder.h"

#include <QLabel>
#include <QRegularExpression>

#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

namespace {

const QString kRichMarkAnchor = QStringLiteral("#zt-mark-");

QString richTextSpan(const QString& text, const ThemeTextStyle* style) {
    // Escaping comes first; the other way round the <br/> tags would be escaped too and show as
    // text.
    const QString escaped = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    if (!style) return escaped;
    QString css;
    // A size or weight of 0 and an invalid colour are left out, so the span takes them from the
    // body style around it.
    if (style->size > 0) css += QStringLiteral("font-size:%1px;").arg(style->size);
    if (style->weight > 0) css += QStringLiteral("font-weight:%1;").arg(style->weight);
    if (style->color.isValid()) css += QStringLiteral("color:%1;").arg(style->color.name(QColor::HexRgb));
    // Both values go in with one arg() call, so a "%1" inside the message text is not taken for a
    // place to fill.
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(css, escaped);
}

}  // namespace

QList<RichTextBuilder::Part> RichTextBuilder::parts(const QString& templ, const QHash<QString, QString>& texts) {
    // The key needs at least one character, which lets an empty key stand for plain text
    // everywhere else.
    static const QRegularExpression mark(QStringLiteral("\\$\\[([^\\]]+)\\]"));
    QList<Part> result;
    qsizetype at = 0;
    for (auto it = mark.globalMatch(templ); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // "Hi $[name]!" gives "Hi ", the text for name, and "!". The check avoids an empty part
        // when a mark opens the message or follows another mark directly.
        if (m.capturedStart() > at) result.append(Part{templ.mid(at, m.capturedStart() - at), QString()});
        const QString key = m.captured(1);
        result.append(Part{texts.value(key), key});
        at = m.capturedEnd();
    }
    if (at < templ.size()) result.append(Part{templ.mid(at), QString()});
    return result;
}

QLabel* RichTextBuilder::build(const QString& templ, const QHash<QString, QString>& texts,
                               const QHash<QString, ThemeTextStyle>& styles,
                               const QHash<QString, std::function<void()>>& taps, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("RichText"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Keeps Qt from opening links itself, so they arrive through linkActivated.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    const QList<Part> pieces = parts(templ, texts);
    base::followTheme(label, [label, pieces, styles, taps] {
        const ThemeData& theme = base::theme();
        QString html;
        for (int i = 0; i < pieces.size(); ++i) {
            const Part& part = pieces[i];
            const auto style = styles.constFind(part.key);
            // Plain parts never take a style, even if the map holds one under an empty key.
            const ThemeTextStyle* own = part.key.isEmpty() || style == styles.constEnd() ? nullptr : &style.value();
            QString span = richTextSpan(part.text, own);
            if (!part.key.isEmpty() && taps.contains(part.key)) {
                // Keep the mark's own colour; links are not underlined.
                span = QStringLiteral("<a href=\"%1%2\" style=\"text-decoration:none;color:%3;\">%4</a>")
                           .arg(kRichMarkAnchor)
                           .arg(i)
                           .arg((own && own->color.isValid() ? own->color : theme.bodyMedium.color).name(QColor::HexRgb), span);
            }
            html += span;
        }
        // The HTML is filled in by the last arg() call, so percent signs from the message are left
        // alone.
        label->setText(QStringLiteral("<span style=\"font-size:%1px;color:%2;\">%3</span>")
                           .arg(theme.bodyMedium.size)
                           .arg(theme.bodyMedium.color.name(QColor::HexRgb), html));
    });
    QObject::connect(label, &QLabel::linkActivated, label, [pieces, taps](const QString& link) {
        if (!link.startsWith(kRichMarkAnchor)) return;
        bool ok = false;
        // "#zt-mark-1" leads to part 1 and then to its key. A key used twice has two links with
        // different numbers, but they run the same action.
        const int index = link.mid(kRichMarkAnchor.size()).toInt(&ok);
        if (!ok || index < 0 || index >= pieces.size()) return;
        const auto tap = taps.constFind(pieces[index].key);
        if (tap != taps.constEnd() && *tap) (*tap)();
    });
    return label;
}
