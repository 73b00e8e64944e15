#pragma once
#include <QString>

#include <string>

// Turns a filter list written as pairs of label and patterns, all
// separated by '|' and patterns by ';' ("Text files|*.txt;*.text|All files|*.*||"),
// into a file dialog's filter ("Text files (*.txt *.text);;All files (*)").
// "*.*" stands for every file, with or without a dot in its name.
QString FileDialogFilter(const std::string& strFilterList);
