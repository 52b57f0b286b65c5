#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "imageupload/image_load_log.h"

class QAbstractButton;
class QLabel;

// How the download of one network image went: "Load Log" with the time it
// took, the "Clear Cache" button (the image's cached file and decoded pictures
// are dropped, then `afterClear` runs), the host and one line per
// progress report. Without a log there is no time, host or line.
class ImageLoadLogWidget : public QWidget {
    Q_OBJECT
public:
    ImageLoadLogWidget(std::shared_ptr<ImageLoadLog> log, std::function<void()> afterClear, QWidget* parent = nullptr);

    QLabel* subtitle() const { return _subtitle; }
    QAbstractButton* clearButton() const { return _clear; }
    QStringList lines() const;

private:
    std::shared_ptr<ImageLoadLog> _log;
    QLabel* _subtitle;
    QAbstractButton* _clear;
    QList<QLabel*> _lines;
};
