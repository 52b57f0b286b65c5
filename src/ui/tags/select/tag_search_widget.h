#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class ZTActivityIndicator;
class ZTTapSurface;

// The picker's search field ("Add/Search tags", at most 12 characters):
// every change searches 200 ms later, when the trimmed text is still the
// same; under it, while allowed and the text is not blank, the quick-add
// row "Add tag "<text>"" that makes a new ungrouped tag from the text.
class TagSearchWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 200;

    // `field` is the picker's own (it stays the picker's child).
    TagSearchWidget(QLineEdit* field, std::function<void(const QString&)> onSearch, QWidget* parent = nullptr);

    void setQuickAddAllowed(bool allowed);
    bool quickAddShown() const;
    bool submitting() const { return _submitting; }
    QLineEdit* field() const { return _field; }
    ZTTapSurface* quickAddRow() const { return _addRow; }
    // The debounce; tests fire it.
    QTimer* searchTimer() { return &_timer; }

    void _startSearch();
    QCoro::Task<> _submitTag();

Q_SIGNALS:
    // Down or Enter with nothing to add: the list should take the focus.
    void leaveDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateRow();

    QLineEdit* _field;
    std::function<void(const QString&)> _onSearch;
    ZTTapSurface* _addRow = nullptr;
    QLabel* _addText = nullptr;
    ZTActivityIndicator* _spinner = nullptr;
    QTimer _timer;
    QString _pending;
    bool _allowed = false;
    bool _submitting = false;
};
