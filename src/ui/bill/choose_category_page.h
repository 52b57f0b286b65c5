#pragma once

#include <QList>
#include <QRect>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <optional>

#include "bean/category.h"
#include "billentry/choose_category_presenter_impl.h"
#include "core/eventbus/base_state.h"

class ChooseCategoryNotifier;
class ChooseCategoryGridView;

// The category grid of the entry form for one category type: rows of
// top-level categories, the open category's subcategories in a tinted box
// below its row. A tap picks, a long press (or the context menu) offers the
// category options; the arrow keys walk the grid when the page hands them on.
class ChooseCategoryPage : public QScrollArea, public BaseState {
    Q_OBJECT
public:
    ChooseCategoryPage(ChooseCategoryNotifier& choice, ChooseCategoryPresenterImpl::Inputs inputs,
                       std::shared_ptr<ICategoryRefresher> refresher = ChooseCategoryPresenterImpl::serverRefresher(),
                       QWidget* parent = nullptr);
    ~ChooseCategoryPage() override;

    ChooseCategoryPresenterImpl& presenter() { return *_presenter; }
    ChooseCategoryGridView* grid() const { return _grid; }
    // Left and right step through the top-level categories, down and up
    // through the open subcategories. False for other keys.
    bool onArrowKey(int key);
    std::optional<EventMap> initEventBus() override;

private:
    std::unique_ptr<ChooseCategoryPresenterImpl> _presenter;
    ChooseCategoryGridView* _grid;
};

// One cell of the grid as drawn: where it is and what it stands for.
struct CategoryGridCell {
    QRect rect;
    Category category;
    bool isSub = false;
    int row = 0;
    int column = 0;
};

// The painted grid itself (one view for every cell, so a large tree costs
// no widgets).
class ChooseCategoryGridView : public QWidget {
    Q_OBJECT
public:
    ChooseCategoryGridView(ChooseCategoryPresenterImpl& presenter, QWidget* parent = nullptr);

    void relayout();
    const QList<CategoryGridCell>& cells() const { return _cells; }
    // Taps the cell of the category id; false when it is not shown.
    bool tapCategory(qint64 id);
    QSize sizeHint() const override { return {width(), _contentHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const CategoryGridCell* cellAt(const QPoint& pos) const;
    void tap(const CategoryGridCell& cell);
    void showOptions(const CategoryGridCell& cell);

    ChooseCategoryPresenterImpl& _presenter;
    QList<CategoryGridCell> _cells;
    QRect _subBox;
    QPoint _subArrow;
    int _contentHeight = 0;
    quint64 _pressId = 0;
    bool _longPressed = false;
};
