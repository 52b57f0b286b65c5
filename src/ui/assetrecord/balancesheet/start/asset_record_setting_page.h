#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "asset/records/asset_record_init_presenter_impl.h"
#include "ui/base/navigator.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class ZTActivityIndicator;

// A page title of the introduction, 24 bold.
class AssetRecordGuideTitleWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetRecordGuideTitleWidget(const QString& text, QWidget* parent = nullptr);
};

// A picture of the application, 150 high, centred.
class GuideHeaderImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit GuideHeaderImageWidget(const QString& path, QWidget* parent = nullptr);
    const QString& path() const { return _path; }
    QSize sizeHint() const override { return QSize(240, 150); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _path;
};

// The introduction pages.
class AssetRecordGuideStart : public QWidget {
    Q_OBJECT
public:
    explicit AssetRecordGuideStart(QWidget* parent = nullptr);
};

class BalanceSheetGuide : public QWidget {
    Q_OBJECT
public:
    explicit BalanceSheetGuide(QWidget* parent = nullptr);
    QPushButton* demoLink() const { return _demo; }

private:
    QPushButton* _demo;
};

class AssetLineGuide : public QWidget {
    Q_OBJECT
public:
    explicit AssetLineGuide(QWidget* parent = nullptr);
};

// The introduction of the asset records in three pages; its last button
// opens the set-up with the continuation, "Close" leaves with nothing set up.
class AssetRecordSettingPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;
    explicit AssetRecordSettingPage(std::function<void()> continuation, QWidget* parent = nullptr);

    static void open(QWidget* context, std::function<void()> continuation);

    int index() const { return _index; }
    QPushButton* nextButton() const { return _next; }
    QPushButton* closeButton() const { return _close; }
    QWidget* dots() const { return _dots; }
    void gotoNextPage();
    void _onPageChanged(int index);
    void _onStart();
    void _onClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _continuation;
    int _index = 0;
    QStackedWidget* _pager;
    QWidget* _dots;
    QPushButton* _close;
    QPushButton* _next;
    int _pressX = -1;
};

// The set-up: asks the server once per opening, keeps the mark, turns the
// asset records on, closes itself and runs the continuation. A failure
// shows its reason with a way to try again and a way back.
class AssetRecordInitPage : public QWidget, public BackGuard {
    Q_OBJECT
public:
    explicit AssetRecordInitPage(std::function<void()> continuation, QWidget* parent = nullptr);

    AssetRecordInitPresenterImpl& presenter() { return *_presenter; }
    QPushButton* retryButton() const { return _retry; }
    QPushButton* backButton() const { return _back; }
    QLabel* reasonLabel() const { return _reason; }
    void _checkInit();
    // The back keys leave only after a failure.
    bool onBackRequested() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();

    std::unique_ptr<AssetRecordInitPresenterImpl> _presenter;
    ZTActivityIndicator* _spinner;
    QLabel* _processing;
    QLabel* _reason;
    QPushButton* _retry;
    QPushButton* _back;
    bool _started = false;
};
