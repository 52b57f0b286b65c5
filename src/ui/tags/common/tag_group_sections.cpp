/*
 * Lays out groups of tags as rectangles and uses those same rectangles to paint, to find what is
 * under the mouse and to move the keyboard focus. TagGroupSections holds the groups and one
 * section for each, in content coordinates that ignore scrolling; layout has to run after the
 * groups or options change and before the rectangles are used. TagGroupsView adds the scroll
 * offset and the hover, press and focus state, and sends a chosen target out as a signal.
 * TagGroupWithListWidget is that view for a single card, with the signals passed to callbacks.
 */
#include "ui/tags/common/tag_group_sections.h"

#include <QFontMetrics>
#include <cstdlib>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/tags/common/tag_widget.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kTagSectionsCardRadius = 8;
constexpr int kTagSectionsOptionBox = 40;

// A missing name and an empty one both show the text for no group.
QString tagSectionsGroupName(const TagGroup& group) {
    return group.name && !group.name->isEmpty() ? *group.name : S::current().tag_group_none();
}

QFont tagSectionsTitleFont(const QFont& base, TagGroupSections::Mode mode) {
    QFont font(base);
    font.setPixelSize(mode == TagGroupSections::Mode::Card ? base::theme().bodyLarge.size : base::theme().bodySmall.size);
    font.setBold(true);
    return font;
}

QFont tagSectionsAddFont(const QFont& base) {
    QFont font(base);
    font.setPixelSize(base::theme().bodySmall.size);
    return font;
}

QString tagSectionsAddText() { return QStringLiteral("+ ") + S::current().common_add(); }

}  // namespace

TagGroupSections::TagGroupSections(Mode mode) : _mode(mode) {}

// The pointers are shared, not the groups copied. The sections still describe the former groups
// until layout runs, and several methods index both lists together, so lay out before the next
// paint or hit test.
void TagGroupSections::setGroups(const QList<std::shared_ptr<TagGroup>>& groups) {
    _groups = groups;
    _width = -1;
}

// Walks down the groups with y as the bottom of the last one, stores a section for each and
// returns the full content height. It dereferences each group, so none may be null.
int TagGroupSections::layout(int width, const QFont& font) {
    _width = width;
    _sections.clear();
    _sections.reserve(_groups.size());
    const tag_chip::Metrics metrics = tag_chip::metricsFor(tag_chip::kNormal);
    const QFontMetrics titleMetrics(tagSectionsTitleFont(font, _mode));
    tag_chip::ChipWidths chipWidths(tag_chip::fontFor(metrics, font));
    const bool card = _mode == Mode::Card;
    const int gap = card ? 12 : 8;
    int y = 0;
    bool anyTag = false;
    for (const auto& group : _groups) {
        Section section;
        const int tagCount = group->tags ? int(group->tags->size()) : 0;
        if (!card && tagCount == 0) {
            // Outside card mode an empty group shows nothing, yet it still gets an empty section
            // so that section and group indexes stay the same.
            _sections.append(section);
            continue;
        }
        anyTag = anyTag || tagCount > 0;
        const int left = card ? 12 : 0;
        const int right = card ? width - 12 : width;
        // Each card starts 12 below the one before it, and the first 12 below the top.
        int top = y + (card ? 12 : 0);
        int cursor = top;
        if (card) {
            if (_withOptions) {
                // With width 300 the card spans 12 to 288, the options box starts at 248 and the
                // title takes 24 to 248, so a long name ends before the box.
                section.options = QRect(right - kTagSectionsOptionBox, cursor, kTagSectionsOptionBox, kTagSectionsOptionBox);
                section.title = QRect(left + 12, cursor, std::max(0, section.options.left() - left - 12), kTagSectionsOptionBox);
                cursor += kTagSectionsOptionBox;
            } else {
                // Without the box the title may use the card up to 12 from its right edge: 24 to
                // 276 at width 300.
                section.title = QRect(left + 12, cursor + 12, std::max(0, right - left - 24), titleMetrics.height());
                cursor += titleMetrics.height() + 24;
            }
        } else {
            section.title = QRect(12, cursor + 12, std::max(0, width - 24), titleMetrics.height());
            cursor += 12 + titleMetrics.height() + 4;
        }
        // The chips wrap inside the margin.
        const int areaLeft = left + 12;
        const int areaRight = right - 12;
        // At least 24, so a very narrow view still gives the chips a positive width limit.
        const int maxChip = std::max(24, areaRight - areaLeft);
        int x = areaLeft;
        int lineTop = cursor + (card ? 12 : 0);
        int lineHeight = 0;
        // Gives an item the next free place and starts a new line when it would pass the right
        // edge. Between 24 and 276 with a gap of 12, items of 100, 100 and 60 start at 24, 136
        // and, since 248 + 60 is past 276, at 24 on the next line.
        auto place = [&](const QSize& size) {
            // The first item on a line stays there even when too wide; otherwise it would leave an
            // empty line above it.
            if (x > areaLeft && x + size.width() > areaRight) {
                x = areaLeft;
                lineTop += lineHeight + gap;
                lineHeight = 0;
            }
            const QRect r(x, lineTop, size.width(), size.height());
            x += size.width() + gap;
            lineHeight = std::max(lineHeight, size.height());
            return r;
        };
        if (group->tags)
            for (const Tag& tag : *group->tags) section.chips.append(place(tag_chip::chipSize(tag.name, metrics, chipWidths, maxChip)));
        // The add button flows on after the last chip and wraps like one.
        if (card && _withAdd) {
            const QFontMetrics addMetrics(tagSectionsAddFont(font));
            section.add = place(QSize(addMetrics.horizontalAdvance(tagSectionsAddText()) + 14, addMetrics.height() + 4));
        }
        // A line height of 0 means that nothing was placed, so the section ends right below its
        // title.
        const bool hasItems = lineHeight > 0;
        cursor = hasItems ? lineTop + lineHeight + (card ? 12 : 0) : cursor;
        if (card) {
            section.card = QRect(left, top, right - left, cursor - top);
            y = cursor;
        } else {
            y = cursor;
        }
        _sections.append(section);
    }
    // Adds a bottom margin of 12 only when something is shown. One card 100 high ends at 112, so
    // the content is 124 high; no groups give 0.
    _height = y + ((card && !_groups.isEmpty()) || (!card && anyTag) ? 12 : 0);
    return _height;
}

// Expects a painter already moved by the scroll offset, with clip in content coordinates. Hover,
// focus and pressed change only the look, not the rectangles.
void TagGroupSections::paint(QPainter* painter, const QRect& clip, const QFont& font, const Target& hover,
                             const Target& focus, bool pressed) const {
    const ThemeData& theme = base::theme();
    const tag_chip::Metrics metrics = tag_chip::metricsFor(tag_chip::kNormal);
    const QFont titleFont = tagSectionsTitleFont(font, _mode);
    const bool card = _mode == Mode::Card;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int g = 0; g < _sections.size() && g < _groups.size(); ++g) {
        const Section& section = _sections.at(g);
        const TagGroup& group = *_groups.at(g);
        // Without a card rectangle the extent runs from the title to the last chip, which lies on
        // the lowest line.
        const QRect bounds = card ? section.card : section.title.united(section.chips.isEmpty() ? section.title : section.chips.last());
        if (section.title.isNull() || (bounds.bottom() < clip.top() - 40) || bounds.top() > clip.bottom() + 40) {
            // Sections run downwards, so the first one well below the clip ends the loop. A null
            // title marks a skipped empty group, whose position says nothing about those after it,
            // so it must not end the loop.
            if (!section.title.isNull() && bounds.top() > clip.bottom() + 40) break;
            continue;
        }
        if (card) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(section.card), kTagSectionsCardRadius, kTagSectionsCardRadius);
            painter->fillPath(bg, theme.cardColor);
        }
        painter->setFont(titleFont);
        painter->setPen(theme.textMain);
        painter->drawText(section.title, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(titleFont).elidedText(tagSectionsGroupName(group), Qt::ElideRight, section.title.width()));
        // A group without an id keeps the space for the box but gets no button. hitTest and
        // targets make the same test, so what is not drawn can't be clicked or focused either.
        if (!section.options.isNull() && !group.id.isEmpty()) {
            const QRect box = section.options.adjusted(4, 4, -4, -4);
            const Target me{Target::Options, g, -1};
            QPainterPath optionBg;
            optionBg.addRoundedRect(QRectF(box), 6, 6);
            // The stronger shade needs the mouse to be over the button while something is pressed;
            // focus alone gives the lighter one.
            if (hover == me || focus == me)
                painter->fillPath(optionBg, base::withOpacity(theme.textMain, pressed && hover == me ? 0.12 : 0.06));
            if (focus == me) painter->strokePath(optionBg, QPen(theme.colorScheme.secondary, 1.5));
            QPainterPath glyph = MaterialGlyphs::outline(QStringLiteral("more_horiz"));
            painter->save();
            painter->translate(section.options.center().x() - 12 + 0.5, section.options.center().y() - 12 + 0.5);
            painter->fillPath(glyph, theme.textSubtitle);
            painter->restore();
        }
        // Checks both lists, because the groups are shared and their tags may have changed since
        // the last layout.
        for (int t = 0; t < section.chips.size() && group.tags && t < group.tags->size(); ++t) {
            const QRect& r = section.chips.at(t);
            if (r.bottom() < clip.top() || r.top() > clip.bottom()) continue;
            Tag tag = group.tags->at(t);
            const Target me{Target::Chip, g, t};
            int style = tag_chip::kColorTint;
            // Without a selection test, or for a tag it rejects, the chip is outlined; a selected
            // one is solid. Cards show tinted chips whatever the selection.
            if (!card) style = _selected && _selected(tag) ? tag_chip::kSolid : tag_chip::kOutlined;
            const double shade = hover == me ? (pressed ? 0.10 : 0.05) : 0;
            tag_chip::paint(painter, QRectF(r), tag.name, tag_chip::lookFor(style, tag.getTagColor(), theme), metrics, font,
                            shade, focus == me);
        }
        if (!section.add.isNull()) {
            const Target me{Target::Add, g, -1};
            QPainterPath addShape;
            addShape.addRoundedRect(QRectF(section.add).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            if (hover == me) painter->fillPath(addShape, base::withOpacity(theme.textMain, pressed ? 0.10 : 0.05));
            painter->strokePath(addShape, QPen(base::withOpacity(theme.hintColor, 0.15), 1));
            if (focus == me) painter->strokePath(addShape, QPen(theme.colorScheme.secondary, 1.5));
            painter->setFont(tagSectionsAddFont(font));
            painter->setPen(theme.textSubtitle);
            painter->drawText(section.add, Qt::AlignCenter, tagSectionsAddText());
        }
    }
    painter->restore();
}

// Takes a point in content coordinates, so the caller adds the scroll offset first. A point in a
// gap, on a title or on a card's background gives the empty target.
TagGroupSections::Target TagGroupSections::hitTest(const QPoint& point) const {
    for (int g = 0; g < _sections.size(); ++g) {
        const Section& s = _sections.at(g);
        if (!s.options.isNull() && s.options.contains(point) && !_groups.at(g)->id.isEmpty()) return {Target::Options, g, -1};
        for (int t = 0; t < s.chips.size(); ++t)
            if (s.chips.at(t).contains(point)) return {Target::Chip, g, t};
        if (!s.add.isNull() && s.add.contains(point)) return {Target::Add, g, -1};
    }
    return {};
}

// An index that is out of range or an empty target gives a null rectangle, which ensureVisible
// takes as nothing to show.
QRect TagGroupSections::rectOf(const Target& target) const {
    if (target.group < 0 || target.group >= _sections.size()) return {};
    const Section& s = _sections.at(target.group);
    switch (target.kind) {
    case Target::Chip: return target.tag >= 0 && target.tag < s.chips.size() ? s.chips.at(target.tag) : QRect();
    case Target::Add: return s.add;
    case Target::Options: return s.options;
    default: return {};
    }
}

// The order here is the order of Left and Right: options, chips, add, group by group. The
// conditions have to match hitTest, or the keyboard and the mouse would reach different things.
QList<TagGroupSections::Target> TagGroupSections::targets() const {
    QList<Target> out;
    for (int g = 0; g < _sections.size(); ++g) {
        const Section& s = _sections.at(g);
        if (!s.options.isNull() && !_groups.at(g)->id.isEmpty()) out.append({Target::Options, g, -1});
        for (int t = 0; t < s.chips.size(); ++t) out.append({Target::Chip, g, t});
        if (!s.add.isNull()) out.append({Target::Add, g, -1});
    }
    return out;
}

TagGroupSections::Target TagGroupSections::step(const Target& from, int key) const {
    const QList<Target> all = targets();
    if (all.isEmpty()) return {};
    const qsizetype at = all.indexOf(from);
    // A place that no longer exists, or no place yet, starts at the first target.
    if (at < 0) return all.first();
    // Left and Right stop at the ends and do not wrap round.
    if (key == Qt::Key_Left) return all.at(std::max<qsizetype>(0, at - 1));
    if (key == Qt::Key_Right) return all.at(std::min<qsizetype>(all.size() - 1, at + 1));
    const QRect here = rectOf(from);
    const bool down = key == Qt::Key_Down;
    Target best = from;
    long long bestScore = -1;
    for (const Target& t : all) {
        const QRect r = rectOf(t);
        const int dy = down ? r.top() - here.bottom() : here.top() - r.bottom();
        // Targets on the same line overlap vertically and give 0 or less, so they drop out, as do
        // those in the other direction.
        if (dy <= 0) continue;
        // The vertical distance counts 10000 times as much as the sideways one, so the nearest
        // line wins and the sideways distance decides within it. A target 13 below and 50 aside
        // scores 130050 and beats one 25 below and straight under, at 250000.
        const long long score = (long long)dy * 10000 + std::abs(r.center().x() - here.center().x());
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = t;
        }
    }
    // Still the starting target when no line lies in that direction.
    return best;
}

// The pointer leads into the group's own list, so it is good only while that list stays unchanged;
// copy the tag before running code that may replace it.
const Tag* TagGroupSections::tagOf(const Target& target) const {
    if (target.kind != Target::Chip || target.group < 0 || target.group >= _groups.size()) return nullptr;
    const auto& tags = _groups.at(target.group)->tags;
    if (!tags || target.tag < 0 || target.tag >= tags->size()) return nullptr;
    return &tags->at(target.tag);
}

// --- TagGroupsView -----------------------------------------------------------

TagGroupsView::TagGroupsView(TagGroupSections::Mode mode, QWidget* parent)
    : QAbstractScrollArea(parent), _sections(mode) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, mouse moves arrive only while a button is held and hover would not follow
    // the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; border: none; }"));
    base::followTheme(this, [this] { viewport()->update(); });
}

// A growing view takes its height from its content and leaves scrolling to its surroundings;
// otherwise it fills the space it is given and scrolls by itself.
void TagGroupsView::setGrowWithContent(bool grow) {
    _grow = grow;
    setVerticalScrollBarPolicy(grow ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, grow ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    updateGeometry();
}

// Call this after changing the sections. The layout comes first because the checks on focus and
// hover read the new targets.
void TagGroupsView::refresh() {
    relayout();
    // The focus stays on its place when it is still there (a toggled chip).
    if (!_sections.targets().contains(_focus)) _focus = {};
    if (!_sections.targets().contains(_hover)) _hover = {};
    if (_grow) updateGeometry();
    viewport()->update();
}

// Lays out the live sections for the given width, so the rectangles stay at that width until the
// next relayout; heightForWidth leaves them alone.
int TagGroupsView::contentHeightFor(int width) { return _sections.layout(width, font()); }

int TagGroupsView::heightForWidth(int width) const {
    // Layout is cheap; a copy keeps this const.
    TagGroupSections copy = _sections;
    return copy.layout(width, font());
}

QSize TagGroupsView::sizeHint() const {
    if (!_grow) return {480, 360};
    // Before the view has a width, 420 stands in for it.
    const int w = width() > 0 ? width() : 420;
    return {w, heightForWidth(w)};
}

void TagGroupsView::relayout() {
    const int h = _sections.layout(viewport()->width(), font());
    // The scroll range is the part that does not fit: content of 500 in a viewport of 300 scrolls
    // from 0 to 200. Content that fits gives 0.
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(24);
}

void TagGroupsView::setFocusTarget(const TagGroupSections::Target& target) {
    _focus = target;
    ensureVisible(target);
    viewport()->update();
}

// Scrolls only when the target sticks out, and then leaves 12 beyond it. With a viewport of 300 at
// offset 100, a bottom edge at 450 is past 400, so the offset becomes 450 - 300 + 12 = 162. The
// scroll bar limits the value to its range.
void TagGroupsView::ensureVisible(const TagGroupSections::Target& target) {
    const QRect r = _sections.rectOf(target);
    if (r.isNull()) return;
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < bar->value()) bar->setValue(r.top() - 12);
    else if (r.bottom() > bar->value() + viewport()->height()) bar->setValue(r.bottom() - viewport()->height() + 12);
}

void TagGroupsView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    // The sections keep content coordinates, so the painter moves up by the offset and the clip
    // starts at it.
    painter.translate(0, -offset);
    const QRect clip(0, offset, viewport()->width(), viewport()->height());
    // The focus mark is drawn only while the view has the focus, though _focus itself is kept.
    _sections.paint(&painter, clip, font(), _hover, hasFocus() ? _focus : TagGroupSections::Target{},
                    _pressTarget.kind != TagGroupSections::Target::None);
}

void TagGroupsView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's width decides where chips wrap, so the sections and the scroll range are
    // worked out again.
    relayout();
}

// paintEvent applies the offset itself, so a repaint is all that scrolling needs.
void TagGroupsView::scrollContentsBy(int, int) { viewport()->update(); }

void TagGroupsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // Only remembers what was pressed; the action waits for the release.
    _pressTarget = _sections.hitTest(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    viewport()->update();
}

void TagGroupsView::mouseReleaseEvent(QMouseEvent* event) {
    // Taken over and cleared before anything else, so the pressed look also ends when the release
    // leads to no action.
    const TagGroupSections::Target pressed = _pressTarget;
    _pressTarget = {};
    viewport()->update();
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const TagGroupSections::Target here = _sections.hitTest(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    // Acts only when the release is on the target that was pressed, so moving off it cancels the
    // click.
    if (here.kind != TagGroupSections::Target::None && here == pressed) {
        _focus = here;
        activate(here);
    }
}

void TagGroupsView::mouseMoveEvent(QMouseEvent* event) {
    const TagGroupSections::Target here = _sections.hitTest(event->position().toPoint() + QPoint(0, verticalScrollBar()->value()));
    // Repaints only when the target changes, not on each move.
    if (!(here == _hover)) {
        _hover = here;
        viewport()->setCursor(here.kind == TagGroupSections::Target::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TagGroupsView::leaveEvent(QEvent* event) {
    _hover = {};
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TagGroupsView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // With nothing focused yet, step returns the first target. The arrow keys are consumed
        // even if there is no target to go to.
        const TagGroupSections::Target next = _sections.step(_focus, event->key());
        if (next.kind != TagGroupSections::Target::None) setFocusTarget(next);
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a focused target these keys go on to the base class.
        if (_focus.kind != TagGroupSections::Target::None) {
            activate(_focus);
            return;
        }
        break;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TagGroupsView::focusInEvent(QFocusEvent* event) {
    // The first focus picks the first target, so that Space and Return have something to act on; a
    // later one returns to the place kept in _focus.
    if (_focus.kind == TagGroupSections::Target::None) {
        const auto all = _sections.targets();
        if (!all.isEmpty()) _focus = all.first();
    }
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void TagGroupsView::focusOutEvent(QFocusEvent* event) {
    // The repaint removes the focus mark, which depends on hasFocus.
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// Tab leaves the view as a whole; moving between the targets inside is left to the arrow keys.
bool TagGroupsView::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

// Mouse and keyboard both end here. A group index outside the list is dropped, and so is a chip
// whose tag is no longer there.
void TagGroupsView::activate(const TagGroupSections::Target& target) {
    if (target.group < 0 || target.group >= _sections.groups().size()) return;
    // The group is copied: a handler may replace the groups.
    const TagGroup group = *_sections.groups().at(target.group);
    switch (target.kind) {
    case TagGroupSections::Target::Chip:
        if (const Tag* tag = _sections.tagOf(target)) {
            // tagOf points into the shared list, which a handler may replace while the signal is
            // still being delivered.
            const Tag copy = *tag;
            Q_EMIT tagActivated(copy);
        }
        break;
    case TagGroupSections::Target::Add: Q_EMIT addActivated(group); break;
    case TagGroupSections::Target::Options: Q_EMIT optionsActivated(group); break;
    default: break;
    }
}

// --- TagGroupWithListWidget --------------------------------------------------

TagGroupWithListWidget::TagGroupWithListWidget(const TagGroup& group, std::function<void(const Tag&)> onTagTap,
                                               std::function<void(const TagGroup&)> onAdd,
                                               std::function<void(const TagGroup&)> onOptions, QWidget* parent)
    : TagGroupsView(TagGroupSections::Mode::Card, parent) {
    setObjectName(QStringLiteral("TagGroupWithListWidget"));
    setGrowWithContent(true);
    // The view gets its own copy, so later changes to the caller's group do not show in it.
    sections().setGroups({std::make_shared<TagGroup>(group)});
    // The add and options buttons exist only when there is a callback to serve them.
    sections().setWithAdd(bool(onAdd));
    sections().setWithOptions(bool(onOptions));
    if (onTagTap) connect(this, &TagGroupsView::tagActivated, this, [onTagTap](const Tag& tag) { onTagTap(tag); });
    if (onAdd) connect(this, &TagGroupsView::addActivated, this, [onAdd](const TagGroup& g) { onAdd(g); });
    if (onOptions) connect(this, &TagGroupsView::optionsActivated, this, [onOptions](const TagGroup& g) { onOptions(g); });
    // Comes last, because the layout depends on the group and both switches set above.
    refresh();
}
