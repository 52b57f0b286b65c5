#include "ui/widget/sort_page_support.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"

namespace sort_page {

void placeAppBar(QVBoxLayout* column, QWidget*& current, QWidget* next) {
    if (current) {
        // The layout hands back the old widget's item, which is ours to free.
        delete column->replaceWidget(current, next);
        current->hide();
        current->deleteLater();
    } else {
        column->insertWidget(0, next);
    }
    current = next;
    current->show();
}

QList<QWidget*> saveActions(bool changed, bool saving, std::function<void()> onSave, const QString& namePrefix) {
    if (!changed) return {};
    if (saving) {
        auto* spinner = new QToolButton;
        spinner->setObjectName(namePrefix + QStringLiteral("Saving"));
        spinner->setAutoRaise(true);
        auto* layout = new QVBoxLayout(spinner);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->addWidget(new ZTActivityIndicator(base::theme().colorScheme.secondary, 10, spinner), 0, Qt::AlignCenter);
        spinner->setMinimumSize(48, 40);
        return {spinner};
    }
    ZTAppBar::SimpleBarActionOptions save;
    save.title = S::current().common_save();
    ThemeTextStyle style = base::theme().bodyLarge;
    style.weight = 700;
    style.color = base::theme().colorScheme.secondary;
    save.titleTextStyle = style;
    QToolButton* button = ZTAppBar::buildSimpleBarAction(std::move(onSave), save);
    button->setObjectName(namePrefix + QStringLiteral("Save"));
    return {button};
}

QWidget* buildBody(ReorderableListView* list, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    column->addWidget(new SortTipsWidget(body));
    list->setParent(body);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    list->viewport()->setAutoFillBackground(false);
    list->setMouseTracking(true);
    column->addWidget(list, 1);
    column->addWidget(new ResponsiveListFooter(false, body));
    return body;
}

}  // namespace sort_page
