#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// The "bills" page beside the navigation column: the desktop home at
// desktop widths and in landscape at tablet widths, else the tablet home.
// Follows the window's size; only the shown home is kept.
class MainRightSide : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Tablet, PC };
    explicit MainRightSide(QWidget* parent = nullptr);
    static Kind kindFor(const QSize& window);
    Kind kind() const { return _kind; }
    QWidget* shown() const { return _shown; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _choose();
    Kind _kind = Kind::None;
    QPointer<QWidget> _shown;
};

// Shows the page of the selected navigation key beside the column; a
// change of the key builds its page afresh, except the assets page, which
// is kept while another key is shown (its server list has its own
// refresh rules). A change of the language builds the shown page again,
// except the settings (where the language is chosen; they follow it
// themselves), and lets a kept assets page go.
class MainRightContentDelegate : public QWidget {
    Q_OBJECT
public:
    explicit MainRightContentDelegate(QWidget* parent = nullptr);
    // The page of a key (placeholders for pages not built yet; a blue area
    // for an unknown key).
    static QWidget* buildPage(const QString& key, QWidget* parent);
    QWidget* page() const { return _page; }
    QString key() const { return _key; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _show();
    void _onLanguageChange();
    QString _key;
    QPointer<QWidget> _page;
    QPointer<QWidget> _keptAssets;
};
