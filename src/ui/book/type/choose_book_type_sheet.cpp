/*
 * Presents book types in the shared list sheet. The three load overrides hand loading on to
 * BookTypeListSource, and buildItem turns one type into one row. A tap reports its row index
 * through itemClicked, while the pick itself goes out through the item callback given to the base
 * constructor. When opened through show, that callback is wrapped so that the sheet closes before
 * the caller hears of the type.
 */
#include "ui/book/type/choose_book_type_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "book/book_type_list_source.h"
#include "core/theme/theme_helper.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"

ChooseBookTypeSheet::ChooseBookTypeSheet(const QString& title, std::function<void(const BookType&)> onChosen,
                                         QWidget* parent)
    : AbsListSheetState<BookType>(ListSheetOptions{title, std::nullopt, false, std::nullopt}, std::nullopt,
                                  [onChosen = std::move(onChosen)](int, const BookType& type) {
                                      if (onChosen) onChosen(type);
                                  },
                                  parent) {
    setObjectName(QStringLiteral("ChooseBookTypeSheet"));
    setMinimumSize(360, 420);
}

OverlayRoute* ChooseBookTypeSheet::show(QWidget* context, const QString& title,
                                        std::function<void(const BookType&)> onChosen) {
    // The route exists only once openSheet has returned, yet the pick callback made inside it has
    // to close it. Both therefore share this heap-held pointer, which is filled in by the
    // assignment below. The QPointer turns null when the route is destroyed first, and the pick
    // then skips the closing.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = openSheet(context, [=](QWidget*) {
        return new ChooseBookTypeSheet(title, [route, onChosen](const BookType& type) {
            if (*route) (*route)->close();
            if (onChosen) onChosen(type);
        });
    });
    return *route;
}

QCoro::Task<std::optional<ChooseBookTypeSheet::Items>> ChooseBookTypeSheet::loadFromDB() {
    co_return std::optional<Items>(BookTypeListSource::loadFromDB());
}

QCoro::Task<bool> ChooseBookTypeSheet::needRefresh(const std::optional<Items>& local) {
    co_return BookTypeListSource::needRefresh(local);
}

QCoro::Task<std::optional<ChooseBookTypeSheet::Items>> ChooseBookTypeSheet::loadFromAPI() {
    co_return co_await BookTypeListSource::loadFromAPI();
}

QWidget* ChooseBookTypeSheet::buildItem(const BookType& item, int index) {
    const ThemeData& theme = base::theme();
    auto* tile = new ZTTapSurface();
    tile->setObjectName(QStringLiteral("BookTypeRow"));
    tile->setOnTap([this, index] { itemClicked(index); });
    tile->setBackground([] { return QColor(Qt::transparent); });
    tile->setBottomLine(true);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    // A type with no icon or an empty one gets no placeholder: its texts start at the margin of 16
    // instead of at 16 + 32 + 12 = 60.
    if (item.icon && !item.icon->isEmpty()) row->addWidget(new NetworkImageWrapper(*item.icon, QSize(32, 32), tile));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(item.name.value_or(QString()), tile);
    // Without this QLabel would guess the format, and a name with tags in it would be rendered as
    // markup.
    name->setTextFormat(Qt::PlainText);
    base::styleLabel(name, theme.bodyLarge.size, 0, theme.textMain);
    texts->addWidget(name);
    auto* desc = new QLabel(item.desc.value_or(QString()), tile);
    desc->setObjectName(QStringLiteral("BookTypeDesc"));
    desc->setTextFormat(Qt::PlainText);
    desc->setWordWrap(true);
    base::styleLabel(desc, theme.bodySmall.size, 0, theme.textCaption);
    texts->addWidget(desc);
    row->addLayout(texts, 1);
    return tile;
}
