#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

// Fetches the remote configuration and shows what it offers over the
// window: the notice when there is one, else the upgrade offer unless the
// user declined that version before. Returns at once.
void startConfigKit(QWidget* window);
// The same, completing when the fetch is done and a dialog (if any) opened.
QCoro::Task<> pullAndShowConfigKit(QWidget* window);
