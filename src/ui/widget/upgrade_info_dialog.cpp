#include "ui/widget/upgrade_info_dialog.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/package_utils.h"

namespace {

// The sizes of the log: the side margins, the gap between rows, the extra
// space above a heading, the dot and the gap after it, the space below the
// last row.
constexpr int kSideMargin = 16;
constexpr int kRowGap = 6;
constexpr int kHeadingGap = 8;
constexpr int kDotSize = 4;
constexpr int kDotGap = 12;
constexpr int kBottomSpace = 24;

enum ChangeLogRole { KindRole = Qt::UserRole + 1, LinkRole };

// The rows of the log, read by the view.
class ChangeLogModel : public QAbstractListModel {
public:
    ChangeLogModel(QList<UpgradeInfoDialog::Entry> entries, QObject* parent)
        : QAbstractListModel(parent), _entries(std::move(entries)) {}

    // The rows anew (the log in another language).
    void setEntries(QList<UpgradeInfoDialog::Entry> entries) {
        beginResetModel();
        _entries = std::move(entries);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_entries.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= _entries.size()) return {};
        const UpgradeInfoDialog::Entry& e = _entries.at(index.row());
        switch (role) {
        case Qt::DisplayRole: return e.text;
        case Qt::ForegroundRole: return UpgradeInfoDialog::groupColor(e.group);
        case KindRole: return int(e.kind);
        case LinkRole: return e.link;
        default: return {};
        }
    }

    // Only the articles take the focus: they are the links.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        const bool article = _entries.at(index.row()).kind == UpgradeInfoDialog::Entry::Kind::Article;
        return article ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
    }

private:
    QList<UpgradeInfoDialog::Entry> _entries;
};

UpgradeInfoDialog::Entry::Kind kindOf(const QModelIndex& index) {
    return UpgradeInfoDialog::Entry::Kind(index.data(KindRole).toInt());
}

// Paints a row: a heading in bold, or the group's dot and the wrapped line
// (an article's title as a link).
class ChangeLogDelegate : public QStyledItemDelegate {
public:
    explicit ChangeLogDelegate(QListView* view) : QStyledItemDelegate(view), _view(view) {
        const ThemeData& theme = base::theme();
        _headingColor = theme.textMain;
        _lineColor = theme.bodyMedium.color;
        _linkColor = theme.colorScheme.secondary;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = _view->viewport()->width();
        const QRect text = textRect(index, width);
        return {width, text.bottom() + 1 + bottomPadding(index)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRect text = textRect(index, option.rect.width()).translated(option.rect.topLeft());
        const UpgradeInfoDialog::Entry::Kind kind = kindOf(index);
        p->setFont(fontOf(kind));
        if (kind == UpgradeInfoDialog::Entry::Kind::Group) {
            p->setPen(_headingColor);
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
            p->restore();
            return;
        }
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(index.data(Qt::ForegroundRole).value<QColor>());
        const QRectF dot(option.rect.left() + kSideMargin, text.center().y() - kDotSize / 2.0 + 0.5, kDotSize, kDotSize);
        p->drawEllipse(dot);
        p->setPen(kind == UpgradeInfoDialog::Entry::Kind::Article ? _linkColor : _lineColor);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
        if ((option.state & QStyle::State_HasFocus) && _view->hasFocus()) {
            // The link the keyboard is on, framed as a focused link is.
            const QRect used = p->boundingRect(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
            p->setPen(QPen(_linkColor, 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->setRenderHint(QPainter::Antialiasing, false);
            p->drawRect(used.adjusted(-2, 0, 1, 0));
        }
        p->restore();
    }

    // Where the row's text goes within a row of this width.
    QRect textRect(const QModelIndex& index, int width) const {
        const UpgradeInfoDialog::Entry::Kind kind = kindOf(index);
        const bool heading = kind == UpgradeInfoDialog::Entry::Kind::Group;
        const int top = index.row() == 0 ? (heading ? kHeadingGap : 0) : (heading ? kHeadingGap + kRowGap : kRowGap);
        const int left = kSideMargin + (heading ? 0 : kDotSize + kDotGap);
        const int textWidth = std::max(1, width - left - kSideMargin);
        const QFontMetrics metrics(fontOf(kind));
        const int flags = heading ? Qt::TextSingleLine : Qt::TextWordWrap;
        const QRect used = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), flags, index.data().toString());
        return {left, top, textWidth, std::max(used.height(), metrics.height())};
    }

    // The width the row asks for, found as a wrapped label finds its own:
    // a line of 80 average characters, halved while the text stays short.
    int preferredWidth(const QModelIndex& index) const {
        const UpgradeInfoDialog::Entry::Kind kind = kindOf(index);
        const QFontMetrics metrics(fontOf(kind));
        const QString text = index.data().toString();
        if (kind == UpgradeInfoDialog::Entry::Kind::Group) return kSideMargin * 2 + metrics.horizontalAdvance(text);
        const int w = metrics.averageCharWidth() * 80;
        QRect used = metrics.boundingRect(0, 0, w, 2000, Qt::TextWordWrap, text);
        if (used.height() < 4 * metrics.lineSpacing() && used.width() > w / 2)
            used = metrics.boundingRect(0, 0, w / 2, 2000, Qt::TextWordWrap, text);
        if (used.height() < 2 * metrics.lineSpacing() && used.width() > w / 4)
            used = metrics.boundingRect(0, 0, w / 4, 2000, Qt::TextWordWrap, text);
        return kSideMargin * 2 + kDotSize + kDotGap + used.width();
    }

private:
    // The text size and faces are the list's own as they are now (the faces
    // change with the language), as for every label; the headings are bold,
    // the lines take the body weight, the articles are underlined.
    QFont fontOf(UpgradeInfoDialog::Entry::Kind kind) const {
        QFont font = _view->font();
        switch (kind) {
        case UpgradeInfoDialog::Entry::Kind::Group: font.setWeight(QFont::Bold); return font;
        case UpgradeInfoDialog::Entry::Kind::Article: font.setUnderline(true); return font;
        case UpgradeInfoDialog::Entry::Kind::Line: break;
        }
        const int weight = base::theme().bodyMedium.weight;
        font.setWeight(weight > 0 ? QFont::Weight(weight) : QFont::Normal);
        return font;
    }

    int bottomPadding(const QModelIndex& index) const {
        return index.row() == index.model()->rowCount() - 1 ? kRowGap + kBottomSpace : 0;
    }

    QListView* _view;
    QColor _headingColor, _lineColor, _linkColor;
};

// The log's list: an article opens by a click on its title, or by Enter or
// Space when the keyboard is on it; the pointer turns to a hand over a title.
class ChangeLogView : public QListView {
public:
    explicit ChangeLogView(QWidget* parent) : QListView(parent) {
        setObjectName(QStringLiteral("ChangeLogList"));
        // On the sheet's colour, as the other lists of sheets.
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        setFrameShape(QFrame::NoFrame);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        verticalScrollBar()->setSingleStep(20);
        setSelectionMode(QAbstractItemView::NoSelection);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(false);
        setWordWrap(true);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        _delegate = new ChangeLogDelegate(this);
        setItemDelegate(_delegate);
    }

    // The article at this point of the viewport, on its title.
    QModelIndex articleAt(const QPoint& pos) const {
        const QModelIndex index = indexAt(pos);
        if (!index.isValid() || kindOf(index) != UpgradeInfoDialog::Entry::Kind::Article) return {};
        const QRect row = visualRect(index);
        const QRect text = _delegate->textRect(index, row.width()).translated(row.topLeft());
        return text.contains(pos) ? index : QModelIndex();
    }

    // As wide as the widest row asks, as tall as all rows at that width.
    QSize sizeHint() const override {
        int width = 0;
        for (int row = 0; row < model()->rowCount(); ++row)
            width = std::max(width, _delegate->preferredWidth(model()->index(row, 0)));
        int height = 0;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            height += _delegate->textRect(index, width).bottom() + 1;
        }
        return {width, height + kRowGap + kBottomSpace};
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QListView::focusInEvent(event);
        if (!currentIndex().isValid() || !(currentIndex().flags() & Qt::ItemIsSelectable)) setCurrentIndex(firstArticle());
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid() &&
            kindOf(currentIndex()) == UpgradeInfoDialog::Entry::Kind::Article) {
            open(currentIndex());
            event->accept();
            return;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The keyboard moves between the links only and stays on the
            // last one; the wheel and the scroll bar reach the rest.
            const int step = key == Qt::Key_Down ? 1 : -1;
            for (int row = currentIndex().row() + step; row >= 0 && row < model()->rowCount(); row += step) {
                const QModelIndex next = model()->index(row, 0);
                if (kindOf(next) == UpgradeInfoDialog::Entry::Kind::Article) {
                    setCurrentIndex(next);
                    break;
                }
            }
            event->accept();
            return;
        }
        QListView::keyPressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        QListView::mouseMoveEvent(event);
        viewport()->setCursor(articleAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton) return;
        const QModelIndex index = articleAt(event->position().toPoint());
        if (index.isValid()) open(index);
    }

private:
    QModelIndex firstArticle() const {
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (kindOf(index) == UpgradeInfoDialog::Entry::Kind::Article) return index;
        }
        return {};
    }

    static void open(const QModelIndex& index) { functions::openUrl(index.data(LinkRole).toString(), false); }

    ChangeLogDelegate* _delegate;
};

}  // namespace

const QString UpgradeInfoDialog::kNextArticleUrl = QStringLiteral("https://www.zelto.app/articles/harmony-next");

QList<UpgradeInfoDialog::_Article> UpgradeInfoDialog::_latestArticles() {
    return {
        {S::current().change_log_article_intro(),
         PackageUtils::beautyWebUrl(ServerHostConfig::getCurrentHost() + QStringLiteral("clientweb/versionintro"))},
        {S::current().change_log_article_next(), kNextArticleUrl},
    };
}

QStringList UpgradeInfoDialog::_optimizeLogs() {
    const S& s = S::current();
    return {s.change_log_optimize_1(), s.change_log_optimize_2(), s.change_log_optimize_3(), s.change_log_optimize_4(),
            s.change_log_optimize_5()};
}

QStringList UpgradeInfoDialog::_fixLogs() {
    const S& s = S::current();
    return {s.change_log_fix_1(), s.change_log_fix_2(), s.change_log_fix_3(), s.change_log_fix_4(),
            s.change_log_fix_5(), s.change_log_fix_6(), s.change_log_fix_7()};
}

QString UpgradeInfoDialog::heading(ChangeLogGroup group) {
    const S& s = S::current();
    switch (group) {
    case ChangeLogGroup::newlog: return QStringLiteral("\U0001F389 ") + s.change_log_type_add();
    case ChangeLogGroup::fixlog: return QStringLiteral("\U0001F41E") + s.change_log_type_fixed();
    case ChangeLogGroup::improvedlog: return QStringLiteral("\U0001F33B") + s.change_log_type_optimized();
    case ChangeLogGroup::article: return QStringLiteral("\U0001F4DD") + s.change_log_articles();
    }
    return QString();
}

QColor UpgradeInfoDialog::groupColor(ChangeLogGroup group) {
    switch (group) {
    case ChangeLogGroup::newlog: return QColor(0x25, 0xB8, 0x7A);
    case ChangeLogGroup::fixlog: return QColor(0xEB, 0x59, 0x5E);
    case ChangeLogGroup::improvedlog: return QColor(0x37, 0x92, 0xFA);
    case ChangeLogGroup::article: return QColor(0x6D, 0x24, 0xDA);
    }
    return QColor();
}

QList<UpgradeInfoDialog::Entry> UpgradeInfoDialog::entries() {
    QList<Entry> result;
    auto addLines = [&](ChangeLogGroup group, const QStringList& lines) {
        if (lines.isEmpty()) return;
        result.append({Entry::Kind::Group, group, heading(group), {}});
        for (const QString& line : lines) result.append({Entry::Kind::Line, group, line, {}});
    };
    const QList<_Article> articles = _latestArticles();
    if (!articles.isEmpty()) {
        result.append({Entry::Kind::Group, ChangeLogGroup::article, heading(ChangeLogGroup::article), {}});
        for (const _Article& a : articles) result.append({Entry::Kind::Article, ChangeLogGroup::article, a.title, a.link});
    }
    addLines(ChangeLogGroup::newlog, {});
    addLines(ChangeLogGroup::improvedlog, _optimizeLogs());
    addLines(ChangeLogGroup::fixlog, _fixLogs());
    return result;
}

UpgradeInfoDialog::UpgradeInfoDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UpgradeInfoDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SimpleSheetHeaderWidget(S::current().change_log_title(), std::nullopt, std::nullopt, this));
    auto* list = new ChangeLogView(this);
    auto* model = new ChangeLogModel(entries(), list);
    list->setModel(model);
    column->addWidget(list, 1);
    // The log is the catalog's: its lines, headings and articles are read
    // again in the new language, and the list measured again.
    followLanguage(list, [list, model] {
        const int scrolled = list->verticalScrollBar()->value();
        model->setEntries(entries());
        list->updateGeometry();
        // The place read, once the rows are laid out again.
        QTimer::singleShot(0, list, [list, scrolled] { list->verticalScrollBar()->setValue(scrolled); });
    });
}

void UpgradeInfoDialog::show(QWidget* context) {
    openSheet(context, [](QWidget*) { return new UpgradeInfoDialog(); });
}
