#pragma once

#include <QColor>
#include <QSize>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
class QAbstractScrollArea;
class OverlayRoute;
class ZTDialogReact;

// How a sheet opens.
struct SheetOptions {
    std::optional<QColor> backgroundColor;  // bottom-sheet form only; none: the theme's sheet colour
    bool isFullHeight = false;              // bottom-sheet form: between 40 % and 90 % of the height
    bool showAsDialog = false;              // the dialog form at every width
};

// Makes the view of a sheet or dialog; `context` is the route it will sit in.
using SheetBuilder = std::function<QWidget*(QWidget* context)>;

// Pushes a full page (taking ownership) onto the navigator of the context's
// window. Returns at once.
void gotoPage(QWidget* context, QWidget* page);

// Closes the top route of the context's navigator, or its top page. False
// when there was nothing to close.
bool popRoute(QWidget* context);

// Shows the builder's view as a centred dialog on desktop-wide windows (or
// with `showAsDialog`), else as a bottom sheet; a tap on the barrier closes
// it. Completes when it has closed.
QCoro::Task<> showSheet(QWidget* context, SheetBuilder builder, SheetOptions options = {});

// The sheet itself, opened at once (for callers that do not await).
OverlayRoute* openSheet(QWidget* context, const SheetBuilder& builder, const SheetOptions& options = {});

// Opens a page as a dialog of at least `least` on desktop-wide windows, else
// as a full page; `make` builds the page for the form it takes.
void openDialogOrPage(QWidget* context, QSize least, const std::function<QWidget*(bool asDialog)>& make);

// Shows a dialog frame in a modal route of the context's navigator.
OverlayRoute* showDialogRoute(QWidget* context, ZTDialogReact* dialog, bool barrierDismissible = true);
// Shows any panel in a modal route, centred unless a placer is given.
OverlayRoute* showPanelRoute(QWidget* context, QWidget* panel, bool barrierDismissible,
                             std::function<QRect(const QSize&, QWidget*)> placer = {});

// Completes when the route has closed (at once for none or a closed route).
QCoro::Task<> waitClosed(OverlayRoute* route);

// The height of a bottom sheet in a window of the given height.
int bottomSheetHeight(int windowHeight, int contentHeight, bool isFullHeight);

// Scrolls a list back to its first row over one second; nothing when the
// list has no content.
void commonScrollToTop(QAbstractScrollArea* area);
