/*
 * Holds the shared helpers of the widgets: following the theme and language, input rules for text
 * fields, and small pictures painted by code. Followers and field helpers are created as children
 * of the widget they serve, so they go when it goes and callers keep no pointer. A money field
 * gets two of them: a validator that accepts, rewrites or refuses each edit, and a notice that
 * explains refusals. A picture asked for by asset name comes from an SVG in the resources if there
 * is one, else from drawing code on a 24-unit square, else it is blank in the size asked.
 */
#include "ui/widget/zt_widget_support.h"

#include "utils/zt_money_formatter.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTimer>
#include <QValidator>

#include "core/functions/functions.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/base/language_applier.h"
#include "ui/widget/material_glyphs.h"
#include "utils/text_input_formatter.h"
#include "utils/zt_money_formatter.h"

namespace {

// What a widget follows the theme with: run on every change of the theme,
// and by reapplyTheme.
class ZtThemeFollower : public QObject {
public:
    // Being a child of the widget, the follower is deleted with it, which also ends the
    // connection. The update is needed for widgets whose apply changes only values that their own
    // painting reads.
    ZtThemeFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), _apply(std::move(apply)) {
        QObject::connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this, widget] {
            _apply();
            widget->update();
        });
    }
    // Runs without an update of the widget; reapplyTheme asks for one on its root after the last
    // follower.
    void run() { _apply(); }

private:
    std::function<void()> _apply;
};

// Runs a field's formatters on every change of its text, as the field's
// validator: a refused edit is undone by the field itself, text and cursor
// as they were, and a rewritten one is taken in the same change, so that
// every textChanged and textEdited of the field carries the text it shows.
// Remembers the last text the field took, the "old value" of the next edit.
class ZtFormatterGuard : public QValidator {
public:
    ZtFormatterGuard(QLineEdit* field, QList<std::shared_ptr<TextInputFormatter>> formatters)
        : QValidator(field), _field(field), _formatters(std::move(formatters)) {
        // The text already in the field is the first old value. It has to be in place before the
        // field gets the validator, because validate compares with it.
        _last = TextEditValue{field->text(), field->cursorPosition()};
        // Text set by code arrives here too, so the next edit is judged against what the field
        // really shows.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            _last = TextEditValue{text, _field->cursorPosition()};
        });
        connect(field, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            // A cursor move reported while the field already holds a newer text belongs to the new
            // value. Taking it would pair the old text with a cursor it never had.
            if (_field->text() == _last.text) _last.cursor = now;
        });
        field->setValidator(this);
    }

    // Each formatter gets the same old value and the result of the one before it. Take "12" as the
    // old text: if "12x" comes back as "12", the edit is refused, and if "1234" comes back as
    // "1,234", that text is taken. The method is const and leaves _last to the textChanged
    // handler.
    State validate(QString& input, int& pos) const override {
        const TextEditValue edited{input, pos};
        // Text already taken is not formatted a second time. It also has to count as acceptable
        // because QLineEdit checks that before it emits editingFinished, which
        // ZtAmountProblemNotice waits for.
        if (edited.text == _last.text) return Acceptable;
        TextEditValue value = edited;
        for (const auto& formatter : _formatters) value = formatter->formatEditUpdate(_last, value);
        // Formatters refuse by giving the old text back. Invalid makes the field undo the edit and
        // emit inputRejected.
        if (value.text == _last.text && value.text != edited.text) return Invalid;
        input = value.text;
        // A formatter may shorten the text and leave the cursor past its end: for "1,234" a cursor
        // of 7 becomes 5.
        pos = std::clamp(value.cursor, 0, int(value.text.size()));
        return Acceptable;
    }

private:
    QLineEdit* _field;
    QList<std::shared_ptr<TextInputFormatter>> _formatters;
    TextEditValue _last;
};

// Tells the person why their amount cannot stand: when a decimal or group
// mark they typed is refused ("6000.5" where the point groups thousands),
// and when they leave a field whose text is no amount ("12.50" there). The
// text stays for them to mend.
class ZtAmountProblemNotice : public QObject {
public:
    // The event filter sees a key before the field handles it, so _typed already holds the
    // character when inputRejected follows from that key.
    explicit ZtAmountProblemNotice(QLineEdit* field) : QObject(field), _field(field) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::inputRejected, this, [this] {
            // Keys that give no character, or more than one, leave nothing to judge as a mark.
            if (_typed.size() != 1) return;
            // A refused mark where group marks are about: where they may go.
            const QChar mark = _typed.at(0);
            if (!ZTMoneyFormatter::isGroupMark(mark) && !ZTMoneyFormatter::isDecimalMark(mark)) return;
            // The mark is put at the end wherever the cursor stood. Where the point groups
            // thousands, "6000" and a refused "." give "6000.", which has a group mark and is
            // explained. Where it is the decimal mark, a second one in "12.5" gives "12.5.", which
            // has none, so nothing is said.
            const QString probe = _field->text() + mark;
            if (std::any_of(probe.begin(), probe.end(), [](QChar c) { return ZTMoneyFormatter::isGroupMark(c); }))
                functions::toast(ZTMoneyFormatter::typedAmountProblem(probe));
        });
        connect(field, &QLineEdit::editingFinished, this, [this] {
            const QString text = _field->text().trimmed();
            // An empty field and a lone minus sign are left without a notice, as is any text that
            // reads as an amount.
            if (text.isEmpty() || text == QLatin1String("-") || ZTMoneyFormatter::readTyped(text)) return;
            // Told once the focus has moved on, and only while the field is
            // still on screen: a window that closes takes the focus away
            // too, and its toasts go with it.
            QTimer::singleShot(0, _field, [field = _field, text] {
                if (field->isVisible() && field->window()->isVisible())
                    functions::toast(ZTMoneyFormatter::typedAmountProblem(text));
            });
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _field && event->type() == QEvent::KeyPress)
            _typed = static_cast<QKeyEvent*>(event)->text();
        // The filter only listens; returning true would keep the key from the field.
        return false;
    }

private:
    QLineEdit* _field;
    QString _typed;  // the text of the last key pressed in the field
};

// The pixmap holds device pixels but is painted in logical units: 24 by 24 at a ratio of 2 is
// stored as 48 by 48, and drawing code still works with 24. Without an application object the
// ratio is 1.
QPixmap ztBlankPixmap(const QSize& size) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so it must be cleared before anything is drawn with
    // transparency.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The symbol of each settings row's picture, by the picture's name.
QString ztSettingsGlyph(const QString& row) {
    // Built once, at the first call. A new settings row needs an entry here to get a symbol.
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("setting_asset"), QStringLiteral("account_balance_wallet")},
        {QStringLiteral("setting_balance"), QStringLiteral("show_chart")},
        {QStringLiteral("setting_baoxiao"), QStringLiteral("receipt")},
        {QStringLiteral("setting_beian"), QStringLiteral("verified_user")},
        {QStringLiteral("setting_billflag"), QStringLiteral("flag")},
        {QStringLiteral("setting_billimg"), QStringLiteral("image")},
        {QStringLiteral("setting_billtime"), QStringLiteral("schedule")},
        {QStringLiteral("setting_budget"), QStringLiteral("pie_chart")},
        {QStringLiteral("setting_category"), QStringLiteral("category")},
        {QStringLiteral("setting_changelog"), QStringLiteral("new_releases")},
        {QStringLiteral("setting_clear_data"), QStringLiteral("delete_sweep")},
        {QStringLiteral("setting_coupon"), QStringLiteral("redeem")},
        {QStringLiteral("setting_currency"), QStringLiteral("currency_exchange")},
        {QStringLiteral("setting_currency_base"), QStringLiteral("account_balance")},
        {QStringLiteral("setting_currency_manage"), QStringLiteral("payments")},
        {QStringLiteral("setting_decimal_group"), QStringLiteral("calculate")},
        {QStringLiteral("setting_expand_sub"), QStringLiteral("account_tree")},
        {QStringLiteral("setting_export"), QStringLiteral("file_upload")},
        {QStringLiteral("setting_grace_period"), QStringLiteral("credit_score")},
        {QStringLiteral("setting_guide"), QStringLiteral("help_outline")},
        {QStringLiteral("setting_i18n"), QStringLiteral("translate")},
        {QStringLiteral("setting_import"), QStringLiteral("file_download")},
        {QStringLiteral("setting_labs"), QStringLiteral("science")},
        {QStringLiteral("setting_loginrecord"), QStringLiteral("devices")},
        {QStringLiteral("setting_money_color"), QStringLiteral("palette")},
        {QStringLiteral("setting_quick"), QStringLiteral("bolt")},
        {QStringLiteral("setting_security"), QStringLiteral("lock")},
        {QStringLiteral("setting_tag"), QStringLiteral("local_offer")},
        {QStringLiteral("setting_tag_manage"), QStringLiteral("label")},
        {QStringLiteral("setting_theme"), QStringLiteral("brightness_6")},
        {QStringLiteral("setting_weekly"), QStringLiteral("view_week")},
    };
    // A name not in the table gives an empty string.
    return glyphs.value(row);
}

// The reimbursement amount rules, on a 24-unit square in the secondary
// colour: bills taken one after another in time order ("order"), a bill
// with its reimbursed or refunded part taken off ("substract"), and a bill
// picked by hand ("custom").
void ztDrawReimbursementRule(QPainter& p, const QString& name, const std::optional<QColor>& tint) {
    // Expects a painter already scaled to 24 units. A name with neither of the two endings tested
    // below gets the hand-picked picture.
    const ThemeData& theme = base::theme();
    const QColor ink = tint.value_or(theme.colorScheme.secondary);
    const QColor soft = base::withOpacity(ink, 0.18);
    QPen line(ink, 1.6);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setBrush(soft);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 6, 6);
    if (name.endsWith(QLatin1String("bx_money_order.svg"))) {
        // Three bills, oldest on top, with the arrow of the order.
        for (int i = 0; i < 3; ++i) {
            // The bars start at 4.5, 10 and 15.5, with opacities of 1, 0.40 and 0.25, so they fade
            // downwards.
            const double y = 4.5 + i * 5.5;
            p.setPen(Qt::NoPen);
            p.setBrush(i == 0 ? ink : base::withOpacity(ink, 0.55 - i * 0.15));
            p.drawRoundedRect(QRectF(4, y, 11, 4), 1.5, 1.5);
        }
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(19, 5), QPointF(19, 18.5));
        p.drawPolyline(QPolygonF({QPointF(16.5, 16), QPointF(19, 18.8), QPointF(21.5, 16)}));
    } else if (name.endsWith(QLatin1String("bx_money_substract.svg"))) {
        // A bill whose first part is taken off, and a minus sign.
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 6, 16, 8), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The solid part covers 9.5 to 18.4 inside the outline of 4 to 20. The space left of it,
        // struck through by the line below, is the part taken off.
        p.drawRoundedRect(QRectF(9.5, 7.6, 8.9, 4.8), 1.2, 1.2);
        p.setPen(line);
        p.drawLine(QPointF(5.8, 7.8), QPointF(8.2, 12.2));
        p.drawLine(QPointF(8, 18.5), QPointF(16, 18.5));
    } else {
        // A bill picked out of a list with a check mark.
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(ink, 0.4));
        p.drawRoundedRect(QRectF(4, 5, 16, 3.4), 1.4, 1.4);
        p.drawRoundedRect(QRectF(4, 16, 16, 3.4), 1.4, 1.4);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(4, 10.3, 16, 3.8), 1.4, 1.4);
        // The check mark lies on the solid middle bar, so it takes the card colour to stand out
        // from it.
        p.setPen(QPen(theme.cardColor, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(14.5, 12.2), QPointF(16, 13.4), QPointF(18.4, 11)}));
    }
}

// The add sheet's pictures of the saving-plan modes: a calendar page with
// the plan's count, a target for the flexible plan, a coin stack for the
// fixed amount; each in the mode's own colour.
void ztDrawSavingPlanMode(QPainter& p, const QString& name, const std::optional<QColor>& tint) {
    // Cuts the prefix and everything from the first dot on:
    // "assets/icons/saving_plan_52w_reverse.svg" becomes "52w_reverse".
    const QString mode = name.mid(int(qstrlen("assets/icons/saving_plan_"))).section(QLatin1Char('.'), 0, 0);
    // One row for each mode that can be drawn. The count decides the picture; down adds an arrow
    // beside it and has effect only together with a count.
    struct Look {
        const char* mode;
        QRgb color;
        const char* count;  // on the calendar; none: another picture
        bool down;
    };
    static const Look looks[] = {
        {"custom", 0xFF007AFF, nullptr, false}, {"365", 0xFFFF6150, "365", false},
        {"52w", 0xFF8C62D1, "52", false},        {"52w_reverse", 0xFF6592FD, "52", true},
        {"fixed_amount", 0xFF32ACE5, nullptr, false}, {"12m", 0xFFFF9500, "12", false},
        {"36m", 0xFFFF2C55, "36", false},
    };
    const Look* look = nullptr;
    for (const Look& l : looks)
        if (mode == QLatin1String(l.mode)) look = &l;
    // The mode has to match in full, so "52w" is not taken for "52w_reverse". An unknown mode
    // leaves the picture empty.
    if (!look) return;
    const QColor fill = tint.value_or(QColor::fromRgba(look->color));
    p.setPen(Qt::NoPen);
    if (look->count) {
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(2.5, 4, 19, 18), 3.5, 3.5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4.5, 9, 15, 11), 1.5, 1.5);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(7, 2, 2.4, 5), 1.2, 1.2);
        p.drawRoundedRect(QRectF(14.6, 2, 2.4, 5), 1.2, 1.2);
        QFont font = p.font();
        // Three digits get the smaller size to fit the page, which is 15 wide inside.
        font.setPixelSize(qstrlen(look->count) > 2 ? 7 : 8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(fill);
        // With an arrow the text box shrinks from 15 to 11.5, which moves the centre of the digits
        // from 12 to 10.25 and makes room for the arrow around x = 17.2.
        p.drawText(QRectF(4.5, 9, look->down ? 11.5 : 15, 11), Qt::AlignCenter, QString::fromLatin1(look->count));
        if (look->down) {
            p.setPen(QPen(fill, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(17.2, 11.5), QPointF(17.2, 17.5));
            p.drawPolyline(QPolygonF({QPointF(15.6, 16), QPointF(17.2, 17.6), QPointF(18.8, 16)}));
        }
    } else if (mode == QLatin1String("custom")) {
        // A target: the goal is a sum, the steps are free.
        for (const auto& [r, color] : {std::pair{10.0, fill}, {7.0, QColor(Qt::white)}, {4.0, fill}}) {
            p.setBrush(color);
            p.drawEllipse(QPointF(12, 12), r, r);
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 1.6, 1.6);
    } else {
        // Three equal coins: the same amount every time.
        for (int i = 0; i < 3; ++i) {
            // Drawn from the bottom up so that each coin overlaps the one below: y is 15.5, 11 and
            // 6.5, with opacities of 0.75, 0.875 and 1.
            const double y = 15.5 - i * 4.5;
            p.setBrush(base::withOpacity(fill, 0.75 + i * 0.125));
            p.drawEllipse(QRectF(4, y, 16, 6));
        }
        p.setPen(QPen(Qt::white, 1.2));
        p.setBrush(Qt::NoBrush);
        // A white rim inside the top coin, which spans 6.5 to 12.5.
        p.drawEllipse(QRectF(7, 7.2, 10, 3.6));
    }
}

// The pictures are drawn in a 24 by 24 box and scaled to the size asked.
void ztDrawAsset(QPainter& p, const QString& name, const std::optional<QColor>& tint) {
    const ThemeData& theme = base::theme();
    // Round caps and joins for the line drawings. They also make drawPoint leave a round dot as
    // wide as the pen.
    auto pen = [&](const QColor& c, double w) {
        QPen result(c, w);
        result.setCapStyle(Qt::RoundCap);
        result.setJoinStyle(Qt::RoundJoin);
        return result;
    };
    // The default for plain line pictures. Branches with a colour of their own apply the tint to
    // that one instead, so a tint wins in both cases.
    const QColor ink = tint.value_or(theme.textMain);
    if (name == QLatin1String("assets/icons/ic_checkbox_on.svg")) {
        const QColor fill = tint.value_or(theme.colorScheme.secondary);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setPen(pen(Qt::white, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
    } else if (name == QLatin1String("assets/icons/ic_checkbox_off.svg")) {
        p.setPen(pen(tint.value_or(theme.hintColor), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.8, 1.8, 20.4, 20.4));
    } else if (name == QLatin1String("assets/icons/ic_switch_account.png")) {
        // Two arrows, down on the left and up on the right: the sides swap.
        p.setPen(pen(ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(8, 3.5), QPointF(8, 20));
        p.drawPolyline(QPolygonF({QPointF(3.5, 15.5), QPointF(8, 20), QPointF(12.5, 15.5)}));
        p.drawLine(QPointF(16, 20.5), QPointF(16, 4));
        p.drawPolyline(QPolygonF({QPointF(11.5, 8.5), QPointF(16, 4), QPointF(20.5, 8.5)}));
    } else if (name == QLatin1String("assets/icons/ic_sort_drag_handle.svg")) {
        p.setPen(pen(ink, 2));
        for (double y : {7.0, 12.0, 17.0}) p.drawLine(QPointF(4, y), QPointF(20, y));
    } else if (name == QLatin1String("assets/icons/ic_asset_none.svg")) {
        // A circle struck through: no account.
        const QColor line = tint.value_or(theme.hintColor);
        p.setPen(pen(line, 1.8));
        p.setBrush(base::withOpacity(line, 0.10));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        // The stroke ends about 7.6 from the centre, inside the ring's radius of 9.
        p.drawLine(QPointF(6.6, 17.4), QPointF(17.4, 6.6));
    } else if (name == QLatin1String("assets/icons/credit_grace_period.svg")) {
        // A calendar page with a check mark: the interest-free days.
        const QColor fill = tint.value_or(QColor(0xFF12AA9C));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(3, 4.5, 18, 16.5), 3, 3);
        p.setBrush(Qt::white);
        // The white page covers the middle of the filled sheet and leaves a frame and a header
        // band. The rings and check mark come later so that the page does not hide them.
        p.drawRect(QRectF(5, 9, 14, 10));
        p.setPen(pen(fill, 2));
        p.drawLine(QPointF(8, 2.5), QPointF(8, 6));
        p.drawLine(QPointF(16, 2.5), QPointF(16, 6));
        p.drawPolyline(QPolygonF({QPointF(8.5, 14), QPointF(11, 16.5), QPointF(15.5, 11.5)}));
    } else if (name == QLatin1String("assets/icons/ic_asset_installment.png")) {
        // A card with three slices below it: a purchase paid in parts.
        const QColor fill = tint.value_or(QColor(0xFFFF9138));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(3, 4, 18, 11), 2.5, 2.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 7, 18, 2));
        p.setBrush(fill);
        for (double x : {3.0, 9.5, 16.0}) p.drawRoundedRect(QRectF(x, 17, 5, 3.5), 1.2, 1.2);
    } else if (name == QLatin1String("assets/icons/ic_asset_debt.svg") ||
               name == QLatin1String("assets/icons/ic_asset_loan.svg")) {
        // A coin with an arrow: in for money borrowed, out for money lent.
        const bool debt = name.endsWith(QLatin1String("debt.svg"));
        p.setPen(pen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 6.5, 13, 13));
        p.drawLine(QPointF(9, 10), QPointF(9, 16));
        // The arrow's tip is at "bottom", which is the upper end for a loan. Debt runs from 3 to
        // 11 with the head's wings at 8, so it points down; loan runs from 11 to 3 with the wings
        // at 6, so it points up.
        const double top = debt ? 3 : 11;
        const double bottom = debt ? 11 : 3;
        p.drawLine(QPointF(19, top), QPointF(19, bottom));
        p.drawPolyline(QPolygonF({QPointF(16, bottom + (debt ? -3 : 3)), QPointF(19, bottom), QPointF(22, bottom + (debt ? -3 : 3))}));
    } else if (name == QLatin1String("assets/icons/ic_appbar_sort.svg")) {
        // An arrow up beside an arrow down.
        p.setPen(pen(ink, 1.8));
        p.drawLine(QPointF(8, 19), QPointF(8, 5));
        p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(8, 5), QPointF(12, 9)}));
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        p.drawPolyline(QPolygonF({QPointF(12, 15), QPointF(16, 19), QPointF(20, 15)}));
    } else if (name == QLatin1String("assets/icons/ic_eye_off.svg")) {
        p.setPen(pen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        // A quadratic curve goes only halfway to its control point, so the lids reach 7.25 and
        // 16.75, not 2.5 and 21.5.
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
    } else if (name == QLatin1String("assets/icons/ic_view_grid.svg")) {
        p.setPen(pen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        // Two columns and two rows of squares 6.5 wide, from 4 to 10.5 and from 13.5 to 20, which
        // leaves a gap of 3.
        for (double x : {4.0, 13.5})
            for (double y : {4.0, 13.5}) p.drawRoundedRect(QRectF(x, y, 6.5, 6.5), 1.2, 1.2);
    } else if (name == QLatin1String("assets/icons/ic_view_list.svg")) {
        p.setPen(pen(ink, 1.8));
        for (double y : {6.0, 12.0, 18.0}) {
            // The round cap turns the point into the bullet of the list line.
            p.drawPoint(QPointF(4.5, y));
            p.drawLine(QPointF(8.5, y), QPointF(20, y));
        }
    } else if (name == QLatin1String("assets/icons/ic_empty_list.svg") ||
               name == QLatin1String("assets/icons/ic_main_empty.svg") ||
               name == QLatin1String("assets/guide/no_data.svg")) {
        // An open tray with a sheet of paper above it.
        const QColor line = tint.value_or(theme.hintColor);
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(line, 0.12));
        // The layers go from back to front: a flat shadow, the sheet, then the tray. The tray's
        // mouth dips to 15.5 while the sheet ends at 14, so the paper seems to stand in it.
        p.drawEllipse(QRectF(2, 17.5, 20, 4));
        p.setBrush(base::withOpacity(theme.cardColor, 1));
        p.setPen(pen(line, 0.8));
        p.drawRoundedRect(QRectF(7, 3, 10, 11), 1.2, 1.2);
        for (double y : {6.0, 8.5, 11.0}) p.drawLine(QPointF(9, y), QPointF(15, y));
        QPainterPath tray;
        tray.moveTo(3, 13);
        tray.lineTo(8, 13);
        tray.lineTo(9.5, 15.5);
        tray.lineTo(14.5, 15.5);
        tray.lineTo(16, 13);
        tray.lineTo(21, 13);
        tray.lineTo(21, 19);
        tray.lineTo(3, 19);
        tray.closeSubpath();
        p.setBrush(base::withOpacity(line, 0.18));
        p.drawPath(tray);
    } else if (name == QLatin1String("assets/icons/ic_appbar_add.png")) {
        p.setPen(pen(ink, 2));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    } else if (name == QLatin1String("assets/icons/ic_appbar_filter.png")) {
        p.setPen(pen(ink, 1.8));
        p.drawPolygon(QPolygonF({QPointF(4, 5), QPointF(20, 5), QPointF(14, 12.5), QPointF(14, 19), QPointF(10, 17),
                                 QPointF(10, 12.5)}));
    } else if (name == QLatin1String("assets/icons/ic_appbar_stat.png")) {
        p.setPen(pen(ink, 2));
        p.drawLine(QPointF(6, 19), QPointF(6, 12));
        p.drawLine(QPointF(12, 19), QPointF(12, 5));
        p.drawLine(QPointF(18, 19), QPointF(18, 9));
    } else if (name == QLatin1String("assets/icons/ic_appbar_calendar.png")) {
        p.setPen(pen(ink, 1.8));
        p.drawRoundedRect(QRectF(4, 6, 16, 14), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8, 4), QPointF(8, 7));
        p.drawLine(QPointF(16, 4), QPointF(16, 7));
    } else if (name == QLatin1String("assets/icons/ic_appbar_drawer.png")) {
        p.setPen(pen(ink, 2));
        for (double y : {7.0, 12.0, 17.0}) p.drawLine(QPointF(5, y), QPointF(19, y));
    } else if (name == QLatin1String("assets/icons/ic_calculator_delete.png")) {
        // The keypad's delete key: a tag pointing left with a cross in it.
        QPainterPath tag;
        tag.moveTo(8.5, 5);
        tag.lineTo(20.5, 5);
        tag.quadTo(22.5, 5, 22.5, 7);
        tag.lineTo(22.5, 17);
        tag.quadTo(22.5, 19, 20.5, 19);
        tag.lineTo(8.5, 19);
        tag.lineTo(1.5, 12);
        tag.closeSubpath();
        p.setPen(pen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tag);
        // The cross is centred in the wide part of the tag, right of the point, and runs from 11.3
        // to 16.9 across.
        const QPointF x(14.1, 12);
        const double r = 2.8;
        p.drawLine(x + QPointF(-r, -r), x + QPointF(r, r));
        p.drawLine(x + QPointF(-r, r), x + QPointF(r, -r));
    } else if (name == QLatin1String("assets/icons/ic_more_circle_vert.svg")) {
        // A ring with three dots down its middle: a row's "more" button.
        p.setPen(pen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (double y : {7.5, 12.0, 16.5}) p.drawEllipse(QPointF(12, y), 1.5, 1.5);
    } else if (name == QLatin1String("assets/icons/ic_security.svg")) {
        // The lock's shield with a keyhole, in the secondary colour.
        const QColor fill = tint.value_or(theme.colorScheme.secondary);
        QPainterPath shield;
        shield.moveTo(12, 2);
        shield.lineTo(20.5, 5.5);
        shield.cubicTo(20.5, 13, 17.5, 19, 12, 22);
        shield.cubicTo(6.5, 19, 3.5, 13, 3.5, 5.5);
        shield.closeSubpath();
        p.setPen(Qt::NoPen);
        // The same path is used twice, first as a pale fill and then as a full-strength outline.
        p.setBrush(base::withOpacity(fill, 0.18));
        p.drawPath(shield);
        p.setPen(pen(fill, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shield);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(10, 8.5, 4, 4));
        // The slot starts at 11, above the lower edge of the circle at 12.5, so the two join into
        // one keyhole.
        p.drawRoundedRect(QRectF(11.1, 11, 1.8, 5), 0.9, 0.9);
    } else if (name == QLatin1String("assets/icons/ic_face_id.png")) {
        // Face recognition: four corner brackets around a simple face.
        p.setPen(pen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
        p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 21), QPointF(8, 21)}));
        p.drawPolyline(QPolygonF({QPointF(16, 21), QPointF(21, 21), QPointF(21, 16)}));
        p.drawLine(QPointF(9, 9), QPointF(9, 10.5));
        p.drawLine(QPointF(15, 9), QPointF(15, 10.5));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From
        // 200 to 340 degrees the arc passes through the lowest point, which makes a smile.
        p.drawArc(QRectF(8.5, 11, 7, 5), 200 * 16, 140 * 16);
    } else if (name == QLatin1String("assets/icons/ic_help.svg")) {
        p.setPen(pen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        QPainterPath hook;
        hook.moveTo(9.5, 9.5);
        hook.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.5);
        hook.cubicTo(14.5, 11.5, 12, 11.5, 12, 13.8);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(11, 16, 2, 2));
    } else if (name == QLatin1String("assets/guide/error.svg")) {
        // The lock's error picture: a soft disc with an exclamation mark.
        const QColor fill = tint.value_or(theme.colorScheme.error);
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(fill, 0.12));
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setBrush(base::withOpacity(fill, 0.85));
        p.drawEllipse(QRectF(6, 6, 12, 12));
        p.setPen(pen(Qt::white, 1.8));
        p.drawLine(QPointF(12, 8.8), QPointF(12, 12.8));
        p.drawPoint(QPointF(12, 15.3));
    } else if (name == QLatin1String("assets/icons/ic_fingerprint.svg")) {
        p.setPen(pen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        // Three ridges around one centre, each from 20 degrees over the top and the left side to
        // 260, so all are open at the lower right.
        for (double r : {3.0, 5.5, 8.0}) p.drawArc(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 20 * 16, 240 * 16);
        p.drawLine(QPointF(12, 11), QPointF(12, 18));
    } else if (name == QLatin1String("assets/icons/ic_password.svg")) {
        p.setPen(pen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 7, 19, 10), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (double x : {7.0, 12.0, 17.0}) p.drawEllipse(QPointF(x, 12), 1.4, 1.4);
    } else if (name.startsWith(QLatin1String("assets/icons/saving_plan_"))) {
        ztDrawSavingPlanMode(p, name, tint);
    } else if (name.startsWith(QLatin1String("assets/app/bx_money_"))) {
        ztDrawReimbursementRule(p, name, tint);
    } else if (name.startsWith(QLatin1String("assets/settings/"))) {
        // Settings rows: a rounded tile in the secondary colour with the
        // row's symbol; a ring for a row without one.
        const QColor fill = tint.value_or(theme.colorScheme.secondary);
        p.setPen(Qt::NoPen);
        p.setBrush(base::withOpacity(fill, 0.15));
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 6, 6);
        // "assets/settings/setting_tag.svg" becomes "setting_tag". The last four characters are
        // cut without a look at them; ztKnownAsset has already required the ".svg" ending.
        const QString row = name.mid(int(qstrlen("assets/settings/"))).chopped(int(qstrlen(".svg")));
        const QPainterPath symbol = MaterialGlyphs::outline(ztSettingsGlyph(row));
        if (!symbol.isEmpty()) {
            p.save();
            // Shrinks a 24-unit outline to 14 and moves it by 5, so it covers 5 to 19 in the
            // middle of the tile. The restore undoes both for whatever is drawn next.
            p.translate(5, 5);
            p.scale(14.0 / 24.0, 14.0 / 24.0);
            p.fillPath(symbol, fill);
            p.restore();
        } else {
            p.setPen(pen(fill, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(7.5, 7.5, 9, 9));
        }
    }
}

// Tells which names ztDrawAsset can draw. The lists hold full names including the extension, so
// they have to be kept in step with its branches.
bool ztKnownAsset(const QString& name) {
    static const QStringList known = {
        QStringLiteral("assets/icons/ic_checkbox_on.svg"),   QStringLiteral("assets/icons/ic_checkbox_off.svg"),
        QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QStringLiteral("assets/icons/ic_empty_list.svg"),
        QStringLiteral("assets/icons/ic_main_empty.svg"),    QStringLiteral("assets/icons/ic_appbar_add.png"),
        QStringLiteral("assets/icons/ic_appbar_filter.png"), QStringLiteral("assets/icons/ic_appbar_stat.png"),
        QStringLiteral("assets/icons/ic_appbar_calendar.png"), QStringLiteral("assets/icons/ic_appbar_drawer.png"),
        QStringLiteral("assets/icons/ic_calculator_delete.png"), QStringLiteral("assets/icons/ic_switch_account.png"),
        QStringLiteral("assets/icons/ic_more_circle_vert.svg"),
        QStringLiteral("assets/icons/ic_security.svg"), QStringLiteral("assets/icons/ic_face_id.png"),
        QStringLiteral("assets/icons/ic_help.svg"), QStringLiteral("assets/guide/error.svg"),
        QStringLiteral("assets/icons/ic_fingerprint.svg"), QStringLiteral("assets/icons/ic_password.svg"),
        QStringLiteral("assets/icons/ic_asset_none.svg"), QStringLiteral("assets/icons/credit_grace_period.svg"),
        QStringLiteral("assets/icons/ic_asset_installment.png"), QStringLiteral("assets/icons/ic_eye_off.svg"),
        QStringLiteral("assets/icons/ic_view_grid.svg"), QStringLiteral("assets/icons/ic_view_list.svg"),
        QStringLiteral("assets/guide/no_data.svg"), QStringLiteral("assets/icons/ic_asset_debt.svg"),
        QStringLiteral("assets/icons/ic_asset_loan.svg"), QStringLiteral("assets/icons/ic_appbar_sort.svg"),
    };
    static const QStringList savingModes = {
        QStringLiteral("assets/icons/saving_plan_custom.svg"),  QStringLiteral("assets/icons/saving_plan_365.svg"),
        QStringLiteral("assets/icons/saving_plan_52w.svg"),     QStringLiteral("assets/icons/saving_plan_52w_reverse.svg"),
        QStringLiteral("assets/icons/saving_plan_fixed_amount.svg"), QStringLiteral("assets/icons/saving_plan_12m.svg"),
        QStringLiteral("assets/icons/saving_plan_36m.svg"),
    };
    static const QStringList reimbursementRules = {
        QStringLiteral("assets/app/bx_money_order.svg"), QStringLiteral("assets/app/bx_money_substract.svg"),
        QStringLiteral("assets/app/bx_money_custom.svg"),
    };
    // Settings pictures are accepted by pattern rather than from a list: a row without a symbol
    // still counts as known and gets the tile with a ring.
    return known.contains(name) || savingModes.contains(name) || reimbursementRules.contains(name) ||
           (name.startsWith(QLatin1String("assets/settings/")) && name.endsWith(".svg"));
}

}  // namespace

namespace base {

void followTheme(QWidget* widget, std::function<void()> apply) {
    // Applied at once, so the widget has its look before any change of theme. This has to come
    // before the move below, which empties the function. A second call for the same widget adds
    // another follower and replaces nothing.
    apply();
    new ZtThemeFollower(widget, std::move(apply));
}

void reapplyTheme(QWidget* root) {
    // A null root is allowed and does nothing. The search covers all descendants, and a follower
    // is a child of its widget, so the root's own followers are found as well.
    if (!root) return;
    // The followers are plain objects (no meta-object of their own): told
    // apart from the other children by their C++ type.
    for (QObject* child : root->findChildren<QObject*>())
        if (auto* follower = dynamic_cast<ZtThemeFollower*>(child)) follower->run();
    root->update();
}

// The leading colons are essential: inside this namespace the plain name would find this function
// again and recurse without end. Compared with the global one, this adds a first run of apply.
void followLanguage(QWidget* widget, std::function<void()> apply) {
    apply();
    ::followLanguage(widget, std::move(apply));
}

// Scales the alpha the colour already has instead of replacing it: half-transparent with an
// opacity of 0.4 gives 0.2, and an opacity of 1 changes nothing. The clamp keeps factors above 1
// from leaving the valid range.
QColor withOpacity(const QColor& color, double opacity) {
    QColor result = color;
    result.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

void styleLabel(QLabel* label, int pixelSize, int weight, const QColor& color) {
    QFont font = label->font();
    // A size of zero or less keeps the label's own size, since a font's pixel size must be
    // positive. A weight of zero or less gives the normal weight, not the label's present one.
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    font.setWeight(weight > 0 ? QFont::Weight(weight) : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

void styleLabel(QLabel* label, const ThemeTextStyle& style) { styleLabel(label, style.size, style.weight, style.color); }

void installInputFormatters(QLineEdit* field, QList<std::shared_ptr<TextInputFormatter>> formatters) {
    // With nothing to run, the field keeps whatever validator it has. A field holds one validator
    // at a time, so a later call puts its own set in place of the earlier one; formatters meant to
    // work together belong in one list.
    if (formatters.isEmpty()) return;
    new ZtFormatterGuard(field, std::move(formatters));
}

void installMoneyInput(QLineEdit* field, bool withSign, int decimals, int length) {
    // Added to the hints already set. It asks on-screen keyboards for a numeric layout and does
    // not restrict the text; that is the formatters' work.
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
    installInputFormatters(field, ZTMoneyFormatter::getAmountFieldFormatters(withSign, decimals, length));
    // Relies on the guard installed above: a refusal by the guard makes the field emit
    // inputRejected, which the notice explains.
    new ZtAmountProblemNotice(field);
}

namespace {

// The vector picture drawn for the asset name, carried in the resources
// under the same name; none for a name drawn by the code.
QString ztAssetSvgFile(const QString& path) {
    // Only ".svg" names are looked up, so a ".png" name can only be drawn by code.
    // "assets/icons/ic_help.svg" is looked for as ":/assets/icons/ic_help.svg".
    if (!path.endsWith(QLatin1String(".svg"))) return QString();
    const QString file = QStringLiteral(":/") + path;
    return QFile::exists(file) ? file : QString();
}

}  // namespace

// Accepts the same two sources that assetPicture draws from, so a caller can tell beforehand
// whether it would get a blank picture.
bool hasAssetPicture(const QString& path) { return ztKnownAsset(path) || !ztAssetSvgFile(path).isEmpty(); }

QPixmap assetPicture(const QString& path, const QSize& size, const std::optional<QColor>& tint) {
    QPixmap pixmap = ztBlankPixmap(size);
    // A width or height of zero leaves no pixels to paint on, so it ends here before a painter is
    // opened.
    if (size.isEmpty()) return pixmap;
    // A file in the resources wins over the drawing code when both know the name.
    if (const QString file = ztAssetSvgFile(path); !file.isEmpty()) {
        QSvgRenderer renderer(file);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing's proportions are kept, centred in the size.
        const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((size.width() - drawn.width()) / 2.0,
                                                 (size.height() - drawn.height()) / 2.0), drawn));
        if (tint) {
            // SourceIn keeps the alpha of what is already drawn and takes the colour from the
            // fill. The shape and its soft edges stay, but a picture of several colours turns into
            // one.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), *tint);
        }
        return pixmap;
    }
    // An unknown name still gives a transparent pixmap of the asked size, so a layout that uses it
    // keeps its room.
    if (!ztKnownAsset(path)) return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the picture's proportions: a square drawing centred in the size.
    const double side = std::min(size.width(), size.height());
    painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    painter.scale(side / 24.0, side / 24.0);
    ztDrawAsset(painter, path, tint);
    return pixmap;
}

// Draws on the same 24-unit square as the asset pictures, so a size of 48 doubles both the
// coordinates and the pen width.
QPixmap glyphPicture(Glyph glyph, int size, const QColor& color) {
    QPixmap pixmap = ztBlankPixmap(QSize(size, size));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    switch (glyph) {
    case Glyph::Close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case Glyph::Refresh: {
        // The arc runs anticlockwise from 60 to 350 degrees and leaves a gap of 70 at the right.
        // The triangle sits on its start, near (15.5, 5.9), as the arrow head.
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(14.5, 2.5), QPointF(19.5, 5.8), QPointF(14.2, 8.8)}));
        break;
    }
    case Glyph::Search:
        p.drawEllipse(QRectF(4, 4, 12, 12));
        // The handle starts just outside the lens, whose edge on that diagonal is at about 14.2.
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Glyph::Clear: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QPen cross(Qt::white, 2);
        cross.setCapStyle(Qt::RoundCap);
        p.setPen(cross);
        // Clear erases what the strokes cover, so the cross is a hole through which the background
        // shows. The pen's white is not seen; only its width and caps matter.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    }
    case Glyph::ChevronRight:
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case Glyph::ChevronDown:
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)}));
        break;
    case Glyph::CheckCircle: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QPen check(Qt::white, 2.2);
        check.setCapStyle(Qt::RoundCap);
        check.setJoinStyle(Qt::RoundJoin);
        p.setPen(check);
        p.setBrush(Qt::NoBrush);
        // The check mark is cut out of the disc in the same way as the cross of Clear, unlike the
        // asset checkbox, whose mark is painted white.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
        break;
    }
    case Glyph::Back:
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        break;
    case Glyph::Plus:
    case Glyph::Minus:
        // Plus and minus share the horizontal bar, so it stays in place when one replaces the
        // other.
        pen.setWidthF(2.2);
        p.setPen(pen);
        p.drawLine(QPointF(4.3, 12), QPointF(19.7, 12));
        if (glyph == Glyph::Plus) p.drawLine(QPointF(12, 4.3), QPointF(12, 19.7));
        break;
    case Glyph::More:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (double x : {4.8, 12.0, 19.2}) p.drawEllipse(QPointF(x, 12), 2.16, 2.16);
        break;
    }
    return pixmap;
}

}  // namespace base
