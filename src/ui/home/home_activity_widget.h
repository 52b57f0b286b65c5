#pragma once

#include <QWidget>
#include <optional>

#include "bean/home_activity.h"

class QLabel;
class QPushButton;
class QToolButton;

// The base of the two banner controls: holds the banner and dismisses it.
class HomeActiveWidgetBase : public QWidget {
    Q_OBJECT
public:
    const HomeActivity& activity() const { return _activity; }
    // Dismisses the banner for good on this device (and every banner for
    // the rest of the process).
    void onClose();
    // Opens the banner's link (internal and web links only), then dismisses it.
    void startGoto();

protected:
    HomeActiveWidgetBase(HomeActivity activity, QWidget* parent);
    // The button caption: the banner's own, else "View".
    QString gotoTitle() const;

    HomeActivity _activity;
};

// The common banner: one row of the title, a small "View" button and a
// close cross; a click elsewhere on the row follows the link too.
class HomeActiveWidgetCommon : public HomeActiveWidgetBase {
    Q_OBJECT
public:
    explicit HomeActiveWidgetCommon(HomeActivity activity, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return _title; }
    QPushButton* gotoButton() const { return _goto; }
    QToolButton* closeButton() const { return _close; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* _title;
    QPushButton* _goto;
    QToolButton* _close;
};

// The rating banner ("appstore_score"): the title between two stars, the
// description, a full-width button and a small round close button whose
// close is also reported to the server.
class HomeActiveWidgetScore : public HomeActiveWidgetBase {
    Q_OBJECT
public:
    static constexpr const char* kScoreId = "appstore_score";

    explicit HomeActiveWidgetScore(HomeActivity activity, QWidget* parent = nullptr);
    // onClose, then the log "open_appstore_score" with "yesorno" "no".
    void closeEntry();
    QLabel* titleLabel() const { return _title; }
    QLabel* descLabel() const { return _desc; }
    QPushButton* gotoButton() const { return _goto; }
    QToolButton* closeButton() const { return _close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* _title;
    QLabel* _desc = nullptr;
    QWidget* _gap = nullptr;
    QPushButton* _goto;
    QToolButton* _close;
};

// The banner's place among the home list's header rows: takes no space
// without a banner; otherwise 12 above, then the banner on a card with a
// light shadow. Runs the banner provider when it is first shown and again
// when a banner is dismissed; only the newest run's answer is shown.
class HomeActivityWidgetInMain : public QWidget {
    Q_OBJECT
public:
    explicit HomeActivityWidgetInMain(QWidget* parent = nullptr);
    // The banner control on screen, or nullptr.
    HomeActiveWidgetBase* banner() const { return _banner; }
    // Runs the provider now.
    void refresh();

Q_SIGNALS:
    // A run of the provider has finished (shown or not).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply(const std::optional<HomeActivity>& activity);

    QWidget* _card;
    HomeActiveWidgetBase* _banner = nullptr;
    quint64 _loadSeq = 0;
    bool _started = false;
};
