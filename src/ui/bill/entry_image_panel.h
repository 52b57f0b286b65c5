#pragma once

#include "billentry/submit_bill_presenter_impl.h"
#include "ui/common/imagepanel/image_panel_widget.h"

// The attachment panel as the bill entry form holds it: the shared panel,
// read by the form through its image-panel view (the stored keys, and
// whether every image has finished uploading).
class EntryImagePanel : public ImagePanelWidget, public IBillImagePanel {
    Q_OBJECT
public:
    explicit EntryImagePanel(const QList<BillImageItem>& items, QWidget* parent = nullptr);

    QList<BillImageItem> items() const override;
    bool isImagePrepared() const override { return ImagePanelWidget::isImagePrepared(); }
    void clearImages() override { ImagePanelWidget::clearImages(); }
};
