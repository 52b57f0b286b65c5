#pragma once

// The view of the card list.
class ICardManageView {
public:
    virtual ~ICardManageView() = default;
    // The lists changed; `fromServer`: the server's answer (or its failure)
    // arrived, so the refresh spinner ends.
    virtual void onGetList(bool fromServer) = 0;
    // Whether no card is shown.
    virtual bool isEmptyList() = 0;
    // A card was deleted.
    virtual void onDelete() = 0;
};
