#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "bean/tag.h"
#include "tags/bill_tags_select_state.h"

class OverlayRoute;
class QLabel;
class QLineEdit;
class TagGroupsView;
class TagSearchWidget;
class ZTActivityIndicator;

// The bill's tag picker: "Tags" with "Manage" and "Save", the search
// field, and the normal tags by group as chips (selected ones solid). A
// chip toggles its tag (at most 8); the choice goes to `onChanged` after
// every toggle; "Save" runs `onConfirm` (the opener closes the dialog).
class BillTagsSelectWidget : public QWidget {
    Q_OBJECT
public:
    BillTagsSelectWidget(const QList<Tag>& initial, std::function<void()> onConfirm,
                         std::function<void(const QList<Tag>&)> onChanged = {}, QWidget* parent = nullptr);
    ~BillTagsSelectWidget() override;

    // In a dialog: "Save" closes it; every change goes to `onChanged`.
    static OverlayRoute* show(QWidget* context, const QList<Tag>& initial,
                              std::function<void(const QList<Tag>&)> onChanged);

    BillTagsSelectState& state() { return *_state; }
    TagSearchWidget* search() const { return _search; }
    TagGroupsView* groupsView() const { return _groups; }
    QLineEdit* searchField() const { return _field; }
    void _onConfirm();

private:
    void rebuild();

    std::unique_ptr<BillTagsSelectState> _state;
    std::function<void()> _onConfirm_;
    QLabel* _title = nullptr;
    ZTActivityIndicator* _spinner = nullptr;
    QLineEdit* _field = nullptr;
    TagSearchWidget* _search = nullptr;
    TagGroupsView* _groups = nullptr;
    bool _started = false;
};
