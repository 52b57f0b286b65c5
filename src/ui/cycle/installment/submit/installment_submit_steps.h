#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/asset.h"
#include "bean/category.h"
#include "bean/installment.h"
#include "bean/tag.h"

class ImagePanelWidget;
class OptionEditItem;
class OptionItem;
class QLabel;
class QPushButton;

// The end of a wizard row: a value label, given back through `value`, and
// an arrow.
QWidget* installmentRowValueArrow(QLabel** value, QWidget* parent);

// A row that opens a choice: the title (and the subtitle under it when not
// empty), the value label given back through `value` and an arrow; it takes
// the keyboard focus, and a tap or Enter runs `onTap`.
OptionItem* installmentChoiceRow(const QString& title, QLabel** value, const QString& objectName,
                                 std::function<void()> onTap, QWidget* parent, const QString& subTitle = {});

// Step 1: the plan's name and the credit card it is charged to.
class InstallmentSubmitPage0 : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& name, const Asset& card)>;
    explicit InstallmentSubmitPage0(Callback callback, QWidget* parent = nullptr);

    OptionEditItem* nameRow() const { return _name; }
    QPushButton* nextButton() const { return _next; }
    void setCard(const Asset& card);
    void _chooseAccount();
    void _onSave();

private:
    Callback _callback;
    OptionEditItem* _name = nullptr;
    OptionItem* _account = nullptr;
    QLabel* _accountValue = nullptr;
    QPushButton* _next = nullptr;
    std::optional<Asset> _card;
};

// Step 2: the bills' category (through a book), bill marks, remark, tags
// and images.
class InstallmentSubmitPage1 : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const Category& category, const QString& remark, const QStringList& images,
                                        int billFlag, const QList<Tag>& tags)>;
    InstallmentSubmitPage1(Callback callback, const QString& startRemark, QWidget* parent = nullptr);

    OptionEditItem* remarkRow() const { return _remark; }
    QPushButton* nextButton() const { return _next; }
    ImagePanelWidget* imagePanel() const { return _images; }
    void setCategory(const Category& category);
    void setBillFlag(int flag) { _billFlag = flag; }
    void setTags(const QList<Tag>& tags) { _tags = tags; }
    void _showBookPicker();
    void _showCategoryPicker(qint64 bookId);
    void _toggleImagePanel();
    void _onSave();

private:
    Callback _callback;
    OptionEditItem* _remark = nullptr;
    QLabel* _categoryValue = nullptr;
    ImagePanelWidget* _images = nullptr;
    QPushButton* _next = nullptr;
    std::optional<Category> _category;
    int _billFlag = 0;
    QList<Tag> _tags;
};
