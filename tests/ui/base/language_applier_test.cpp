// What a language switch does to texts already shown: a catalog text is put
// into the new language by the key it came from, a typed text of the same
// wording is left alone, and a view's own follower runs once per switch.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/locale/language_manager.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/base/language_applier.h"
#include "ui/base/language_choice_of.h"

namespace {

class LanguageApplierTest : public AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        LanguageProvider::resetForTests();
        applier = std::make_unique<LanguageApplier>();
    }
    void TearDown() override {
        applier.reset();
        LanguageProvider::resetForTests();
        AppShellFixture::TearDown();
    }
    static void speak(const QString& language, const QString& country = QString()) {
        const LanguageChoice* choice = languageChoiceOf(language, country);
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(chooseLanguage(*choice));
    }
    std::unique_ptr<LanguageApplier> applier;
};

TEST_F(LanguageApplierTest, CatalogTextsTakeTheirOwnKeysTextAndTypedTextsStay) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    const S& s = S::current();
    // Four keys read "Expense" in English and four different texts in Chinese.
    ASSERT_EQ(s.spend(), s.all_default_spend());
    struct Case {
        const char* what;
        QString text;
        QString chinese;
    };
    const QList<Case> cases{
        {"a key's text", s.spend(), QString::fromUtf8("支出")},
        {"another key of the same wording", s.all_default_spend(), QString::fromUtf8("总支出")},
        {"a third one", s.month_spend(), QString::fromUtf8("月支出")},
        {"a name typed with the same wording", QString::fromUtf8(QByteArray("Expense")), QStringLiteral("Expense")},
        {"a text made of a catalog text", s.spend() + QStringLiteral(": 12.50"), QStringLiteral("Expense: 12.50")},
    };
    QList<QLabel*> labels;
    for (const Case& c : cases) {
        labels.append(new QLabel(c.text));
        layout->addWidget(labels.last());
    }
    auto* button = new QPushButton(s.common_cancel());
    button->setToolTip(s.common_confirm());
    layout->addWidget(button);

    speak(QStringLiteral("zh"), QStringLiteral("CN"));
    flush();
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(labels.at(i)->text(), cases.at(i).chinese) << cases.at(i).what;
    EXPECT_EQ(button->text(), QString::fromUtf8("取消"));
    EXPECT_EQ(button->toolTip(), S::current().common_confirm());

    // And back: the Chinese strings are the catalog's too.
    speak(QStringLiteral("en"));
    flush();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const bool typed = i >= 3;
        EXPECT_EQ(labels.at(i)->text(), typed ? cases.at(i).chinese : QStringLiteral("Expense")) << cases.at(i).what;
    }
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
}

TEST_F(LanguageApplierTest, AFollowerRunsOncePerSwitchAndKeepsItsWidgetsChildrenSafe) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* inner = new QWidget;
    layout->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    auto* title = new QLabel;
    innerLayout->addWidget(title);
    int runs = 0;
    QPointer<QLabel> rebuilt = new QLabel(S::current().spend() + QStringLiteral(" 3"), inner);
    innerLayout->addWidget(rebuilt);
    const auto show = [&] {
        title->setText(S::current().total() + QStringLiteral(" 12"));
        // The old row goes later; the change is still on its way to it.
        if (rebuilt) rebuilt->deleteLater();
        rebuilt = new QLabel(S::current().spend() + QStringLiteral(" 3"), inner);
        innerLayout->addWidget(rebuilt);
    };
    show();
    followLanguage(inner, [&] {
        ++runs;
        show();
    });
    page.show();
    speak(QStringLiteral("zh"), QStringLiteral("CN"));
    flush();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(title->text(), QString::fromUtf8("总计 12"));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->text(), QString::fromUtf8("支出 3"));
    EXPECT_EQ(inner->findChildren<QLabel*>().size(), 2);

    speak(QStringLiteral("zh"), QStringLiteral("TW"));
    flush();
    EXPECT_EQ(runs, 2);
    speak(QStringLiteral("en"));
    flush();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(title->text(), QStringLiteral("Total 12"));
}

}  // namespace
