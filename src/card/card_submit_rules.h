#pragma once

#include <QString>
#include <optional>

#include "bean/card.h"

// The rules of the card form: how the number is written while typed, the
// checks of each field and the card a valid form sends.
namespace card_submit_rules {

inline constexpr int kBankTypedLimit = 64;
inline constexpr int kBankLimit = 64;
inline constexpr int kCardNoTypedLimit = 32;
inline constexpr int kCardNoLimit = 30;
inline constexpr int kOwnerLimit = 32;
inline constexpr int kRemarkLimit = 128;

// Type "others" keeps the trimmed text without spaces; every other type
// keeps the digits alone, in groups of four with one space between.
QString formatCardNo(const QString& text, int type);
// The position in `formatted` right after its `count`-th digit or letter
// (not counting spaces): where the cursor stays when a typed number is
// regrouped.
int positionAfter(const QString& formatted, int count);
// How many characters that are not spaces stand before `position`.
int countBefore(const QString& text, int position);

// The message under a field, none when it is fine.
std::optional<QString> validateBank(const QString& text);
std::optional<QString> validateCardNo(const QString& text);
std::optional<QString> validateOwner(const QString& text);
std::optional<QString> validateRemark(const QString& text);

// The card a valid form sends: texts trimmed, the number without spaces,
// id -1 for a new card, no createtime, sort 0.
Card buildCard(const std::optional<Card>& initCard, int type, const QString& bank, const QString& cardNo,
               const QString& owner, const QString& remark, const QString& userId);

}  // namespace card_submit_rules
