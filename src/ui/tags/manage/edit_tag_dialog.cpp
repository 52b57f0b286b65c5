/*
 * Lets the user name a tag and choose its colour from a fixed palette. The grid keeps two separate
 * things: the chosen colour and the cell the keyboard is on, which may differ until Space picks
 * it. Save and Return in the name field both end in _onConfirm(), which passes the trimmed name
 * and the grid's colour to the callback. show() puts the dialog in a route and adds that route to
 * the callback, since closing is the caller's job.
 */
#include "ui/tags/manage/edit_tag_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_widget_support.h"

namespace {
constexpr int kEditTagColumns = 4;
// Width to height of a cell: one that is 80 wide is about 44.4 high.
constexpr double kEditTagCellAspect = 1.8;
}  // namespace

// --- palette -----------------------------------------------------------------

EditTagColorGrid::EditTagColorGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditTagColorGrid"));
    // Lets the grid take focus by Tab and by click, which the arrow keys and Space depend on.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // The focus frame takes its colour from the theme while painting, so a repaint is enough.
    base::followTheme(this, [this] { update(); });
}

// Sets the colour without emitting chosenChanged; mouse and key handlers emit it themselves, so
// the signal stands for a pick by the user. A colour outside the palette is kept as chosen, but
// the keyboard cell stays where it was, since -1 would be no valid index for keyPressEvent().
void EditTagColorGrid::setChosen(const QColor& color) {
    _chosen = color;
    const int index = chosenIndex();
    if (index >= 0) _focus = index;
    update();
}

int EditTagColorGrid::chosenIndex() const {
    const QList<quint32>& colors = EditTagDialog::palette();
    // Compares alpha too, so a palette colour with another opacity doesn't match.
    for (int i = 0; i < colors.size(); ++i)
        if (colors.at(i) == _chosen.rgba()) return i;
    return -1;
}

int EditTagColorGrid::heightForWidth(int width) const {
    // Rounds up to full rows: 16 colours give (16 + 3) / 4 = 4 rows, and a 17th would open a
    // fifth.
    const int rows = int((EditTagDialog::palette().size() + kEditTagColumns - 1) / kEditTagColumns);
    // For a width of 320 this is 4 * 80 / 1.8, cut to 177.
    return int(rows * (width / double(kEditTagColumns)) / kEditTagCellAspect);
}

QSize EditTagColorGrid::sizeHint() const { return {320, heightForWidth(320)}; }

// Painting and hit testing both use this rectangle, so they can't drift apart. Index 6 lies in
// column 2 of row 1. toAlignedRect() widens to whole pixels, so neighbours can share a pixel line:
// at width 320 row 0 reaches down to 44.4 and row 1 starts there, and both include y = 44.
QRect EditTagColorGrid::cellRect(int index) const {
    const double w = width() / double(kEditTagColumns);
    const double h = w / kEditTagCellAspect;
    const int col = index % kEditTagColumns, row = index / kEditTagColumns;
    return QRectF(col * w, row * h, w, h).toAlignedRect();
}

void EditTagColorGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<quint32>& colors = EditTagDialog::palette();
    const int chosen = chosenIndex();
    for (int i = 0; i < colors.size(); ++i) {
        const QRectF cell(cellRect(i));
        const QColor color = QColor::fromRgba(colors.at(i));
        // Sized by the shorter side, so the circle fits whatever the cell's shape.
        const double d = std::min(cell.width(), cell.height()) * 0.62;
        const QRectF circle(cell.center().x() - d / 2, cell.center().y() - d / 2, d, d);
        // Drawn before the solid circle, which covers its middle and leaves a pale ring 5 pixels
        // wide.
        if (i == chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(base::withOpacity(color, 0.15));
            painter.drawEllipse(circle.adjusted(-5, -5, 5, 5));
        }
        if (hasFocus() && i == _focus) {
            painter.setPen(QPen(base::theme().colorScheme.secondary, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cell.adjusted(3, 3, -3, -3), 6, 6);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(circle);
        if (i == chosen) {
            painter.save();
            // The glyph outline is scaled from a 24 unit box to 16 pixels, so moving by 8, half of
            // that, centres it on the circle.
            painter.translate(circle.center().x() - 8, circle.center().y() - 8);
            painter.scale(16.0 / 24.0, 16.0 / 24.0);
            painter.fillPath(MaterialGlyphs::outline(QStringLiteral("check")), Qt::white);
            // Undoes the move and the scale, which would otherwise distort the cells still to be
            // painted.
            painter.restore();
        }
    }
}

void EditTagColorGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QList<quint32>& colors = EditTagDialog::palette();
    // On a pixel line shared by two cells the lower index wins. A release outside the cells
    // changes nothing.
    for (int i = 0; i < colors.size(); ++i)
        if (cellRect(i).contains(event->position().toPoint())) {
            _focus = i;
            setChosen(QColor::fromRgba(colors.at(i)));
            Q_EMIT chosenChanged(_chosen);
            return;
        }
}

// Arrows move only the focus cell; the chosen colour changes with Space. Left and Right follow the
// palette order across row ends, so Right from cell 3 goes to cell 4, and they stop at the first
// and last cell.
void EditTagColorGrid::keyPressEvent(QKeyEvent* event) {
    const int n = int(EditTagDialog::palette().size());
    int next = _focus;
    switch (event->key()) {
    case Qt::Key_Left: next = std::max(0, _focus - 1); break;
    case Qt::Key_Right: next = std::min(n - 1, _focus + 1); break;
    case Qt::Key_Up: next = _focus - kEditTagColumns >= 0 ? _focus - kEditTagColumns : _focus; break;
    // Up and Down keep the column or don't move: from cell 13 Down would need 17, which is beyond
    // the 16 colours.
    case Qt::Key_Down: next = _focus + kEditTagColumns < n ? _focus + kEditTagColumns : _focus; break;
    case Qt::Key_Space:
        setChosen(QColor::fromRgba(EditTagDialog::palette().at(_focus)));
        Q_EMIT chosenChanged(_chosen);
        return;
    // The base class ignores keys it doesn't use, so they go on to the parent widget.
    default: QWidget::keyPressEvent(event); return;
    }
    _focus = next;
    update();
}

// --- dialog ------------------------------------------------------------------

const QList<quint32>& EditTagDialog::palette() {
    // ARGB values in cell order, row by row. Cell numbers are positions in this list, so a
    // reordering moves the colours on screen.
    static const QList<quint32> colors = {
        0xFFF0A8D0, 0xFFDC0083, 0xFFFF8000, 0xFFDB2323,  //
        0xFF00A497, 0xFF088395, 0xFF23771E, 0xFF005C78,  //
        0xFF3792FA, 0xFF326BEB, 0xFF6D24DA, 0xFF884A39,  //
        0xFF708090, 0xFF824880, 0xFF6E7955, 0xFF494A41,
    };
    return colors;
}

// A given tag makes this an edit: it sets the title, the name and the colour, and initialColor is
// then not looked at. Without a tag, initialColor applies if it is valid, and otherwise
// kDefaultColor.
EditTagDialog::EditTagDialog(const std::optional<Tag>& tag, std::function<void(const QString&, const QColor&)> onConfirm,
                             const std::optional<QColor>& initialColor, QWidget* parent)
    : QWidget(parent), _onConfirmCallback(std::move(onConfirm)) {
    setObjectName(QStringLiteral("EditTagDialog"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = new QLabel(tag ? s.tag_edit_tag() : s.tag_new_tag(), this);
    _title->setObjectName(QStringLiteral("EditTagTitle"));
    column->addWidget(_title);
    column->addSpacing(12);
    _name = new QLineEdit(this);
    _name->setObjectName(QStringLiteral("EditTagName"));
    _name->setAlignment(Qt::AlignCenter);
    _name->setMaxLength(kNameMax);
    _name->setPlaceholderText(s.tag_new_tag_hint());
    column->addWidget(_name);
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("EditTagCounter"));
    _counter->setAlignment(Qt::AlignRight);
    column->addWidget(_counter);
    column->addSpacing(8);
    _grid = new EditTagColorGrid(this);
    column->addWidget(_grid);
    column->addSpacing(12);
    _save = new QPushButton(s.common_save(), this);
    _save->setObjectName(QStringLiteral("EditTagSave"));
    _save->setMinimumHeight(40);
    _save->setCursor(Qt::PointingHandCursor);
    column->addWidget(_save);

    QColor chosen = QColor::fromRgba(kDefaultColor);
    if (tag) {
        Tag copy = *tag;
        // A tag without a usable colour keeps the default.
        if (const auto color = copy.getTagColor()) chosen = *color;
        _name->setText(tag->name);
    } else if (initialColor && initialColor->isValid()) {
        chosen = *initialColor;
    }
    _grid->setChosen(chosen);
    // Set by hand here, as textChanged is connected further down and the setText() above doesn't
    // reach it.
    _saveEnabled = !_name->text().trimmed().isEmpty();
    _save->setEnabled(_saveEnabled);
    // Counts the raw text, as the field's length limit does, so two blanks and "ab" show 4/12
    // though the saved name has two characters.
    auto updateCounter = [this] { _counter->setText(QStringLiteral("%1/%2").arg(_name->text().size()).arg(kNameMax)); };
    updateCounter();
    connect(_name, &QLineEdit::textChanged, this, [this, updateCounter] {
        updateCounter();
        const bool enabled = !_name->text().trimmed().isEmpty();
        // Most keystrokes don't change whether the name is blank, so the button is touched only
        // when that flips.
        if (enabled == _saveEnabled) return;
        _saveEnabled = enabled;
        _save->setEnabled(enabled);
    });
    // Return isn't tied to the Save button's state, so _onConfirm() has to check for a blank name
    // itself.
    connect(_name, &QLineEdit::returnPressed, this, [this] { _onConfirm(); });
    connect(_save, &QPushButton::clicked, this, [this] { _onConfirm(); });
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        base::styleLabel(_title, theme.titleMedium.size, 700, theme.textMain);
        base::styleLabel(_counter, theme.bodySmall.size, 0, theme.hintColor);
        _name->setStyleSheet(QStringLiteral("QLineEdit#EditTagName { border: 1px solid %1; border-radius: 6px; padding: 8px;"
                                            " background: transparent; color: %3; }"
                                            "QLineEdit#EditTagName:focus { border: 1px solid %2; }")
                                 .arg(theme.dividerColor.name(QColor::HexArgb), theme.colorScheme.secondary.name(QColor::HexArgb),
                                      theme.textMain.name(QColor::HexArgb)));
        _save->setStyleSheet(QStringLiteral("QPushButton#EditTagSave { background: %1; color: %2; border: none; border-radius: 8px;"
                                            " font-weight: 600; }"
                                            "QPushButton#EditTagSave:disabled { background: %3; color: %4; }"
                                            "QPushButton#EditTagSave:focus { border: 2px solid %5; }")
                                 .arg(theme.colorScheme.secondary.name(QColor::HexArgb),
                                      theme.colorScheme.onSecondary.name(QColor::HexArgb),
                                      theme.disabledColor.name(QColor::HexArgb), theme.hintColor.name(QColor::HexArgb),
                                      theme.textMain.name(QColor::HexArgb)));
    });
}

OverlayRoute* EditTagDialog::show(QWidget* context, const std::optional<Tag>& tag,
                                  std::function<void(OverlayRoute*, const QString&, const QColor&)> onConfirm,
                                  const std::optional<QColor>& initialColor) {
    // The callback is created before the route exists, so it reads the route from a shared slot
    // that is filled once the dialog is open.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto* dialog = new EditTagDialog(tag, [route, onConfirm = std::move(onConfirm)](const QString& name, const QColor& color) {
        if (onConfirm) onConfirm(*route, name, color);
    }, initialColor);
    // At most 40 % of the window wide (never narrower than the palette needs).
    const QWidget* window = context ? context->window() : nullptr;
    // A window 1000 wide gives 400, one of 600 gives 240 and is raised to 300, and one of 1200
    // gives 480 and is cut to 420 below. Without a context the width is 360.
    const int width = window ? std::max(300, int(window->width() * 0.4)) : 360;
    dialog->setFixedWidth(std::min(width, 420));
    ZTDialogReact::Options options;
    // The content brings its own title label, so the surrounding dialog gets an empty one without
    // height.
    options.titleWidget = new QWidget;
    options.titleWidget->setFixedHeight(0);
    options.content = dialog;
    *route = showDialogRoute(context, new ZTDialogReact(std::move(options)), true);
    return *route;
}

QColor EditTagDialog::chosenColor() const { return _grid->chosen(); }

void EditTagDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<QLineEdit> field(_name);
    // Deferred to the event loop, so the name field takes the focus after the show event has been
    // handled.
    QTimer::singleShot(0, this, [field] {
        if (field) field->setFocus();
    });
}

void EditTagDialog::_onConfirm() {
    // Blanks around the name are dropped here, so " ab " is passed on as "ab".
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) return;
    if (_onConfirmCallback) _onConfirmCallback(name, _grid->chosen());
}
