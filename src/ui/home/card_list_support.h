#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;
class QPainter;
class QWidget;
class ZTAppBar;

// The lists of painted cards (help questions, log entries): the list view
// they sit in, the card's background, and wrapped text measured and painted
// at a width and line height.
namespace card_list {

// A vertical list of cards over `model`, drawn by `delegate` (taken over),
// on the page's background, scrolled by pixels.
QListView* makeCardList(QWidget* parent, const QString& objectName, QAbstractItemModel* model,
                        QAbstractItemDelegate* delegate);

// The card's rounded background, outlined in the secondary colour while the
// card has the keyboard focus.
void paintCard(QPainter* painter, const QRect& card, bool focused);

// The ZTAppBar of what ZTAppBar::build gave (the bar or its tap wrapper).
ZTAppBar* titleBarOf(QWidget* built);

// The height of `text` wrapped at `width` with lines `lineHeight` times the
// font's height apart (1 for the font's own spacing).
int wrappedHeight(const QString& text, const QFont& font, int width, double lineHeight = 1.0);

// Paints `text` wrapped at `rect`'s width from its top left; the height used.
int paintWrapped(QPainter* painter, const QString& text, const QFont& font, const QColor& color, const QRect& rect,
                 double lineHeight = 1.0);

// The font of the widget's family at a pixel size and weight (0: regular).
QFont cardFont(const QFont& base, int pixelSize, int weight = 0);

}  // namespace card_list
