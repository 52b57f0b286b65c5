#pragma once

// The book pages in a window against zelto-server: user "u1" logged in,
// the current book restored and the toasts recorded.
#include "book/book_manager.h"
#include "core/functions/toast_sink.h"
#include "support/recording_toasts.h"
#include "ui/widget/server_picker_fixture.h"

class BookWindowFixture : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        BookManager::instance().init();
        ToastSink::install(&toasts);
    }
    void TearDown() override {
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    // The first shown widget of the kind in the window.
    template <typename T>
    T* top() const {
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    RecordingToastSink toasts;
};
