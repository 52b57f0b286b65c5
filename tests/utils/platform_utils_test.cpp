#include "utils/platform_utils.h"

#include <gtest/gtest.h>

#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "utils/dialog_host.h"

namespace {

class FakeConfirmHost final : public DialogHost {
public:
    FakeConfirmHost() { DialogHost::install(this); }
    ~FakeConfirmHost() override { DialogHost::install(nullptr); }

    QCoro::Task<DialogOutcome> showConfirmDialog(ConfirmDialogRequest request) override {
        requests.append(request);
        co_return outcome;
    }
    QCoro::Task<std::optional<QDateTime>> showDatePickerDialog(DatePickerRequest) override { co_return std::nullopt; }

    QList<ConfirmDialogRequest> requests;
    DialogOutcome outcome = DialogOutcome::Dismissed;
};

TEST(PlatformUtilsTest, ButtonsCallTheirCallbackAfterClosing) {
    FakeConfirmHost host;
    const struct {
        DialogOutcome outcome;
        QStringList calls;
    } cases[] = {
        {DialogOutcome::Confirmed, {"confirm"}},
        {DialogOutcome::Cancelled, {"cancel"}},
        {DialogOutcome::Dismissed, {}},
    };
    for (const auto& c : cases) {
        QStringList calls;
        host.outcome = c.outcome;
        platform_utils::DialogReactOptions options;
        options.message = QStringLiteral("Delete?");
        options.confirmCallback = [&] { calls << "confirm"; };
        options.cancelCallback = [&] { calls << "cancel"; };
        QCoro::waitFor(platform_utils::showDialogReact(options));
        EXPECT_EQ(calls, c.calls) << int(c.outcome);
    }
    // A button without a callback just closes.
    host.outcome = DialogOutcome::Confirmed;
    QCoro::waitFor(platform_utils::showDialogReact({}));
}

TEST(PlatformUtilsTest, WhatTheDialogShows) {
    FakeConfirmHost host;
    QCoro::waitFor(platform_utils::showDialogReact({.message = QStringLiteral("m")}));
    QCoro::waitFor(platform_utils::showDialogReact({.title = QStringLiteral("Title"),
                                                    .barrierDismissible = false,
                                                    .confirmText = QStringLiteral("Go"),
                                                    .themeColor = QColor(Qt::red),
                                                    .withCancel = false}));
    ASSERT_EQ(host.requests.size(), 2);

    const ConfirmDialogRequest& plain = host.requests[0];
    EXPECT_EQ(plain.title, QStringLiteral("Tips"));
    EXPECT_EQ(plain.message, QStringLiteral("m"));
    EXPECT_EQ(plain.confirmText, QStringLiteral("Confirm"));
    EXPECT_EQ(plain.cancelText, QStringLiteral("Cancel"));
    EXPECT_TRUE(plain.withCancel);
    EXPECT_TRUE(plain.withConfirm);
    EXPECT_TRUE(plain.barrierDismissible);
    EXPECT_FALSE(plain.themeColor.has_value());

    const ConfirmDialogRequest& custom = host.requests[1];
    EXPECT_EQ(custom.title, QStringLiteral("Title"));
    EXPECT_EQ(custom.confirmText, QStringLiteral("Go"));
    EXPECT_FALSE(custom.withCancel);  // one button
    EXPECT_TRUE(custom.withConfirm);
    EXPECT_FALSE(custom.barrierDismissible);
    EXPECT_EQ(custom.themeColor, QColor(Qt::red));
}

// The buttons the Chinese interface writes as "取消" and "确定" are the
// catalog's, so every other language shows its own words.
TEST(PlatformUtilsTest, DefaultButtonsSpeakTheInterfaceLanguage) {
    FakeConfirmHost host;
    zelto::intl::resetForTests();
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    QCoro::waitFor(platform_utils::showDialogReact({.message = QStringLiteral("m")}));
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("TW")));
    QCoro::waitFor(platform_utils::showDialogReact({.message = QStringLiteral("m")}));
    zelto::intl::resetForTests();
    ASSERT_EQ(host.requests.size(), 2);
    EXPECT_EQ(host.requests[0].cancelText, QString::fromUtf8("取消"));
    EXPECT_EQ(host.requests[0].confirmText, QString::fromUtf8("确定"));
    EXPECT_EQ(host.requests[1].confirmText, QString::fromUtf8("確定"));
}

TEST(PlatformUtilsTest, WithoutAHostNothingIsShownAndNothingCalled) {
    bool called = false;
    platform_utils::DialogReactOptions options;
    options.confirmCallback = [&] { called = true; };
    QCoro::waitFor(platform_utils::showDialogReact(options));
    EXPECT_FALSE(called);
}

}  // namespace
