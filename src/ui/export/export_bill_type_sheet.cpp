/*
 * Lists the bill types from the presenter as tappable rows and reports the selected filter through
 * one callback. A tap runs tapType, where the choice object decides whether the selection is
 * finished; if so the filter is reported at once, otherwise the row marks are redrawn in place.
 * The confirm action reports whatever filter stands at that moment. Opened through show, the sheet
 * wraps the caller's callback so that its route closes first.
 */
#include "ui/export/export_bill_type_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "bean/bill.h"
#include "core/theme/theme_helper.h"
#include "export/export_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"

namespace {

constexpr int kMarkSize = 20;
const char* const kMarkProperty = "exportTypeMark";

QString typeRowTitle(int type) {
    return type == TypesFilter::kAllTypes ? S::current().all() : Bill::getBillTitle(type, nullptr, -1, false);
}

// An unchosen row keeps its empty label, whose fixed size holds the space, so titles do not shift
// as marks come and go.
void showMark(QLabel* mark, int type, bool chosen) {
    if (!chosen) {
        mark->clear();
        return;
    }
    const QString glyph = type == TypesFilter::kAllTypes ? QStringLiteral("done_all") : QStringLiteral("check");
    mark->setPixmap(AppIcons::glyphPixmap(glyph, kMarkSize, base::theme().colorScheme.secondary, mark->devicePixelRatioF()));
}

}  // namespace

ExportBillTypeSheet::ExportBillTypeSheet(const QString& title, const std::optional<TypesFilter>& filter,
                                         std::function<void(const std::optional<TypesFilter>&)> onResult,
                                         QWidget* parent)
    : AbsListSheetState<int>(ListSheetOptions{title, std::nullopt, true, std::nullopt},
                             ExportPresenterImpl::billTypeChoices(), {}, parent),
      _choice(filter), _onResult(std::move(onResult)) {
    setObjectName(QStringLiteral("ExportBillTypeSheet"));
    // Room for the title and the eight rows, before the rows are built.
    setMinimumSize(360, 470);
}

OverlayRoute* ExportBillTypeSheet::show(QWidget* context, const QString& title,
                                        const std::optional<TypesFilter>& filter,
                                        std::function<void(const std::optional<TypesFilter>&)> onResult) {
    // The result handler needs the route, which exists only after openSheet returns, so handler
    // and function share a holder that is filled afterwards. The QPointer in it turns null once
    // the route is destroyed, which the handler checks before closing.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    *route = openSheet(context, [=](QWidget*) {
        return new ExportBillTypeSheet(title, filter, [route, onResult](const std::optional<TypesFilter>& result) {
            if (*route) (*route)->close();
            if (onResult) onResult(result);
        });
    });
    return *route;
}

QCoro::Task<std::optional<ExportBillTypeSheet::Items>> ExportBillTypeSheet::loadFromDB() {
    co_return std::optional<Items>(ExportPresenterImpl::billTypeChoices());
}

QCoro::Task<bool> ExportBillTypeSheet::needRefresh(const std::optional<Items>&) { co_return false; }

QCoro::Task<std::optional<ExportBillTypeSheet::Items>> ExportBillTypeSheet::loadFromAPI() { co_return std::nullopt; }

QWidget* ExportBillTypeSheet::buildItem(const int& type, int index) {
    const ThemeData& theme = base::theme();
    auto* tile = new ZTTapSurface();
    tile->setObjectName(QStringLiteral("ExportTypeRow"));
    tile->setFocusPolicy(Qt::StrongFocus);
    // Copied because type is a reference, while the handler runs long after this call.
    const int code = type;
    tile->setOnTap([this, code] { tapType(code); });
    tile->setBackground([] { return QColor(Qt::transparent); });
    tile->setBottomLine(true);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* name = new QLabel(typeRowTitle(type), tile);
    name->setTextFormat(Qt::PlainText);
    base::styleLabel(name, theme.bodyLarge.size, 0, theme.textMain);
    row->addWidget(name, 1);
    auto* mark = new QLabel(tile);
    mark->setObjectName(QStringLiteral("ExportTypeMark"));
    mark->setFixedSize(kMarkSize, kMarkSize);
    // Lets tapType reach the mark from its row without a second list.
    tile->setProperty(kMarkProperty, QVariant::fromValue<QObject*>(mark));
    showMark(mark, type, _choice.isChosen(type));
    row->addWidget(mark);
    while (_rows.size() <= index) _rows.append(nullptr);
    // The loop above pads with nulls, so rows may be built in whatever order: index 3 on an empty
    // list gives four entries, the first three null until their rows are made.
    _rows[index] = tile;
    return tile;
}

QList<ActionItem> ExportBillTypeSheet::buildActions() {
    ActionItem confirmAction;
    confirmAction.text = S::current().common_confirm();
    confirmAction.highlight = true;
    confirmAction.onTap = [this] { confirm(); };
    return {confirmAction};
}

ZTTapSurface* ExportBillTypeSheet::rowAt(int index) const { return index >= 0 && index < _rows.size() ? _rows.at(index) : nullptr; }

void ExportBillTypeSheet::tapType(int type) {
    if (_choice.tap(type)) {
        if (_onResult) _onResult(_choice.filter());
        return;
    }
    // Only the marks change; the rows (and the focus) stay.
    const Items& types = items();
    // Stops at the shorter list and skips null entries, as a type may not have a row yet.
    for (int i = 0; i < types.size() && i < _rows.size(); ++i) {
        if (!_rows.at(i)) continue;
        auto* mark = qobject_cast<QLabel*>(_rows.at(i)->property(kMarkProperty).value<QObject*>());
        if (mark) showMark(mark, types.at(i), _choice.isChosen(types.at(i)));
    }
}

// Does not close the sheet itself; the wrapper made in show does that, so code that constructs the
// sheet directly must close it.
void ExportBillTypeSheet::confirm() {
    if (_onResult) _onResult(_choice.filter());
}
