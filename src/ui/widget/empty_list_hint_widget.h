#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// The settings of EmptyListHintWidget.
struct EmptyListHintOptions {
    std::optional<QString> title;
    std::optional<QString> hint;
    bool showImage = true;
    QString imageAsset = QStringLiteral("assets/icons/ic_empty_list.svg");
    int imageHeight = 128;
};

// Stands in for a list without entries: the picture, the title in bold and
// the hint in the hint colour, centred. With neither title nor hint the
// hint is "No data".
class EmptyListHintWidget : public QWidget {
    Q_OBJECT
public:
    using Options = EmptyListHintOptions;
    explicit EmptyListHintWidget(Options options = {}, QWidget* parent = nullptr);
    QLabel* imageLabel() const { return _image; }
    QLabel* titleLabel() const { return _title; }
    QLabel* hintLabel() const { return _hint; }

private:
    Options _options;
    QLabel* _image = nullptr;
    QLabel* _title = nullptr;
    QLabel* _hint = nullptr;
};

// The settings of LazyLoadEmptyPage.
struct LazyLoadEmptyPageOptions {
    std::optional<QString> title;
    bool centerTitle = false;
    std::optional<QColor> backgroundColor;
    QWidget* leading = nullptr;  // taken over
};

// A page that is not ready yet: only its app bar (when it has a title) over
// an empty body.
class LazyLoadEmptyPage : public QWidget {
    Q_OBJECT
public:
    using Options = LazyLoadEmptyPageOptions;
    explicit LazyLoadEmptyPage(Options options = {}, QWidget* parent = nullptr);
    QWidget* appBar() const { return _appBar; }

private:
    QWidget* _appBar = nullptr;
};

// The hint at the head of sort lists: "Hold the right button to drag and
// sort", small, centred, 12 above and below.
class SortTipsWidget : public QLabel {
    Q_OBJECT
public:
    explicit SortTipsWidget(QWidget* parent = nullptr);
};

// The drag handle at the end of sortable rows: 24 by 24 in the hint colour,
// 16 at the sides and 2 above and below. A press starts the drag at once:
// the row's list listens to dragStarted.
class SortHandleWidget : public QWidget {
    Q_OBJECT
public:
    explicit SortHandleWidget(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(56, 28); }

Q_SIGNALS:
    void dragStarted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
