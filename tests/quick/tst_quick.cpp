// Runs the tst_*.qml files of this folder.
#include <QtQuickTest>

QUICK_TEST_MAIN(zelcompletion_quick)
