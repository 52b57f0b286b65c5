/*
 * Builds pages and sheets out of the shared controls, shows them in a shell window and takes a
 * named screenshot of each, once for each entry of kShellLooks. The fixture's helpers drive each
 * pass: openWindow and setDark fix the look first, and only then are widgets built and handed to
 * the navigator, so no widget is carried from one look to the next. Most of the checking lies in
 * the pictures; only the controls page also has assertions, on the app bar colour and on the
 * content width. The tests that use KV set it up inside a TestHome and reset it when they finish.
 */
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/base/navigation.h"
#include "ui/base/shell_fixture.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/rich_text_builder.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/upgrade_info_dialog.h"
#include "ui/widget/zt_page_guide_widget.h"
#include "core/kv/kv.h"
#include "support/test_home.h"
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
        // The row has no parent yet; it gets one when the caller adds it to a layout, and the
        // widgets passed in become its children through the grid.
        auto* row = new QWidget();
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(16, 6, 16, 6);
        grid->setHorizontalSpacing(12);
        int i = 0;
        for (QWidget* w : widgets) {
            grid->addWidget(w, i / 2, i % 2, Qt::AlignLeft | Qt::AlignVCenter);
            ++i;
        }
        // Column 2 holds no widget. Giving it the only stretch makes it take the spare width, so
        // the two real columns stay together at the left in a wide window.
        grid->setColumnStretch(2, 1);
        return row;
    }

    // Returns a new, parentless page on each call: an app bar on top and a scroll area below it
    // that holds one row per control. The caller passes it straight to the navigator and later
    // finds the scroll area by type, so a second QScrollArea in this page could make that lookup
    // ambiguous.
    QWidget* controlsPage() {
        auto* page = new QWidget();
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Kept in a variable because it is needed twice: as the last action of the app bar, and at
        // the end of the method, where it is started.
        auto* refresh = new ZTRefreshAppBarButton({});
        column->addWidget(ZTAppBar::build(
            {.title = QStringLiteral("Assets"),
             .actions = {ZTAppBar::buildSimpleBarAction({}, {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = QStringLiteral("Add")}),
                         ZTAppBar::buildSimpleBarAction({}, {.icon = base::Glyph::Search}),
                         ZTAppBar::buildSimpleBarAction({}, {.title = QStringLiteral("Save")}), refresh}}));
        auto* scroll = new QScrollArea(page);
        // A resizable scroll area fits the body to the viewport but does not shrink it below its
        // minimum size. One row with too large a minimum width therefore makes the whole body
        // wider than the viewport, and that is what the width check in ControlsInEveryLook
        // detects.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget();
        auto* list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        list->addWidget(new OptionGroup(QStringLiteral("Group header"), {.trailing = new QLabel(QStringLiteral("more"))}));
        list->addWidget(new OptionItem(QStringLiteral("Currency"), base::buildArrowIndicator(), {.subTitle = QStringLiteral("The base currency of every book")}));
        list->addWidget(new OptionItem(QStringLiteral("Counted in totals"), new ZTSwitchWidget(true, [](bool) {})));
        // The edit rows differ in their options on purpose of coverage: a money value with a clear
        // button, an empty field with a hint and a length limit, a text with a line break in a
        // field of up to four lines, and a disabled field with a suffix widget.
        list->addWidget(new OptionEditItem(QStringLiteral("Balance"), {.text = QStringLiteral("1234.5"), .isMoney = true, .showClear = true}));
        list->addWidget(new OptionEditItem(QStringLiteral("Name"), {.maxLength = 20, .hint = QStringLiteral("Up to 20 characters")}));
        list->addWidget(new OptionEditItem(QStringLiteral("Remark"), {.text = QStringLiteral("Two lines of remark\nsecond line"), .maxLines = 4}));
        list->addWidget(new OptionEditItem(QStringLiteral("Disabled"), {.text = QStringLiteral("fixed"), .enabled = false, .suffix = new QLabel(QStringLiteral("CNY"))}));
        list->addWidget(new ZTListTile(QStringLiteral("App lock"), new ZTSwitchWidget(false, [](bool) {}), {.icons = QStringLiteral("lock")}));
        list->addWidget(new ZTListTile(QStringLiteral("Sync"), base::buildArrowIndicator(), {.subTitle = QStringLiteral("Last sync 10 minutes ago"), .icons = QStringLiteral("sync")}));
        // The trailing text is far longer than a narrow row can show, so this row puts the most
        // strain on the width check. Shortening the text would weaken that check.
        list->addWidget(new ListTileWithLongTrailing(QStringLiteral("Account"), {.trailingText = QStringLiteral("A very long account name that cannot fit in the row at all"), .withDivider = true}));
        list->addWidget(new ListTileWithLongTrailing(QStringLiteral("Book"), {.subTitle = QStringLiteral("Where the bill goes"), .trailings = {new ZTCheckBox(true, [](bool) {})}}));
        // Five widgets fill three lines of the grid, the last with one widget. A QColor made from
        // a plain RGB number is opaque, so 0x3792FA needs no alpha part.
        list->addWidget(galleryRow({new ZTLabelWidget(QStringLiteral("Reimburse"), 4), new ZTLabelWidget(QStringLiteral("Refund")),
                                    new ColoredLabel(QStringLiteral("Credit"), QColor(0x3792FA), {}, ThemeTextStyle{11, 0, Qt::white}),
                                    new StatusBadgeWidget(QStringLiteral("Running"), QColor(0x25B87A)),
                                    new StatusBadgeWidget(QStringLiteral("Ended"), QColor(0x999999))}));
        list->addWidget(galleryRow({new HeaderItemWidget(QStringLiteral("Net assets"), QStringLiteral("12,345.00")),
                                    new HeaderMoneyItemWidget(-88.5, QStringLiteral("Debts")),
                                    new HeaderItemWidget(QStringLiteral("Start aligned"), QStringLiteral("7.00"), std::nullopt, true)}));
        // The check boxes and switches appear in both states, so a look that draws on and off
        // alike shows up in the picture. The seven widgets take four lines, with the close button
        // alone on the last.
        list->addWidget(galleryRow({new SwitchButton({QStringLiteral("Spending"), QStringLiteral("Income")}, 0, {}),
                                    new SwitchButton({QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")}, 2, {}),
                                    new ZTCheckBox(false, [](bool) {}), new ZTCheckBox(true, [](bool) {}, {}, QMargins(4, 4, 4, 4)),
                                    new ZTSwitchWidget(true), new ZTSwitchWidget(false), new BottomSheetCloseButton([] {})}));
        list->addWidget(galleryRow({new ZTButtonCommon(QStringLiteral("Common"), {}), ZTSecondaryButton::small(QStringLiteral("Edit"), {}),
                                    new ZTSecondaryButton(QStringLiteral("Secondary"), {}), ZTAlertButton::small(QStringLiteral("Quit"), {}),
                                    new ProcessButton(QStringLiteral("Fit"), {}, {.fullWidth = false}),
                                    new CupertinoSegItem(QStringLiteral("Seg")), new CupertinoSegItem(QStringLiteral("small"), true)}));
        // These two buttons get a vertical layout of their own, without an alignment, so they can
        // stretch over the row. In galleryRow they would be held at their preferred size, which is
        // why the button shown there is made with fullWidth off.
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
        // Takes up the spare height when the window is taller than the rows, which would otherwise
        // be spread apart.
        list->addStretch();
        // The body is handed over once its layout is filled; from here on the scroll area owns it.
        scroll->setWidget(body);
        column->addWidget(scroll);
        // Started last, when the button already sits in the finished app bar.
        refresh->startRefresh();
        return page;
    }
};

// Takes two pictures per look, the top of the page and its end, because the rows may not fit into
// one window height.
TEST_F(WidgetGalleryTest, ControlsInEveryLook) {
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        // The page is built only after the size and the dark setting are in place, so its widgets
        // are made under the look they are pictured in.
        gotoPage(nav(), controlsPage());
        const QImage image = shot(QStringLiteral("widgets_controls_") + QString::fromLatin1(look.name));
        // The app bar is painted in the surface colour.
        EXPECT_EQ(image.pixelColor(window->width() / 2, 4).rgb(), base::theme().colorScheme.surface.rgb()) << look.name;
        // The page gives out no pointer to its scroll area, so it is looked up by type below the
        // current page.
        auto* scroll = nav()->currentPage()->findChild<QScrollArea*>();
        // Nothing is wider than the window.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << look.name;
        // Scrolls to the end for the second picture. If all rows fit, the maximum is 0 and both
        // pictures show the same part.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shot(QStringLiteral("widgets_controls_end_") + QString::fromLatin1(look.name));
    }
}

TEST_F(WidgetGalleryTest, HintsGuideAndSearchInEveryLook) {
    // Declared before KV is touched, so the home is destroyed after the reset on the last line of
    // the test. The reset before init drops whatever an earlier test left in KV.
    TestHome home;
    KV::resetForTests();
    KV::init();
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        auto* page = new QWidget();
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(AppTheme::buildAppBar(QStringLiteral("Budgets"), {.centerTitle = true}));
        column->addWidget(new SearchWidgetInList(QStringLiteral("Search icons"), {}, std::nullopt, QStringLiteral("food")));
        column->addWidget(new ZTPageGuideWidget(QStringLiteral("Budget rules"), QStringLiteral("show_budget_guide2"),
                                                {QStringLiteral("A month budget covers every spending bill of the month."),
                                                 QStringLiteral("Category budgets are counted inside the month budget and never beyond it.")},
                                                QMargins(12, 12, 12, 24)));
        // The two placeholders are treated differently: terms has a text, a style and a tap
        // handler, while privacy has a text only. One line thus shows a styled, tappable part
        // beside a plain replacement.
        column->addWidget(RichTextBuilder::build(QStringLiteral("By going on you agree to the $[terms] and the $[privacy]."),
                                                 {{"terms", "Terms of Service"}, {"privacy", "Privacy Policy"}},
                                                 {{"terms", ThemeTextStyle{14, 700, QColor(0x3792FA)}}},
                                                 {{"terms", [] {}}}));
        column->addWidget(new SortTipsWidget());
        auto* sortRow = new QWidget();
        auto* sortLayout = new QHBoxLayout(sortRow);
        // The stretch gives the label all the spare width and so pushes the sort handle to the
        // right edge.
        sortLayout->addWidget(new QLabel(QStringLiteral("Daily")), 1);
        sortLayout->addWidget(new SortHandleWidget());
        column->addWidget(sortRow);
        // The only item in the column with a stretch, so the hint gets the height that the widgets
        // above leave over.
        column->addWidget(new EmptyListHintWidget({.title = QStringLiteral("No bills for this month yet"),
                                                   .hint = QStringLiteral("Click on the top to switch months")}), 1);
        gotoPage(nav(), page);
        shot(QStringLiteral("widgets_hints_") + QString::fromLatin1(look.name));
    }
    KV::resetForTests();
}

// Each pass opens five sheets one after another. Each is pictured and closed before the next
// opens, so that topRoute() is the sheet just shown and no picture has an older sheet beneath it.
TEST_F(WidgetGalleryTest, SheetsInEveryLook) {
    TestHome home;
    KV::resetForTests();
    KV::init();
    for (const ShellLook& look : kShellLooks) {
        const QString suffix = QString::fromLatin1(look.name);
        openWindow(look.size);
        setDark(look.dark);
        openSheet(nav(), [](QWidget*) {
            // The side lists do not match the options one to one: the third option has no hint
            // entry, and only the first has a picture path. The sheet is thus shown with full and
            // partly filled rows together.
            return new SimpleOptionListSheet({QStringLiteral("Cash"), QStringLiteral("Bank card"), QStringLiteral("Credit card")}, {},
                                             {.title = QStringLiteral("Account type"), .subTitle = QStringLiteral("Where the money is kept")},
                                             {.hints = {QStringLiteral("Notes and coins"), QStringLiteral("Debit accounts")},
                                              .pictures = {QStringLiteral("assets/icons/ic_empty_list.svg"), QString(), QString()}});
        });
        shot(QStringLiteral("sheets_options_") + suffix);
        topRoute()->close();
        openSheet(nav(), [](QWidget*) {
            return new IndexTipsListSheet(QStringLiteral("How reimbursement works"),
                                          {QStringLiteral("Record the spending as reimbursable."),
                                           QStringLiteral("When the money comes back, reimburse the bills in one go."),
                                           QStringLiteral("The reimbursed amount goes into the account you pick.")},
                                          {.confirmText = QStringLiteral("Got it"), .cancelText = QStringLiteral("Later")});
        });
        shot(QStringLiteral("sheets_index_tips_") + suffix);
        topRoute()->close();
        openSheet(nav(), [](QWidget*) {
            auto* panel = new QWidget();
            auto* column = new QVBoxLayout(panel);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // The three actions cover text with an icon, highlighted text alone, and an icon alone
            // without a border.
            column->addWidget(new SheetTitleWidget(QStringLiteral("Tags"), {.subTitle = QStringLiteral("12 tags"),
                .actions = {ActionItem{.text = QStringLiteral("Add"), .icon = base::Glyph::Search, .onTap = [] {}},
                            ActionItem{.text = QStringLiteral("Sort"), .onTap = [] {}, .highlight = true},
                            ActionItem{.icon = base::Glyph::Close, .onTap = [] {}, .noBorder = true}}}));
            // The two coloured items split the flags between them: the first is selected and has a
            // subtitle, the second is marked as last and has an arrow.
            column->addWidget(new SheetOptionColoredItemWidget(QStringLiteral("Spending"), QColor(0xEB595E),
                                                               {.icon = base::Glyph::Search, .subTitle = QStringLiteral("Money going out"), .selected = true}));
            column->addWidget(new SheetOptionColoredItemWidget(QStringLiteral("Income"), QColor(0x25B87A),
                                                               {.icon = base::Glyph::CheckCircle, .last = true, .arrow = true}));
            column->addWidget(new TileTipsItemWidget({QStringLiteral("Sync"), QStringLiteral("Bills follow you to every device"), QStringLiteral("assets/icons/ic_empty_list.svg")}));
            column->addWidget(base::buildSheetTitle(QStringLiteral("A plain sheet title")));
            column->addWidget(new SimpleSheetConfirmButtonWidget(QStringLiteral("Confirm"), {}));
            column->addWidget(new SafeAreaEmpty());
            return panel;
        });
        shot(QStringLiteral("sheets_parts_") + suffix);
        topRoute()->close();
        openSheet(nav(), [](QWidget*) {
            return new SimpleTipsSheet(QStringLiteral("About budgets"),
                                       QStringLiteral("Budgets reset at the start of each month. Spending above the budget shows in red."),
                                       QStringLiteral("I see"));
        });
        shot(QStringLiteral("sheets_simple_tips_") + suffix);
        topRoute()->close();
        // This one is opened by its own show call instead of openSheet, yet it is closed through
        // topRoute() like the others, so it has to be the top route by then.
        UpgradeInfoDialog::show(nav());
        shot(QStringLiteral("sheets_changelog_") + suffix);
        topRoute()->close();
        flush();
    }
    KV::resetForTests();
}

}  // namespace
