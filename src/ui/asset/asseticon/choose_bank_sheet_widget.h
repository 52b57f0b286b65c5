#pragma once

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "asset/asset_pickers_presenter_impl.h"
#include "ui/widget/abs_list_sheet.h"

class OverlayRoute;
class QStandardItemModel;

// The bank sheet's search field: a search icon, "Search", at most 24
// characters, an underline in the accent colour while focused. 200 ms after
// a change, when the text it changed to is still the trimmed text of the
// field, it asks for the search.
class SearchBankInputWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 200;

    SearchBankInputWidget(std::function<void(const QString&)> onSearch, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> _onSearch;
    QLineEdit* _field;
};

// The banks, or the coins, that a new asset can take its icon and name
// from, with a search; an entry without a name stands for the feedback link.
class ChooseBankSheetWidget : public AbsListSheetState<Bank> {
    Q_OBJECT
public:
    // The sheet itself is passed so that the callback can close it.
    using Callback = std::function<void(const Bank& bank, QWidget* sheet)>;
    // The preference with the address of the missing-bank feedback page.
    static constexpr const char* kFeedbackUrlKey = "bank_feedback_url";
    static QString feedbackUrl();

    ChooseBankSheetWidget(QString kind, Callback callback, QWidget* parent = nullptr);
    static OverlayRoute* show(QWidget* context, const QString& kind, Callback callback);

    SearchBankInputWidget* searchInput() const { return _searchInput; }
    QListView* listView() const { return _list; }
    void _search(const QString& text);
    void tapRow(int row);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const Bank& item, int index) override;
    QWidget* buildListWidget() override;
    void updateListWidget() override;

private:
    void _openFeedback();

    ChooseBankPresenterImpl _presenter;
    Callback _callback;
    SearchBankInputWidget* _searchInput = nullptr;
    QListView* _list = nullptr;
    QStandardItemModel* _model = nullptr;
};
