#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/asset.h"
#include "bean/book.h"

class ImagePanelWidget;
class OptionEditItem;
class ProcessButton;
class QLabel;
class QVBoxLayout;

// The rows the debt and loan forms share, in the order they are added: the
// name, amounts, remark, images, book, account and dates, and the save
// button; with the values they hold. Amounts take at most 12 characters and
// 2 decimals; Enter moves to the next field.
class DebtFormRows : public QWidget {
    Q_OBJECT
public:
    // The longest name a debt or loan takes.
    static constexpr int kNameMaxLength = 30;

    explicit DebtFormRows(QWidget* parent = nullptr);

    OptionEditItem* addName(const QString& title, const QString& text, bool editable);
    OptionEditItem* addMoney(const QString& title, const QString& text = QString());
    OptionEditItem* addRemark(const QString& title, const QString& text = QString());
    void addImages(const QString& title, const QStringList& keys = {});
    void addBook();
    // `receives`: the money goes into the account (the chooser is then
    // titled for the account that receives, else for the one that pays).
    void addAccount(const QString& title, const QString& subTitle, bool receives);
    // A date row; `optional` dates start unset and show "Please select".
    // Its index for date().
    int addDate(const QString& title, std::optional<QDateTime> initial, bool withTime);
    // Narrows the range its picker offers (by default the picker's own).
    void setDateRange(int index, const QDate& first, const QDate& last);
    void addSwitch(const QString& title, const QString& subTitle, bool value);
    ProcessButton* addSave(const QString& text, std::function<void()> onSave);

    const Book& book() const { return _book; }
    const std::optional<Asset>& account() const { return _account; }
    void setAccount(const std::optional<Asset>& account);
    std::optional<QDateTime> date(int index) const { return _dates.value(index).value; }
    bool switchValue() const { return _switchValue; }
    // The images: ready (every one uploaded; else the toast), and their keys
    // (none without images).
    bool imagesReady() const;
    std::optional<QStringList> imageKeys() const;
    ProcessButton* saveButton() const { return _save; }

    void hideKeyboard();

private:
    struct DateRow {
        QString title;
        std::optional<QDateTime> value;
        bool withTime = false;
        std::optional<QDateTime> first;
        std::optional<QDateTime> last;
        QLabel* label = nullptr;
    };
    void addRow(QWidget* row);
    void chainFocus(OptionEditItem* item);
    void refreshLabels();

    QVBoxLayout* _rows;
    QList<OptionEditItem*> _fields;
    Book _book = Book::newDefaultBook();
    QLabel* _bookLabel = nullptr;
    std::optional<Asset> _account;
    QLabel* _accountLabel = nullptr;
    QList<DateRow> _dates;
    bool _switchValue = true;
    ImagePanelWidget* _images = nullptr;
    ProcessButton* _save = nullptr;
};
