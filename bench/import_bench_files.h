/*
 * Builds the two import files in memory, with the same number of rows and the same cycle of five
 * category pairs. Everything derives from the row index, so each run reads the same data.
 */
#pragma once

// The import files of the import benchmarks: 10,000 rows of our own CSV
// export, and of a spreadsheet's xlsx workbook.
#include <QByteArray>
#include <QString>

#include "bench_size.h"
#include "support/import_fixtures.h"

inline const int kImportBenchRows = benchsize::count(10000);

inline const char* const kImportBenchCategories[][2] = {
    {"餐饮", "早餐"}, {"餐饮", "午餐"}, {"交通", "打车"}, {"购物", "日用品"}, {"宠物", "猫粮"}};

inline QByteArray importBenchCsv() {
    QByteArray out("\xEF\xBB\xBF"
                   "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,标签,账单图片,关联账单");
    for (int i = 0; i < kImportBenchRows; ++i) {
        const auto& c = kImportBenchCategories[i % 5];
        // Row i = 30 becomes zt31, 2024-07-03 06:15:00, amount 30.5. Days stop at 28 so that the
        // date exists in any month.
        out += QStringLiteral("\r\nzt%1,2024-%2-%3 %4:15:00,%5,%6,支出,%7,CNY,现金,,note %1,,,,,,a#b,,")
                   .arg(i + 1)
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 24, 2, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]))
                   .arg(double(i % 500) + 0.5)
                   .toUtf8();
    }
    return out;
}

inline QByteArray importBenchXlsx() {
    import_fixtures::Sheet sheet{{"时间", "类型", "金额", "分类", "二级分类", "账户", "备注"}};
    for (int i = 0; i < kImportBenchRows; ++i) {
        const auto& c = kImportBenchCategories[i % 5];
        // Spreadsheet dates are day numbers with the time as a fraction, so 0.5 is noon; the
        // values stay between 45292.5 and 45591.5.
        sheet.push_back({import_fixtures::Cell(45292.0 + i % 300 + 0.5, true), "支出", import_fixtures::Cell(double(i % 500) + 0.5),
                         c[0], c[1], "现金", QStringLiteral("note %1").arg(i + 1)});
    }
    return import_fixtures::xlsxOf(sheet);
}
