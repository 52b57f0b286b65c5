#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class LanguageApplier;
class MainAppWidget;
class MainWindow;
class ThemeApplier;

// The application inside the window: theme and locale in force, and the
// application view as the navigator's first page. A change of the theme id
// or of the locale rebuilds the view (which decides its lock gate anew).
class MainApp : public QObject {
    Q_OBJECT
public:
    explicit MainApp(MainWindow* window);
    ~MainApp() override;

    MainAppWidget* view() const;
    // The view's build after a change of theme or locale.
    void build();

private:
    QPointer<MainWindow> _window;
    std::unique_ptr<ThemeApplier> _theme;
    std::unique_ptr<LanguageApplier> _language;
    QPointer<MainAppWidget> _view;
};
