/*
 * Puts process-wide state into a known condition for tests of home widgets and gives them helpers
 * to log in, store bills, publish a period and show widgets on a pushed page. SetUp clears the
 * shared singletons and installs the fakes around the base fixture's own setup, and TearDown
 * withdraws them and clears again. A test calls login() first, because the book and bill helpers
 * read the current book. Bills then go through saveBills into the database, and publish or
 * setPeriod reads them back and hands the list to the home data provider that the widgets share.
 */
#pragma once

// A shown window in English over a fresh profile and database, in the
// Shanghai zone with the clock at 15 March 2025 10:20:30, recorded toasts,
// fake waits, and the home's shared state cleared. Widgets are shown in a
// plain host page of a given width.
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "../base/shell_fixture.h"
#include "account/account_manager.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/book_filter.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "home/home_data_provider.h"
#include "home/home_time_provider.h"
#include "core/kv/kv.h"
#include "core/snyc/sync_state.h"
#include "database/bill_dao.h"
#include "support/bill_fixtures.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "ui/bill/widget/bill_image_source.h"
#include "utils/clock.h"
#include "utils/zt_money_formatter.h"

// Cover pictures without a network: a drawn evening sky for every address.
class SkyImageSource final : public BillImageSource {
public:
    // The callback is left unnamed and is not called, because the finished picture is returned by
    // the same call. Each address is recorded so that a test can check what was asked for.
    QPixmap thumbnail(const QString& url, const QSize& size, std::function<void()>) override {
        requested.append(url);
        QPixmap picture(size);
        QPainter painter(&picture);
        QLinearGradient sky(0, 0, size.width(), size.height());
        sky.setColorAt(0, QColor(0x2b, 0x5f, 0x8e));
        sky.setColorAt(0.6, QColor(0xe0, 0x8a, 0x5b));
        sky.setColorAt(1, QColor(0xf4, 0xc7, 0x7d));
        painter.fillRect(picture.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1d, 0x3b, 0x2a));
        // Two dark hills, partly outside the picture: at 100 by 100 the first spans x -20 to 70
        // and y 70 to 150, so its lower part is cut off.
        painter.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.7, size.width() * 0.9, size.height() * 0.8));
        painter.drawEllipse(QRectF(size.width() * 0.4, size.height() * 0.78, size.width() * 0.9, size.height() * 0.7));
        return picture;
    }
    QStringList requested;
};

class HomePartsFixture : public ShellFixture {
protected:
    static constexpr qint64 kNowMs = 1742005230000;  // 2025-03-15 10:20:30 in Shanghai

    void SetUp() override {
        // Must come before KV::init, since resetShared ends by resetting KV.
        resetShared();
        KV::init();
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        zelto::clock::setForTests([] { return kNowMs; });
        BillImageSource::install(&images);
        ShellFixture::SetUp();
        ToastSink::install(&toasts);
    }
    // The base is torn down while the fakes are still installed. The images and toasts are members
    // whose addresses were handed out in SetUp, so both are withdrawn before this object is
    // destroyed.
    void TearDown() override {
        ShellFixture::TearDown();
        BillImageSource::install(nullptr);
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
        ZTMoneyFormatter::setForTests(QString(), QString());
        resetShared();
    }
    static void resetShared() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        EventBus::resetForTests();
        homeTimeProvider().resetForTests();
        homeDataProvider().resetForTests();
        syncStateProvider().setState({});
        DBProvider::db().close();
        KV::resetForTests();
    }

    // A failed ASSERT returns from this helper only, so the calling test goes on running after it.
    static void login() {
        User user;
        user.id = QStringLiteral("u1");
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        BookManager::instance().init();
        ASSERT_TRUE(BookManager::instance().currentBook().has_value());
    }
    // Gives the current book a name and a cover.
    static void setBook(const QString& name, const std::optional<QString>& cover) {
        // Works on a copy and writes it back. The optional is dereferenced unchecked, so login()
        // must have run. A cover of nullopt leaves the book without one.
        Book book = *BookManager::instance().currentBook();
        book.name = name;
        book.cover = cover;
        ASSERT_TRUE(BookManager::instance().updateCurrentBook(book));
    }

    // A host page of that width holding the widget at its top.
    template <typename W>
    W* host(W* widget, int width, int margin = 12) {
        // With a width of 420 and the default margin of 12 the widget gets 396. The widget is
        // returned, not the page, so the caller keeps its concrete type.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("HomePartsHost"));
        page->setFixedWidth(width);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(margin, margin, margin, margin);
        widget->setParent(page);
        column->addWidget(widget);
        // The stretch takes the spare height, so the widget is not pulled down the page.
        column->addStretch();
        nav()->push(page);
        flush();
        return widget;
    }

    // One host page holding the widgets one under the other.
    void hostMany(const QList<QWidget*>& widgets, int width, int margin = 12) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("HomePartsHost"));
        page->setFixedWidth(width);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(margin, margin, margin, margin);
        column->setSpacing(12);
        for (QWidget* w : widgets) {
            w->setParent(page);
            column->addWidget(w);
        }
        column->addStretch();
        nav()->push(page);
        flush();
    }

    // The desktop home's load: the current book's bills of the period
    // (with its month start day), published.
    static std::shared_ptr<HomePageDataList> publish(const DateFilter& period) {
        const Book& book = *BookManager::instance().currentBook();
        const BookConfig* config = book.config ? &*book.config : nullptr;
        QList<Bill> bills;
        for (const auto& b : BillDao().listByTime(AccountManager::instance().getLoginUserId(), BookFilter(book), period, config))
            bills.append(*b);
        // The caller and the provider share this one list, so a test can inspect exactly what the
        // widgets were given.
        auto list = std::make_shared<HomePageDataList>(period);
        list->refresh(bills, period);
        homeDataProvider().set(list);
        return list;
    }
    // Sets the period and loads its bills together, so that the two providers agree.
    static void setPeriod(const DateFilter& period) {
        homeTimeProvider().set(period);
        publish(period);
    }

    // Takes the current book's id, so login() must come first.
    static Bill bill(qint64 id, int type, double money, qint64 time) {
        Bill b = fixtures::bill(id, type, money, time);
        b.bookId = BookManager::instance().getCurrentBookId();
        b.status = Bill::kStatusSynced;
        return b;
    }
    // A bill with an id already stored replaces the old one. Nothing is published here, so the
    // home list changes only after publish or setPeriod.
    static void saveBills(const QList<Bill>& bills) {
        for (const Bill& b : bills) BillDao().insertOrReplace(b);
    }

    // Constructed before SetUp and destroyed after TearDown, in reverse order, so the zone
    // outlasts the other members.
    ScopedTimeZone zone{"Asia/Shanghai"};
    TestHome home;
    RecordingToastSink toasts;
    SkyImageSource images;
};
