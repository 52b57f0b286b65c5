#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class ColorPickerWidget;
class IconListPage;
class IconWidget;
class QHBoxLayout;
class SearchWidgetInList;

// The icon and colour chooser of saving plans: the preview, the colour
// row, a search field and the icon list. Confirm reports the current icon
// and colour; the opener closes the sheet (its close button aside).
class IconPickerWidget : public QWidget {
    Q_OBJECT
public:
    IconPickerWidget(const QString& icon, const QColor& color, std::function<void(const QString&, const QColor&)> onConfirm,
                     QWidget* parent = nullptr);

    QString currentIcon() const { return _icon; }
    QColor currentColor() const { return _color; }
    IconListPage* iconList() const { return _list; }
    ColorPickerWidget* colorPicker() const { return _colors; }
    SearchWidgetInList* searchField() const { return _search; }
    IconWidget* preview() const { return _preview; }
    void confirm();

private:
    void _refreshPreview();

    QString _icon;
    QColor _color;
    std::function<void(const QString&, const QColor&)> _onConfirm;
    QHBoxLayout* _previewRow;
    IconWidget* _preview = nullptr;
    ColorPickerWidget* _colors;
    SearchWidgetInList* _search;
    IconListPage* _list;
};
