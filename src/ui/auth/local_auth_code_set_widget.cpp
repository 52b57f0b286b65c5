/*
 * Collects a new four-digit code in two passes and hands it to the owner's callback once both
 * entries match. Digits arrive from the PinCodePanel buttons or from key presses, and both ways
 * meet in onDigit and onDelete, which hold the entry rules. _step decides whether _first or
 * _second is being typed; the title, the count and the delete action follow it. After a change
 * _refresh rewrites the labels and repaints the marks, which read the count back from the widget.
 */
#include "ui/auth/local_auth_code_set_widget.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The entry of the current step: a filled mark per digit, grey dots for the rest.
class LocalAuthCodeSetDots : public QWidget {
public:
    LocalAuthCodeSetDots(const LocalAuthCodeSetWidget* owner, QWidget* parent) : QWidget(parent), _owner(owner) {
        setFixedSize(4 * 28, 20);
    }

protected:
    // Each mark has a cell 28 wide and a 20 px box inside it: for i = 2 the box starts at x = 60.
    // A typed digit fills a circle 16 across (2 px off each side), an open place a dot 8 across (6
    // px off each side).
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& theme = base::theme();
        for (int i = 0; i < 4; ++i) {
            const QRectF box(i * 28 + 4, 0, 20, 20);
            p.setPen(Qt::NoPen);
            if (i < _owner->typedCount()) {
                p.setBrush(theme.colorScheme.secondary);
                p.drawEllipse(box.adjusted(2, 2, -2, -2));
            } else {
                p.setBrush(base::withOpacity(theme.hintColor, 0.4));
                p.drawEllipse(box.adjusted(6, 6, -6, -6));
            }
        }
    }

private:
    const LocalAuthCodeSetWidget* _owner;
};

}  // namespace

PinCodePanel::PinCodePanel(std::function<void(const QString&)> onTap, QWidget* parent, std::function<void()> onDelete)
    : QWidget(parent), _onTap(std::move(onTap)), _onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("PinCodePanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // Digit i goes to row (i - 1) / 3 and column (i - 1) % 3, so 6 lands in row 1, column 2. The
    // zero then takes the middle of row 3, which leaves column 2 of that row for the delete key.
    for (int i = 1; i <= 9; ++i) grid->addWidget(_buildItem(QString::number(i)), (i - 1) / 3, (i - 1) % 3);
    grid->addWidget(_buildItem(QStringLiteral("0")), 3, 1);
    if (_onDelete) {
        _deleteKey = new QPushButton(this);
        _deleteKey->setObjectName(QStringLiteral("PinKeyDelete"));
        _deleteKey->setAccessibleName(S::current().common_delete());
        _deleteKey->setFlat(true);
        // Without focus of its own the key leaves the keyboard with the code widget, so clicking
        // and typing can be mixed.
        _deleteKey->setFocusPolicy(Qt::NoFocus);
        _deleteKey->setMinimumHeight(48);
        _deleteKey->setCursor(Qt::PointingHandCursor);
        _deleteKey->setIconSize(QSize(24, 24));
        base::followTheme(_deleteKey, [key = _deleteKey] {
            key->setIcon(QIcon(base::assetPicture(QStringLiteral("assets/icons/ic_calculator_delete.png"), QSize(24, 24),
                                                  base::theme().hintColor)));
            key->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                              "QPushButton:pressed { background: %1; border-radius: 8px; }")
                                   .arg(base::withOpacity(base::theme().hintColor, 0.15).name(QColor::HexArgb)));
        });
        connect(_deleteKey, &QPushButton::clicked, this, [this] {
            if (_onDelete) _onDelete();
        });
        grid->addWidget(_deleteKey, 3, 2);
    }
}

QPushButton* PinCodePanel::_buildItem(const QString& digit) {
    auto* key = new QPushButton(digit, this);
    key->setObjectName(QStringLiteral("PinKey") + digit);
    key->setFlat(true);
    key->setFocusPolicy(Qt::NoFocus);
    key->setMinimumHeight(48);
    key->setCursor(Qt::PointingHandCursor);
    base::followTheme(key, [key] {
        key->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 18px; }"
                                          "QPushButton:pressed { background: %2; border-radius: 8px; }")
                               .arg(base::theme().hintColor.name(),
                                    base::withOpacity(base::theme().hintColor, 0.15).name(QColor::HexArgb)));
    });
    connect(key, &QPushButton::clicked, this, [this, digit] {
        if (_onTap) _onTap(digit);
    });
    // _keys holds the digits in the order they are built, 1 to 9 and then 0 at index 9; the delete
    // key is not in it.
    _keys.append(key);
    return key;
}

LocalAuthCodeSetWidget::LocalAuthCodeSetWidget(std::function<void(const QString&)> onCodeSet, QWidget* parent)
    : QWidget(parent), _onCodeSet(std::move(onCodeSet)) {
    setObjectName(QStringLiteral("LocalAuthCodeSetWidget"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);
    _title = new QLabel(this);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    _errorLine = new QLabel(this);
    _errorLine->setAlignment(Qt::AlignCenter);
    _errorLine->setWordWrap(true);
    // Keeps room for the error text while it is empty, so the marks and the keypad do not jump
    // when it appears.
    _errorLine->setMinimumHeight(18);
    column->addWidget(_errorLine);
    // The marks keep a plain pointer to this widget, which is also their parent and so outlives
    // their painting.
    _display = new LocalAuthCodeSetDots(this, this);
    column->addWidget(_display, 0, Qt::AlignHCenter);
    _pad = new PinCodePanel([this](const QString& d) { onDigit(d); }, this, [this] { onDelete(); });
    column->addWidget(_pad);
    // Comes last because it uses the labels and the marks created above.
    _refresh();
}

// Counts the entry of the current step, so it falls from 3 to 0 when the fourth digit of the first
// entry moves the step to 2.
int LocalAuthCodeSetWidget::typedCount() const { return int((_step == 1 ? _first : _second).size()); }

QString LocalAuthCodeSetWidget::_getTitle() const {
    return _step == 1 ? S::current().security_code_step_1() : S::current().security_code_step_2();
}

// Expects one digit per call, since the length of the string is what counts as progress. The
// fourth digit of an entry acts at once, without a confirm key.
void LocalAuthCodeSetWidget::onDigit(const QString& digit) {
    if (_step == 1) {
        _first.append(digit);
        if (_first.size() == 4) _step = 2;
        _refresh();
        return;
    }
    if (_second.size() < 4) _second.append(digit);
    if (_second.size() < 4) {
        _refresh();
        return;
    }
    // With 1234 first, a second entry of 1234 calls the owner and returns without touching the
    // widget again, as the owner may close it there. A second entry of 1243 is cleared, the error
    // line is shown and the step stays at 2, to be compared with 1234 again.
    if (_second == _first) {
        if (_onCodeSet) _onCodeSet(_first);
        return;
    }
    _second.clear();
    _error = true;
    _refresh();
}

void LocalAuthCodeSetWidget::onDelete() {
    QString& entry = _step == 1 ? _first : _second;
    // An empty entry stays as it is: deleting in step 2 does not lead back to step 1.
    if (entry.isEmpty()) return;
    entry.chop(1);
    _refresh();
}

void LocalAuthCodeSetWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        onDelete();
        return;
    }
    const QString text = event->text();
    // isDigit also accepts digits of other scripts; the limit of 128 leaves just 0 to 9, the same
    // characters the keypad sends.
    if (!(event->modifiers() & Qt::KeypadModifier) && text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
        onDigit(text);
        return;
    }
    // Other keys go to the base class, which ignores them so that a parent can handle them.
    QWidget::keyPressEvent(event);
}

void LocalAuthCodeSetWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
}

void LocalAuthCodeSetWidget::_refresh() {
    const ThemeData& theme = base::theme();
    _title->setText(_getTitle());
    base::styleLabel(_title, theme.bodyLarge.size, 600, theme.textMain);
    _errorLine->setText(_error ? S::current().security_code_step_error() : QString());
    base::styleLabel(_errorLine, theme.bodySmall.size, 0, theme.colorScheme.error);
    _display->update();
}
