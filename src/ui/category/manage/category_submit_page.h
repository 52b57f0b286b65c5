#pragma once

#include <QList>
#include <QSizeF>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/category.h"
#include "bean/category_icon.h"
#include "category/manage_presenter.h"
#include "ui/widget/icon_list_page.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class CircleImage;
class ZTSwitchWidget;

// Creates a top-level category, creates a subcategory under a parent, or
// edits a category: a name (at most 20 characters) and an icon from the
// server's catalogue in its groups. While creating, "Add multiple" turns
// every chosen icon into a category named after it.
class CategorySubmitPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameMaxLength = 20;
    static constexpr int kConfirmFrom = 8;
    static inline const QString kMultiShowKey = QStringLiteral("category_multi_showv2");

    CategorySubmitPage(std::optional<qint64> bookId, int type, std::optional<Category> category,
                       std::optional<Category> parentCate, QWidget* parent = nullptr);
    ~CategorySubmitPage() override;

    static void start(QWidget* context, std::optional<qint64> bookId, int type,
                      const std::optional<Category>& category = std::nullopt,
                      const std::optional<Category>& parentCate = std::nullopt);
    static IconListPage::GridShape gridShape(const QSizeF& window);

    QString title() const;
    bool multipleMode() const { return _multiple; }
    const QList<CategoryIcon>& chosenIcons() const { return _chosenIcons; }
    const std::optional<QString>& chosenIcon() const { return _chosenIcon; }
    QLineEdit* nameField() const { return _name; }
    IconListPage* iconList() const { return _icons; }
    ZTSwitchWidget* multipleSwitch() const { return _switch; }

    // The switch turned (tips first unless confirmed once), or the row
    // tapped (no tips).
    void _setMultiple(bool on, bool withTips);
    void _onClickItem(const CategoryIcon& icon);
    QCoro::Task<bool> _onSubmit();
    void _onSubmitMultiple();
    QCoro::Task<bool> _submitMultipleCategory();
    void _showMultipleTips();
    void _showRepeats(const QList<CategoryIcon>& repeats);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateNameRow();
    void closePage();

    std::optional<qint64> _bookId;
    int _type;
    std::optional<Category> _category;
    std::optional<Category> _parentCate;
    bool _multiple = false;
    std::optional<QString> _chosenIcon;
    QList<CategoryIcon> _chosenIcons;
    bool _submitting = false;
    ManagePresenter _presenter;
    QLineEdit* _name = nullptr;
    QWidget* _nameRow = nullptr;
    QWidget* _iconBox = nullptr;
    QLabel* _parentHint = nullptr;
    QLabel* _iconHeading = nullptr;
    ZTSwitchWidget* _switch = nullptr;
    QStackedWidget* _chooser = nullptr;
    IconListPage* _icons = nullptr;
};
