/*
 * Opens each kind of dialog as a route over a navigator, sends it mouse and key events, and checks
 * what the callbacks received and which route is on top afterwards. Opening and closing may finish
 * through queued events, so the tests flush before they look at the result. The confirmation codes
 * come from a process-wide random source, which the tests replace with fixed draws and the
 * teardown restores. The last test draws the dialogs in each window look.
 */
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/base/shell_fixture.h"
#include "ui/base/navigation.h"
#include "ui/base/zelto_dialog.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_simple_dialog.h"
#include "utils/clock.h"

namespace {

class DialogsTest : public ShellFixture {
protected:
    // The random source outlives a test, so a fixed draw left in place would reach the tests that
    // follow.
    void TearDown() override {
        zelto::random::setForTests({});
        ShellFixture::TearDown();
    }

    // Takes the options by value and moves that copy into the dialog. A test can therefore change
    // its own options and open a second dialog without touching the first.
    ZTDialogReact* openReact(ZTDialogReact::Options options, bool dismissible = true) {
        auto* dialog = new ZTDialogReact(std::move(options));
        showDialogRoute(nav(), dialog, dismissible);
        flush();
        return dialog;
    }

    // Null both when no route is open and when the top panel is another kind of dialog, so
    // comparing it with a known dialog also proves that nothing lies above it.
    TextFieldAlertDialog* topTextDialog() const {
        return topRoute() ? qobject_cast<TextFieldAlertDialog*>(topRoute()->panel()) : nullptr;
    }

    // Replaces the text. The old text is cleared first, and the new one arrives as key events at
    // the inner editor, so it passes through the same input handling as a user's typing.
    void type(TextFieldAlertDialog* dialog, const QString& text) {
        dialog->field()->setText(QString());
        QTest::keyClicks(dialog->field()->editor(), text);
    }
};

TEST_F(DialogsTest, ReactShowsDefaultTitleAndButtonsThatCloseBeforeTheirAction) {
    QStringList order;
    ZTDialogReact::Options options;
    options.message = QStringLiteral("Delete this bill?");
    options.withCancel = true;
    options.withConfirm = true;
    // Records whether a route is still on top at the moment the action runs. "closed" means the
    // dialog has already left the navigator, so an action may open a dialog of its own.
    options.onConfirm = [&] { order << (topRoute() ? QStringLiteral("open") : QStringLiteral("closed")); };
    ZTDialogReact* dialog = openReact(options);
    // The options set no title, so this text is the dialog's default.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("ZTDialogTitle"))->text(), QStringLiteral("Tips"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Confirm"));
    // Two buttons share the row equally.
    EXPECT_NEAR(dialog->cancelButton()->width(), dialog->confirmButton()->width(), 1);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(order, QStringList{QStringLiteral("closed")});

    bool cancelled = false;
    // The first dialog was built from a copy, so this handler belongs to the second one only.
    options.onCancel = [&] { cancelled = true; };
    dialog = openReact(options);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(DialogsTest, EnterInAFieldOfTheMessageViewConfirms) {
    int confirmed = 0;
    ZTDialogReact::Options options;
    options.title = QStringLiteral("Total Limit");
    auto* field = new QLineEdit;
    // The pattern needs at least one digit, so an empty field is only an intermediate state for
    // the validator. QLineEdit holds back its returnPressed signal until the text is acceptable.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{1,9}$")), field));
    options.messageWidget = field;
    options.withCancel = true;
    options.withConfirm = true;
    options.onConfirm = [&] { ++confirmed; };
    openReact(options);
    field->setFocus();
    // No text the validator accepts: Enter does nothing.
    QTest::keyClick(field, Qt::Key_Return);
    flush();
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(topRoute());
    QTest::keyClicks(field, QStringLiteral("5000"));
    QTest::keyClick(field, Qt::Key_Return);
    flush();
    // Exactly one: a single Enter must not confirm once through the field and again through the
    // dialog.
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(topRoute()) << "closed, as by the button";
}

TEST_F(DialogsTest, ReactContentReplacesTheBodyAndALoneConfirmFillsTheRow) {
    ZTDialogReact::Options content;
    content.content = new QLabel(QStringLiteral("only this"));
    // Both buttons are asked for on purpose: content takes the place of title, message and button
    // row alike, so the flags have no effect and both button accessors return null.
    content.withCancel = true;
    content.withConfirm = true;
    ZTDialogReact* withContent = openReact(content);
    EXPECT_EQ(withContent->cancelButton(), nullptr);
    EXPECT_EQ(withContent->confirmButton(), nullptr);
    EXPECT_EQ(withContent->findChild<QLabel*>(QStringLiteral("ZTDialogTitle")), nullptr);
    topRoute()->close();

    ZTDialogReact::Options lone;
    lone.message = QStringLiteral("Saved");
    lone.withConfirm = true;
    ZTDialogReact* single = openReact(lone);
    // With no second button to share the row, the confirm button is as wide as the body.
    EXPECT_EQ(single->confirmButton()->width(), single->body()->width());
    topRoute()->close();

    // Neither button: no 24 gap under the message.
    ZTDialogReact::Options none;
    none.message = QStringLiteral("Saved");
    // This dialog stays open beneath the next one, so that both bodies can be measured together.
    ZTDialogReact* bare = openReact(none);
    ZTDialogReact::Options confirmOnly = none;
    confirmOnly.withConfirm = true;
    ZTDialogReact* withButton = openReact(confirmOnly);
    // The button must add its own height and the 24 gap, with 1 allowed for rounding. For a button
    // 40 high, the body has to grow by at least 63.
    EXPECT_GE(withButton->body()->height() - bare->body()->height(), 24 + withButton->confirmButton()->height() - 1);
}

TEST_F(DialogsTest, ReactBodyLimitsAndInsetFollowTheWindow) {
    EXPECT_EQ(ZTDialogReact::bodyLimit(QSize(1000, 800)), QSize(400, 600));
    EXPECT_EQ(ZTDialogReact::bodyLimit(QSize(1000, 0)).width(), 400);
    // A window height of 0 means no height limit, not a limit of 0, which would squeeze the body
    // to nothing. QWIDGETSIZE_MAX is Qt's value for an unrestricted size.
    EXPECT_EQ(ZTDialogReact::bodyLimit(QSize(1000, 0)).height(), QWIDGETSIZE_MAX);
    // Only the side insets depend on the width: 24 at 360 and 40 at 400, while top and bottom stay
    // at 24.
    EXPECT_EQ(ZTDialogReact::defaultInsetPadding(QSizeF(360, 640)), QMargins(24, 24, 24, 24));
    EXPECT_EQ(ZTDialogReact::defaultInsetPadding(QSizeF(400, 640)), QMargins(40, 24, 40, 24));

    openWindow(QSize(1000, 800));
    ZTDialogReact::Options options;
    // 16 characters repeated 300 times make 4800, enough text to press against the limits.
    options.message = QString(QStringLiteral("A long message. ")).repeated(300);
    options.withCancel = true;
    options.withConfirm = true;
    ZTDialogReact* dialog = openReact(options);
    EXPECT_LE(dialog->body()->width(), 400);
    EXPECT_LE(dialog->body()->height(), 600);

    // A page shown as a dialog keeps its own minimum size over the limits,
    // up to the window's edges.
    const auto pageWithMinimum = [](QSize least) {
        ZTDialogReact::Options page;
        // Without padding the page's minimum size is the size of the whole dialog, so the sizes
        // below can be compared exactly.
        page.contentPadding = QMargins();
        page.content = new QWidget();
        page.content->setMinimumSize(least);
        return page;
    };
    ZTDialogReact* large = openReact(pageWithMinimum(QSize(460, 700)));
    // Both sides exceed the 400x600 limit for this window, and the page's minimum wins.
    EXPECT_EQ(large->placeIn(QSize(1000, 800)).size(), QSize(460, 700));
    // Here the window wins on width: 500 less an inset of 40 on each side leaves 420, below the
    // wanted 460. The height of 700 still fits in 800 less 24 at top and bottom, which is 752.
    EXPECT_EQ(large->placeIn(QSize(500, 800)).size(), QSize(420, 700));
}

TEST_F(DialogsTest, TextFieldDialogConfirmsByButtonOrEnterAndCanStayOpen) {
    QStringList confirmed;
    TextFieldAlertOptions options;
    options.title = QStringLiteral("Rename");
    options.initialText = QStringLiteral("Cash");
    options.keepDialogIfConfirm = true;
    options.onConfirm = [&](const QString& text) { confirmed << text; };
    openTextFieldAlertDialog(nav(), options);
    flush();
    TextFieldAlertDialog* dialog = topTextDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentText(), QStringLiteral("Cash"));
    // Typing has to continue after the initial text. If the dialog opened with that text selected,
    // the keys would replace it and the result would be " box" alone.
    QTest::keyClicks(dialog->field()->editor(), QStringLiteral(" box"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
    flush();
    // One entry from the button and one from Enter, both with the edited text and not the initial
    // one.
    EXPECT_EQ(confirmed, (QStringList{QStringLiteral("Cash box"), QStringLiteral("Cash box")}));
    EXPECT_EQ(topTextDialog(), dialog);  // kept open

    // Not dismissible by default: a barrier tap leaves it; cancel closes it.
    tapBarrier();
    EXPECT_EQ(topTextDialog(), dialog);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    // Cancel hands over nothing, so the two earlier entries are still all there is.
    EXPECT_EQ(confirmed.size(), 2);

    // Without keepDialogIfConfirm the dialog closes and still hands over the text.
    options.keepDialogIfConfirm = false;
    options.initialText = QString();
    options.maxLength = 3;
    bool done = false;
    // The coroutine reads its captures through the lambda object, so the lambda is kept in a named
    // variable that outlives the wait. Calling a temporary lambda would leave the captures
    // dangling once the coroutine resumes.
    auto run = [&]() -> QCoro::Task<> {
        co_await showTextFieldAlertDialog(nav(), options);
        done = true;
    };
    // Runs as far as the co_await and returns with the dialog open; done is set only after the
    // dialog has closed.
    auto task = run();
    flush();
    // The limit of 3 drops the fourth key, and the shortened text is also what the callback
    // receives.
    QTest::keyClicks(topTextDialog()->field()->editor(), QStringLiteral("Cash"));
    EXPECT_EQ(topTextDialog()->currentText(), QStringLiteral("Cas"));
    // Key_Enter is the keypad key; Key_Return was used above, and both confirm.
    QTest::keyClick(topTextDialog()->field()->editor(), Qt::Key_Enter);
    flush();
    EXPECT_TRUE(done);
    EXPECT_EQ(confirmed.last(), QStringLiteral("Cas"));
}

TEST_F(DialogsTest, ConfirmationCodeMustBeTypedExactly) {
    // The code is 1000 plus a draw below 9000, so it always has four digits, from 1000 to 9999;
    // 3456 gives 4456. Any other bound gets 0 here, which would show as the code 1000 and fail the
    // message check.
    zelto::random::setForTests([](quint32 bound) { return bound == 9000 ? 3456u : 0u; });
    int ran = 0;
    bool closedBeforeAction = false;
    showConfirmCodeDialog(nav(), [&] {
        ++ran;
        closedBeforeAction = topRoute() == nullptr;
    }, QStringLiteral("Delete the book. "));
    flush();
    TextFieldAlertDialog* dialog = topTextDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("TextFieldAlertTitle"))->text(), QStringLiteral("Warning"));
    // The caller's text comes first, then the standard request, then the code itself.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("TextFieldAlertMessage"))->text(),
              QStringLiteral("Delete the book. ") + S::current().clear_book_confirm_msg() + QStringLiteral("4456"));

    // The trailing space makes the code wrong: the input is compared untrimmed. A wrong code runs
    // nothing, shows a toast, empties the field and keeps the dialog open for another try.
    type(dialog, QStringLiteral("4456 "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(window->toastLayer()->currentText(), QStringLiteral("Incorrect confirmation code!"));
    EXPECT_EQ(dialog->currentText(), QString());
    EXPECT_EQ(topTextDialog(), dialog);

    type(dialog, QStringLiteral("4456"));
    QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
    flush();
    EXPECT_EQ(ran, 1);
    // The action ran with no route on top, so it is free to open its own pages or dialogs.
    EXPECT_TRUE(closedBeforeAction);

    // A new opening draws a new code; the old one is refused.
    zelto::random::setForTests([](quint32) { return 12u; });
    showConfirmCodeDialog(nav(), [&] { ++ran; });
    flush();
    type(topTextDialog(), QStringLiteral("4456"));
    QTest::mouseClick(topTextDialog()->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    QTest::mouseClick(topTextDialog()->cancelButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(topRoute(), nullptr);
    // The bare draw follows the same rule: 1000 + 12.
    EXPECT_EQ(drawConfirmCode(), QStringLiteral("1012"));
}

TEST_F(DialogsTest, LoadingDialogTapsFollowTheFlag) {
    int cancels = 0;
    // With the last argument false, a tap neither closes the dialog nor cancels; only the code
    // that opened it can close it, through the route.
    OverlayRoute* stuck = showLoadingDialog(nav(), [&] { ++cancels; }, false);
    flush();
    auto* loading = qobject_cast<LoadingDialog*>(stuck->panel());
    QTest::mouseClick(loading, Qt::LeftButton, {}, QPoint(5, 5));
    flush();
    EXPECT_EQ(topRoute(), stuck);
    stuck->close();
    flush();

    OverlayRoute* route = showLoadingDialog(nav(), [&] { ++cancels; });
    flush();
    loading = qobject_cast<LoadingDialog*>(route->panel());
    EXPECT_EQ(loading->cardRect().size(), QSize(100, 100));
    // The tap lands on the card itself, so with the default flag the card does not shield the
    // dialog from being dismissed.
    QTest::mouseClick(loading, Qt::LeftButton, {}, loading->cardRect().center());
    flush();
    // Both dialogs count into the same variable, so 1 also proves that neither the tap on the
    // first dialog nor its close() called the cancel handler.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(topRoute(), nullptr);
}

TEST_F(DialogsTest, SimpleDialogRowsAndCancel) {
    int picked = -1;
    QList<ZTSimpleDialogOption*> rows;
    // Each row copies i, because the loop variable is gone by the time a row is clicked; picked is
    // shared by reference.
    for (int i = 0; i < 3; ++i) rows << new ZTSimpleDialogOption(QStringLiteral("Option %1").arg(i), [&, i] { picked = i; }, true, i == 1);
    showSimpleDialog(nav(), new ZTSimpleDialogTitle(QStringLiteral("Theme"), QStringLiteral("Pick one")), rows);
    flush();
    auto* dialog = qobject_cast<ZTSimpleDialog*>(topRoute()->panel());
    // Three rows were passed in; the fourth is the cancel row that the dialog adds at the end.
    ASSERT_EQ(dialog->options().size(), 4);
    EXPECT_EQ(dialog->options().last()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(dialog->options().at(2), Qt::LeftButton);
    EXPECT_EQ(picked, 2);
    EXPECT_NE(topRoute(), nullptr);  // a choice row leaves closing to its page
    // Unlike a choice row, the cancel row closes the dialog by itself.
    QTest::mouseClick(dialog->options().last(), Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);

    // A dialog that brings its own cancel row ("Close") shows that one only.
    QList<ZTSimpleDialogOption*> own;
    own << new ZTSimpleDialogOption(QStringLiteral("Edit"), {}, true)
        << new ZTSimpleDialogOptionCancel(QStringLiteral("Close"));
    showSimpleDialog(nav(), new ZTSimpleDialogTitle(QStringLiteral("Plan")), own);
    flush();
    dialog = qobject_cast<ZTSimpleDialog*>(topRoute()->panel());
    ASSERT_EQ(dialog->options().size(), 2);
    EXPECT_EQ(dialog->options().last()->text(), QStringLiteral("Close"));
    topRoute()->close();
    flush();
}

// Only the first dialog's image is checked, by one pixel; the others are drawn for viewing.
TEST_F(DialogsTest, DialogScreenshots) {
    for (const ShellLook& look : kShellLooks) {
        const QString suffix = QString::fromLatin1(look.name);
        // Size and theme are set before the page and the dialogs are built, so each one is created
        // in the look being drawn.
        openWindow(look.size);
        setDark(look.dark);
        gotoPage(nav(), new QLabel(QStringLiteral("Page under the dialog")));

        ZTDialogReact::Options react;
        react.message = QStringLiteral("This bill will be deleted from every device after the next sync.");
        react.withCancel = true;
        react.withConfirm = true;
        ZTDialogReact* dialog = openReact(react);
        const QImage image = shot(QStringLiteral("dialog_react_") + suffix);
        // Samples a point 14 inside the left edge at half height, where the plain background is
        // expected; a text or button pixel there would fail the comparison.
        EXPECT_EQ(image.pixelColor(dialog->geometry().left() + 14, dialog->geometry().center().y()).rgb(),
                  base::theme().dialogBackground.rgb())
            << look.name;
        // Closed before the next one opens, so that dialogs do not pile up over the page.
        topRoute()->close();

        TextFieldAlertOptions text;
        text.title = QStringLiteral("Rename");
        text.initialText = QStringLiteral("Travel fund");
        text.hint = QStringLiteral("Name");
        openTextFieldAlertDialog(nav(), text);
        shot(QStringLiteral("dialog_text_") + suffix);
        topRoute()->close();

        // A fixed draw keeps the picture the same on each run; the code shown is 3345.
        zelto::random::setForTests([](quint32) { return 2345u; });
        showConfirmCodeDialog(nav(), [] {});
        shot(QStringLiteral("dialog_code_") + suffix);
        topRoute()->close();

        showLoadingDialog(nav(), [] {});
        shot(QStringLiteral("dialog_loading_") + suffix);
        topRoute()->close();

        QList<ZTSimpleDialogOption*> rows;
        rows << new ZTSimpleDialogOption(QStringLiteral("System"), {}, true, true)
             << new ZTSimpleDialogOption(QStringLiteral("Light"), {}, true)
             << new ZTSimpleDialogOption(QStringLiteral("Dark"), {}, true);
        showSimpleDialog(nav(), new ZTSimpleDialogTitle(QStringLiteral("Theme")), rows);
        shot(QStringLiteral("dialog_simple_") + suffix);
        topRoute()->close();
        // Returns to the light theme after each look, so a dark one does not stay on when the loop
        // ends.
        setDark(false);
    }
}

}  // namespace
