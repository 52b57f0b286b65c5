#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

#include "billentry/bill_entry_state.h"
#include "billentry/entry_chip_states.h"
#include "ui/bill/abs_bill_chip.h"

class BillTagsChipWidget;
class CurrencyChipWidget;

// The asset of spending and income at the start of the chips row; the tap
// callback opens the page's asset chooser.
class SubmitBillAssetWidget : public AddBillActionChip {
    Q_OBJECT
public:
    SubmitBillAssetWidget(BillEntryState& state, bool show, int rightMargin, std::function<void()> onTap,
                          QWidget* parent = nullptr);
    void refresh();

private:
    BillEntryState& _state;
    bool _show;
};

// The book of the bill (logged in only); a tap opens the book sheet.
class SubmitBillBookWidget : public AddBillActionChip {
    Q_OBJECT
public:
    SubmitBillBookWidget(BillEntryState& state, int rightMargin, std::function<void()> beforeOpen = {},
                         QWidget* parent = nullptr);
    void refresh();
    void _openBookSheet();

private:
    BillEntryState& _state;
    std::function<void()> _beforeOpen;
};

// The remark: no border, at most 500 characters and no counter (a key or a
// paste past the limit is refused with a short message), one line
// growing with the text up to 12.
class EntryRemarkEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EntryRemarkEdit(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    int shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What a refused character past the remark's limit is told with.
    static QString tooLongMessage();

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _limit();
    void _fitHeight();
    static void toastTooLong();
    bool _limiting = false;
};

// The amount as typed, in the colour of the bill type; a tap runs the
// callback.
class EntryMoneyBox : public QLabel {
    Q_OBJECT
public:
    EntryMoneyBox(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
};

// The row over the chips: the tags chip, the remark, the amount box and the
// currency chip (multi-currency on). Hidden, keeping its text, while the
// fee or the coupon is typed.
class SubmitRemarkAndMoneyWidget : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        CurrencyChipState::ValuesCallback onCurrencyValues;
        std::function<void()> onCurrencyTap;
        std::function<void()> onMoneyTap;
        bool tagSwitch = false;
        bool multiCurrency = false;
    };

    SubmitRemarkAndMoneyWidget(BillEntryState& state, Inputs inputs, QWidget* parent = nullptr);
    ~SubmitRemarkAndMoneyWidget() override;
    void refresh();

    EntryRemarkEdit* remark() const { return _remark; }
    EntryMoneyBox* money() const { return _money; }
    BillTagsChipWidget* tagsChip() const { return _tags; }
    CurrencyChipWidget* currencyChip() const { return _currency; }

private:
    BillEntryState& _state;
    EntryRemarkEdit* _remark;
    EntryMoneyBox* _money;
    BillTagsChipWidget* _tags;
    CurrencyChipWidget* _currency = nullptr;
    int _remarkListener = 0;
};

// A bill's book name in a bill row: one line, small, in the hint colour,
// inside a thin border.
class BillBookWidget : public QLabel {
    Q_OBJECT
public:
    explicit BillBookWidget(const QString& bookName, QWidget* parent = nullptr);
    QString bookName() const { return _name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
};
