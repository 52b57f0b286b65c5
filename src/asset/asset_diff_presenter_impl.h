#pragma once

#include <QString>
#include <optional>

#include "bean/asset_diff_params.h"
#include "bean/book.h"
#include "bean/category.h"

// The balance-difference page's logic: the bill type from the sign of the
// difference, the category and bill mark remembered per type, the default
// remark, and the answer.
class AssetDiffPresenterImpl {
public:
    // The per-type key of the remembered category: this prefix and the
    // bill type digit.
    static constexpr const char* kLastCategoryKeyPrefix = "asset_diff_last_cate_";
    static constexpr const char* kShowGuideKey = "show_asset_diff_guidev2";
    static constexpr const char* kLastBillFlagKey = "last_billflag";
    static constexpr int kRemarkLimit = 500;

    AssetDiffPresenterImpl(double oldValue, double newValue);

    double oldValue() const { return _oldValue; }
    double newValue() const { return _newValue; }
    // New minus old, to cents.
    double difference() const;
    // The difference as the page shows it: its size as money, the colour
    // and the type row telling the direction.
    QString differenceText() const;
    // 1 (income) when the balance went up, else 0 (spending).
    int _getBillType() const;

    bool billFlagOpen() const { return _billFlagOpen; }
    bool showGuide() const { return _showGuide; }
    int billFlag() const { return _billFlag; }
    const std::optional<Category>& category() const { return _category; }
    const std::optional<Book>& book() const { return _book; }

    // The remembered category of the type and its book (or the default
    // book's default category). True when a category stands.
    bool _loadInitData();
    QString _generateDefaultRemark() const;
    static QString billFlagText(int flags);

    void closeGuide();
    // A pick of the choose-category sheet; the sheet's book, when it
    // names one, replaces the page's (the user may have switched it).
    void setCategory(const Category& category, const std::optional<Book>& book = std::nullopt);
    // The bill-mark dialog's answer; false when nothing changed.
    bool setBillFlag(bool open, int flags);

    // "Generate": the answer, with the category and flags remembered.
    AssetDiffParams _confirmResult(const QString& remark) const;

private:
    double _oldValue;
    double _newValue;
    bool _billFlagOpen = true;
    bool _showGuide = true;
    int _billFlag = 0;
    std::optional<Category> _category;
    std::optional<Book> _book;
};
