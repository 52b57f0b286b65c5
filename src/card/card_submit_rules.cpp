/*
 * Turns what is typed into the card form into a grouped number, an error text or a finished Card.
 * To keep the cursor in place, countBefore gives the number of characters left of it in the typed
 * text, and positionAfter finds the same spot in what formatCardNo returned. The validate
 * functions hand each field to form_utils with its limit and texts, and buildCard takes the
 * grouping spaces out again.
 */
#include "card/card_submit_rules.h"

#include "generated/l10n/s.h"
#include "utils/form_utils.h"

namespace card_submit_rules {

QString formatCardNo(const QString& text, int type) {
    if (type == Card::kTypeOther) {
        QString out = text.trimmed();
        out.remove(QLatin1Char(' '));
        return out;
    }
    QString out;
    out.reserve(text.size() + text.size() / 4);
    int digits = 0;
    for (const QChar c : text) {
        // Only the digits 0 to 9 pass; old spaces are dropped too, so formatting an already
        // grouped number gives the same text.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        // The space is written before the next digit, not after the fourth, so "1234" gets no
        // trailing space and "123456789" becomes "1234 5678 9".
        if (digits > 0 && digits % 4 == 0) out.append(QLatin1Char(' '));
        out.append(c);
        ++digits;
    }
    return out;
}

int positionAfter(const QString& formatted, int count) {
    if (count <= 0) return 0;
    int seen = 0;
    for (int i = 0; i < formatted.size(); ++i) {
        if (formatted[i] == QLatin1Char(' ')) continue;
        // In "1234 5678" a count of 4 gives position 4, before the space, and a count of 5 gives
        // 6.
        if (++seen == count) return i + 1;
    }
    // Fewer characters than asked for: the cursor goes to the end.
    return int(formatted.size());
}

int countBefore(const QString& text, int position) {
    int count = 0;
    // A position beyond the text counts the whole text, a negative one nothing. In "1234 56",
    // position 6 gives 5.
    for (int i = 0; i < position && i < text.size(); ++i)
        if (text[i] != QLatin1Char(' ')) ++count;
    return count;
}

std::optional<QString> validateBank(const QString& text) {
    const S& s = S::current();
    return form_utils::validateInput(text, s.alert_no_name(),
                                     s.alert_name_to_large_x_prefix() + QString::number(kBankLimit) +
                                         s.alert_name_to_large_x_suffix(),
                                     kBankLimit);
}

std::optional<QString> validateCardNo(const QString& text) {
    const S& s = S::current();
    return form_utils::validateInput(text, s.card_no_empty(), s.card_no_too_long(), kCardNoLimit);
}

std::optional<QString> validateOwner(const QString& text) {
    const S& s = S::current();
    // No text for an empty field is passed here, unlike for the bank and the number.
    return form_utils::validateInput(text, std::nullopt,
                                     s.card_owner_too_long_prefix() + QString::number(kOwnerLimit) +
                                         s.card_owner_too_long_suffix(),
                                     kOwnerLimit);
}

std::optional<QString> validateRemark(const QString& text) {
    const S& s = S::current();
    return form_utils::validateInput(text, std::nullopt,
                                     s.card_remark_too_long_prefix() + QString::number(kRemarkLimit) +
                                         s.card_remark_too_long_suffix(),
                                     kRemarkLimit);
}

Card buildCard(const std::optional<Card>& initCard, int type, const QString& bank, const QString& cardNo,
               const QString& owner, const QString& remark, const QString& userId) {
    QString number = cardNo.trimmed();
    number.remove(QLatin1Char(' '));
    // Only the id is taken over from initCard; everything else comes from the form or is fixed
    // here.
    Card card(bank.trimmed(), number, initCard ? initCard->id : -1, owner.trimmed(), remark.trimmed(), type, userId,
              std::nullopt, 0);
    return card;
}

}  // namespace card_submit_rules
