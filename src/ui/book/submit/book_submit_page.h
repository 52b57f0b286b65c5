#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "book/book_submit_presenter_impl.h"

class MainHeaderWidget;
class OptionEditItem;
class OptionItem;
class OverlayRoute;
class ProcessButton;
class QLabel;
class QLineEdit;
class QScrollArea;

// The book editor: creates a book (with a type) or changes one. The name
// (at most 24 characters), the cover (a cover of the list, a blank cover,
// or an own picture cropped to the card's ratio and uploaded) shown on a
// preview of the home header, and the display mode with the month start
// day. Save sends the book to the server and closes the editor.
class BookSubmitPage : public QWidget {
    Q_OBJECT
public:
    // The crop of an own cover: 1080 by 435, the card's 347:140.
    static constexpr int kCoverCropWidth = 1080;
    static constexpr int kCoverCropHeight = 435;
    // From this window width on, the editor is a dialog.
    static constexpr int kDialogFromWidth = 1100;

    explicit BookSubmitPage(std::optional<Book> editBook = std::nullopt, QWidget* parent = nullptr);

    static void show(QWidget* context, const std::optional<Book>& editBook = std::nullopt);

    BookSubmitPresenterImpl& presenter() { return _presenter; }
    QLineEdit* nameField() const;
    MainHeaderWidget* coverPreview() const { return _preview; }
    OptionItem* coverRow() const { return _coverRow; }
    OptionItem* typeRow() const { return _typeRow; }
    OptionItem* modeRow() const { return _modeRow; }
    OptionItem* startDayRow() const { return _startRow; }
    QLabel* typeValue() const { return _typeValue; }
    QLabel* modeValueLabel() const { return _modeValue; }
    QLabel* startDayValue() const { return _startValue; }
    ProcessButton* saveButton() const { return _save; }
    // The cover the preview holds (the default cover until one is chosen).
    std::optional<QString> previewCover() const;

    void _startChooseCover();
    void _chooseType();
    void _changeMode();
    void _chooseStartDate();
    void _showRangeHelp();
    // An own picture: pick, crop, upload, show and cache.
    void _startChooseImage();
    QCoro::Task<> _processImage(QString croppedFile);
    QCoro::Task<> _onSave();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void closeEditor();

    BookSubmitPresenterImpl _presenter;
    MainHeaderWidget* _preview = nullptr;
    OptionItem* _coverRow = nullptr;
    OptionItem* _typeRow = nullptr;
    OptionEditItem* _nameRow = nullptr;
    OptionItem* _modeRow = nullptr;
    OptionItem* _startRow = nullptr;
    QLabel* _typeValue = nullptr;
    QLabel* _modeValue = nullptr;
    QLabel* _startValue = nullptr;
    ProcessButton* _save = nullptr;
    QPointer<OverlayRoute> _loading;
};
