// Labels and tooltips show names, remarks and messages as the characters
// they are: the policy the program installs makes every label without a
// format of its own plain before it shows, escapes tooltips Qt would read as
// rich text, and leaves rich text a label chose for itself alone.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "support/shown_characters.h"
#include "ui/base/toast_layer.h"
#include "ui/widget/plain_text_policy.h"

namespace {

const QStringList kTexts{
    QStringLiteral("Wallet"),
    QStringLiteral("<h1>Cash</h1>"),
    QStringLiteral("<img src=x>"),
    QStringLiteral("<font color=red>Nick</font> & \"friends\""),
    QStringLiteral("Lunch <b>with</b> Sam\n  second   line"),
    QStringLiteral("Tea\n<b>bold</b>"),  // Qt reads only the first line for markup
    QStringLiteral("&lt;b&gt; typed as entities"),
    QStringLiteral("a < b > c"),
    QStringLiteral("Tom &Jerry && co"),
};

TEST(PlainTextPolicyTest, IsInstalledForEveryUiTestAsForTheProgram) { EXPECT_TRUE(PlainTextPolicy::isInstalled()); }

TEST(PlainTextPolicyTest, LabelsWithoutAFormatOfTheirOwnShowTheirTextAsItIs) {
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        QWidget window;
        // Text set before the label shows, and text set after.
        auto* before = new QLabel(text, &window);
        auto* after = new QLabel(&window);
        window.show();
        after->setText(text);
        for (QLabel* label : {before, after}) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(shownCharacters(label->text(), label->textFormat()), text);
        }
    }
}

TEST(PlainTextPolicyTest, ALabelThatChoseRichTextKeepsIt) {
    QWidget window;
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<b>%1</b>").arg(QStringLiteral("<h1>Cash</h1>").toHtmlEscaped()));
    window.show();
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_EQ(shownCharacters(label->text(), label->textFormat()), QStringLiteral("<h1>Cash</h1>"));
}

TEST(PlainTextPolicyTest, TooltipsShowTheirTextAsItIs) {
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        // The helper, a widget's tooltip set before and after it shows.
        EXPECT_EQ(shownCharacters(PlainTextPolicy::toolTip(text)), text);
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("x"), &window);
        before->setToolTip(text);
        auto* after = new QPushButton(QStringLiteral("y"), &window);
        window.show();
        after->setToolTip(text);
        for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(after)}) {
            EXPECT_EQ(shownCharacters(widget->toolTip()), text) << widget->toolTip().toStdString();
            // A tooltip Qt takes for plain is left as it was written.
            if (!Qt::mightBeRichText(text)) {
                EXPECT_EQ(widget->toolTip(), text);
            }
        }
        // Setting the same text again changes nothing further.
        const QString stored = after->toolTip();
        after->setToolTip(text);
        EXPECT_EQ(after->toolTip(), stored);
    }
}

TEST(PlainTextPolicyTest, TheShownTooltipWindowReadsTheEscapedText) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    button->setToolTip(QStringLiteral("<h1>Cash</h1>"));
    window.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(shownCharacters(QToolTip::text()), QStringLiteral("<h1>Cash</h1>"));
    // Qt's own tooltip window keeps reading markup: the escaping above is
    // what it shows as text.
    QLabel* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel")) tip = qobject_cast<QLabel*>(top);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->textFormat(), Qt::AutoText);
    QToolTip::hideText();
}

TEST(PlainTextPolicyTest, ButtonTextsTakeNoShortcutMarkFromTheirText) {
    ASSERT_FALSE(QKeySequence::mnemonic(QStringLiteral("Tom &Jerry")).isEmpty());
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        QPushButton button(PlainTextPolicy::buttonText(text));
        EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
        EXPECT_EQ(button.text().replace(QStringLiteral("&&"), QStringLiteral("&")), text);
    }
}

TEST(PlainTextPolicyTest, AWidgetCanKeepARichTooltipOfItsOwn) {
    QWidget widget;
    widget.setProperty(PlainTextPolicy::kRichToolTip, true);
    widget.setToolTip(QStringLiteral("<b>Bold</b>"));
    EXPECT_EQ(widget.toolTip(), QStringLiteral("<b>Bold</b>"));
}

TEST(PlainTextPolicyTest, TheToastBubbleShowsAServerMessageAsItIs) {
    QWidget window;
    window.resize(400, 300);
    auto* layer = new ToastLayer(&window);
    layer->setAnimated(false);
    layer->resize(window.size());
    window.show();
    ToastRequest request;
    request.text = QStringLiteral("<h1>Busy</h1><img src=x>");
    layer->show(request);
    QLabel* bubble = layer->currentToast();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->textFormat(), Qt::PlainText);
    EXPECT_EQ(bubble->text(), request.text);
}

}  // namespace
