#pragma once

// The bill's "platform": how the server made it. The program's search finds
// bills by it ("Manual" 0, "Import" above 0 but the others, "Recurring"
// 120 or the old 1, "Installment" 121).
namespace bill_sources {
constexpr int kManual = 0;
// Bills of an import file, whatever platform the file came from.
constexpr int kImport = 2;
constexpr int kRepeatTask = 120;
constexpr int kInstallment = 121;
}  // namespace bill_sources
