#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/tag.h"
#include "ui/widget/zt_tap_surface.h"

class QHBoxLayout;
class ZTWrapLayout;

// The form row of a bill template's tags: the title ("Tags" unless a view
// is given), the row's tags as chips aligned to the right end, and the
// arrow when asked for. A tap opens the bill tag picker over the row's
// tags; every change in it replaces them and goes to `onChanged`. The row
// copies the initial tags once; later it changes only through the picker.
class SelectTagsListTile : public ZTTapSurface {
    Q_OBJECT
public:
    struct Options {
        std::optional<QList<Tag>> initialTags;
        QWidget* title = nullptr;     // taken over; none: "Tags"
        bool showArrow = false;
        bool rounded = false;         // corners of 8
        std::function<void(const QList<Tag>&)> onChanged;
    };

    explicit SelectTagsListTile(Options options, QWidget* parent = nullptr);

    const QList<Tag>& tags() const { return _tags; }
    void _onClick();
    // Takes the picker's choice (as the picker's change callback does).
    void setTags(const QList<Tag>& tags);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void rebuildChips();

    QList<Tag> _tags;
    std::function<void(const QList<Tag>&)> _onChanged;
    QWidget* _chips = nullptr;
    ZTWrapLayout* _wrap = nullptr;
    QHBoxLayout* _row = nullptr;
};
