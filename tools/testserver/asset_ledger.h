#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class ServerState;

// The balances the server keeps for a user's assets follow the bills that
// move them, by the same rules the program applies when it records a bill:
// a spending leaves its asset, an income reaches it, a transfer leaves its
// source with the fee and reaches its target, a debt or loan bill moves the
// debt or loan and the money account it went through. Without this an asset
// list fetched from the server would put back the balance of the day the
// asset was made.
class AssetLedger {
public:
    using Json = nlohmann::ordered_json;

    // What one bill does to one asset.
    struct Move {
        qint64 assetId = -1;
        double money = 0;
        double principal = 0;  // a debt's or loan's principal ("loan"."money")
        double totalpay = 0;   // what was repaid or collected of it
    };

    // The user's stored assets, read once and written back once.
    AssetLedger(ServerState& state, const QString& uid);

    // The moves of the bill; none for a type that moves no balance.
    std::vector<Move> movesOf(const Json& bill) const;

    // Adds the moves, times `sign` (1 to book the bill, -1 to take it back),
    // to the assets that exist; `skipAsset` is left alone.
    void apply(const std::vector<Move>& moves, int sign, std::optional<qint64> skipAsset = std::nullopt);

    // The stored asset's name; empty when there is no such asset.
    QString nameOf(qint64 assetId) const;

    // Writes the assets back when a move changed one.
    void save();

private:
    const Json* find(qint64 assetId) const;
    Json* find(qint64 assetId);

    ServerState& _state;
    QString _uid;
    Json _assets;
    bool _changed = false;
};
