#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;
class TextInputFormatter;
struct ThemeTextStyle;

// Small helpers the shared controls are built with.
namespace base {

// Runs `apply` now and again after every change of the theme in force, for
// as long as `widget` lives. Controls that set colours on their children use
// it, so they follow the theme without being rebuilt.
void followTheme(QWidget* widget, std::function<void()> apply);
// Runs again what the widget and its descendants follow the theme with. A
// widget moved to another parent is polished anew by the style sheet when
// it shows there, which puts back the palette it had before the last theme
// change set its colours: whoever moves themed widgets (list rows) calls
// this once they are placed and shown.
void reapplyTheme(QWidget* root);
// Runs `apply` now and once after each change of language (each new
// catalog), as followLanguage (ui/base/language_applier.h) does.
void followLanguage(QWidget* widget, std::function<void()> apply);

// The colour with its opacity multiplied by `opacity` (0 to 1).
QColor withOpacity(const QColor& color, double opacity);

// Sets a label's pixel size, weight (0: regular) and text colour.
void styleLabel(QLabel* label, int pixelSize, int weight, const QColor& color);
void styleLabel(QLabel* label, const ThemeTextStyle& style);

// Applies the formatters, in order, to every edit the user makes in the
// field; a refused edit puts the previous text and cursor back.
void installInputFormatters(QLineEdit* field, QList<std::shared_ptr<TextInputFormatter>> formatters);

// Makes the field an amount field (ZTMoneyFormatter::getAmountFieldFormatters):
// digits and the locale's decimal separator only, which a typed point
// becomes, so what it shows is what ZTMoneyFormatter::string2Double reads
// back; at most `decimals` fraction digits and `length` characters, a
// leading minus sign only withSign. Write amounts into it with
// ZTMoneyFormatter::inputText.
void installMoneyInput(QLineEdit* field, bool withSign, int decimals = 2, int length = 12);

// The application's pictures by their asset names ("assets/icons/...",
// "assets/settings/..."), drawn at the given size; `tint` fills the shape
// with one colour. An unknown name gives a transparent picture.
QPixmap assetPicture(const QString& path, const QSize& size, const std::optional<QColor>& tint = std::nullopt);
// Whether a picture is drawn for the name.
bool hasAssetPicture(const QString& path);

// The small line glyphs of the controls.
// More: three dots in a row, the "more" menu of a card.
enum class Glyph { Close, Refresh, Search, Clear, ChevronRight, ChevronDown, CheckCircle, Back, Plus, Minus, More };
QPixmap glyphPicture(Glyph glyph, int size, const QColor& color);

}  // namespace base
