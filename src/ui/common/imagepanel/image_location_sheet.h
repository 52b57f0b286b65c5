#pragma once

#include <QWidget>

class OverlayRoute;
class QAbstractButton;

// Where the person is: the Chinese mainland or not. The choice selects the
// server hosts and the storage region of uploads (their token is asked for
// and cached per location).
class ImageLocationSheet : public QWidget {
    Q_OBJECT
public:
    explicit ImageLocationSheet(QWidget* parent = nullptr);
    static OverlayRoute* open(QWidget* context);

    QAbstractButton* chinaOption() const { return _china; }
    QAbstractButton* overseasOption() const { return _overseas; }

private:
    void choose(bool overseas);

    QAbstractButton* _china;
    QAbstractButton* _overseas;
};

// Shown before a book cover or an avatar is uploaded: what may not be
// uploaded, a link to the image policy, and "Got it", which closes the
// sheet and runs the action.
class UploadImageTipsSheet : public QWidget {
    Q_OBJECT
public:
    explicit UploadImageTipsSheet(std::function<void()> onConfirm, QWidget* parent = nullptr);
    static OverlayRoute* open(QWidget* context, std::function<void()> onConfirm);

    // The help page of the image policy.
    static QString policyLink();
    QAbstractButton* confirmButton() const { return _confirm; }

private:
    QAbstractButton* _confirm = nullptr;
};
