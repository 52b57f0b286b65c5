#pragma once

#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/tag.h"
#include "bean/tag_group.h"
#include "tags/tag_list_state.h"

class EmptyListHintWidget;
class QPushButton;
class QStackedLayout;
class TagGroupsView;
class ZTActivityIndicator;

// The bar under the tag list: "Add tag" and "Add group", equally wide, a
// short line between them; a busy button shows a spinner instead.
class TagListBottomButtons : public QWidget {
    Q_OBJECT
public:
    explicit TagListBottomButtons(QWidget* parent = nullptr);
    void setBusy(bool tagBusy, bool groupBusy);
    QPushButton* addTagButton() const { return _tag; }
    QPushButton* addGroupButton() const { return _group; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* _tag;
    QPushButton* _group;
    ZTActivityIndicator* _tagSpinner;
    ZTActivityIndicator* _groupSpinner;
};

// The normal tags by group, each group a card with its chips, its "+ Add"
// chip and its options; a tag opens its options. Every change asks what it
// needs (names, confirmations, the code) and goes through TagListState.
class TagListPage : public QWidget {
    Q_OBJECT
public:
    explicit TagListPage(QWidget* parent = nullptr);
    ~TagListPage() override;

    TagListState& state() { return *_state; }
    TagGroupsView* groupsView() const { return _groups; }
    EmptyListHintWidget* emptyView() const { return _empty; }
    TagListBottomButtons* bottomButtons() const { return _buttons; }

    QCoro::Task<> refreshForce() { return _state->refreshForce(); }
    void _addNewTag(const std::optional<TagGroup>& group);
    void _doEditTag(const Tag& tag);
    void _doChangeTagGroup(const Tag& tag);
    void _onArchiveTag(const Tag& tag);
    void _onDeleteTag(const Tag& tag);
    void _onSubmitGroup(const std::optional<TagGroup>& group);
    void _onDeleteGroup(const TagGroup& group);
    void _showTagOption(const Tag& tag);
    void _showGroupOption(const TagGroup& group);

private:
    void rebuild();

    std::unique_ptr<TagListState> _state;
    QStackedLayout* _stack = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    TagGroupsView* _groups = nullptr;
    TagListBottomButtons* _buttons = nullptr;
    bool _started = false;
};

// Shared by the tag pages: the delete confirmation, then the code; the
// action runs only with the right code.
namespace tag_pages {
void confirmDeleteTag(QWidget* context, std::function<void()> action);
// The statistics of one tag.
void openTagStat(QWidget* context, const Tag& tag);
// The loading dialog of a tag submission.
TagLoadingOpener loadingOpener(QWidget* context);
}  // namespace tag_pages
