/*
 * Lays out a fixed-height bar as one row: an optional leading button, the title, and a nested row
 * that collects the actions. The leading button is made by the static barButton, which can also
 * make buttons for addAction. Background and divider are painted from the theme at each repaint.
 */
#include "ui/base/simple_page_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "core/theme/theme_helper.h"

SimplePageBar::SimplePageBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(52);
    _row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps child widgets off the pixel row where paintEvent draws the
    // divider.
    _row->setContentsMargins(8, 0, 8, 1);
    _row->setSpacing(4);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("ZeltoPageBarTitle"));
    QFont font = _title->font();
    font.setPixelSize(17);
    font.setBold(true);
    _title->setFont(font);
    _title->setTextInteractionFlags(Qt::NoTextInteraction);
    // The title takes the spare width, which pushes the actions to the right end.
    _row->addWidget(_title, 1);
    _actions = new QHBoxLayout();
    _actions->setSpacing(4);
    _row->addLayout(_actions);
}

QPushButton* SimplePageBar::barButton(const QString& glyph, const QString& accessibleName, std::function<void()> onTap,
                                      QWidget* parent) {
    auto* button = new QPushButton(glyph, parent);
    button->setProperty("zeltoFlat", true);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    QFont font = button->font();
    font.setPixelSize(20);
    button->setFont(font);
    // An empty callback is allowed; the tap then does nothing.
    QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return button;
}

QPushButton* SimplePageBar::setLeading(const QString& glyph, const QString& accessibleName, std::function<void()> onTap) {
    // Deleting the old button also takes it out of the row, so a second call replaces it; the
    // first call deletes a null pointer, which is harmless.
    delete _leading;
    _leading = barButton(glyph, accessibleName, std::move(onTap), this);
    _row->insertWidget(0, _leading);
    return _leading;
}

void SimplePageBar::setTitle(const QString& title) { _title->setText(title); }

QString SimplePageBar::title() const { return _title->text(); }

void SimplePageBar::addAction(QWidget* action) {
    action->setParent(this);
    _actions->addWidget(action);
}

void SimplePageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeData& theme = base::theme();
    painter.fillRect(rect(), theme.appBarBackground.isValid() ? theme.appBarBackground : theme.scaffoldBackground);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
}
