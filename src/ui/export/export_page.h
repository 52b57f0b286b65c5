#pragma once

#include <QWidget>
#include <optional>

#include "export/export_presenter_impl.h"

class ListTileWithLongTrailing;
class ProcessButton;
class QLabel;
class QProgressBar;
class QPushButton;
class ZTTapSurface;

// Exports bills as CSV: the tutorial, the options (order, books, period,
// bill types, related assets), the start button, and after an export the
// result row with the file's path and "View". While the file is written a
// progress bar counts the bills.
class ExportPage : public QWidget, public ExportView {
    Q_OBJECT
public:
    explicit ExportPage(QWidget* parent = nullptr);
    ~ExportPage() override;
    static void start(QWidget* context);

    ExportPresenterImpl& presenter() { return _presenter; }

    ListTileWithLongTrailing* sortRow() const { return _sortRow; }
    ListTileWithLongTrailing* bookRow() const { return _bookRow; }
    ListTileWithLongTrailing* dateRow() const { return _dateRow; }
    ListTileWithLongTrailing* typeRow() const { return _typeRow; }
    ListTileWithLongTrailing* assetRow() const { return _assetRow; }
    ListTileWithLongTrailing* guideRow() const { return _guideRow; }
    ProcessButton* startButton() const { return _start; }
    ZTTapSurface* resultRow() const { return _resultRow; }
    QLabel* resultTitle() const { return _resultTitle; }
    QLabel* resultPath() const { return _resultPath; }
    QPushButton* viewButton() const { return _view; }
    ZTTapSurface* garbledLink() const { return _garbled; }
    QProgressBar* progressBar() const { return _progress; }

    // The row actions.
    void _chooseBook();
    void _chooseDateRange();
    void _chooseBillType();
    void _chooseAsset();
    void _openTutorial();

    // ExportView
    void onExportStateChanged() override;
    std::optional<QString> chooseSaveFile(const QString& suggestedName) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // The asset hint's width for the window's width and the hint's text.
    void _fitAssetHint();

    ExportPresenterImpl _presenter;
    ListTileWithLongTrailing* _guideRow = nullptr;
    ListTileWithLongTrailing* _sortRow = nullptr;
    ListTileWithLongTrailing* _bookRow = nullptr;
    ListTileWithLongTrailing* _dateRow = nullptr;
    ListTileWithLongTrailing* _typeRow = nullptr;
    ListTileWithLongTrailing* _assetRow = nullptr;
    ProcessButton* _start = nullptr;
    QWidget* _progressBox = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _progressText = nullptr;
    QWidget* _resultBox = nullptr;
    ZTTapSurface* _resultRow = nullptr;
    QLabel* _resultTitle = nullptr;
    QLabel* _resultPath = nullptr;
    QPushButton* _view = nullptr;
    ZTTapSurface* _garbled = nullptr;
    QLabel* _garbledText = nullptr;
    QLabel* _assetHint = nullptr;
};
