#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

#include "ui/widget/zt_wrap_label.h"

namespace {

// The wrapped label remembers its heights; every change that moves its text
// must give the heights a plain label set up the same way gives. The steps
// build on each other; more widths are asked than the label keeps, some twice.
TEST(ZTWrapLabelTest, RememberedHeightsFollowEveryChangeOfTheLabel) {
    const QString text = QStringLiteral("Sign up and your bills are kept on every device you use");
    ZTWrapLabel wrapped(text);
    QLabel plain(text);
    plain.setWordWrap(true);
    const struct Step {
        const char* name;
        std::function<void(QLabel&)> apply;
    } steps[] = {
        {"as made", [](QLabel&) {}},
        {"longer text", [](QLabel& l) { l.setText(l.text() + QStringLiteral(" and on the web")); }},
        {"pixel size", [](QLabel& l) {
             QFont f = l.font();
             f.setPixelSize(19);
             l.setFont(f);
         }},
        {"bold", [](QLabel& l) {
             QFont f = l.font();
             f.setWeight(QFont::Bold);
             l.setFont(f);
         }},
        {"contents margins", [](QLabel& l) { l.setContentsMargins(10, 4, 14, 6); }},
        {"margin", [](QLabel& l) { l.setMargin(5); }},
        {"indent", [](QLabel& l) { l.setIndent(12); }},
        {"alignment", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"minimum width", [](QLabel& l) { l.setMinimumWidth(150); }},
        {"frame", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); }},
        {"style sheet", [](QLabel& l) { l.setStyleSheet(QStringLiteral("QLabel { font-size: 23px; padding: 3px; }")); }},
        {"rich text", [](QLabel& l) {
             l.setTextFormat(Qt::RichText);
             l.setText(QStringLiteral("<b>Sign up</b> and your bills are kept <i>everywhere</i> you go"));
         }},
        {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
    };
    for (const Step& step : steps) {
        step.apply(wrapped);
        step.apply(plain);
        for (const int width : {40, 90, 130, 210, 400, 90, 40, 700})
            EXPECT_EQ(wrapped.heightForWidth(width), plain.heightForWidth(width)) << step.name << " at " << width;
    }
}

}  // namespace
