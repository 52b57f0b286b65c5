#pragma once

#include <QByteArray>

#include "module.h"

// The book covers of the resource host: GET "bookcover_<N>.png" for N from 1
// to kCount (the covers "settings/headimages" lists), the default cover
// "headerimages2/book_default.jpg!headerimages2" and the upload tile's
// background "custom_book_cover.jpg!headerimages2" answer a PNG picture drawn
// here: a diagonal two-colour gradient with soft rings, the same picture for
// the same name. Anything else is 404.
class BookCoverModule final : public Module {
public:
    static constexpr int kCount = 8;
    // Twice a cover card's 347:140.
    static constexpr int kWidth = 694;
    static constexpr int kHeight = 280;

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

    // Cover n (1..kCount; 0 is the default cover, -1 the upload tile's
    // background), PNG bytes.
    static QByteArray picture(int n);
};
