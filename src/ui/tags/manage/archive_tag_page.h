#pragma once

#include <QWidget>
#include <memory>

#include "bean/tag.h"
#include "tags/tag_list_state.h"

class EmptyListHintWidget;
class QStackedLayout;
class TagGroupsView;

// The archived tags by group, from the local tables only (the tag list's
// server loads and the sync fill them); a tag opens its options: edit,
// delete, cancel archive, statistics.
class ArchiveTagPage : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveTagPage(QWidget* parent = nullptr);
    ~ArchiveTagPage() override;

    ArchiveTagState& state() { return *_state; }
    TagGroupsView* groupsView() const { return _groups; }
    EmptyListHintWidget* emptyView() const { return _empty; }

    void _showTagOption(const Tag& tag);
    void _doEditTag(const Tag& tag);
    void _onDeleteTag(const Tag& tag);

private:
    void rebuild();

    std::unique_ptr<ArchiveTagState> _state;
    QStackedLayout* _stack = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    TagGroupsView* _groups = nullptr;
    bool _started = false;
};
