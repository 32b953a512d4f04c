#include "services/operator_tools.h"

bool OperatorTools::openIRCOpMenu() { return _views && _views->openIRCOpMenu(); }

bool OperatorTools::openOperDialog() { return _views && _views->openOperDialog(); }

bool OperatorTools::showIRCOpResults(const QString& title) { return _views && _views->showIRCOpResults(title); }
