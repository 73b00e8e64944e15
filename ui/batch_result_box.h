#pragma once
#include <QStringList>

class QWidget;

// The box at the end of a batch over pParent: how many files were done,
// skipped and failed, then the first lines of notDone (a line a file that was
// not done); the box's details hold all of them when there are more. The stop
// icon when any failed, else the completion's.
void ShowBatchResultBox(QWidget* pParent, int nDone, int nSkipped, int nFailed, const QStringList& notDone);
