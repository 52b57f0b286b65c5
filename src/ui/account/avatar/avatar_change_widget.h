#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

// A user's avatar as a circle that can be replaced by a random picture or by
// a picture of the user's own (cropped square, uploaded). It only reports
// each new address; storing and sending it is the owner's business.
class AvatarChangeWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> avatar;
        bool offerButtons = false;
        bool collapsible = false;
        bool confirmRandom = false;
        std::function<void(const QString&)> onChanged;
    };

    explicit AvatarChangeWidget(Options options, QWidget* parent = nullptr);

    const std::optional<QString>& shownAddress() const { return _shown; }
    bool collapsed() const { return _collapsed; }
    QToolButton* randomButton() const { return _random; }
    QToolButton* uploadButton() const { return _upload; }
    // Where the avatar's circle is drawn, in the control's coordinates.
    QRectF avatarCircle() const;

    void randomAvatar();
    void startUpload();
    // The cropped file chosen by the user: uploads it.
    void processCroppedFile(const QString& file);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _onRandomAvatar();
    void _onImageChanged();
    void _startChooseImage();
    void _rebuild();
    void _tapAvatar();

    Options _options;
    std::optional<QString> _shown;
    bool _collapsed = false;
    bool _asked = false;
    QWidget* _buttons = nullptr;
    QToolButton* _random = nullptr;
    QToolButton* _upload = nullptr;
};
