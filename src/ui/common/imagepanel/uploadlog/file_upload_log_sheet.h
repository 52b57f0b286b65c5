#pragma once

#include <QWidget>

#include "imageupload/file_upload_log.h"

class OverlayRoute;
class QListView;
class QStringListModel;

// The steps of one image upload, from memory: "yyyy-MM-dd HH:mm:ss" and the
// message, one line each at size 10; the empty placeholder when there is
// no step.
class FileUploadLogSheet : public QWidget {
    Q_OBJECT
public:
    explicit FileUploadLogSheet(FileUploadLogPtr log, QWidget* parent = nullptr);
    // Opens the sheet at full height.
    static OverlayRoute* open(QWidget* context, FileUploadLogPtr log);

    // The line of a step.
    static QString lineOf(const FileUploadLogStep& step);
    QStringListModel* model() const { return _model; }
    QListView* list() const { return _list; }

private:
    QStringListModel* _model;
    QListView* _list;
};
