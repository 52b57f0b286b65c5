#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/eventbus/base_state.h"
#include "home/home_header_support.h"

class HomePageDataList;
class MainHeaderWidget;

// The header card's state: the cover its owner chose, and the card's
// handler of "book.submit" (the current book saved under a new name or
// cover rebuilds the card).
class MainHeaderState : public BaseState {
public:
    MainHeaderState(MainHeaderWidget* widget, std::optional<QString> initialCover);
    ~MainHeaderState() override;

    const std::optional<QString>& cover() const { return _cover; }
    // Rebuilds the card with the cover (a picture address, "-" or "--").
    void setCover(const QString& cover);

    std::optional<EventMap> initEventBus() override;

private:
    MainHeaderWidget* _widget;
    std::optional<QString> _cover;
};

// The book button on the header card: the current book's name and a right
// arrow on a pill; a click opens the book list.
class MainHeaderBookPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit MainHeaderBookPill(QWidget* parent = nullptr);
    // Over a picture the pill is translucent white with white text.
    void setOnPicture(bool onPicture);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool _onPicture = false;
};

// The header card of the phone bill list (and, in preview form, the cover
// preview of the book editor): the period's balance in large type, the
// income and spending line along the bottom and, when logged in, the book
// button, over the book's cover picture or the card background. It keeps
// the ratio 347 to 140. The card reads as one element to assistive
// technologies; the book button stays a button of its own.
class MainHeaderWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspectRatio = 347.0 / 140.0;
    static constexpr int kCornerRadius = 12;
    static constexpr int kBandHeight = 32;
    // The width the cover picture is asked for.
    static constexpr int kCoverRequestWidth = 1000;

    // `data` none: the card shows the desktop home's list (homeDataProvider)
    // and follows it, until setData gives it a list of its own.
    MainHeaderWidget(std::shared_ptr<const HomePageDataList> data, std::optional<QString> initialCover = std::nullopt,
                     bool preview = false, QWidget* parent = nullptr);
    explicit MainHeaderWidget(QWidget* parent = nullptr);
    ~MainHeaderWidget() override;

    // The list whose figures the card shows.
    void setData(std::shared_ptr<const HomePageDataList> data);
    // What a tap on the card (not on the book button) does; none: nothing.
    void setOnTap(std::function<void()> onTap);

    MainHeaderState& state() { return *_state; }
    bool isPreview() const { return _preview; }
    const MainHeaderTexts& texts() const { return _texts; }
    // The cover in force, and whether it is drawn as a picture.
    QString shownCover() const { return _cover; }
    bool hasPicture() const { return _hasPicture; }
    // The book button; hidden when logged out and in preview form.
    MainHeaderBookPill* bookEntry() const { return _pill; }
    // How often the card was rebuilt.
    int buildCount() const { return _buildCount; }

    // Reads the login, the current book and the figures again.
    void rebuild();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const HomePageDataList* _list() const;
    void _placePill();

    std::shared_ptr<const HomePageDataList> _data;
    bool _followsHome = false;
    int _homeListener = 0;
    bool _preview = false;
    std::unique_ptr<MainHeaderState> _state;
    std::function<void()> _onTap;
    MainHeaderBookPill* _pill = nullptr;
    MainHeaderTexts _texts;
    QString _cover;
    bool _hasPicture = false;
    bool _pressed = false;
    int _buildCount = 0;
};
