#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_check_box.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_refresh_controls.h"

namespace {

// Every shared control on one scrolling page, rendered in the four looks.
class WidgetGalleryTest : public ShellFixture {
protected:
    // The widgets two to a line.
    static QWidget* galleryRow(std::initializer_list<QWidget*> widgets) {
        auto* row = new QWidget();
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(16, 6, 16, 6);
        grid->setHorizontalSpacing(12);
        int i = 0;
        for (QWidget* w : widgets) {
            grid->addWidget(w, i / 2, i % 2, Qt::AlignLeft | Qt::AlignVCenter);
            ++i;
        }
        grid->setColumnStretch(2, 1);
        return row;
    }

    QWidget* controlsPage() {
        auto* page = new QWidget();
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* refresh = new ZTRefreshAppBarButton({});
        column->addWidget(ZTAppBar::build(
            {.title = QStringLiteral("Assets"),
             .actions = {ZTAppBar::buildSimpleBarAction({}, {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = QStringLiteral("Add")}),
                         ZTAppBar::buildSimpleBarAction({}, {.icon = base::Glyph::Search}),
                         ZTAppBar::buildSimpleBarAction({}, {.title = QStringLiteral("Save")}), refresh}}));
        auto* scroll = new QScrollArea(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget();
        auto* list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        list->addWidget(new OptionGroup(QStringLiteral("Group header"), {.trailing = new QLabel(QStringLiteral("more"))}));
        list->addWidget(new OptionItem(QStringLiteral("Currency"), base::buildArrowIndicator(), {.subTitle = QStringLiteral("The base currency of every book")}));
        list->addWidget(new OptionItem(QStringLiteral("Counted in totals"), new ZTSwitchWidget(true, [](bool) {})));
        list->addWidget(new OptionEditItem(QStringLiteral("Balance"), {.text = QStringLiteral("1234.5"), .isMoney = true, .showClear = true}));
        list->addWidget(new OptionEditItem(QStringLiteral("Name"), {.maxLength = 20, .hint = QStringLiteral("Up to 20 characters")}));
        list->addWidget(new OptionEditItem(QStringLiteral("Remark"), {.text = QStringLiteral("Two lines of remark\nsecond line"), .maxLines = 4}));
        list->addWidget(new OptionEditItem(QStringLiteral("Disabled"), {.text = QStringLiteral("fixed"), .enabled = false, .suffix = new QLabel(QStringLiteral("CNY"))}));
        list->addWidget(new ZTListTile(QStringLiteral("App lock"), new ZTSwitchWidget(false, [](bool) {}), {.icons = QStringLiteral("lock")}));
        list->addWidget(new ZTListTile(QStringLiteral("Sync"), base::buildArrowIndicator(), {.subTitle = QStringLiteral("Last sync 10 minutes ago"), .icons = QStringLiteral("sync")}));
        list->addWidget(new ListTileWithLongTrailing(QStringLiteral("Account"), {.trailingText = QStringLiteral("A very long account name that cannot fit in the row at all"), .withDivider = true}));
        list->addWidget(new ListTileWithLongTrailing(QStringLiteral("Book"), {.subTitle = QStringLiteral("Where the bill goes"), .trailings = {new ZTCheckBox(true, [](bool) {})}}));
        list->addWidget(galleryRow({new ZTLabelWidget(QStringLiteral("Reimburse"), 4), new ZTLabelWidget(QStringLiteral("Refund")),
                                    new ColoredLabel(QStringLiteral("Credit"), QColor(0x3792FA), {}, ThemeTextStyle{11, 0, Qt::white}),
                                    new StatusBadgeWidget(QStringLiteral("Running"), QColor(0x25B87A)),
                                    new StatusBadgeWidget(QStringLiteral("Ended"), QColor(0x999999))}));
        list->addWidget(galleryRow({new HeaderItemWidget(QStringLiteral("Net assets"), QStringLiteral("12,345.00")),
                                    new HeaderMoneyItemWidget(-88.5, QStringLiteral("Debts")),
                                    new HeaderItemWidget(QStringLiteral("Start aligned"), QStringLiteral("7.00"), std::nullopt, true)}));
        list->addWidget(galleryRow({new SwitchButton({QStringLiteral("Spending"), QStringLiteral("Income")}, 0, {}),
                                    new SwitchButton({QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")}, 2, {}),
                                    new ZTCheckBox(false, [](bool) {}), new ZTCheckBox(true, [](bool) {}, {}, QMargins(4, 4, 4, 4)),
                                    new ZTSwitchWidget(true), new ZTSwitchWidget(false), new BottomSheetCloseButton([] {})}));
        list->addWidget(galleryRow({new ZTButtonCommon(QStringLiteral("Common"), {}), ZTSecondaryButton::small(QStringLiteral("Edit"), {}),
                                    new ZTSecondaryButton(QStringLiteral("Secondary"), {}), ZTAlertButton::small(QStringLiteral("Quit"), {}),
                                    new ProcessButton(QStringLiteral("Fit"), {}, {.fullWidth = false}),
                                    new CupertinoSegItem(QStringLiteral("Seg")), new CupertinoSegItem(QStringLiteral("small"), true)}));
        auto* processRow = new QWidget();
        auto* processLayout = new QVBoxLayout(processRow);
        processLayout->setContentsMargins(16, 8, 16, 8);
        processLayout->addWidget(new ProcessButton(QStringLiteral("Save"), {}));
        processLayout->addWidget(new ProcessButton(QStringLiteral("Saving"), {}, {.loading = true}));
        list->addWidget(processRow);
        auto* panel = new QLabel(QStringLiteral("Bottom panel content"));
        panel->setContentsMargins(16, 16, 16, 16);
        auto* panelRow = new QWidget();
        auto* panelLayout = new QVBoxLayout(panelRow);
        panelLayout->setContentsMargins(16, 16, 16, 0);
        panelLayout->addWidget(new BottomPanelWrapper(panel));
        list->addWidget(panelRow);
        list->addStretch();
        scroll->setWidget(body);
        column->addWidget(scroll);
        refresh->startRefresh();
        return page;
    }
};

TEST_F(WidgetGalleryTest, ControlsInEveryLook) {
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        gotoPage(nav(), controlsPage());
        const QImage image = shot(QStringLiteral("widgets_controls_") + QString::fromLatin1(look.name));
        // The app bar is painted in the surface colour.
        EXPECT_EQ(image.pixelColor(window->width() / 2, 4).rgb(), base::theme().colorScheme.surface.rgb()) << look.name;
        auto* scroll = nav()->currentPage()->findChild<QScrollArea*>();
        // Nothing is wider than the window.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << look.name;
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shot(QStringLiteral("widgets_controls_end_") + QString::fromLatin1(look.name));
    }
}

}  // namespace
