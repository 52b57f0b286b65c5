#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include "core/eventbus/base_state.h"
#include "import/import_presenter_impl.h"

class OptionItem;
class ProcessButton;
class QProgressBar;
class QVBoxLayout;

// Imports the bills of another program's file into one of the user's
// books: the tutorial and history rows, the file, then the source platform,
// the book, the linked account of a payment statement, the note and the
// start button, with the upload's progress under it. A pack from the
// server opens the preview.
class ImportPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportPage(QWidget* parent = nullptr);
    static void start(QWidget* context);

    ImportPresenterImpl& presenter() { return _presenter; }
    // The rows as they are now built; null when hidden.
    OptionItem* fileRow() const { return _fileRow; }
    OptionItem* platformRow() const { return _platformRow; }
    OptionItem* bookRow() const { return _bookRow; }
    OptionItem* linkRow() const { return _linkRow; }
    ProcessButton* startButton() const { return _startButton; }
    QProgressBar* progressBar() const { return _progress; }

    void _chooseFile();
    void _choosePlatform();
    void _buildChooseBook();
    void _loadBindAccount();
    QCoro::Task<> _uploadFile();
    void _showRepeatTips();
    static QString tutorialUrl();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _rebuild();

    ImportPresenterImpl _presenter;
    QVBoxLayout* _rows = nullptr;
    QWidget* _rowsHost = nullptr;
    OptionItem* _fileRow = nullptr;
    OptionItem* _platformRow = nullptr;
    OptionItem* _bookRow = nullptr;
    OptionItem* _linkRow = nullptr;
    ProcessButton* _startButton = nullptr;
    QProgressBar* _progress = nullptr;
};
