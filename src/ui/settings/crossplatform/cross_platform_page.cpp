/*
 * Builds the cross-platform page: a header in a phone and a wide form, then a column of tappable
 * rows. The constructor sets up the scroll area and the app bar once, while rebuild empties and
 * refills the column, both at the start and whenever the account changes. The texts are read from
 * the current language as the widgets are built. A tapped platform row goes to openPlatform, which
 * decides by the link's form between the browser and a toast.
 */
#include "ui/settings/crossplatform/cross_platform_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/account/loginrecord/login_record_manage_page.h"
#include "ui/responsive/responsive_views.h"
#include "ui/settings/settings_page_support.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

namespace {

// A one-line text that ends in an ellipsis where its width cuts it, with
// the whole text as its tooltip then.
class CrossPlatformElidedLabel final : public QLabel {
public:
    // Plain text keeps Qt from reading markup in the hint, which a cut could split. The Ignored
    // policy lets the layout make the label narrower than its text; otherwise the text's own width
    // would push the card wider and nothing would be cut.
    CrossPlatformElidedLabel(QString text, QWidget* parent) : QLabel(parent), _full(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(_full);
    }
    const QString& fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        _elide();
    }
    // A new font or style changes the text's width without a resize, so the cut has to be worked
    // out again.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _elide();
    }

private:
    // Measures from _full and not from the text on show, so a label that grows gets its lost words
    // back. setText runs only on a real change, since it asks the layout for a new pass. The
    // tooltip is cleared once the whole text fits.
    void _elide() {
        const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, contentsRect().width());
        if (shown != text()) setText(shown);
        setToolTip(shown == _full ? QString() : _full);
    }
    QString _full;
};

// One feature card: the picture, the title and the hint on a tint of the
// card's colour.
class CrossPlatformHeaderCard : public QWidget {
public:
    // The large form stacks a 36 pixel picture above the texts; the other puts a 32 pixel picture
    // to their left.
    CrossPlatformHeaderCard(const QString& picture, const QString& title, const QString& hint, QColor color,
                            bool large, QWidget* parent)
        : QWidget(parent), _color(color), _large(large) {
        // The cast gives both branches of the conditional one common type, QBoxLayout*.
        auto* box = large ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
        box->setContentsMargins(14, 14, 14, 14);
        box->setSpacing(large ? 6 : 10);
        const int side = large ? 36 : 32;
        box->addWidget(new NetworkImageWrapper(ServerHostConfig::getResUrl(picture), QSize(side, side), this),
                       0, large ? Qt::AlignLeft : Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titleLabel = new QLabel(title, this);
        // Side by side on wide windows the cards are one line high: a hint
        // too long for its card ends in an ellipsis. On narrow windows the
        // cards keep a width of their own, and the hint wraps.
        QLabel* hintLabel = large ? new CrossPlatformElidedLabel(hint, this) : new QLabel(hint, this);
        hintLabel->setObjectName(QStringLiteral("CrossPlatformHeaderHint"));
        if (!large) hintLabel->setWordWrap(true);
        // The lambda holds bare label pointers; both labels are children of this card, the object
        // the theme handler is tied to.
        base::followTheme(this, [titleLabel, hintLabel, large] {
            const ThemeData& theme = base::theme();
            base::styleLabel(titleLabel, large ? 18 : theme.bodyMedium.size, large ? 700 : 600, theme.textMain);
            base::styleLabel(hintLabel, theme.bodySmall.size, 0, theme.textSubtitle);
        });
        texts->addWidget(titleLabel);
        texts->addWidget(hintLabel);
        box->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        // The larger card gets the fainter tint, 0.1 of opacity against 0.2.
        p.fillPath(path, base::withOpacity(_color, _large ? 0.1 : 0.2));
    }

private:
    QColor _color;
    bool _large;
};

struct CrossPlatformHeaderItem {
    QString picture;
    QString title;
    QString hint;
    QColor color;
};

// Makes the list anew on each call, so the titles and hints are in the language current at that
// moment.
QList<CrossPlatformHeaderItem> crossPlatformHeaderItems() {
    const S& s = S::current();
    return {{QStringLiteral("app/crossplatform_intro1v2.svg"), s.cross_platform_intro1_title(),
             s.cross_platform_intro1_hint(), QColor(0xFF, 0x64, 0x64)},
            {QStringLiteral("app/crossplatform_intro2v2.svg"), s.cross_platform_intro2_title(),
             s.cross_platform_intro2_hint(), QColor(0x25, 0xB8, 0x7A)}};
}

// Returns the bare row for wide windows, or a scroll area that holds the row for narrow ones.
// Callers should treat the result as a plain widget, as its type differs between the two.
QWidget* crossPlatformHeaderRow(bool large, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (const CrossPlatformHeaderItem& item : crossPlatformHeaderItems()) {
        auto* card = new CrossPlatformHeaderCard(item.picture, item.title, item.hint, item.color, large, row);
        // Equal stretch shares the full width between the wide cards; the narrow ones get no
        // stretch, as their width is fixed below.
        line->addWidget(card, large ? 1 : 0);
    }
    if (large) return row;
    // Narrow windows: the cards keep a width of their own and scroll sideways.
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size adjustSize gives it, even when wider than the viewport, and that
    // surplus is what can be scrolled.
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    const QSizeF window = Responsive::windowSize(parent);
    // The divisor leaves part of the second card in sight as a hint to scroll. For a small phone,
    // a window 360 wide gives 360 / 1.8 = 200, so two cards and the gap of 12 need 412. Other
    // windows divide by 2.25, so 450 also gives 200.
    const int width = int(window.width() / (Responsive::isSmallPhone(window) ? 1.8 : 2.25));
    // The search must stay with direct children. The card class has no Q_OBJECT macro and is
    // matched as a plain QWidget, so a deeper search would also fix the width of the pictures and
    // labels inside the cards.
    for (QWidget* card : row->findChildren<CrossPlatformHeaderCard*>(Qt::FindDirectChildrenOnly)) card->setFixedWidth(width);
    // Comes after the widths are fixed, since wrapped hints get their height from them, and before
    // the scroll area takes the row over.
    row->adjustSize();
    scroll->setWidget(row);
    // Both scroll bars are off, so the area is given the row's full height; anything lower would
    // cut the cards with no bar to show it.
    scroll->setFixedHeight(row->sizeHint().height());
    return scroll;
}

}  // namespace

QString CrossPlatformItem::getIcon() const { return ServerHostConfig::getResUrl(QStringLiteral("app/") + icon); }

bool CrossPlatformItem::isWebLink() const {
    return link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

CrossPlatformHeader::CrossPlatformHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    // Both forms are built at once, the phone one first, and ResponsiveSimple is given the pair to
    // choose from.
    column->addWidget(new ResponsiveSimple(crossPlatformHeaderRow(false, this), crossPlatformHeaderRow(true, this), this));
}

CrossPlatformPage::CrossPlatformPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CrossPlatformPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Fills _body and _column, which rebuild uses, so this has to run before it.
    QScrollArea* scroll = settings_page_support::buildRowScroll(this, QMargins(16, 0, 16, 16), 8, &_body, &_column);
    AppTheme::AppBarOptions bar;
    bar.centerTitle = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = scroll;
    outer->addWidget(AppTheme::buildAppBar(S::current().cross_platform_title(), bar, this));
    outer->addWidget(scroll, 1);
    setAutoFillBackground(true);
    // The automatic background fill paints with the palette's Window colour, so a theme change has
    // to be written into the palette.
    base::followTheme(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
    });
    rebuild();
    initState();
}

// Called from this class's own destructor, where virtual calls still reach its overrides; in a
// base destructor they no longer would.
CrossPlatformPage::~CrossPlatformPage() { dispose(); }

std::optional<BaseState::EventMap> CrossPlatformPage::initEventBus() {
    EventMap map;
    // The login record row depends on the login state, so the column is made again; the event's
    // value is not needed.
    map.emplace_back(EventNames::accountChange, handler([this](const QVariant&) { rebuild(); }));
    return map;
}

// The order here is the order on the page and also numbers the rows: the first entry becomes
// "CrossPlatformRow_0", the seventh "CrossPlatformRow_6". Inserting an entry renames those after
// it. An entry without a description gets an empty subtitle.
QList<CrossPlatformItem> CrossPlatformPage::_getPlatforms() {
    const S& s = S::current();
    const QString docs = ClientSettings::current().docsSiteBaseUrl;
    return {
        {QStringLiteral("logindevice_apple.svg"), s.cross_platform_apple(), std::nullopt, s.cross_platform_link_ios()},
        {QStringLiteral("logindevice_mac2.svg"), s.cross_platform_mac(), std::nullopt, s.cross_platform_link_mac()},
        {QStringLiteral("logindevice_win.svg"), s.cross_platform_windows(), std::nullopt,
         docs + QStringLiteral("/change-log/change_log_pc.html")},
        {QStringLiteral("logindevice_and.svg"), s.cross_platform_android(), std::nullopt, s.cross_platform_link_android()},
        {QStringLiteral("logindevice_andhd.svg"), s.cross_platform_androidhd(), std::nullopt,
         docs + QStringLiteral("/change-log/change_log_androidhd.html")},
        {QStringLiteral("logindevice_andwatch.svg"), s.cross_platform_android_watch(), std::nullopt,
         s.cross_platform_link_android_watch()},
        {QStringLiteral("logindevice_hm.svg"), s.cross_platform_hongmeng(), s.cross_platform_hongment_desc(),
         s.cross_platform_link_hongmeng()},
    };
}

void CrossPlatformPage::openPlatform(const CrossPlatformItem& item) {
    if (item.isWebLink()) functions::openUrl(item.link);
    else functions::toast(item.link, 3000);
}

QWidget* CrossPlatformPage::_buildPlatform(const CrossPlatformItem& item, int index, QWidget* parent) {
    ZTListTileOptions options;
    options.subTitle = item.desc.value_or(QString());
    options.shape = base::buildOptionBg(8);
    options.color = base::theme().cardColor;
    // The item is captured by value, because the list it comes from is local to rebuild and gone
    // by the time of a tap.
    options.onTap = [item] { openPlatform(item); };
    // Made without a parent and handed to the tile through the options, next to the plain name.
    auto* title = new QWidget;
    auto* line = new QHBoxLayout(title);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new NetworkImageWrapper(item.getIcon(), QSize(24, 24), title));
    auto* name = new QLabel(item.name, title);
    base::styleLabel(name, base::theme().bodyMedium);
    line->addWidget(name, 1);
    options.titleWidget = title;
    auto* tile = new ZTListTile(item.name, new ArrowIndicatorRightWidget(true), options, parent);
    tile->setObjectName(QStringLiteral("CrossPlatformRow_%1").arg(index));
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setAccessibleName(item.name);
    return tile;
}

// Clears the column before adding anything, so repeated calls do not pile up rows. The order of
// the addWidget calls is the order rowNames reports.
void CrossPlatformPage::rebuild() {
    settings_page_support::clearColumn(_column);
    auto* header = new CrossPlatformHeader(_body);
    header->setObjectName(QStringLiteral("CrossPlatformHeader"));
    _column->addWidget(header);
    if (AccountManager::instance().isLogin()) {
        ZTListTileOptions options;
        options.icons = QStringLiteral("setting_loginrecord");
        options.shape = base::buildOptionBg(8);
        options.color = base::theme().cardColor;
        // The pointer turns null when the page is destroyed, so a late tap does nothing.
        QPointer<CrossPlatformPage> self(this);
        options.onTap = [self] {
            if (self) LoginRecordManagePage::start(self);
        };
        auto* records = new ZTListTile(S::current().login_record_manage(), new ArrowIndicatorRightWidget(true), options, _body);
        records->setObjectName(QStringLiteral("CrossPlatformLoginRecord"));
        records->setFocusPolicy(Qt::StrongFocus);
        _column->addWidget(records);
    }
    auto* group = new QLabel(S::current().cross_platform_platform_group(), _body);
    group->setObjectName(QStringLiteral("CrossPlatformGroupTitle"));
    group->setContentsMargins(4, 12, 0, 0);
    base::styleLabel(group, base::theme().bodySmall.size, 0, base::theme().textSubtitle);
    _column->addWidget(group);
    const QList<CrossPlatformItem> platforms = _getPlatforms();
    for (int i = 0; i < platforms.size(); ++i) _column->addWidget(_buildPlatform(platforms[i], i, _body));
    // Takes up the spare height so that the rows stay at the top. It has no widget, so rowNames
    // passes over it.
    _column->addStretch(1);
}

QStringList CrossPlatformPage::rowNames() const {
    QStringList out;
    // isVisibleTo asks whether a row would show if _body did, so the names are right even before
    // the page is on screen. Logged out, they run from the group title through the seven platform
    // rows; logged in, the login record comes first.
    for (int i = 0; i < _column->count(); ++i)
        if (QWidget* w = _column->itemAt(i)->widget(); w && w->isVisibleTo(_body) && w->objectName() != QLatin1String("CrossPlatformHeader"))
            out.append(w->objectName());
    return out;
}
