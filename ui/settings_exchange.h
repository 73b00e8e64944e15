#pragma once
#include <vector>

#include "jobs/jobs.h"
#include "ui/data_exchange.h"

// The exchanges of a job's typed settings with the controls that choose them.

// The list's selection: the list holds the types in their order.
void DDX_TypeList(const CDataExchange& dx, QComboBox& combo, TypeIndex& type);
// The checked button of the method group: the buttons stand in the methods' order.
void DDX_MethodRadio(const CDataExchange& dx, const std::vector<QRadioButton*>& group, Method& method);
