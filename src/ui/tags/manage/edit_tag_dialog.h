#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "bean/tag.h"

class OverlayRoute;
class QLabel;
class QLineEdit;
class QPushButton;

// The grid of the 16 tag colours: a filled circle each; the chosen one
// shows a white check mark and a ring. Arrows move, Space or Enter picks.
class EditTagColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit EditTagColorGrid(QWidget* parent = nullptr);
    void setChosen(const QColor& color);
    QColor chosen() const { return _chosen; }
    // The palette index of the chosen colour, -1 for a colour not in it.
    int chosenIndex() const;
    QRect cellRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosenChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _chosen;
    int _focus = 0;
};

// The dialog where a tag gets its name (at most 12 characters) and its
// colour: "Add tag" or "Edit tag", the name field, the palette and Save,
// which is enabled only for a name that is not blank. It does not close
// itself: the confirm callback gets the trimmed name and the colour.
class EditTagDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr quint32 kDefaultColor = 0xFF3792FA;
    static constexpr int kNameMax = 12;
    static const QList<quint32>& palette();

    EditTagDialog(const std::optional<Tag>& tag, std::function<void(const QString& name, const QColor& color)> onConfirm,
                  const std::optional<QColor>& initialColor = std::nullopt, QWidget* parent = nullptr);

    // In a standard dialog at most 40 % of the window wide; a tap outside
    // closes it. The callback is given the route to close.
    static OverlayRoute* show(QWidget* context, const std::optional<Tag>& tag,
                              std::function<void(OverlayRoute* route, const QString& name, const QColor& color)> onConfirm,
                              const std::optional<QColor>& initialColor = std::nullopt);

    QColor chosenColor() const;
    bool saveEnabled() const { return _saveEnabled; }
    QLineEdit* nameField() const { return _name; }
    QPushButton* saveButton() const { return _save; }
    EditTagColorGrid* grid() const { return _grid; }
    void _onConfirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&, const QColor&)> _onConfirmCallback;
    QLabel* _title = nullptr;
    QLineEdit* _name = nullptr;
    QLabel* _counter = nullptr;
    EditTagColorGrid* _grid = nullptr;
    QPushButton* _save = nullptr;
    bool _saveEnabled = false;
};
