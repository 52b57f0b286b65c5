#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "cycle/repeattask/repeat_task_submit_presenter_impl.h"

class BillFlagSettingWidget;
class ImagePanelWidget;
class OptionEditItem;
class ProcessButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SelectTagsListTile;

// Adds a recurring bill or edits one: start, rule and end; book, type and
// category; the account or accounts; the amount with its coupon or fee;
// time, remark, tags, marks and images. Saving sends the task to the
// server and closes the page; an edited task can also be paused, resumed
// and deleted here.
class RepeatTaskSubmitPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadDelayMs = 250;

    explicit RepeatTaskSubmitPage(std::optional<RepeatTask> task, QWidget* parent = nullptr);
    ~RepeatTaskSubmitPage() override;

    static void open(QWidget* context, const std::optional<RepeatTask>& task);

    RepeatTaskSubmitPresenterImpl& presenter() { return *_presenter; }
    // A row by its name ("start", "repeat", "end", "book", "type", "first",
    // "second", "money", "time", "images"); none when not shown.
    QWidget* row(const QString& name) const;
    // The text at the end of a row.
    QString rowText(const QString& name) const;
    // The amount hint line; empty when hidden.
    QString hintText() const;
    OptionEditItem* remarkField() const { return _remark; }
    ProcessButton* saveButton() const { return _save; }
    ProcessButton* pauseButton() const { return _pause; }
    BillFlagSettingWidget* flagTile() const { return _flag; }
    ImagePanelWidget* imagePanel() const { return _images; }

    void _showDatePicker();
    void _showRepeatPicker();
    void _showRepeatEnd();
    void _onEndChosen(int index);
    void _showRepeatEndDatePicker();
    void _showRepeatEndCountDialog();
    void _showBookPicker();
    void _showTypePicker();
    void _onTypeChosen(int index);
    void _showCategoryPicker();
    void showAssetPicker(bool second);
    void _showMoneyDialog();
    void _showTimePicker();
    void _toggleImagePanel();
    void _onSave();
    // Shows the form's values again.
    void rebuild();
    void _startToggle();
    void _startDelete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void hideKeyboard();
    QWidget* addRow(const QString& name, const QString& title, QWidget* trailing, std::function<void()> onTap,
                    const QString& subTitle = QString(), bool divider = true);
    QLabel* trailingText(const QString& name, const QString& text, bool chosen);
    void addGap(int height);
    QCoro::Task<> _doSave();
    QCoro::Task<> _toggle();
    QCoro::Task<> _doDelete();

    std::unique_ptr<RepeatTaskSubmitPresenterImpl> _presenter;
    bool _timeShown = false;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _rows = nullptr;
    OptionEditItem* _remark = nullptr;
    SelectTagsListTile* _tags = nullptr;
    BillFlagSettingWidget* _flag = nullptr;
    ImagePanelWidget* _images = nullptr;
    QWidget* _buttons = nullptr;
    ProcessButton* _pause = nullptr;
    ProcessButton* _save = nullptr;
    QLabel* _hint = nullptr;
    RepeatTask _toSend;
};
