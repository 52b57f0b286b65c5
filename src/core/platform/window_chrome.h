#pragma once

class QWindow;

// Draws a window's frame and title bar light or dark.
class WindowChrome {
public:
    virtual ~WindowChrome() = default;
    virtual void setDarkFrame(QWindow* window, bool dark) = 0;

    // The installed one, else the desktop's.
    static WindowChrome& current();
    // Not owned; nullptr restores the desktop's.
    static void install(WindowChrome* chrome);
};

// Remembers what it was asked.
class FakeWindowChrome : public WindowChrome {
public:
    void setDarkFrame(QWindow* window, bool dark) override {
        lastWindow = window;
        lastDark = dark;
        ++calls;
    }
    QWindow* lastWindow = nullptr;
    bool lastDark = false;
    int calls = 0;
};
