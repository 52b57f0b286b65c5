#pragma once

#include <QMargins>
#include <QStringList>
#include <QWidget>

class QLabel;

// One tip line of a guide card, with a 4 by 4 dot before it when asked.
class GuideItemDotWidget : public QWidget {
    Q_OBJECT
public:
    GuideItemDotWidget(const QString& text, bool withDot, QWidget* parent = nullptr);
    bool withDot() const { return _withDot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _text;
    bool _withDot;
};

// A guide card with a title and tip lines that the user can dismiss for
// good: the close button stores false under the per-user preference key,
// and every card with that key stays hidden for that user. The margin stays
// when the card is hidden.
class ZTPageGuideWidget : public QWidget {
    Q_OBJECT
public:
    ZTPageGuideWidget(const QString& title, const QString& preferenceKey, const QStringList& tips,
                      QMargins margin = QMargins(0, 12, 0, 24), QWidget* parent = nullptr);
    bool shown() const { return _shown; }
    QWidget* card() const { return _card; }
    QWidget* closeButton() const { return _close; }
    void close();

private:
    QString _key;
    bool _shown;
    QWidget* _card;
    QWidget* _close;
};
