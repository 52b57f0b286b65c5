#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "bean/tag.h"
#include "bean/tag_group.h"

// Tag groups laid out and painted as chip sections, for the views that
// show many groups at once (one painted surface, no widget per chip).
//
//   Card:   each group a card (12 from the left, top and right) with its
//           name in bold, the options square on the right when asked for,
//           its chips 12 apart and, when asked for, the "+ Add" chip.
//   Select: each group its name in small bold (12 left, above and right,
//           4 below) over its chips 8 apart; groups without tags take no
//           room.
class TagGroupSections {
public:
    enum class Mode { Card, Select };
    // What a point or the keyboard focus is on.
    struct Target {
        enum Kind { None, Chip, Add, Options };
        Kind kind = None;
        int group = -1;
        int tag = -1;
        bool operator==(const Target&) const = default;
    };

    explicit TagGroupSections(Mode mode);

    void setGroups(const QList<std::shared_ptr<TagGroup>>& groups);
    const QList<std::shared_ptr<TagGroup>>& groups() const { return _groups; }
    void setWithAdd(bool withAdd) { _withAdd = withAdd; }
    void setWithOptions(bool withOptions) { _withOptions = withOptions; }
    // Select mode: chips of selected tags are solid, the others outlined.
    void setSelected(std::function<bool(const Tag&)> selected) { _selected = std::move(selected); }
    bool withAdd() const { return _withAdd; }
    bool withOptions() const { return _withOptions; }

    // Lays everything out for the width; the total height.
    int layout(int width, const QFont& font);
    int height() const { return _height; }
    void paint(QPainter* painter, const QRect& clip, const QFont& font, const Target& hover, const Target& focus,
               bool pressed) const;
    Target hitTest(const QPoint& point) const;
    QRect rectOf(const Target& target) const;
    // Every target in reading order (for the keyboard).
    QList<Target> targets() const;
    // The next target in the direction (Qt::Key_Left/Right/Up/Down).
    Target step(const Target& from, int key) const;
    const Tag* tagOf(const Target& target) const;

private:
    struct Section {
        QRect card;
        QRect title;
        QRect options;
        QList<QRect> chips;
        QRect add;
    };

    Mode _mode;
    QList<std::shared_ptr<TagGroup>> _groups;
    QList<Section> _sections;
    bool _withAdd = false;
    bool _withOptions = false;
    std::function<bool(const Tag&)> _selected;
    int _height = 0;
    int _width = -1;
};

// The groups as one scrolling painted view: a click, Enter or Space on a
// chip, the add chip or the options square reports it; the arrows move the
// focus between them.
class TagGroupsView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TagGroupsView(TagGroupSections::Mode mode, QWidget* parent = nullptr);

    TagGroupSections& sections() { return _sections; }
    // After a change of the groups or of the selection.
    void refresh();
    TagGroupSections::Target focusTarget() const { return _focus; }
    void setFocusTarget(const TagGroupSections::Target& target);
    // The view's height for all groups at the width (no scrolling).
    int contentHeightFor(int width);
    // Whether the view grows with its content (no scroll bar) instead of
    // scrolling.
    void setGrowWithContent(bool grow);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return _grow; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void tagActivated(const Tag& tag);
    void addActivated(const TagGroup& group);
    void optionsActivated(const TagGroup& group);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void activate(const TagGroupSections::Target& target);
    void ensureVisible(const TagGroupSections::Target& target);

    TagGroupSections _sections;
    TagGroupSections::Target _hover;
    TagGroupSections::Target _focus;
    TagGroupSections::Target _pressTarget;
    bool _grow = false;
};

// One group as a card: its name (or "Ungrouped"), the options square when
// an options action is given (an empty, inert square for the ungrouped
// group), its chips (colour tint, each running the tag action) and, with an
// add action, the "+ Add" chip.
class TagGroupWithListWidget : public TagGroupsView {
    Q_OBJECT
public:
    TagGroupWithListWidget(const TagGroup& group, std::function<void(const Tag&)> onTagTap,
                           std::function<void(const TagGroup&)> onAdd = {},
                           std::function<void(const TagGroup&)> onOptions = {}, QWidget* parent = nullptr);
};
